// The PDF test report of a measurement with 1,000 readings and both charts,
// as the window exports it (charts drawn into the hidden report views and
// grabbed, the report painted and written), against the floor of a one-page
// QPdfWriter document at the same resolution with the same fonts embedded.
// Target: the report within 1 s.

#include "appsettings.h"
#include "charts.h"
#include "fileviewer.h"
#include "pdfreport.h"
#include "reportfont.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

using QtCharts::QChartView;

namespace {

constexpr int Readings = 1000;
constexpr int Rounds = 5;
constexpr double TargetSeconds = 1.0;

Measurement_T buildMeasurement()
{
    Measurement_T m;
    m.name = QStringLiteral("曲轴 #7 轴颈");
    m.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    m.material = 1;
    m.scaleKind = 1;
    m.impactDevice = 1;
    m.impactDirection = 1;
    m.unit = 1;
    m.upperLimit = 560;
    m.lowerLimit = 420;
    for (int i = 0; i < Readings; ++i) {
        MeasureData_T reading;
        reading.unit = 1;
        reading.time = m.time.addSecs(30 * i);
        reading.value = 380.0f + float((i * 37) % 220);
        if (i % 100 == 99) {
            reading.valid = false;
            reading.text = QStringLiteral("E-1");
        }
        m.readings.append(reading);
    }
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x30, 0x40));
    m.picture = QPixmap::fromImage(picture);
    return m;
}

AppSettings buildSettings(const QString &dataDir)
{
    AppSettings settings;
    QImage logo(200, 200, QImage::Format_ARGB32);
    logo.fill(QColor(0x14, 0x73, 0xe6));
    settings.pdfLogo = QPixmap::fromImage(logo);
    settings.company = QStringLiteral("上海精测检测有限公司 Precision Testing Ltd.");
    settings.tester = QStringLiteral("王磊 Wang Lei");
    settings.dataDir = dataDir;
    settings.pdfChart = 3;
    return settings;
}

// The floor: one A4 page at 300 dpi with a title and a line of Latin and
// Chinese text in the report's fonts, so both fonts are embedded.
void writeFloorPage(const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont title = reportFont(20, QFont::Black);
    title.setPixelSize(100);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, 2000, 100), Qt::AlignHCenter, QStringLiteral("Test Report"));
    painter.setFont(reportFont(14, QFont::Normal));
    painter.drawText(QRect(0, 150, 2000, 100), Qt::AlignLeft, QStringLiteral("测量次数 1000 HL"));
}

// Best of a few rounds.
double bestSeconds(const std::function<void()> &work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed());
    }
    return double(best) / 1e9;
}

int pageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().count("/Type /Page\n");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setViewerOpener([](const QUrl &) { return true; });
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;

    QWidget window;
    QWidget histogramTab(&window);
    QWidget lineChartTab(&window);
    const ChartViews views
        = createChartViews(&window, new QVBoxLayout(&histogramTab), new QVBoxLayout(&lineChartTab));
    const Measurement_T measurement = buildMeasurement();
    const AppSettings settings = buildSettings(dir.filePath(QStringLiteral("data/")));
    const QString notes = QStringLiteral("试样表面经 P240 砂纸打磨，温度 21 °C。\n").repeated(5);

    QString report;
    const double reportSeconds = bestSeconds([&] {
        report = exportPdfReport(
            nullptr, measurement, settings, notes, views.histogramReportView, views.lineChartReportView);
    });
    const double chartSeconds = bestSeconds([&] {
        drawHistogram(measurement, views.histogramReportView, true);
        views.histogramReportView->grab();
        drawLineChart(measurement, views.lineChartReportView, true);
        views.lineChartReportView->grab();
    });
    const QString floor = dir.filePath(QStringLiteral("floor.pdf"));
    const double floorSeconds = bestSeconds([&] { writeFloorPage(floor); });

    if (report.isEmpty()) {
        std::printf("report could not be written\n");
        return 1;
    }
    std::printf("PDF report, %d readings, both charts: %.3f s (%d pages, %lld KiB)\n", Readings,
        reportSeconds, pageCount(report), QFileInfo(report).size() / 1024);
    std::printf("  of which drawing and grabbing the two report charts: %.3f s\n", chartSeconds);
    std::printf("floor, one page with the same fonts:  %.3f s (%lld KiB)\n", floorSeconds,
        QFileInfo(floor).size() / 1024);
    std::printf("ratio report / floor: %.1f\n", reportSeconds / floorSeconds);
    const bool met = reportSeconds <= TargetSeconds;
    std::printf("target report <= %.1f s: %s\n", TargetSeconds, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
