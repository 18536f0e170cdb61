// What keeping unsaved archives in the recovery file costs the GUI thread,
// for an archive set of 100,000 readings, all in the current measurement
// (live readings go there: the worst case).
//  - snapshot: the recovery write as the window's timer starts it (the
//    archives shared with the writer thread, the current measurement's path
//    detached); encoding and writing run on the writer's thread;
//  - detach: the copy the window makes of the current measurement's readings
//    when a change arrives while the writer still reads them;
//  - release: the snapshot handed back to the GUI thread once written, which
//    then holds the last reference to the readings the window copied away
//    from, and frees them there;
//  - baseline: the same write done on the GUI thread (encode, write, flush,
//    rename), what a recovery file without a thread of its own would cost.
// Each figure is the median of several rounds: the machine is shared.
// Target: snapshot + detach + release within 16 ms (one frame), although
// each runs in an event of its own.
#include "appsettings.h"
#include "datfile.h"
#include "mainwindow.h"
#include "recordcodec.h"
#include "recoveryfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kReadings = 100000;
constexpr int kRounds = 9;
constexpr double kFrameMs = 16;

Archive_T download()
{
    Archive_T archive;
    archive.name = QStringLiteral("从设备上传2024-03-05");
    Measurement_T measurement;
    measurement.name = QStringLiteral("1");
    measurement.unit = 1;
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    measurement.readings.reserve(kReadings);
    for (int i = 0; i < kReadings; ++i) {
        MeasureData_T reading;
        reading.value = 400 + (i * 37) % 500 + 0.5f;
        reading.unit = 1;
        reading.time = start.addSecs(i / 10);
        reading.valid = i % 50 != 7;
        reading.text = reading.valid ? QString() : QStringLiteral("E-1");
        measurement.readings.append(reading);
    }
    archive.measurements.append(measurement);
    return archive;
}

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings settings = mainWindowDefaults(work.path(), QLocale::c());
    writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings));

    MainWindow window;
    window.handleReadFromDev(encodeArchive(download()));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    window.startRecovery();
    RecoveryFile *recovery = window.recoveryFile();
    if (!recovery || !recovery->isActive()) {
        std::fprintf(stderr, "no recovery file in %s\n", qPrintable(work.path()));
        return 1;
    }
    recovery->setInterval(24 * 3600 * 1000); // only the rounds below write

    std::vector<double> snapshot, detach, release, baseline;
    for (int round = 0; round < kRounds; ++round) {
        snapshot.push_back(elapsedMs([&] { recovery->write(); }));
        // The snapshot still shares the readings: a change copies them.
        QList<MeasureData_T> readings = window.currentMeasurementData()->readings;
        const QList<MeasureData_T> shared = readings;
        detach.push_back(elapsedMs([&] { readings.append(MeasureData_T()); }));
        release.push_back(elapsedMs([&] { readings = QList<MeasureData_T>(); }));
        recovery->waitForWriter();
        const QString path = work.filePath(QStringLiteral("baseline.dat"));
        baseline.push_back(elapsedMs([&] { writeDatFile(path, window.archiveList()); }));
        QCoreApplication::processEvents();
    }

    const double gui = median(snapshot) + median(detach) + median(release);
    std::printf("recovery write of %d readings, GUI thread (median of %d):\n", kReadings, kRounds);
    std::printf("  snapshot %.3f ms + detach at the next change %.3f ms + release %.3f ms = %.3f ms"
                " (target < %.0f ms)\n",
        median(snapshot), median(detach), median(release), gui, kFrameMs);
    std::printf("  baseline, the write on the GUI thread: %.3f ms; ratio %.3f\n", median(baseline),
        gui / median(baseline));
    const bool met = gui < kFrameMs;
    std::printf("%s\n", met ? "target met" : "TARGET MISSED");
    return met ? 0 : 1;
}
