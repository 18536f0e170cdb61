// The settings panel as the window uses it: whose settings it shows, and
// saying so under it.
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
    settingsPanel->refreshSettingsPanel(currentMeasurement, deviceSettings);
    if (currentMeasurement) {
        ui->spinBox_times->setValue(ui->spinBox_times->minimum());
        settingsSourceLabel->setText(tr("设置栏显示的是测量“%1”的设置").arg(currentMeasurement->name));
    } else {
        ui->spinBox_times->setValue(deviceImpactCount);
        showDeviceSettingsSource();
    }
}

void MainWindow::showDeviceSettingsSource()
{
    settingsSourceLabel->setText(deviceSettingsRead ? tr("设置栏显示的是仪器的设置（最后一次读取的）")
                                                    : tr("设置栏显示的是仪器的设置：尚未从仪器读取"));
}
