// The report's charts on a desktop scaled by 2 (QT_SCALE_FACTOR=2, as HiDPI
// desktops set it): the pictures must land on the page at the size and
// resolution they have at scale 1, not at half size.
#include "appsettings.h"
#include "charts.h"
#include "pdfreader.h"
#include "pdfreport.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace QtCharts;

namespace {

// Every bar of a measurement with limits 0 is "hi".
const QColor kHighBar(0xfc, 0x47, 0x15);

} // namespace

class TestHiDpiReport : public QObject
{
    Q_OBJECT

private slots:
    void screenIsScaled();
    void chartPictureHasTheViewsPixels();
    void reportChartsAtThreeHundredPpi();
};

void TestHiDpiReport::screenIsScaled()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestHiDpiReport::chartPictureHasTheViewsPixels()
{
    QWidget window;
    auto *histogramTab = new QVBoxLayout;
    auto *lineTab = new QVBoxLayout;
    const ChartViews views = createChartViews(&window, histogramTab, lineTab);
    Measurement_T m;
    for (int i = 0; i < 5; ++i) {
        MeasureData_T r;
        r.value = 400 + 10 * i;
        m.readings.append(r);
    }
    drawHistogram(m, views.histogramReportView, true);
    const QPixmap picture = reportChartPicture(views.histogramReportView);
    QCOMPARE(picture.size(), QSize(1365, 1024));
    QCOMPARE(picture.devicePixelRatio(), 1.0);
    // The chart itself, not an empty picture.
    QVERIFY(pdfreader::shareOf(picture.toImage(), kHighBar) > 0.01);
    delete histogramTab;
    delete lineTab;
}

// Both charts are drawn 1024 x 768 pixels wide on the page at 300 dpi, which
// pdfimages reports as 300 ppi; a picture with a pixel ratio of 2 came out at
// 600 ppi, half its size.
void TestHiDpiReport::reportChartsAtThreeHundredPpi()
{
    QTemporaryDir dir;
    QWidget window;
    auto *histogramTab = new QVBoxLayout;
    auto *lineTab = new QVBoxLayout;
    const ChartViews views = createChartViews(&window, histogramTab, lineTab);
    AppSettings settings;
    settings.dataDir = dir.path() + QLatin1Char('/');
    settings.pdfChart = 3;
    Measurement_T m;
    for (int i = 0; i < 8; ++i) {
        MeasureData_T r;
        r.value = 500 + 7 * i;
        r.unit = 1;
        m.readings.append(r);
    }
    const DataExport_T exported
        = exportPdfReportFile(m, settings, QString(), views.histogramReportView, views.lineChartReportView);
    QVERIFY2(exported.written(), qPrintable(exported.error));
    const QString pdf = exported.path;
    QCOMPARE(pdfreader::imageSizes(pdf), QStringList({ "1024x768", "1024x768" }));
    QCOMPARE(pdfreader::imageResolutions(pdf), QStringList({ "300x300", "300x300" }));
    QVERIFY(
        pdfreader::run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, dir.filePath("img") }));
    QVERIFY(pdfreader::shareOf(QImage(dir.filePath(QStringLiteral("img-000.png"))), kHighBar) > 0.01);
    delete histogramTab;
    delete lineTab;
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpiReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi_report.moc"
