// Live readings pouring in while a chart tab is on screen: the window redraws
// once per burst, not once per reading, and when the readings stop the chart
// shows exactly what a chart drawn afresh for the measurement shows.
#include "appsettings.h"
#include "charts.h"
#include "mainwindow.h"
#include "measurement.h"
#include "refreshpacer.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QValueAxis>
#include <QXYSeries>
#include <QtTest>

using namespace QtCharts;

namespace {

constexpr int kUnreadable = -1;

// Cycles through values over and under the limits (0 and 0 in a new
// measurement: every positive reading "hi", 0 "low"), so that the bars' ranges
// and the line's heights vary from burst to burst.
MeasureData_T liveReading(int i, int unreadableAt)
{
    MeasureData_T r;
    r.unit = 1;
    if (i == unreadableAt) {
        r.valid = false;
        r.text = QStringLiteral("-----");
        return r;
    }
    r.value = i % 7 == 3 ? 0.0f : float(400 + (i * 37) % 300);
    return r;
}

QString pointsText(const QList<QPointF> &points)
{
    QStringList texts;
    for (const QPointF &point : points)
        texts << QStringLiteral("%1:%2").arg(point.x()).arg(point.y());
    return texts.join(QLatin1Char(' '));
}

// Everything the chart draws, as text: each series with its values, each axis
// with its range, ticks and labels, and the title.
QString chartContent(QChart *chart)
{
    QStringList lines;
    for (QAbstractSeries *series : chart->series()) {
        QString line = QString::number(series->type()) + QLatin1Char(' ');
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            line += QStringLiteral("width %1").arg(bars->barWidth());
            for (QBarSet *set : bars->barSets()) {
                QStringList values;
                for (int i = 0; i < set->count(); ++i)
                    values << QString::number(set->at(i));
                line += QStringLiteral(" %1 %2 %3:%4")
                            .arg(set->label(), set->color().name(), set->pen().style() == Qt::NoPen ? "-" : "pen",
                                values.join(QLatin1Char(',')));
            }
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            line += pointsText(area->upperSeries()->points());
        } else if (auto *xy = qobject_cast<QXYSeries *>(series)) {
            line += QStringLiteral("%1 %2 ").arg(xy->pen().color().name()).arg(xy->pen().widthF());
            line += pointsText(xy->points());
        }
        lines << line;
    }
    for (QAbstractAxis *axis : chart->axes()) {
        auto *value = qobject_cast<QValueAxis *>(axis);
        if (!value) {
            lines << QStringLiteral("axis of another kind");
            continue;
        }
        lines << QStringLiteral("axis %1 %2..%3 visible %4 ticks %5 from %6 format %7")
                     .arg(int(axis->alignment()))
                     .arg(value->min())
                     .arg(value->max())
                     .arg(axis->isVisible())
                     .arg(value->tickInterval())
                     .arg(value->tickAnchor())
                     .arg(value->labelFormat());
    }
    lines << QStringLiteral("title ") + chart->title();
    return lines.join(QLatin1Char('\n'));
}

// After the items of removed series and axes are gone (they are deleted
// later) and the chart is laid out.
QImage rendered(QChartView *view)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return reportChartPicture(view).toImage();
}

} // namespace

class TestLiveCharts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void burstsEndWithTheChartDrawnAfresh_data();
    void burstsEndWithTheChartDrawnAfresh();

private:
    QTemporaryDir *workDir = nullptr;
    QString previousDir;
};

// The window reads "config.cfg" from the current directory: a fresh folder per test.
void TestLiveCharts::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    const AppSettings settings = mainWindowDefaults(workDir->path(), QLocale::c());
    QVERIFY(writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings)));
}

void TestLiveCharts::cleanup()
{
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

void TestLiveCharts::burstsEndWithTheChartDrawnAfresh_data()
{
    QTest::addColumn<int>("view"); // 1 bars, 2 line
    QTest::addColumn<QList<int>>("bursts"); // readings in each burst
    QTest::addColumn<int>("unreadableAt"); // the reading without a number, or kUnreadable

    // A bar per reading up to 150, a point per reading up to 500; groups beyond.
    QTest::newRow("bars one a reading, twice") << 1 << QList<int> { 60, 80 } << kUnreadable;
    QTest::newRow("bars one a reading, then grouped") << 1 << QList<int> { 100, 400 } << kUnreadable;
    QTest::newRow("bars grouped, groups growing") << 1 << QList<int> { 400, 2000, 1 } << kUnreadable;
    QTest::newRow("bars grouped, an unreadable reading") << 1 << QList<int> { 200, 300 } << 350;
    QTest::newRow("line point a reading, twice") << 2 << QList<int> { 100, 150 } << kUnreadable;
    QTest::newRow("line point a reading, then grouped") << 2 << QList<int> { 300, 700 } << kUnreadable;
    QTest::newRow("line grouped, groups growing") << 2 << QList<int> { 1000, 1500, 1 } << kUnreadable;
    // The gap splits the line in two, then the second piece grows.
    QTest::newRow("line, an unreadable reading") << 2 << QList<int> { 100, 100, 100 } << 150;
    QTest::newRow("line grouped, an unreadable reading") << 2 << QList<int> { 600, 1000, 1000 } << 1200;
}

void TestLiveCharts::burstsEndWithTheChartDrawnAfresh()
{
    QFETCH(int, view);
    QFETCH(QList<int>, bursts);
    QFETCH(int, unreadableAt);

    MainWindow window;
    window.resize(1200, 800);
    window.show();
    // The measurement the window starts with is made for live readings.
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QVERIFY(window.currentMeasurementData());
    window.selectView(view);
    QChartView *shown = window.findChild<QWidget *>(view == 1 ? "tab_2" : "tab_3")->findChild<QChartView *>();
    QVERIFY(shown && shown->isVisible());

    auto *pacer = window.findChild<RefreshPacer *>();
    QVERIFY(pacer);
    QSignalSpy refreshes(pacer, &RefreshPacer::due);
    int sent = 0;
    for (int burst = 0; burst < bursts.size(); ++burst) {
        for (int i = 0; i < bursts.at(burst); ++i)
            window.handleUpdateLiveData(liveReading(sent++, unreadableAt));
        // The readings of a burst, however many, are drawn in one refresh.
        QTRY_COMPARE(refreshes.count(), burst + 1);
    }
    const Measurement_T &measurement = *window.currentMeasurementData();
    QCOMPARE(measurement.readings.size(), sent);

    // Drawn afresh in the same view (so in the window's style): from a chart
    // without series or axes.
    const QString liveContent = chartContent(shown->chart());
    const QImage liveImage = rendered(shown);
    shown->chart()->removeAllSeries();
    for (QAbstractAxis *axis : shown->chart()->axes()) {
        shown->chart()->removeAxis(axis);
        delete axis;
    }
    if (view == 1)
        drawHistogram(measurement, shown, false);
    else
        drawLineChart(measurement, shown, false);
    QCOMPARE(liveContent, chartContent(shown->chart()));
    QCOMPARE(liveImage, rendered(shown));
}

QTEST_MAIN(TestLiveCharts)
#include "tst_livecharts.moc"
