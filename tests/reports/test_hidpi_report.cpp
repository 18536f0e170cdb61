// The report's charts on a desktop scaled by 2 (QT_SCALE_FACTOR=2, as HiDPI
// desktops set it): the pictures must land on the page at the size and
// resolution they have at scale 1, not at half size.
#include "appsettings.h"
#include "charts.h"
#include "fileviewer.h"
#include "pdfreader.h"
#include "pdfreport.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

using namespace QtCharts;

namespace {

// Fraction of the pixels in the colour of the bars above the upper limit.
double barShare(const QImage &image)
{
    const QColor bar(0xfc, 0x47, 0x15);
    int near = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - bar.red()) + qAbs(c.green() - bar.green()) + qAbs(c.blue() - bar.blue()) < 40)
                ++near;
        }
    return double(near) / (image.width() * image.height());
}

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
    // The chart itself, not an empty picture: with limits 0 every bar is "hi".
    QVERIFY(barShare(picture.toImage()) > 0.01);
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
    setViewerOpener([](const QUrl &) { return true; });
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
    const QString pdf = exportPdfReport(
        &window, m, settings, QString(), views.histogramReportView, views.lineChartReportView);
    setViewerOpener({});
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfreader::imageSizes(pdf), QStringList({ "1024x768", "1024x768" }));
    QCOMPARE(pdfreader::imageResolutions(pdf), QStringList({ "300x300", "300x300" }));
    QVERIFY(
        pdfreader::run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, dir.filePath("img") }));
    QVERIFY(barShare(QImage(dir.filePath(QStringLiteral("img-000.png")))) > 0.01);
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

#include "test_hidpi_report.moc"
