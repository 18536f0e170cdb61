// The measurement settings panel: its menus and what each choice shows, the
// unit limits on the thresholds, the threshold coupling, showing a
// measurement's settings and reading the panel back as codes.
#include "measurement.h"
#include "navbutton.h"
#include "popupmenu.h"
#include "settingspanel.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {

// Text every NavButton shows while its choice is unset, and also for codes outside their tables;
// initialWidgets checks that the panel reports this same text.
const QString kPlaceholder = QStringLiteral("请选择");
const QString kSigmaB = QString::fromUtf8("σb");

// The panel's widgets, wired the way the main window wires them: menu
// choices and threshold changes come back into the panel.
struct PanelFixture
{
    // Parent of every widget below, so deleting it deletes them; the raw pointers are never freed
    // on their own.
    QWidget window;
    NavButton *scaleKind = new NavButton(&window);
    NavButton *material = new NavButton(&window);
    NavButton *unit = new NavButton(&window);
    NavButton *impactDevice = new NavButton(&window);
    NavButton *direction = new NavButton(&window);
    QSpinBox *impactCount = new QSpinBox(&window);
    QDoubleSpinBox *upper = new QDoubleSpinBox(&window);
    QDoubleSpinBox *lower = new QDoubleSpinBox(&window);
    // Declared last, so it is destroyed first, while window and the widgets the panel points to
    // still exist.
    std::unique_ptr<SettingsPanel> panel;

    PanelFixture()
    {
        // The braces fill SettingsPanel::Widgets in order, so the widgets must follow its member
        // order; swapping two buttons would still compile but wire the wrong one.
        panel = std::make_unique<SettingsPanel>(SettingsPanel::Widgets { scaleKind, material, unit,
                                                    impactDevice, direction, impactCount, upper, lower },
            &window);
        // Menu actions only emit settingsMenuTriggered; without this loop back into
        // handleSettingsMenu, choosing an entry would change no button text or range.
        QObject::connect(panel.get(), &SettingsPanel::settingsMenuTriggered, panel.get(),
            &SettingsPanel::handleSettingsMenu);
        // qOverload<double> selects the numeric valueChanged signal; these two connections make
        // the upper/lower coupling that thresholdCoupling and the refresh tests rely on.
        QObject::connect(upper, qOverload<double>(&QDoubleSpinBox::valueChanged), panel.get(),
            &SettingsPanel::upperThresholdChanged);
        QObject::connect(lower, qOverload<double>(&QDoubleSpinBox::valueChanged), panel.get(),
            &SettingsPanel::lowerThresholdChanged);
    }

    // Chooses an entry of the menu attached to a button, as a click would.
    void choose(NavButton *button, const QString &entry)
    {
        // A failing QVERIFY2 or QFAIL only returns from choose; the calling test goes on, but the
        // failure is already recorded.
        QVERIFY2(button->menu(), "no menu attached");
        // Entries are matched by their shown text and the first match is triggered, which fires
        // the same triggered signal a click would.
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no entry " + entry));
    }
    // Gives an empty list when the button has no menu, so tests can count entries without a null
    // check.
    static QStringList entries(const NavButton *button)
    {
        QStringList texts;
        if (button->menu()) {
            for (const QAction *action : button->menu()->actions())
                texts.append(action->text());
        }
        return texts;
    }
};

// Codes are 1-based and 0 means unset: withCodes(3, 1, 2, 5, 4) shows the third material, the
// first scale kind, the second impact device, the fifth direction and the fourth unit. Other
// fields keep Measurement_T's defaults.
Measurement_T withCodes(quint8 material, quint8 scaleKind, quint8 device, quint8 direction, quint8 unit)
{
    Measurement_T m;
    m.material = material;
    m.scaleKind = scaleKind;
    m.impactDevice = device;
    m.impactDirection = direction;
    m.unit = unit;
    return m;
}

} // namespace

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void initialWidgets();
    void menusHoldTheCodeTables();
    void strengthScale();
    void hardnessScaleThenMaterialOffersItsUnits_data();
    void hardnessScaleThenMaterialOffersItsUnits();
    void unitSetsThresholdRanges_data();
    void unitSetsThresholdRanges();
    void strengthMaterialRemovesUnitMenu();
    void impactDeviceMenuChangesNothing();
    void directionMenu();

    void refreshShowsMeasurementSettings();
    void refreshWithoutMeasurementShowsDeviceSettings();
    void refreshWithAllCodesZero();
    void refreshClampsUpperLimitToUnitMinimum();
    void refreshShowsLowerLimitsThanBefore();

    void thresholdCoupling();
    void valuesAsCodes_data();
    void valuesAsCodes();
};

