// The Excel export of 100,000 readings (100 archives x 20 measurements x 50
// readings) against what a user would do without this program: let
// LibreOffice convert a CSV of the same readings to a workbook
// (soffice --headless --convert-to xlsx). Target: at least 5x faster.
// Wall time decides. CPU time is printed beside it: the export writes its
// sheets on every core and then packs the workbook on one, LibreOffice
// converts mostly on one, so a busy machine shifts the two differently.

#include "excelexport.h"
#include "readingmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int Archives = 100;
constexpr int MeasurementsEach = 20;
constexpr int ReadingsEach = 50;
constexpr int Readings = Archives * MeasurementsEach * ReadingsEach;
constexpr int Rounds = 3;
constexpr double TargetRatio = 5.0;

// The readings as a user's spreadsheet-ready CSV: one line per reading.
void writeCsv(const QString &path, const QList<Archive_T> &archives)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "archive,measurement,number,date,value,unit\n";
    const QStringList units = { "", "HL", "HRC", "HRB", "HV", "HB", "HS", QString::fromUtf8("σb") };
    for (const Archive_T &archive : archives)
        for (const Measurement_T &m : archive.measurements)
            for (int i = 0; i < m.readings.size(); ++i) {
                const MeasureData_T &r = m.readings.at(i);
                out << archive.name << ',' << m.name << ',' << i + 1 << ','
                    << r.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ','
                    << (r.valid ? QString::number(r.value, 'g', 6) : r.text) << ',' << units.value(r.unit)
                    << '\n';
            }
}

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing
{
    double bestSeconds;
    double cpuSecondsPerRound; // of this process (RUSAGE_SELF) or its children
};

Timing measure(int rounds, int who, const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    const double cpuBefore = cpuSeconds(who);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed());
    }
    return { double(best) / 1e9, (cpuSeconds(who) - cpuBefore) / rounds };
}

// One soffice run in its own profile; the first run of a profile sets it
// up, so a warm-up conversion comes first and is not counted.
bool convertWithLibreOffice(
    const QString &soffice, const QString &profile, const QString &csv, const QString &outDir)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice,
        { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
            QStringLiteral("xlsx"), QStringLiteral("--outdir"), outDir, csv });
    if (!process.waitForFinished(10 * 60 * 1000) || process.exitCode() != 0) {
        std::fprintf(stderr, "soffice failed: %s\n", process.readAll().constData());
        return false;
    }
    return QFileInfo::exists(outDir + "/" + QFileInfo(csv).completeBaseName() + ".xlsx");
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
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QList<Archive_T> archives = buildReadingModel(Archives, MeasurementsEach, ReadingsEach);
    const QString workbook = dir.filePath(QStringLiteral("export.xlsx"));
    const Timing exportTime = measure(Rounds, RUSAGE_SELF, [&] {
        QString error;
        if (!writeExcelWorkbook(workbook, archives, &error))
            qFatal("cannot write %s: %s", qPrintable(workbook), qPrintable(error));
    });
    std::printf(
        "bench_xlsx: %d readings (%d archives x %d measurements x %d readings), best of %d, %d cores\n",
        Readings, Archives, MeasurementsEach, ReadingsEach, Rounds, QThread::idealThreadCount());
    std::printf("writeExcelWorkbook       %7.3f s  (CPU %.3f s)  %4.0f k readings/s  workbook %.1f MB\n",
        exportTime.bestSeconds, exportTime.cpuSecondsPerRound, Readings / exportTime.bestSeconds / 1e3,
        double(QFileInfo(workbook).size()) / 1e6);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("baseline skipped: soffice not found (scripts/install-deps.sh installs "
                    "libreoffice-calc-nogui)\n");
        return 0;
    }
    const QString csv = dir.filePath(QStringLiteral("readings.csv"));
    const QString warmUp = dir.filePath(QStringLiteral("warmup.csv"));
    writeCsv(csv, archives);
    writeCsv(warmUp, { Archive_T() });
    const QString profile = dir.filePath(QStringLiteral("lo-profile"));
    const QString outDir = dir.filePath(QStringLiteral("lo-out"));
    if (!convertWithLibreOffice(soffice, profile, warmUp, outDir))
        return 1;
    bool converted = true;
    const Timing baseline = measure(2, RUSAGE_CHILDREN,
        [&] { converted = converted && convertWithLibreOffice(soffice, profile, csv, outDir); });
    if (!converted)
        return 1;

    const double ratio = baseline.bestSeconds / exportTime.bestSeconds;
    std::printf("LibreOffice CSV -> xlsx  %7.3f s  (CPU %.3f s)  CSV %.1f MB, best of 2 after a warm-up\n",
        baseline.bestSeconds, baseline.cpuSecondsPerRound, double(QFileInfo(csv).size()) / 1e6);
    std::printf("export is %.1fx faster (CPU %.1fx)  %s\n", ratio,
        baseline.cpuSecondsPerRound / exportTime.cpuSecondsPerRound,
        ratio >= TargetRatio ? "(goal >= 5x: met)" : "(goal >= 5x: MISSED)");
    return 0;
}
