// The PDF test report of a measurement of 1,000, 10,000 and 100,000 readings
// with both charts, as the window exports it (charts drawn into the hidden
// report views and rendered, the report painted and written), each size in a
// process of its own so that its peak memory is its own.
// Figures: seconds and peak resident memory of each size, per reading, and the
// floor of a one-page QPdfWriter document with the same fonts.
// Targets: 100,000 readings within 10 s and 300 MiB peak; the time of each
// further reading from 10,000 to 100,000 no more than 1.5 times that from
// 1,000 to 10,000 (linear growth).

#include "appsettings.h"
#include "charts.h"
#include "pdfreport.h"
#include "reportfont.h"
#include "reportfixture.h"
#include "residentmemory.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

using QtCharts::QChartView;

namespace {

const int sizes[] = { 1000, 10000, 100000 };
constexpr double targetSeconds = 10.0;
constexpr double targetPeakMiB = 300;
constexpr double allowedGrowth = 1.5;

int pageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count("/Type /Page\n");
}

// One export in this process: prints "seconds peakKiB pages sizeKiB".
int exportOnce(int readings)
{
    QTemporaryDir dir;
    QWidget window;
    QWidget histogramTab(&window);
    QWidget lineChartTab(&window);
    const ChartViews views
        = createChartViews(&window, new QVBoxLayout(&histogramTab), new QVBoxLayout(&lineChartTab));
    const Measurement_T measurement = buildMeasurement(readings);
    const AppSettings settings = buildSettings(dir.filePath(QStringLiteral("data/")));
    const QString notes = QStringLiteral("试样表面经 P240 砂纸打磨，温度 21 °C。\n").repeated(5);
    QElapsedTimer timer;
    timer.start();
    const DataExport_T exported = exportPdfReportFile(
        measurement, settings, notes, views.histogramReportView, views.lineChartReportView);
    const QString report = exported.written() ? exported.path : QString();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (report.isEmpty())
        return 1;
    std::printf("%.3f %lld %d %lld\n", seconds, peakResidentKilobytes(), pageCount(report), QFileInfo(report).size() / 1024);
    return 0;
}

struct Run
{
    double seconds = 0;
    double peakMiB = 0;
    int pages = 0;
    qint64 sizeKiB = 0;
    bool ok = false;
};

Run runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    Run run;
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() < 4)
        return run;
    run.seconds = fields.at(0).toDouble();
    run.peakMiB = fields.at(1).toDouble() / 1024;
    run.pages = fields.at(2).toInt();
    run.sizeKiB = fields.at(3).toLongLong();
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--one"))
        return exportOnce(arguments.at(2).toInt());
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--floor")) {
        QTemporaryDir dir;
        QElapsedTimer timer;
        timer.start();
        writeFloorPage(dir.filePath(QStringLiteral("floor.pdf")));
        std::printf("%.3f %lld 1 0\n", timer.nsecsElapsed() / 1e9, peakResidentKilobytes());
        return 0;
    }

    const Run floor = runChild(app.applicationFilePath(), { QStringLiteral("--floor") });
    std::printf("PDF report with both charts, one process per size:\n");
    std::printf("  %8s  %9s  %12s  %10s  %13s  %6s  %8s\n", "readings", "seconds", "µs/reading", "peak MiB",
        "KiB/reading", "pages", "file KiB");
    Run runs[3];
    for (int s = 0; s < 3; ++s) {
        runs[s] = runChild(app.applicationFilePath(), { QStringLiteral("--one"), QString::number(sizes[s]) });
        if (!runs[s].ok) {
            std::printf("  %8d  failed or did not finish\n", sizes[s]);
            return 1;
        }
        std::printf("  %8d  %9.3f  %12.1f  %10.1f  %13.2f  %6d  %8lld\n", sizes[s], runs[s].seconds,
            runs[s].seconds * 1e6 / sizes[s], runs[s].peakMiB, runs[s].peakMiB * 1024 / sizes[s], runs[s].pages,
            runs[s].sizeKiB);
        std::fflush(stdout);
    }
    std::printf("  floor, one page with the same fonts: %.3f s, peak %.1f MiB\n", floor.seconds, floor.peakMiB);
    const double early = (runs[1].seconds - runs[0].seconds) / (sizes[1] - sizes[0]);
    const double late = (runs[2].seconds - runs[1].seconds) / (sizes[2] - sizes[1]);
    const double growth = late / early;
    const bool fast = runs[2].seconds <= targetSeconds;
    const bool small = runs[2].peakMiB <= targetPeakMiB;
    const bool linear = growth <= allowedGrowth;
    std::printf("  100,000 readings: %.2f s (target <= %.0f s) %s; peak %.0f MiB (target <= %.0f MiB) %s\n",
        runs[2].seconds, targetSeconds, fast ? "met" : "MISSED", runs[2].peakMiB, targetPeakMiB,
        small ? "met" : "MISSED");
    std::printf("  time of a further reading, 10,000-100,000 vs 1,000-10,000: %.1f vs %.1f µs = %.2fx "
                "(target <= %.1fx) %s\n",
        late * 1e6, early * 1e6, growth, allowedGrowth, linear ? "met" : "MISSED");
    return fast && small && linear ? 0 : 1;
}