void TestSettingsPanel::initialWidgets()
{
    PanelFixture f;
    QCOMPARE(f.panel->placeholderText(), kPlaceholder);
    for (QDoubleSpinBox *box : { f.upper, f.lower }) {
        QCOMPARE(box->decimals(), 1);
        QCOMPARE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(box->maximum(), 10000.0);
    }
    // Upper steps by 10 while lower has a step of 0, so the stepBy(5) below leaves the lower
    // threshold at 0.
    QCOMPARE(f.upper->singleStep(), 10.0);
    QCOMPARE(f.upper->value(), 1000.0);
    QCOMPARE(f.lower->singleStep(), 0.0);
    QCOMPARE(f.lower->value(), 0.0);
    f.lower->stepBy(5);
    QCOMPARE(f.lower->value(), 0.0);

    QCOMPARE(f.impactCount->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(f.impactCount->maximum(), 32);
    QCOMPARE(f.impactCount->value(), 5);
    QCOMPARE(f.impactCount->suffix(), QString("    次"));

    // At start only scale kind and direction carry menus; material and unit get one once a choice
    // makes it apply, and impact device never does (see impactDeviceMenuChangesNothing).
    QCOMPARE(f.scaleKind->menu(), f.panel->menu(SettingsPanel::ScaleKindMenu));
    QCOMPARE(f.direction->menu(), f.panel->menu(SettingsPanel::DirectionMenu));
    QVERIFY(!f.material->menu());
    QVERIFY(!f.unit->menu());
    QVERIFY(!f.impactDevice->menu());
}

void TestSettingsPanel::menusHoldTheCodeTables()
{
    PanelFixture f;
    // One table per menu number: 0 scale kind, 1 hardness materials, 2 strength materials, 3 to 7
    // the unit lists of the material groups, 8 impact device, 9 direction.
    const QList<QStringList> expected = {
        { "硬度制", "强度制" },
        { "钢和铸钢", "合金工具钢", "不锈钢", "锻钢", "铸铅合金", "铜锌合金", "铜锡合金", "灰铸铁",
            "球墨铸铁", "纯铜" },
        { "高碳钢", "铬钢", "铬钒钢", "铬镍钢", "铬钼钢", "铬镍钼钢", "铬锰硅钢", "超高强度钢", "不锈钢" },
        { "HL", "HRC", "HRB", "HV", "HB", "HS" },
        { "HL", "HRC", "HV" },
        { "HL", "HRB", "HV", "HB" },
        { "HL", "HRB", "HB" },
        { "HL", "HB" },
        { "D型探头", "DC型探头", "DL型探头", "D15型探头", "G型探头", "C型探头" },
        { "下", "斜下", "水平", "斜上", "上" },
    };
    // Both the stored table and the actions of the built menu are compared, so menu texts and code
    // order cannot drift apart.
    for (int m = 0; m < SettingsPanel::MenuCount; ++m) {
        QCOMPARE(f.panel->menuEntries(m), expected.at(m));
        QStringList shown;
        for (const QAction *action : f.panel->menu(m)->actions())
            shown.append(action->text());
        QCOMPARE(shown, expected.at(m));
    }
    // Index 10 is one past the last table: the panel gives an empty list and a null menu instead
    // of failing.
    QVERIFY(f.panel->menuEntries(10).isEmpty());
    QVERIFY(!f.panel->menu(10));
}

void TestSettingsPanel::strengthScale()
{
    // Material text is set first so the test sees the strength choice clear it back to the
    // placeholder.
    PanelFixture f;
    f.material->setText("钢和铸钢");
    f.choose(f.scaleKind, "强度制");
    QCOMPARE(f.scaleKind->text(), QString("强度制"));
    QCOMPARE(f.material->text(), kPlaceholder);
    // The strength scale fixes the unit to σb without a unit choice and sets both thresholds to
    // 700..2700, upper at the top and lower at the bottom.
    QCOMPARE(f.unit->text(), kSigmaB);
    for (QDoubleSpinBox *box : { f.upper, f.lower }) {
        QCOMPARE(box->minimum(), 700.0);
        QCOMPARE(box->maximum(), 2700.0);
    }
    QCOMPARE(f.upper->value(), 2700.0);
    QCOMPARE(f.lower->value(), 700.0);
    // The material menu switches to the nine-entry strength table, which ends in its own stainless
    // steel.
    QCOMPARE(PanelFixture::entries(f.material).size(), 9);
    QCOMPARE(PanelFixture::entries(f.material).constLast(), QString("不锈钢"));
}

void TestSettingsPanel::hardnessScaleThenMaterialOffersItsUnits_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QStringList>("units");

    QTest::newRow("steel and cast steel")
        << "钢和铸钢" << QStringList { "HL", "HRC", "HRB", "HV", "HB", "HS" };
    QTest::newRow("alloy tool steel") << "合金工具钢" << QStringList { "HL", "HRC", "HV" };
    QTest::newRow("stainless steel") << "不锈钢" << QStringList { "HL", "HRB", "HV", "HB" };
    QTest::newRow("forged steel") << "锻钢" << QStringList { "HL", "HB" };
    QTest::newRow("cast lead alloy") << "铸铅合金" << QStringList { "HL", "HB" };
    QTest::newRow("copper-zinc alloy") << "铜锌合金" << QStringList { "HL", "HRB", "HB" };
    QTest::newRow("copper-tin alloy") << "铜锡合金" << QStringList { "HL", "HB" };
    QTest::newRow("grey cast iron") << "灰铸铁" << QStringList { "HL", "HB" };
    QTest::newRow("nodular cast iron") << "球墨铸铁" << QStringList { "HL", "HB" };
    QTest::newRow("pure copper") << "纯铜" << QStringList { "HL", "HB" };
}

