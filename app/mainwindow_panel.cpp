// The settings panel as the window uses it: whose settings it shows, and
// saying so under it.
#include "codetables.h"
#include "devicecontroller.h"
#include "mainwindow.h"
#include "settingspanel.h"
#include "ui_mainwindow.h"

#include <QLabel>

// One line under the panel, across it.
void MainWindow::addSettingsSourceLine()
{
    settingsSourceLabel = new QLabel(ui->widget_settings);
    settingsSourceLabel->setObjectName(QStringLiteral("label_settings_source"));
    settingsSourceLabel->setStyleSheet(QStringLiteral("color:#888888"));
    QGridLayout *grid = ui->gridLayout_settings;
    grid->addWidget(settingsSourceLabel, grid->rowCount(), 0, 1, grid->columnCount());
}

// The selected measurement's settings, or the instrument's with an archive or
// nothing selected. A measurement has no impact count of its own: the field
// shows none rather than the instrument's beside readings taken otherwise.
void MainWindow::refreshSettingsPanel()
{
    const Measurement_T *current = document->currentMeasurement();
    settingsPanel->refreshSettingsPanel(current, device->deviceSettings());
    if (current) {
        ui->spinBox_times->setValue(ui->spinBox_times->minimum());
        settingsSourceLabel->setText(tr("设置栏显示的是测量“%1”的设置").arg(current->name));
    } else {
        ui->spinBox_times->setValue(device->impactCount());
        showDeviceSettingsSource();
    }
}

void MainWindow::showDeviceSettingsSource()
{
    settingsSourceLabel->setText(device->settingsRead() ? tr("设置栏显示的是仪器的设置（最后一次读取的）")
                                                        : tr("设置栏显示的是仪器的设置：尚未从仪器读取"));
}

// What "写入设备" sends: the kind shown, and of the rest only what makes a
// consistent set with it. A material of the other kind, a unit the material
// does not offer, limits outside the unit's range and fields without a value
// are not sent: `notSent` names them. The limits go only with a unit sent.
SettingsPanel_T MainWindow::settingsToWrite(QList<SettingField> *notSent) const
{
    const SettingsPanel::Values values = settingsPanel->values();
    notSent->clear();
    SettingsPanel_T panel;
    panel.scaleKind = values.scaleKind;
    panel.materialIndex = values.material - 1;
    if (values.material == 0)
        notSent->append(SettingField::Material);
    const QList<quint8> units = values.material != 0 || values.scaleKind == CodeTables::StrengthScale
        ? CodeTables::unitsForMaterial(values.material, values.scaleKind)
        : QList<quint8> { 1, 2, 3, 4, 5, 6 };
    panel.unitIndex = units.contains(values.unit) ? values.unit - 1 : -1;
    if (panel.unitIndex < 0)
        notSent->append(SettingField::Unit);
    panel.upperLimit = values.upperLimit;
    panel.lowerLimit = values.lowerLimit;
    panel.withLimits = panel.unitIndex >= 0
        && values.upperLimit <= CodeTables::unitMaxLimits().at(panel.unitIndex)
        && values.lowerLimit >= CodeTables::unitMinLimits().at(panel.unitIndex);
    if (!panel.withLimits)
        *notSent << SettingField::UpperLimit << SettingField::LowerLimit;
    panel.directionIndex = values.impactDirection - 1;
    if (values.impactDirection == 0)
        notSent->append(SettingField::ImpactDirection);
    panel.impactCount = values.impactCount;
    if (values.impactCount <= 0)
        notSent->append(SettingField::ImpactCount);
    return panel;
}
