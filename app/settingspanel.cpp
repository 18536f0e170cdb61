/*
 * Builds ten popup menus from the code tables' name lists and keeps three lists by menu index: the
 * entries, the menus and the button each menu belongs to. A chosen entry goes out through
 * settingsMenuTriggered and comes back through handleSettingsMenu. That sets a button's text; a
 * kind or material also reattaches the material and unit menus, and a unit reranges both
 * thresholds. refreshSettingsPanel turns a measurement's codes into button texts, and values()
 * turns the texts back into codes by their position in the same tables.
 */
#include "settingspanel.h"

#include "codetables.h"
#include "measurement.h"
#include "navbutton.h"
#include "popupmenu.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

// The range of both thresholds before any unit is chosen, and the range allowAnyLimits restores
// when no unit is shown.
constexpr double thresholdMaximum = 10000;
constexpr double initialUpperThreshold = 1000;
constexpr int maximumImpactCount = 32;
constexpr int initialImpactCount = 5;

// The unit menu a hardness material (by entry) allows.
int unitMenuForHardnessMaterial(int entry)
{
    // The entry is the material code minus one, which matches the unit lists built in
    // buildMenuLists. Entry 5 (material 6) gets menu 6, and every entry not listed, including
    // entry 3 (material 4), gets menu 7, which holds material 4's units.
    switch (entry) {
    case 0:
        return SettingsPanel::AllUnitsMenu;
    case 1:
        return SettingsPanel::UnitsHlHrcHvMenu;
    case 2:
        return SettingsPanel::UnitsHlHrbHvHbMenu;
    case 5:
        return SettingsPanel::UnitsHlHrbHbMenu;
    default:
        return SettingsPanel::UnitsHlHbMenu;
    }
}

} // namespace

SettingsPanel::SettingsPanel(const Widgets &widgets, QWidget *menuParent, QObject *parent)
    : QObject(parent)
    , w(widgets)
    , placeholder(tr("请选择"))
{
    setUpSpinBoxes();
    // buildMenus reads menuLists and attachMenu reads menus, so these calls must keep this order.
    buildMenuLists();
    buildMenus(menuParent);
    attachMenu(w.scaleKind, ScaleKindMenu);
    attachMenu(w.direction, DirectionMenu);
    // Some English names (steels of the strength scale) are wider than the buttons.
    for (NavButton *button : { w.scaleKind, w.material, w.unit, w.impactDevice, w.direction })
        button->setElideMode(Qt::ElideRight);
}

void SettingsPanel::setUpSpinBoxes()
{
    for (QDoubleSpinBox *box : { w.upper, w.lower }) {
        box->setDecimals(1);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // The maximum is raised before any value is set, because a spin box's default maximum of
        // 99.99 would clamp the 1000 set below.
        box->setMaximum(thresholdMaximum);
    }
    w.upper->setSingleStep(10);
    w.upper->setValue(initialUpperThreshold);
    // The lower threshold is typed, never stepped with keys or the wheel.
    w.lower->setSingleStep(0);
    w.lower->setValue(0);

    w.impactCount->setButtonSymbols(QAbstractSpinBox::NoButtons);
    w.impactCount->setMaximum(maximumImpactCount);
    w.impactCount->setValue(initialImpactCount);
    w.impactCount->setSuffix(tr("    次"));
    // Shown for a measurement, which has no impact count of its own.
    w.impactCount->setMinimum(0);
    // Qt shows this text whenever the value equals the minimum, so a count of 0 reads "--".
    w.impactCount->setSpecialValueText(QStringLiteral("--"));
}

void SettingsPanel::buildMenuLists()
{
    const CodeTables codes;
    auto unitList = [&codes](quint8 material) {
        QStringList names;
        for (quint8 unit : CodeTables::unitsForMaterial(material))
            names.append(codes.unitName(unit));
        return names;
    };
    // Materials 1, 2, 3, 6 and 4 have the unit sets of menus 3 to 7.
    menuLists = { codes.scaleKinds(), codes.hardnessMaterials(), codes.strengthMaterials(), unitList(1),
        unitList(2), unitList(3), unitList(6), unitList(4), codes.impactDevices(), codes.directions() };
}

void SettingsPanel::buildMenus(QWidget *menuParent)
{
    // The material button owns menus 1 and 2 and the unit button owns menus 3 to 7; this list must
    // stay parallel to the Menu enum.
    menuButtons = { w.scaleKind, w.material, w.material, w.unit, w.unit, w.unit, w.unit, w.unit,
        w.impactDevice, w.direction };
    for (int m = 0; m < MenuCount; ++m) {
        auto *menu = new PopupMenu(menuButtons.at(m), menuParent);
        const QStringList &entries = menuLists.at(m);
        for (int i = 0; i < entries.size(); ++i) {
            QAction *action = menu->addAction(entries.at(i));
            // Each action captures its own menu and entry index by value; the window, not the
            // panel, decides what the choice does.
            connect(action, &QAction::triggered, this, [this, m, i] { emit settingsMenuTriggered(m, i); });
        }
        menus.append(menu);
    }
}

