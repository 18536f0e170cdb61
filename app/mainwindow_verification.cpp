// The verification of the instrument on a reference block: the window and the live readings
// it takes while it runs.
#include "devicecontroller.h"
#include "mainwindow.h"
#include "portidentity.h"
#include "referenceblock.h"
#include "serial.h"
#include "serialhandle.h"
#include "verificationwindow.h"

void MainWindow::on_pushButton_verify_clicked()
{
    openVerificationWindow();
}

// The settings as they are now: the data folder and the tester may have changed since the
// window was opened.
VerificationContext MainWindow::verificationContext()
{
    VerificationContext context;
    context.blocksFile = referenceBlocksPath(locations);
    context.dataDir = appSettings.dataDir;
    context.operatorName = appSettings.tester;
    context.instrumentSettings = [this]() -> std::optional<Measurement_T> {
        if (!device->settingsRead() || !device->isConnected())
            return std::nullopt;
        return device->deviceSettings();
    };
    context.instrumentIdentity = [this] {
        return portIdentity(QString::fromStdString(serial::devicePath(serial->lastPortName().toStdString())));
    };
    return context;
}

void MainWindow::openVerificationWindow()
{
    if (!verificationWindow) {
        verificationWindow = new VerificationWindow(verificationContext(), this);
        verificationWindow->setAttribute(Qt::WA_DeleteOnClose);
        verificationWindow->move(geometry().center() - verificationWindow->rect().center());
    } else if (!verificationWindow->isTakingImpacts()) {
        verificationWindow->setContext(verificationContext());
    }
    QList<QPair<QString, Measurement_T>> measurements;
    for (const Archive_T &archive : document->archives()) {
        for (const Measurement_T &measurement : archive.measurements)
            measurements.append({ archive.name + QStringLiteral(" / ") + measurement.name, measurement });
    }
    verificationWindow->setMeasurements(measurements);
    verificationWindow->show();
    verificationWindow->raise();
    verificationWindow->activateWindow();
}

bool MainWindow::verificationTakes(const MeasureData_T &data)
{
    if (!verificationWindow || !verificationWindow->isTakingImpacts())
        return false;
    verificationWindow->takeReading(data);
    return true;
}
