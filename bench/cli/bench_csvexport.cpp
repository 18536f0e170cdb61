// htz-cli export --csv of 1,000,000 readings (200 archives x 50 measurements
// x 100 readings) against htz-cli export --xlsx of the same .dat file, each
// run once as a user runs it (program start and reading the file included).
// Target: the CSV at least 5x faster. --json is timed beside them.

#include "datfile.h"
#include "readingmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Archives = 200;
constexpr int MeasurementsEach = 50;
constexpr int ReadingsEach = 100;
constexpr int Readings = Archives * MeasurementsEach * ReadingsEach;
constexpr double TargetRatio = 5.0;

// Seconds of one htz-cli run; exits the benchmark when the run fails.
double timeHtzCli(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), arguments);
    if (!process.waitForFinished(30 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "htz-cli %s failed\n", qPrintable(arguments.join(' ')));
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double megabytes(const QString &path)
{
    return double(QFileInfo(path).size()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("readings.dat"));
    if (!writeDatFile(dat, buildReadingModel(Archives, MeasurementsEach, ReadingsEach)))
        qFatal("cannot write %s", qPrintable(dat));

    const QString xlsx = dir.filePath(QStringLiteral("readings.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("readings.csv"));
    const QString json = dir.filePath(QStringLiteral("readings.json"));
    const double xlsxSeconds = timeHtzCli({ QStringLiteral("export"), dat, QStringLiteral("--xlsx"), xlsx });
    const double csvSeconds = timeHtzCli({ QStringLiteral("export"), dat, QStringLiteral("--csv"), csv });
    const double jsonSeconds = timeHtzCli({ QStringLiteral("export"), dat, QStringLiteral("--json"), json });

    std::printf("bench_csvexport: %d readings (%d archives x %d measurements x %d readings) in a %.1f MB "
                ".dat, one run each\n",
        Readings, Archives, MeasurementsEach, ReadingsEach, megabytes(dat));
    std::printf("htz-cli export --xlsx  %7.3f s  workbook %.1f MB\n", xlsxSeconds, megabytes(xlsx));
    std::printf("htz-cli export --csv   %7.3f s  CSV %.1f MB\n", csvSeconds, megabytes(csv));
    std::printf("htz-cli export --json  %7.3f s  JSON %.1f MB\n", jsonSeconds, megabytes(json));
    const double ratio = xlsxSeconds / csvSeconds;
    std::printf("CSV is %.1fx faster than the workbook  %s\n", ratio,
        ratio >= TargetRatio ? "(goal >= 5x: met)" : "(goal >= 5x: MISSED)");
    return 0;
}