QStringList SettingsPanel::textsShownOn(const NavButton *button) const
{
    QStringList texts { placeholder };
    // A button listed under several menus collects all of them: the unit button gets the
    // placeholder plus the entries of menus 3 to 7, repeats included.
    for (int m = 0; m < menuButtons.size(); ++m) {
        if (menuButtons.at(m) == button)
            texts += menuLists.value(m);
    }
    return texts;
}

PopupMenu *SettingsPanel::menu(int index) const
{
    return menus.value(index, nullptr);
}

const QStringList &SettingsPanel::menuEntries(int index) const
{
    // A static empty list, so an out-of-range index still yields a reference that stays valid.
    static const QStringList none;
    return index >= 0 && index < menuLists.size() ? menuLists.at(index) : none;
}

void SettingsPanel::attachMenu(NavButton *button, int menu)
{
    button->setMenu(menus.at(menu));
}

void SettingsPanel::setButtonText(NavButton *button, const QString &text)
{
    button->setText(text.isEmpty() ? placeholder : text);
}

void SettingsPanel::handleSettingsMenu(int menu, int entry)
{
    const QStringList &entries = menuEntries(menu);
    if (entry < 0 || entry >= entries.size())
        return;
    switch (menu) {
    case ScaleKindMenu:
        chooseScaleKind(entry);
        break;
    case HardnessMaterialMenu:
        chooseHardnessMaterial(entry);
        break;
    case StrengthMaterialMenu:
        chooseStrengthMaterial(entry);
        break;
    case AllUnitsMenu:
    case UnitsHlHrcHvMenu:
    case UnitsHlHrbHvHbMenu:
    case UnitsHlHrbHbMenu:
    case UnitsHlHbMenu:
        w.unit->setText(entries.at(entry));
        applyUnitLimits();
        break;
    case DirectionMenu:
        w.direction->setText(entries.at(entry));
        break;
    default:
        // The impact device follows the probe plugged into the instrument.
        break;
    }
}

void SettingsPanel::chooseScaleKind(int entry)
{
    // Scale-kind codes are 1-based, so entry + 1 is the kind's code. The material is cleared
    // because the one shown belongs to the other kind's table.
    w.scaleKind->setText(menuLists.at(ScaleKindMenu).at(entry));
    w.material->setText(placeholder);
    // A strength scale has a single unit, so it is set and its limits are applied at once; a
    // hardness scale waits for a material to pick the unit menu.
    if (entry + 1 == CodeTables::StrengthScale) {
        attachMenu(w.material, StrengthMaterialMenu);
        w.unit->setText(CodeTables().unitName(CodeTables::StrengthUnit));
        applyUnitLimits();
    } else {
        attachMenu(w.material, HardnessMaterialMenu);
        w.unit->setText(placeholder);
    }
}

void SettingsPanel::chooseHardnessMaterial(int entry)
{
    w.material->setText(menuLists.at(HardnessMaterialMenu).at(entry));
    // The unit menu changes with the material, so the unit shown before is cleared; the thresholds
    // keep their range until a unit is chosen.
    w.unit->setText(placeholder);
    attachMenu(w.unit, unitMenuForHardnessMaterial(entry));
}

void SettingsPanel::chooseStrengthMaterial(int entry)
{
    w.material->setText(menuLists.at(StrengthMaterialMenu).at(entry));
    w.unit->setMenu(nullptr);
    w.unit->setText(CodeTables().unitName(CodeTables::StrengthUnit));
}

void SettingsPanel::applyUnitLimits()
{
    const QString unit = w.unit->text();
    if (unit == placeholder)
        return;
    // Both limit tables are read at the position of the unit's name in units(), so the three
    // tables must be parallel. A text not in units() leaves the ranges as they were.
    const int k = CodeTables().units().indexOf(unit);
    if (k < 0)
        return;
    const double largest = CodeTables::unitMaxLimits().at(k);
    const double smallest = CodeTables::unitMinLimits().at(k);
    w.upper->setMaximum(largest);
    w.upper->setMinimum(smallest);
    // Each unit choice resets the thresholds to the ends of its range: upper to the largest value,
    // lower to the smallest.
    w.upper->setValue(largest);
    w.lower->setMaximum(largest);
    w.lower->setMinimum(smallest);
    w.lower->setValue(smallest);
}

