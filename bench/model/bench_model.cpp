// Saving and loading a .dat file of 1,000,000 readings (100 archives x 100
// measurements x 100 readings), against the floor of writing and reading the
// same number of bytes as one QByteArray with QDataStream. Loading is also
// measured for memory, in a child process of its own: its peak above the
// start must stay within three times the file size plus the loaded model.

#include "datfile.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

constexpr int Archives = 100;
constexpr int MeasurementsEach = 100;
constexpr int ReadingsEach = 100;
constexpr int Readings = Archives * MeasurementsEach * ReadingsEach;
constexpr int Rounds = 5;

QList<Archive_T> buildModel()
{
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    QList<Archive_T> archives;
    for (int a = 0; a < Archives; ++a) {
        Archive_T archive;
        archive.name = QStringLiteral("从设备上传 %1").arg(a);
        archive.time = start.addDays(a);
        for (int m = 0; m < MeasurementsEach; ++m) {
            Measurement_T measurement;
            measurement.name = QStringLiteral("No. %1").arg(m + 1);
            // Downloaded readings carry their record's time.
            measurement.time = archive.time.addSecs(m * 60);
            measurement.unit = quint8(1 + m % 7);
            measurement.material = 1;
            measurement.scaleKind = measurement.unit == 7 ? 2 : 1;
            measurement.upperLimit = 900;
            measurement.lowerLimit = 200;
            for (int r = 0; r < ReadingsEach; ++r) {
                MeasureData_T reading;
                reading.time = measurement.time;
                reading.unit = qint8(measurement.unit);
                reading.value = 300.0f + float((a * 7 + m * 13 + r * 31) % 500) / 10.0f;
                if (r % 50 == 49) {
                    reading.valid = false;
                    reading.text = QStringLiteral("E--1");
                    reading.dashFlag = true;
                }
                measurement.readings.append(reading);
            }
            archive.measurements.append(measurement);
        }
        archives.append(archive);
    }
    return archives;
}

// Best of a few rounds; `reset` runs untimed before each.
double bestSeconds(
    const std::function<void()> &work, const std::function<void()> &reset = [] {})
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Rounds; ++i) {
        reset();
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed());
    }
    return double(best) / 1e9;
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Child: loads the file and prints "start peak after" resident sizes in KiB.
int measureLoad(const QString &path)
{
    const qint64 start = statusKiB("VmRSS:");
    QList<Archive_T> archives;
    if (readDatFile(path, &archives) != DatReadResult::Ok)
        return 1;
    std::printf("%lld %lld %lld\n", statusKiB("VmHWM:"), start, statusKiB("VmRSS:"));
    return archives.size() == Archives ? 0 : 1;
}

void report(const char *direction, double seconds, double floorSeconds, double megabytes)
{
    const double ratio = seconds / floorSeconds;
    std::printf("%-5s %8.3f s  %6.2f M readings/s   floor %.3f s (%.0f MB/s)   ratio %5.1fx  %s\n", direction,
        seconds, Readings / seconds / 1e6, floorSeconds, megabytes / floorSeconds, ratio,
        ratio <= 10.0 ? "(goal <= 10x: met)" : "(goal <= 10x: MISSED)");
}

// Qt's notes (such as a missing XDG_RUNTIME_DIR) would only clutter the figures.
void dropQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(dropQtNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--measure-load") == 0)
        return measureLoad(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.bin"));
    const QList<Archive_T> archives = buildModel();

    const double writeSeconds = bestSeconds([&] {
        if (!writeDatFile(path, archives))
            qFatal("cannot write %s", qPrintable(path));
    });
    const qint64 fileSize = QFileInfo(path).size();
    const double megabytes = double(fileSize) / 1e6;

    const QByteArray blob(int(fileSize) - 4, 'x');
    const double floorWriteSeconds = bestSeconds([&] {
        QFile file(floorPath);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(floorPath));
        QDataStream stream(&file);
        stream << blob;
    });

    // Freeing the loaded model is left out of the timing, as it is for the floor.
    QList<Archive_T> loaded;
    // Freed memory goes back to the system before each round, so no round
    // pays for consolidating the previous round's million small blocks.
    const auto freeLoaded = [&] {
        loaded.clear();
        malloc_trim(0);
    };
    const double readSeconds = bestSeconds(
        [&] {
            if (readDatFile(path, &loaded) != DatReadResult::Ok || loaded.size() != Archives)
                qFatal("cannot read %s back", qPrintable(path));
        },
        freeLoaded);
    loaded.clear();
    QByteArray encoded;
    const double encodeSeconds = bestSeconds([&] { encoded = encodeDatFile(archives); });
    const double decodeSeconds = bestSeconds(
        [&] {
            if (!decodeDatFile(encoded, &loaded))
                qFatal("cannot decode");
        },
        freeLoaded);
    loaded.clear();
    const double floorReadSeconds = bestSeconds([&] {
        QFile file(floorPath);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(floorPath));
        QDataStream stream(&file);
        QByteArray bytes;
        stream >> bytes;
        if (bytes.size() != blob.size())
            qFatal("short floor read");
    });

    std::printf(
        "bench_model: %d readings (%d archives x %d measurements x %d readings), .dat file %.1f MB, best "
        "of %d\n",
        Readings, Archives, MeasurementsEach, ReadingsEach, megabytes, Rounds);
    report("save", writeSeconds, floorWriteSeconds, megabytes);
    report("load", readSeconds, floorReadSeconds, megabytes);
    // The save is atomic: QSaveFile writes a temporary file, flushes it to
    // disk and renames it, which the floor's plain write does not.
    const double saveFileSeconds = bestSeconds([&] {
        QSaveFile file(floorPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit())
            qFatal("cannot write %s", qPrintable(floorPath));
    });
    std::printf("save = encodeDatFile %.3f s + QSaveFile write, disk flush and rename %.3f s\n",
        encodeSeconds, saveFileSeconds);
    std::printf("load = reading the file into memory + decodeDatFile %.3f s\n", decodeSeconds);

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--measure-load"), path });
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::printf("memory: the loading child failed\n");
        return 1;
    }
    const QList<QByteArray> kib = child.readAllStandardOutput().trimmed().split(' ');
    const double peak = kib.value(0).toDouble() / 1024, start = kib.value(1).toDouble() / 1024,
                 after = kib.value(2).toDouble() / 1024;
    const double model = after - start, fileMiB = double(fileSize) / (1024 * 1024);
    const double allowed = 3 * fileMiB + model;
    std::printf("memory while loading: peak %.1f MiB above start; model %.1f MiB, file %.1f MiB; "
                "limit 3 x file + model = %.1f MiB  %s\n",
        peak - start, model, fileMiB, allowed, peak - start <= allowed ? "(met)" : "(MISSED)");
    return 0;
}