void TestSettingsPanel::hardnessScaleThenMaterialOffersItsUnits()
{
    QFETCH(QString, material);
    PanelFixture f;
    // Strength first, then hardness, so the test sees hardness reset the material and unit that
    // strength had filled in.
    f.choose(f.scaleKind, "强度制");
    f.choose(f.scaleKind, "硬度制");
    QCOMPARE(f.scaleKind->text(), QString("硬度制"));
    QCOMPARE(f.material->text(), kPlaceholder);
    QCOMPARE(f.unit->text(), kPlaceholder);
    QCOMPARE(PanelFixture::entries(f.material).size(), 10);

    f.choose(f.material, material);
    QCOMPARE(f.material->text(), material);
    // A material choice only fills the unit menu; the unit itself stays unset until chosen.
    QCOMPARE(f.unit->text(), kPlaceholder);
    QTEST(PanelFixture::entries(f.unit), "units");
}

void TestSettingsPanel::unitSetsThresholdRanges_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("largest");

    QTest::newRow("HL") << "钢和铸钢"
                        << "HL" << 170.0 << 960.0;
    QTest::newRow("HRC") << "钢和铸钢"
                         << "HRC" << 19.8 << 68.5;
    QTest::newRow("HRB") << "钢和铸钢"
                         << "HRB" << 59.6 << 99.2;
    QTest::newRow("HV") << "合金工具钢"
                        << "HV" << 83.0 << 976.0;
    QTest::newRow("HB of stainless steel") << "不锈钢"
                                           << "HB" << 140.0 << 651.0;
    QTest::newRow("HS") << "钢和铸钢"
                        << "HS" << 26.4 << 99.5;
}