void SettingsPanel::refreshSettingsPanel(const Measurement_T *current, const Measurement_T &deviceSettings)
{
    const Measurement_T &source = current ? *current : deviceSettings;
    const CodeTables codes;
    setButtonText(w.scaleKind, codes.scaleKindName(source.scaleKind));
    setButtonText(w.material, codes.materialName(source.material, source.unit));
    setButtonText(w.unit, codes.unitName(source.unit));
    setButtonText(w.impactDevice, codes.impactDeviceName(source.impactDevice));
    setButtonText(w.direction, codes.directionName(source.impactDirection));
    attachMenusForKind(source.scaleKind, source.material);
    if (w.unit->text() == placeholder)
        allowAnyLimits();
    else
        applyUnitLimits();
    // applyUnitLimits has just moved the values to the ends of the range; this puts the source's
    // limits back, clamped by the spin boxes to the range now in force.
    showLimits(source.upperLimit, source.lowerLimit);
}

// The material and unit menus offer what goes with the kind and material
// shown, never those of a kind shown before.
void SettingsPanel::attachMenusForKind(quint8 scaleKind, quint8 material)
{
    if (scaleKind == CodeTables::HardnessScale) {
        attachMenu(w.material, HardnessMaterialMenu);
        // Material codes are 1-based. Code 3 gives entry 2 and UnitsHlHrbHvHbMenu, while code 0
        // gives -1 and leaves the unit button with no menu.
        const int entry = material - 1;
        if (entry >= 0 && entry < menuLists.at(HardnessMaterialMenu).size())
            attachMenu(w.unit, unitMenuForHardnessMaterial(entry));
        else
            w.unit->setMenu(nullptr);
    } else if (scaleKind == CodeTables::StrengthScale) {
        attachMenu(w.material, StrengthMaterialMenu);
        w.unit->setMenu(nullptr);
    } else {
        w.material->setMenu(nullptr);
        w.unit->setMenu(nullptr);
    }
}

// Without a unit no unit's range applies: the limits shown are the source's
// own, not the ones the range of the unit shown before would force on them.
void SettingsPanel::allowAnyLimits()
{
    for (QDoubleSpinBox *box : { w.upper, w.lower })
        box->setRange(0, thresholdMaximum);
}

void SettingsPanel::showLimits(double upper, double lower)
{
    // The coupling keeps upper >= lower at every step; setting the upper one
    // first below the old lower one would drag it up to that stale value.
    if (upper < w.lower->value()) {
        // For example, with the boxes at 500 and 300 and a source of 200 and 100, setting upper
        // first would push it back up to 300, so lower goes to 100 first.
        w.lower->setValue(lower);
        w.upper->setValue(upper);
    } else {
        w.upper->setValue(upper);
        w.lower->setValue(lower);
    }
}

void SettingsPanel::upperThresholdChanged(double value)
{
    // For example, with lower at 300 and 250 typed into upper, upper is put back to 300.
    if (value < w.lower->value())
        w.upper->setValue(w.lower->value());
}

void SettingsPanel::lowerThresholdChanged(double value)
{
    if (value > w.upper->value())
        w.lower->setValue(w.upper->value());
}

quint8 SettingsPanel::codeOf(const QStringList &table, const QString &text)
{
    // indexOf gives -1 for a text not in the table, so the placeholder maps to 0 and the first
    // entry maps to 1.
    return static_cast<quint8>(table.indexOf(text) + 1);
}

SettingsPanel::Values SettingsPanel::values() const
{
    const CodeTables codes;
    Values values;
    values.scaleKind = codeOf(codes.scaleKinds(), w.scaleKind->text());
    values.unit = codeOf(codes.units(), w.unit->text());
    // The material goes out under the kind shown (30 01 hardness, 30 02 strength), so it is
    // looked up in that kind's table; the unit decides only when no kind is shown.
    const bool kindShown
        = values.scaleKind == CodeTables::HardnessScale || values.scaleKind == CodeTables::StrengthScale;
    const bool strength
        = kindShown ? values.scaleKind == CodeTables::StrengthScale : values.unit == CodeTables::StrengthUnit;
    values.material
        = codeOf(strength ? codes.strengthMaterials() : codes.hardnessMaterials(), w.material->text());
    values.impactDevice = codeOf(codes.impactDevices(), w.impactDevice->text());
    values.impactDirection = codeOf(codes.directions(), w.direction->text());
    values.impactCount = w.impactCount->value();
    values.upperLimit = w.upper->value();
    values.lowerLimit = w.lower->value();
    return values;
}
