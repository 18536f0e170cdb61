// Readings the instrument pushes one at a time. The document puts each into a
// measurement made for live readings; the selection never moves: the user
// keeps looking at what they chose, and the status line says where each
// reading went.
#include "codetables.h"
#include "devicecontroller.h"
#include "mainwindow.h"

void MainWindow::handleUpdateLiveData(MeasureData_T data)
{
    // While a verification on a reference block runs, its impacts are its own.
    if (verificationTakes(data))
        return;
    const Measurement_T *instrument = device->settingsRead() ? &device->deviceSettings() : nullptr;
    const ArchiveDocument::LiveDestination to = document->addLiveReading(data, instrument);
    const Measurement_T *target = document->measurementAt(to.archiveIndex, to.measurementIndex);

    const QString reading = data.valueText() + CodeTables().unitName(static_cast<quint8>(data.unit));
    if (to.started)
        showStatusMessage(tr("实时读数 %1 已记入新测量“%2”（档案“%3”）")
                              .arg(reading, target->name, document->archives().at(to.archiveIndex).name));
    else
        showStatusMessage(tr("实时读数 %1 已记入“%2”").arg(reading, target->name));
    if (!document->isCurrent(to.archiveIndex, to.measurementIndex))
        return;
    scheduleMeasurementRefresh();
    // The panel shows the settings an empty measurement took with its first reading.
    if (to.tookSettings)
        refreshSettingsPanel();
}