void TestSettingsPanel::unitSetsThresholdRanges()
{
    QFETCH(QString, unit);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    PanelFixture f;
    // From the strength range, which lies above every hardness range.
    f.choose(f.scaleKind, "强度制");
    f.choose(f.scaleKind, "硬度制");
    // The HV row takes alloy tool steel, every other row steel and cast steel; the data tag
    // decides which.
    f.choose(f.material, QTest::currentDataTag() == QByteArray("HV") ? "合金工具钢" : "钢和铸钢");
    // HB ranges depend on the material and this row expects stainless steel's 140..651, so the
    // scale is chosen again to clear the material before stainless steel is picked.
    if (unit == "HB") {
        f.choose(f.scaleKind, "硬度制");
        f.choose(f.material, "不锈钢");
    }
    f.choose(f.unit, unit);
    QCOMPARE(f.unit->text(), unit);
    for (QDoubleSpinBox *box : { f.upper, f.lower }) {
        QCOMPARE(box->minimum(), smallest);
        QCOMPARE(box->maximum(), largest);
    }
    // A unit choice puts upper at the range's top and lower at its bottom; for HL that is 960 and
    // 170.
    QCOMPARE(f.upper->value(), largest);
    QCOMPARE(f.lower->value(), smallest);
}

void TestSettingsPanel::strengthMaterialRemovesUnitMenu()
{
    PanelFixture f;
    f.choose(f.scaleKind, "硬度制");
    f.choose(f.material, "钢和铸钢");
    QVERIFY(f.unit->menu());
    // Choosing strength clears the hardness material; a strength material (the third,
    // chromium-vanadium steel) then leaves the unit fixed at σb with no unit menu.
    f.choose(f.scaleKind, "强度制");
    f.choose(f.material, "铬钒钢");
    QCOMPARE(f.material->text(), QString("铬钒钢"));
    QCOMPARE(f.unit->text(), kSigmaB);
    QVERIFY(!f.unit->menu());
}

void TestSettingsPanel::impactDeviceMenuChangesNothing()
{
    PanelFixture f;
    f.impactDevice->setText("D型探头");
    // Entry 2 of the impact device table is the DL probe; triggering it through the panel's menu
    // leaves the button's text and its missing menu as they were.
    f.panel->menu(SettingsPanel::ImpactDeviceMenu)->actions().at(2)->trigger();
    QCOMPARE(f.impactDevice->text(), QString("D型探头"));
    QVERIFY(!f.impactDevice->menu());
}

void TestSettingsPanel::directionMenu()
{
    PanelFixture f;
    const QString kindBefore = f.scaleKind->text();
    f.choose(f.direction, "斜上");
    QCOMPARE(f.direction->text(), QString("斜上"));
    // Out-of-range entries from a caller are ignored.
    f.panel->handleSettingsMenu(SettingsPanel::DirectionMenu, 5);
    f.panel->handleSettingsMenu(SettingsPanel::ScaleKindMenu, -1);
    f.panel->handleSettingsMenu(12, 0);
    QCOMPARE(f.direction->text(), QString("斜上"));
    QCOMPARE(f.scaleKind->text(), kindBefore);
}

void TestSettingsPanel::refreshShowsMeasurementSettings()
{
    PanelFixture f;
    // Codes 3, 1, 2, 5, 4 give stainless steel on the hardness scale, the DC probe, the fifth
    // direction and HV, whose range 83..976 holds both limits.
    Measurement_T m = withCodes(3, 1, 2, 5, 4);
    m.upperLimit = 700;
    m.lowerLimit = 200.5;
    // The second argument holds the device's settings, shown only when the first is null, so a
    // default Measurement_T is enough here.
    f.panel->refreshSettingsPanel(&m, Measurement_T());
    QCOMPARE(f.scaleKind->text(), QString("硬度制"));
    QCOMPARE(f.material->text(), QString("不锈钢"));
    QCOMPARE(f.unit->text(), QString("HV"));
    QCOMPARE(f.impactDevice->text(), QString("DC型探头"));
    QCOMPARE(f.direction->text(), QString("上"));
    QCOMPARE(f.upper->minimum(), 83.0);
    QCOMPARE(f.upper->maximum(), 976.0);
    QCOMPARE(f.upper->value(), 700.0);
    QCOMPARE(f.lower->value(), 200.5);

    // Unit 7 makes the material code one of the strength table.
    Measurement_T strength = withCodes(3, 2, 1, 1, 7);
    strength.upperLimit = 1500;
    strength.lowerLimit = 900;
    f.panel->refreshSettingsPanel(&strength, Measurement_T());
    // Material code 3 read from the strength table is its third entry, chromium-vanadium steel,
    // not the hardness table's stainless steel.
    QCOMPARE(f.material->text(), QString("铬钒钢"));
    QCOMPARE(f.unit->text(), kSigmaB);
    QCOMPARE(f.upper->value(), 1500.0);
    QCOMPARE(f.lower->value(), 900.0);
    // m still holds 700 after the panel moved on to another measurement, so this refresh did not
    // write into the measurement it was given.
    QCOMPARE(m.upperLimit, 700.0);
}

