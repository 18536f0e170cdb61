// Readings the instrument pushes one at a time. They go into a measurement made
// for them, never into a record downloaded from the instrument or read from a
// file, and never move the selection: the user keeps looking at what they chose,
// and the status line says where each reading went.
#include "codetables.h"
#include "devicecontroller.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QTreeWidget>

void MainWindow::handleUpdateLiveData(MeasureData_T data)
{
    // While a verification on a reference block runs, its impacts are its own.
    if (verificationTakes(data))
        return;
    // With no measurement current a stale position must not make the new one current.
    if (!document->currentMeasurement())
        document->setCurrentPosition(document->currentArchiveIndex(), -1);
    const LiveRoute route = routeLiveReading(data);
    int archiveIndex = route.archiveIndex;
    if (archiveIndex < 0)
        archiveIndex = document->appendArchive(Archive_T());
    const bool started = route.measurementIndex < 0;
    const int measurementIndex = started ? startLiveMeasurement(archiveIndex, data) : route.measurementIndex;

    // An empty measurement the user made takes its settings with its first
    // reading; the panel shows them when it is the one selected.
    const Measurement_T *target = document->measurementAt(archiveIndex, measurementIndex);
    const bool adopting = target->readings.isEmpty() && target->unit == 0;
    if (adopting)
        document->editMeasurement(archiveIndex, measurementIndex, ArchiveDocument::ChangeKind::Settings,
            [this, &data](Measurement_T &measurement) { adoptInstrumentSettings(&measurement, data); });
    document->appendReading(archiveIndex, measurementIndex, data);
    target = document->measurementAt(archiveIndex, measurementIndex);
    liveTargetId = target->liveId;

    const QString reading = data.valueText() + CodeTables().unitName(static_cast<quint8>(data.unit));
    if (started)
        showStatusMessage(tr("实时读数 %1 已记入新测量“%2”（档案“%3”）")
                              .arg(reading, target->name, document->archives().at(archiveIndex).name));
    else
        showStatusMessage(tr("实时读数 %1 已记入“%2”").arg(reading, target->name));
    if (!document->isCurrent(archiveIndex, measurementIndex))
        return;
    scheduleMeasurementRefresh();
    if (adopting)
        refreshSettingsPanel();
}

// The selected measurement when it was made for live readings and holds their
// unit; else the live measurement the last reading went into, when it holds
// their unit; else a new live measurement, in the selected archive (the last
// one with nothing selected, a new one with none at all).
MainWindow::LiveRoute MainWindow::routeLiveReading(const MeasureData_T &reading) const
{
    const quint8 unit = static_cast<quint8>(reading.unit);
    const Measurement_T *current = document->currentMeasurement();
    if (current && current->liveId != 0 && current->acceptsReadingUnit(unit))
        return { document->currentArchiveIndex(), document->currentMeasurementIndex() };
    const QList<Archive_T> &archives = document->archives();
    for (int a = 0; a < archives.size(); ++a) {
        const QList<Measurement_T> &measurements = archives.at(a).measurements;
        for (int m = 0; m < measurements.size(); ++m) {
            if (liveTargetId != 0 && measurements.at(m).liveId == liveTargetId)
                return measurements.at(m).acceptsReadingUnit(unit) ? LiveRoute { a, m } : newLiveRoute();
        }
    }
    return newLiveRoute();
}

MainWindow::LiveRoute MainWindow::newLiveRoute() const
{
    const int currentArchive = document->currentArchiveIndex();
    if (currentArchive >= 0 && currentArchive < document->archives().size())
        return { currentArchive, -1 };
    return { int(document->archives().size()) - 1, -1 };
}

// Shown in the tree where it belongs, without taking the selection and
// without moving the rows the user is looking at. Returns its index.
int MainWindow::startLiveMeasurement(int archiveIndex, const MeasureData_T &reading)
{
    Measurement_T measurement = Measurement_T::forLiveReading(reading);
    adoptInstrumentSettings(&measurement, reading);
    measurement.liveId = document->newLiveId();
    return document->appendMeasurement(archiveIndex, measurement);
}

// A measurement made for live readings is taken with the instrument's settings
// as last read. A reading of another unit shows that they have changed since:
// then only its unit (and scale) is known.
void MainWindow::adoptInstrumentSettings(Measurement_T *measurement, const MeasureData_T &reading) const
{
    const quint8 unit = static_cast<quint8>(reading.unit);
    measurement->unit = unit;
    if (unit != 0)
        measurement->scaleKind = CodeTables::scaleKindForUnit(unit);
    if (device->settingsRead() && device->deviceSettings().unit == unit)
        copyInstrumentSettings(measurement);
}
