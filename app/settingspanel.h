#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class NavButton;
class PopupMenu;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;
struct Measurement_T;

// The measurement settings panel: five drop-down buttons, the impact count
// and the two thresholds. It edits only its widgets, never a measurement;
// the values it shows are what "写入设备" sends to the instrument.
class SettingsPanel : public QObject
{
    Q_OBJECT

public:
    // The ten drop-down menus, by the index handleSettingsMenu() takes.
    enum Menu {
        ScaleKindMenu = 0,
        HardnessMaterialMenu = 1,
        StrengthMaterialMenu = 2,
        AllUnitsMenu = 3, // HL HRC HRB HV HB HS
        UnitsHlHrcHvMenu = 4,
        UnitsHlHrbHvHbMenu = 5,
        UnitsHlHrbHbMenu = 6,
        UnitsHlHbMenu = 7,
        ImpactDeviceMenu = 8, // built, never attached
        DirectionMenu = 9,
        MenuCount = 10
    };

    struct Widgets
    {
        NavButton *scaleKind = nullptr; // "pushButton_hardrank_type"
        NavButton *material = nullptr; // "pushButton_material_type"
        NavButton *unit = nullptr; // "pushButton_hardrank_unit"
        NavButton *impactDevice = nullptr; // "pushButton_impact_dev"
        NavButton *direction = nullptr; // "pushButton_impact_direction"
        QSpinBox *impactCount = nullptr; // "spinBox_times"
        QDoubleSpinBox *upper = nullptr; // "SpinBox_Hi"
        QDoubleSpinBox *lower = nullptr; // "SpinBox_Low"
    };

    // What the panel shows, as codes (1-based, 0 where a button shows the
    // placeholder or a text outside its table).
    struct Values
    {
        quint8 scaleKind = 0;
        quint8 material = 0; // in the strength-material table for kind 2 (or, with no kind, unit 7)
        quint8 unit = 0;
        quint8 impactDevice = 0;
        quint8 impactDirection = 0;
        int impactCount = 0;
        double upperLimit = 0.0;
        double lowerLimit = 0.0;
    };

    // Sets the spin boxes up, builds the ten menus (parented to menuParent)
    // and attaches the scale-kind and direction menus.
    SettingsPanel(const Widgets &widgets, QWidget *menuParent, QObject *parent = nullptr);

    // tr("请选择"): the text of a button with no value.
    QString placeholderText() const { return placeholder; }
    PopupMenu *menu(int index) const;
    // Every text a drop-down button can show: its menus' entries and the
    // placeholder; the window makes the button wide enough for the longest.
    QStringList textsShownOn(const NavButton *button) const;
    const QStringList &menuEntries(int index) const;

    // A menu entry was chosen (the window's handleSettingsMenu delegates here).
    void handleSettingsMenu(int menu, int entry);
    // Shows the settings of `current`, or of `deviceSettings` when it is null,
    // with the material and unit menus that go with them; without a unit, the
    // limits as they are, in the full range 0 to 10000.
    void refreshSettingsPanel(const Measurement_T *current, const Measurement_T &deviceSettings);
    // Threshold ranges and values for the unit on the unit button.
    void applyUnitLimits();

    // Keep upper >= lower: for on_SpinBox_Hi_valueChanged and on_SpinBox_Low_valueChanged.
    void upperThresholdChanged(double value);
    void lowerThresholdChanged(double value);

    Values values() const;

signals:
    // A menu entry was chosen: the window runs handleSettingsMenu(menu, entry).
    void settingsMenuTriggered(int menu, int entry);

private:
    void setUpSpinBoxes();
    void buildMenuLists();
    void buildMenus(QWidget *menuParent);
    void attachMenu(NavButton *button, int menu);
    void setButtonText(NavButton *button, const QString &text);
    void chooseScaleKind(int entry);
    void chooseHardnessMaterial(int entry);
    void chooseStrengthMaterial(int entry);
    void attachMenusForKind(quint8 scaleKind, quint8 material);
    void allowAnyLimits();
    void showLimits(double upper, double lower);
    static quint8 codeOf(const QStringList &table, const QString &text);

    Widgets w;
    QString placeholder;
    QList<QStringList> menuLists;
    QList<PopupMenu *> menus;
    QList<NavButton *> menuButtons; // the button each menu belongs to, by menu index
};