void TestSettingsPanel::refreshWithoutMeasurementShowsDeviceSettings()
{
    PanelFixture f;
    Measurement_T device = withCodes(1, 1, 6, 3, 1);
    device.upperLimit = 800;
    device.lowerLimit = 300;
    // With a null measurement the device settings show: codes 1, 1, 6, 3, 1 give steel and cast
    // steel, the hardness scale, the C probe, the third direction and HL.
    f.panel->refreshSettingsPanel(nullptr, device);
    QCOMPARE(f.material->text(), QString("钢和铸钢"));
    QCOMPARE(f.unit->text(), QString("HL"));
    QCOMPARE(f.impactDevice->text(), QString("C型探头"));
    QCOMPARE(f.direction->text(), QString("水平"));
    QCOMPARE(f.upper->value(), 800.0);
    QCOMPARE(f.lower->value(), 300.0);
}

void TestSettingsPanel::refreshWithAllCodesZero()
{
    PanelFixture f;
    // Real choices come first, including HB's 140..651 range, so the test sees a refresh with
    // every code 0 undo each of them.
    f.choose(f.scaleKind, "硬度制");
    f.choose(f.material, "不锈钢");
    f.choose(f.unit, "HB");
    f.choose(f.direction, "下");

    Measurement_T unset = withCodes(0, 0, 0, 0, 0);
    unset.upperLimit = 5000;
    unset.lowerLimit = 20;
    f.panel->refreshSettingsPanel(&unset, Measurement_T());
    for (NavButton *button : { f.scaleKind, f.material, f.unit, f.impactDevice, f.direction })
        QCOMPARE(button->text(), kPlaceholder);
    // The HB range chosen before does not apply to a measurement without a
    // unit: its own limits show, not 651 and 140.
    for (QDoubleSpinBox *box : { f.upper, f.lower }) {
        // The range falls back to 0..10000, the one the thresholds start with.
        QCOMPARE(box->minimum(), 0.0);
        QCOMPARE(box->maximum(), 10000.0);
    }
    QCOMPARE(f.upper->value(), 5000.0);
    QCOMPARE(f.lower->value(), 20.0);

    // Codes past the end of their tables show the placeholder too.
    f.direction->setText("下");
    // Each code is one past its table: 10 hardness materials, 2 scale kinds, 6 probes, 5
    // directions and 7 units (6 hardness units plus σb).
    Measurement_T beyond = withCodes(11, 3, 7, 6, 8);
    f.panel->refreshSettingsPanel(&beyond, Measurement_T());
    for (NavButton *button : { f.scaleKind, f.material, f.unit, f.impactDevice, f.direction })
        QCOMPARE(button->text(), kPlaceholder);
    QCOMPARE(f.upper->maximum(), 10000.0);
    QCOMPARE(f.upper->value(), 0.0);
}

void TestSettingsPanel::refreshClampsUpperLimitToUnitMinimum()
{
    PanelFixture f;
    Measurement_T m = withCodes(1, 1, 1, 1, 1);
    f.panel->refreshSettingsPanel(&m, Measurement_T());
    // The limits of m are left at their defaults; the test expects both thresholds at 170, the
    // bottom of the HL range.
    QCOMPARE(f.upper->value(), 170.0);
    QCOMPARE(f.lower->value(), 170.0);
}

