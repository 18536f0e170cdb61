#include "charts.h"
#include "measurement.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtTest>

using namespace QtCharts;

namespace {

// A reading list: NaN stands for an invalid reading.
Measurement_T measurementOf(const QList<float> &values, double lower = 0.0, double upper = 0.0)
{
    Measurement_T m;
    m.lowerLimit = lower;
    m.upperLimit = upper;
    for (float v : values) {
        MeasureData_T reading;
        reading.valid = !qIsNaN(v);
        reading.value = reading.valid ? v : 0.0f;
        reading.text = reading.valid ? QString() : QStringLiteral("E-2");
        m.readings.append(reading);
    }
    return m;
}

const float Invalid = qQNaN();

// A reading marked valid whose value is no number (as a .dat file can hold).
Measurement_T withNonFinite(Measurement_T m, int at, float value)
{
    m.readings[at].valid = true;
    m.readings[at].value = value;
    m.readings[at].text.clear();
    return m;
}

QList<qreal> valuesOf(const QBarSet *set)
{
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    return values;
}

QValueAxis *valueAxis(QChart *chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart->axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

QStackedBarSeries *barSeries(QChartView &view)
{
    const QList<QAbstractSeries *> series = view.chart()->series();
    return series.size() == 1 ? qobject_cast<QStackedBarSeries *>(series.first()) : nullptr;
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void histogramBarsByLimits_data();
    void histogramBarsByLimits();
    void histogramSetsAndColours();
    void histogramNumbersBarsBelow_data();
    void histogramNumbersBarsBelow();
    void verticalRange_data();
    void verticalRange();
    void lineChartPointsAtReadingNumbers();
    void lineChartSeriesAndAxes();
    void lineChartTicksOnReadingNumbers_data();
    void lineChartTicksOnReadingNumbers();
    void manyReadingsAreGrouped_data();
    void manyReadingsAreGrouped();
    void reportFontOnlyForReport();
    void redrawReplacesSeries();
    void chartViewsForTheWindow();
};

// Each valid reading is one stacked bar whose only non-zero segment is in
// the set of its range: low at or below the lower limit (that test first),
// hi at or above the upper limit, else nomal.
void TestCharts::histogramBarsByLimits_data()
{
    QTest::addColumn<Measurement_T>("measurement");
    QTest::addColumn<QList<qreal>>("nomal");
    QTest::addColumn<QList<qreal>>("hi");
    QTest::addColumn<QList<qreal>>("low");

    QTest::newRow("between, on and beyond the limits")
        << measurementOf({ 450, 300, 600, 250, 700 }, 300, 600) //
        << QList<qreal> { 450, 0, 0, 0, 0 } //
        << QList<qreal> { 0, 0, 600, 0, 700 } //
        << QList<qreal> { 0, 300, 0, 250, 0 };
    QTest::newRow("reading on both limits is low") << measurementOf({ 200 }, 200, 200) << QList<qreal> { 0 }
                                                   << QList<qreal> { 0 } << QList<qreal> { 200 };
    QTest::newRow("crossed limits: low wins") << measurementOf({ 400 }, 500, 300) << QList<qreal> { 0 }
                                              << QList<qreal> { 0 } << QList<qreal> { 400 };
    QTest::newRow("new measurement, limits 0") << measurementOf({ 5, 0, -3, 0.5f }) //
                                               << QList<qreal> { 0, 0, 0, 0 } //
                                               << QList<qreal> { 5, 0, 0, 0.5 } //
                                               << QList<qreal> { 0, 0, -3, 0 };
    // Bar k stays reading k: a reading without a number leaves its slot empty.
    QTest::newRow("invalid readings leave an empty slot")
        << measurementOf({ Invalid, 450, Invalid, Invalid, 620 }, 300, 600) //
        << QList<qreal> { 0, 450, 0, 0, 0 } << QList<qreal> { 0, 0, 0, 0, 620 }
        << QList<qreal> { 0, 0, 0, 0, 0 };
    const Measurement_T nonFinite
        = withNonFinite(withNonFinite(measurementOf({ 450, 0, 0, 500 }, 300, 600), 1, qInf()), 2, qQNaN());
    QTest::newRow("infinite and NaN readings leave an empty slot")
        << nonFinite << QList<qreal> { 450, 0, 0, 500 } << QList<qreal> { 0, 0, 0, 0 }
        << QList<qreal> { 0, 0, 0, 0 };
}

void TestCharts::histogramBarsByLimits()
{
    QFETCH(Measurement_T, measurement);
    QFETCH(QList<qreal>, nomal);
    QFETCH(QList<qreal>, hi);
    QFETCH(QList<qreal>, low);
    QChartView view(new QChart());
    drawHistogram(measurement, &view, false);

    QStackedBarSeries *series = barSeries(view);
    QVERIFY(series);
    QCOMPARE(series->count(), 3);
    QCOMPARE(valuesOf(series->barSets().at(0)), nomal);
    QCOMPARE(valuesOf(series->barSets().at(1)), hi);
    QCOMPARE(valuesOf(series->barSets().at(2)), low);
}

void TestCharts::histogramSetsAndColours()
{
    QChartView view(new QChart());
    drawHistogram(measurementOf({ 450 }, 300, 600), &view, false);
    QStackedBarSeries *series = barSeries(view);
    QVERIFY(series);
    const QList<QBarSet *> sets = series->barSets();
    QCOMPARE(sets.size(), 3);
    QCOMPARE(sets.at(0)->label(), QStringLiteral("nomal"));
    QCOMPARE(sets.at(1)->label(), QStringLiteral("hi"));
    QCOMPARE(sets.at(2)->label(), QStringLiteral("low"));
    QCOMPARE(sets.at(0)->color(), QColor(0xff, 0x6a, 0x14));
    QCOMPARE(sets.at(1)->color(), QColor(0xfc, 0x47, 0x15));
    QCOMPARE(sets.at(2)->color(), QColor(0x14, 0x73, 0xe6));
    QVERIFY(!view.chart()->legend()->isVisible());
}

// Both charts scale from 0 to 30 above the largest valid reading, and never
// below 0 to 30.
void TestCharts::verticalRange_data()
{
    QTest::addColumn<Measurement_T>("measurement");
    QTest::addColumn<qreal>("top");

    QTest::newRow("no readings") << measurementOf({}) << qreal(30);
    QTest::newRow("only invalid readings") << measurementOf({ Invalid, Invalid }) << qreal(30);
    QTest::newRow("all negative") << measurementOf({ -12, -0.5f, -40 }, -100, -1) << qreal(30);
    QTest::newRow("largest valid counts") << measurementOf({ 420, 512.5f, Invalid, 100 }) << qreal(542.5);
    QTest::newRow("infinity does not count")
        << withNonFinite(measurementOf({ 420, 0 }), 1, qInf()) << qreal(450);
    QTest::newRow("largest is the last") << measurementOf({ 1, 2, 3 }) << qreal(33);
}

void TestCharts::verticalRange()
{
    QFETCH(Measurement_T, measurement);
    QFETCH(qreal, top);
    QChartView histogram(new QChart());
    QChartView lineChart(new QChart());
    drawHistogram(measurement, &histogram, false);
    drawLineChart(measurement, &lineChart, false);

    for (QChartView *view : { &histogram, &lineChart }) {
        QValueAxis *axis = valueAxis(view->chart(), Qt::Vertical);
        QVERIFY(axis);
        QCOMPARE(axis->min(), qreal(0));
        QCOMPARE(axis->max(), top);
    }
}

// A 7-reading measurement with readings 2, 3 and 6 unreadable: the points
// stand at 1, 4, 5 and 7, the line leaves a gap where a reading has no number
// (one line per run of readings), and the axis runs over all seven numbers.
void TestCharts::lineChartPointsAtReadingNumbers()
{
    QChartView view(new QChart());
    Measurement_T m = measurementOf({ 500, Invalid, Invalid, 520.5f, -7, 0, 610 });
    drawLineChart(withNonFinite(m, 5, -qInf()), &view, false);

    const QList<QPointF> expected { { 1, 500 }, { 4, 520.5 }, { 5, -7 }, { 7, 610 } };
    const QList<QList<QPointF>> runs { { { 1, 500 } }, { { 4, 520.5 }, { 5, -7 } }, { { 7, 610 } } };
    const QList<QAbstractSeries *> series = view.chart()->series();
    QCOMPARE(series.size(), 1 + runs.size() + 1);
    for (int i = 0; i < runs.size(); ++i) {
        auto *line = qobject_cast<QLineSeries *>(series.at(1 + i));
        QVERIFY(line && line->type() == QAbstractSeries::SeriesTypeLine);
        QCOMPARE(line->points(), runs.at(i));
    }
    auto *scatter = qobject_cast<QScatterSeries *>(series.last());
    QVERIFY(scatter);
    QCOMPARE(scatter->points(), expected);
    // The area drops to 0 at each gap, so it has none to fill there either.
    auto *area = qobject_cast<QAreaSeries *>(series.first());
    QVERIFY(area);
    const QList<QPointF> outline { { 1, 0 }, { 1, 500 }, { 1, 0 }, { 4, 0 }, { 4, 520.5 }, { 5, -7 }, { 5, 0 },
        { 7, 0 }, { 7, 610 }, { 7, 0 } };
    QCOMPARE(area->upperSeries()->points(), outline);
    QValueAxis *horizontal = valueAxis(view.chart(), Qt::Horizontal);
    QVERIFY(horizontal);
    QCOMPARE(horizontal->min(), 1.0);
    QCOMPARE(horizontal->max(), 7.0);
}

void TestCharts::lineChartSeriesAndAxes()
{
    QChartView view(new QChart());
    drawLineChart(measurementOf({ 300, 320, 310 }), &view, false);

    const QList<QAbstractSeries *> series = view.chart()->series();
    QCOMPARE(series.size(), 3);
    auto *area = qobject_cast<QAreaSeries *>(series.at(0));
    auto *line = qobject_cast<QLineSeries *>(series.at(1));
    auto *scatter = qobject_cast<QScatterSeries *>(series.at(2));
    QVERIFY(area && line && scatter);
    QCOMPARE(area->upperSeries()->points(),
        (QList<QPointF> { { 1, 0 }, { 1, 300 }, { 2, 320 }, { 3, 310 }, { 3, 0 } }));
    QVERIFY(!area->lowerSeries());
    QVERIFY(view.chart()->title().isEmpty());

    QCOMPARE(line->pen().color(), QColor(0xf3, 0xa8, 0x41));
    QCOMPARE(line->pen().width(), 3);
    QCOMPARE(scatter->pen().color(), QColor(0xfb, 0x7f, 0x1e));
    QCOMPARE(scatter->markerSize(), 6.0);

    // Pale peach at the top of the area fading to white at its foot.
    const QGradient *gradient = area->brush().gradient();
    QVERIFY(gradient);
    QCOMPARE(gradient->type(), QGradient::LinearGradient);
    QCOMPARE(gradient->coordinateMode(), QGradient::ObjectBoundingMode);
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    QCOMPARE(linear->start(), QPointF(0, 1));
    QCOMPARE(linear->finalStop(), QPointF(0, 0));
    const QGradientStops stops = gradient->stops();
    QCOMPARE(stops.size(), 2);
    QCOMPARE(stops.at(0).second, QColor(255, 255, 255, 150));
    QCOMPARE(stops.at(1).second, QColor(0xff, 0xe4, 0xd3, 150));

    QValueAxis *horizontal = valueAxis(view.chart(), Qt::Horizontal);
    QVERIFY(horizontal);
    QVERIFY(horizontal->isVisible());
    QCOMPARE(horizontal->labelFormat(), QStringLiteral("%d"));
    QVERIFY(!view.chart()->legend()->isVisible());
}

void TestCharts::lineChartTicksOnReadingNumbers_data()
{
    QTest::addColumn<int>("readings");
    // At most ten ticks from 1: 1, 1 + step, …; eight from 1,000 readings and
    // five from 10,000, whose numbers are longer.
    QTest::addColumn<int>("step");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("six") << 6 << 1;
    QTest::newRow("ten") << 10 << 1;
    QTest::newRow("eleven") << 11 << 2; // 1, 3, … 11: six ticks
    QTest::newRow("twenty-one") << 21 << 5; // step 2 would give 11 ticks
    QTest::newRow("fifty") << 50 << 5; // 1, 6, … 46: ten ticks
    QTest::newRow("fifty-two") << 52 << 10; // step 5 would give 11 ticks, up to 51
    QTest::newRow("999") << 999 << 100; // 1, 101, … 901: ten ticks
    QTest::newRow("thousand") << 1000 << 200; // step 100 would give ten ticks, more than eight
    QTest::newRow("ten thousand") << 10000 << 2000; // 1, 2001, … 8001: five ticks
    QTest::newRow("100,000") << 100000 << 20000; // 1, 20001, … 80001
}

// The axis's default five ticks over 1 to 6 sat at 1, 2.25, 3.5 … and "%d" labelled them
// 1, 2, 3, 4, 6, each off its point; the ticks now sit on whole reading numbers.
void TestCharts::lineChartTicksOnReadingNumbers()
{
    QFETCH(int, readings);
    QFETCH(int, step);
    QList<float> values;
    for (int i = 0; i < readings; ++i)
        values << float(300 + i % 7);
    QChartView view(new QChart());
    drawLineChart(measurementOf(values), &view, false);

    QValueAxis *horizontal = valueAxis(view.chart(), Qt::Horizontal);
    QVERIFY(horizontal);
    QCOMPARE(horizontal->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(horizontal->tickAnchor(), 1.0);
    QCOMPARE(horizontal->tickInterval(), double(step));
    QVERIFY((readings - 1) / step + 1 <= 10);
}

void TestCharts::histogramNumbersBarsBelow_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("step");
    QTest::newRow("no readings: no numbers") << QList<float> {} << 0 << 1;
    QTest::newRow("one unreadable reading keeps its number") << QList<float> { Invalid } << 1 << 1;
    QTest::newRow("one") << QList<float> { 310 } << 1 << 1;
    QTest::newRow("invalid readings keep their numbers")
        << QList<float> { 310, Invalid, 320, Invalid, 330 } << 5 << 1;
    QList<float> many;
    for (int i = 0; i < 25; ++i)
        many << float(300 + i);
    QTest::newRow("twenty-five") << many << 25 << 5;
    many.insert(3, Invalid);
    many << 400 << 410 << 420 << 430 << 440 << 450;
    QTest::newRow("thirty-two, one unreadable") << many << 32 << 5;
}

// One category per bar cuts each category label to the width of its bar: in
// the report "10" and up came out as "...". The bars are numbered on an axis
// of reading numbers whose whole numbers fall on the bars' centres.
void TestCharts::histogramNumbersBarsBelow()
{
    QFETCH(QList<float>, values);
    QFETCH(int, bars);
    QFETCH(int, step);
    for (const bool forReport : { false, true }) {
        QChartView view(new QChart());
        // Drawn twice: each drawing replaces the axes of the last one.
        drawHistogram(measurementOf(values), &view, forReport);
        drawHistogram(measurementOf(values), &view, forReport);

        const QList<QAbstractAxis *> horizontal = view.chart()->axes(Qt::Horizontal);
        QCOMPARE(horizontal.size(), bars == 0 ? 1 : 2);
        // The bars stand at 0, 1, 2 … of a hidden axis, without a category (and
        // a label to measure) per bar.
        auto *positions = qobject_cast<QValueAxis *>(horizontal.at(0));
        QVERIFY(positions);
        QVERIFY(!positions->isVisible());
        QCOMPARE(view.chart()->axes(Qt::Horizontal, barSeries(view)), QList<QAbstractAxis *> { positions });
        if (bars == 0)
            continue;
        QCOMPARE(positions->min(), -0.5);
        QCOMPARE(positions->max(), bars - 0.5);

        auto *numbers = qobject_cast<QValueAxis *>(horizontal.at(1));
        QVERIFY(numbers);
        QVERIFY(numbers->isVisible() && numbers->labelsVisible());
        QCOMPARE(numbers->alignment(), Qt::AlignBottom);
        // Position k - 1 spans k - 1.5 to k - 0.5; its bar is number k.
        QCOMPARE(numbers->min(), 0.5);
        QCOMPARE(numbers->max(), bars + 0.5);
        QCOMPARE(numbers->labelFormat(), QStringLiteral("%d"));
        QCOMPARE(numbers->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(numbers->tickAnchor(), 1.0);
        QCOMPARE(numbers->tickInterval(), double(step));
        QCOMPARE(numbers->labelsFont().pointSize() == 36, forReport);
    }
}

void TestCharts::reportFontOnlyForReport()
{
    const Measurement_T m = measurementOf({ 300, 320 });
    using Draw = void (*)(const Measurement_T &, QChartView *, bool);
    for (Draw draw : { Draw(drawHistogram), Draw(drawLineChart) }) {
        QChartView window(new QChart());
        QChartView report(new QChart());
        draw(m, &window, false);
        draw(m, &report, true);
        for (Qt::Orientation orientation : { Qt::Vertical, Qt::Horizontal }) {
            const QFont font = report.chart()->axes(orientation).first()->labelsFont();
            QCOMPARE(font.pointSize(), 36);
            QCOMPARE(font.weight(), int(QFont::Black));
            QVERIFY(!font.italic());
            QCOMPARE(font.family(), QStringLiteral("Consolas"));
            QVERIFY(window.chart()->axes(orientation).first()->labelsFont().pointSize() != 36);
        }
    }
}

void TestCharts::manyReadingsAreGrouped_data()
{
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPointF>("fourthPoint"); // only for points of two readings
    QTest::newRow("as many as bars") << kMostBars << kMostBars << kMostBars << QPointF();
    QTest::newRow("one more than bars: pairs of readings") << kMostBars + 1 << (kMostBars + 2) / 2
                                                           << kMostBars + 1 << QPointF();
    // Readings 7 and 8: only 8 (200, the 2nd of its cycle) has a number.
    const int perBar = (kMostPoints + 1 + kMostBars - 1) / kMostBars;
    QTest::newRow("one more than points: pairs of points")
        << kMostPoints + 1 << (kMostPoints + 1 + perBar - 1) / perBar << (kMostPoints + 2) / 2 << QPointF(7.5, 200);
    QTest::newRow("100,000") << 100000 << kMostBars << kMostPoints << QPointF();
}

// Readings 1, 2, 3, … cycle through 100 (at the lower limit: low), 200
// (between: normal), 300 (at the upper limit: high), with the 7th unreadable.
// Beyond the charts' sizes each bar holds the largest reading of each range in
// its group, each point its group's average, and the title says so.
void TestCharts::manyReadingsAreGrouped()
{
    QFETCH(int, readings);
    QFETCH(int, bars);
    QFETCH(int, points);
    QFETCH(QPointF, fourthPoint);
    QList<float> values;
    for (int i = 0; i < readings; ++i)
        values << (i == 6 ? Invalid : float(100 * (1 + i % 3)));
    const Measurement_T m = measurementOf(values, 100, 300);
    QChartView histogram(new QChart());
    QChartView lineChart(new QChart());
    drawHistogram(m, &histogram, true);
    drawLineChart(m, &lineChart, true);

    auto *barsSeries = qobject_cast<QAbstractBarSeries *>(histogram.chart()->series().first());
    QVERIFY(barsSeries);
    const QList<QBarSet *> sets = barsSeries->barSets();
    QCOMPARE(sets.size(), 3);
    QCOMPARE(sets.at(0)->count(), bars);
    const bool barsGrouped = readings > kMostBars;
    QCOMPARE(histogram.chart()->title().isEmpty(), !barsGrouped);
    if (barsGrouped) {
        // The first group holds readings 1 and 2 at least (100 low, 200 normal), from 3 on 300 high.
        QCOMPARE(sets.at(0)->at(0), 200.0);
        QCOMPARE(sets.at(2)->at(0), 100.0);
        QCOMPARE(sets.at(1)->at(0), bars * 2 >= readings ? 0.0 : 300.0);
    }

    QList<QPointF> line;
    // The line itself (3 pixels wide), not the thin ones through the groups' extremes.
    for (QAbstractSeries *series : lineChart.chart()->series()) {
        auto *one = qobject_cast<QLineSeries *>(series);
        if (one && series->type() == QAbstractSeries::SeriesTypeLine && one->pen().width() == 3)
            line += one->points();
    }
    const bool pointsGrouped = readings > kMostPoints;
    QCOMPARE(line.size(), points - (pointsGrouped ? 0 : 1)); // alone, the unreadable 7th is no point
    QCOMPARE(lineChart.chart()->title().isEmpty(), !pointsGrouped);
    if (!fourthPoint.isNull()) {
        // Readings 1 and 2: 100 and 200, at 1.5 their average.
        QCOMPARE(line.first(), QPointF(1.5, 150));
        QCOMPARE(line.at(3), fourthPoint);
    }
    if (readings == 100000) {
        // 200 readings a point. Readings 1 to 200, the 7th (a 100) unreadable:
        // 66 cycles of 600, then 100 and 200, less 100, over 199 readings.
        QCOMPARE(100000 / kMostPoints, 200);
        QCOMPARE(line.first(), QPointF(100.5, 39800.0 / 199));
    }
    // The axis of reading numbers still covers every reading.
    QCOMPARE(valueAxis(lineChart.chart(), Qt::Horizontal)->max(), double(readings));
}

// Each drawing starts from an empty chart: a shorter measurement drawn
// after a longer one shows only its own readings.
void TestCharts::redrawReplacesSeries()
{
    QChartView histogram(new QChart());
    QChartView lineChart(new QChart());
    for (const Measurement_T &m : { measurementOf({ 1, 2, 3, 4, 5 }), measurementOf({ 9 }) }) {
        drawHistogram(m, &histogram, false);
        drawLineChart(m, &lineChart, false);
    }
    QStackedBarSeries *bars = barSeries(histogram);
    QVERIFY(bars);
    QCOMPARE(valuesOf(bars->barSets().at(1)), QList<qreal> { 9 });
    QCOMPARE(lineChart.chart()->series().size(), 3);
    QCOMPARE(qobject_cast<QLineSeries *>(lineChart.chart()->series().at(1))->points(),
        QList<QPointF> { QPointF(1, 9) });
    QCOMPARE(valueAxis(lineChart.chart(), Qt::Vertical)->max(), qreal(39));

    drawHistogram(measurementOf({ 1 }), nullptr, true);
    drawLineChart(measurementOf({ 1 }), nullptr, true);
}

void TestCharts::chartViewsForTheWindow()
{
    QWidget window;
    QWidget histogramTab(&window);
    QWidget lineChartTab(&window);
    auto *histogramLayout = new QVBoxLayout(&histogramTab);
    auto *lineChartLayout = new QVBoxLayout(&lineChartTab);

    const ChartViews views = createChartViews(&window, histogramLayout, lineChartLayout);
    QCOMPARE(histogramLayout->indexOf(views.histogramView), 0);
    QCOMPARE(lineChartLayout->indexOf(views.lineChartView), 0);
    for (QChartView *report : { views.histogramReportView, views.lineChartReportView }) {
        QCOMPARE(report->parentWidget(), &window);
        QCOMPARE(report->size(), QSize(1365, 1024));
    }
    QSet<QChart *> charts;
    for (QChartView *view :
        { views.histogramView, views.histogramReportView, views.lineChartView, views.lineChartReportView }) {
        QVERIFY(view->renderHints() & QPainter::Antialiasing);
        QCOMPARE(view->chart()->animationOptions(), QChart::NoAnimation);
        charts.insert(view->chart());
    }
    QCOMPARE(charts.size(), 4);

    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(views.histogramView->isVisible());
    QVERIFY(!views.histogramReportView->isVisible());
    QVERIFY(!views.lineChartReportView->isVisible());

    // The report copy renders at its own size whatever the window measures.
    drawHistogram(measurementOf({ 300, 500 }), views.histogramReportView, true);
    QCOMPARE(views.histogramReportView->grab(QRect(QPoint(0, 0), QSize(-1, -1))).size(), QSize(1365, 1024));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