void TestSettingsPanel::refreshShowsLowerLimitsThanBefore()
{
    PanelFixture f;
    Measurement_T high = withCodes(1, 1, 1, 1, 1);
    high.upperLimit = 900;
    high.lowerLimit = 600;
    Measurement_T low = high;
    low.upperLimit = 400;
    low.lowerLimit = 250;
    // High, low, high: with the coupling live, a new upper of 400 while lower is still 600 would
    // be lifted to 600, and a new lower of 600 while upper is 400 would be capped at 400, so both
    // directions are checked.
    f.panel->refreshSettingsPanel(&high, Measurement_T());
    f.panel->refreshSettingsPanel(&low, Measurement_T());
    QCOMPARE(f.upper->value(), 400.0);
    QCOMPARE(f.lower->value(), 250.0);
    f.panel->refreshSettingsPanel(&high, Measurement_T());
    QCOMPARE(f.upper->value(), 900.0);
    QCOMPARE(f.lower->value(), 600.0);
}

void TestSettingsPanel::thresholdCoupling()
{
    PanelFixture f;
    // Upper may not go below lower: with lower at 400, asking for 300 leaves upper at 400.
    f.lower->setValue(400);
    f.upper->setValue(300);
    QCOMPARE(f.upper->value(), 400.0);
    f.upper->setValue(800);
    // Lower may not go above upper: 950 against an upper of 800 gives 800; equal values, as with
    // 100 below, are allowed.
    f.lower->setValue(950);
    QCOMPARE(f.lower->value(), 800.0);
    f.lower->setValue(100);
    f.upper->setValue(100);
    QCOMPARE(f.upper->value(), 100.0);
    QCOMPARE(f.lower->value(), 100.0);
}

void TestSettingsPanel::valuesAsCodes_data()
{
    QTest::addColumn<QStringList>("choices"); // scale kind, material, unit (empty: none)
    QTest::addColumn<QList<int>>("codes"); // scale kind, material, unit

    // Codes follow the menu tables, 1-based with 0 for unset: strength's stainless steel is its
    // ninth material, giving 2, 9, 7 with σb as unit 7; pure copper is the tenth hardness material
    // and HL the first unit.
    QTest::newRow("nothing chosen") << QStringList {} << QList<int> { 0, 0, 0 };
    QTest::newRow("hardness, stainless steel, HB")
        << QStringList { "硬度制", "不锈钢", "HB" } << QList<int> { 1, 3, 5 };
    QTest::newRow("strength, stainless steel")
        << QStringList { "强度制", "不锈钢" } << QList<int> { 2, 9, 7 };
    QTest::newRow("strength, no material") << QStringList { "强度制" } << QList<int> { 2, 0, 7 };
    QTest::newRow("hardness, pure copper, HL")
        << QStringList { "硬度制", "纯铜", "HL" } << QList<int> { 1, 10, 1 };
}

void TestSettingsPanel::valuesAsCodes()
{
    QFETCH(QStringList, choices);
    QFETCH(QList<int>, codes);
    PanelFixture f;
    // The impact device cannot be chosen from a menu, so code 4 comes in through a refresh and is
    // read back unchanged.
    Measurement_T device = withCodes(0, 0, 4, 0, 0);
    f.panel->refreshSettingsPanel(nullptr, device);
    const QList<NavButton *> buttons = { f.scaleKind, f.material, f.unit };
    for (int i = 0; i < choices.size(); ++i)
        f.choose(buttons.at(i), choices.at(i));
    f.choose(f.direction, "斜下");
    f.impactCount->setValue(12);
    // Upper goes to the range's top before lower is set 50 below it, so the coupling cannot cap
    // lower; with nothing chosen that is 10000 and 9950.
    f.upper->setValue(f.upper->maximum());
    f.lower->setValue(f.upper->maximum() - 50);

    const SettingsPanel::Values values = f.panel->values();
    QCOMPARE((QList<int> { values.scaleKind, values.material, values.unit }), codes);
    QCOMPARE(values.impactDevice, quint8(4));
    QCOMPARE(values.impactDirection, quint8(2));
    QCOMPARE(values.impactCount, 12);
    QCOMPARE(values.upperLimit, f.upper->maximum());
    QCOMPARE(values.lowerLimit, f.upper->maximum() - 50);
}

QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
