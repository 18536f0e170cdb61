#include "charts.h"

#include "measurement.h"
#include "reportfont.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLayout>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

using namespace QtCharts;

namespace {

// Axis labels of the report charts stay legible after the image is scaled
// down onto the page.
constexpr int kReportAxisPointSize = 36;

QAbstractAxis *firstAxis(QChart *chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart->axes(orientation);
    return axes.isEmpty() ? nullptr : axes.first();
}

// At most ten numbers under the axis, fewer as they grow longer, so that
// none is cut to "10..." (six digits at the report's 36 points).
int readingNumberStep(int readings)
{
    const int mostTicks = readings < 1000 ? 10 : readings < 10000 ? 8 : 5;
    const int span = qMax(readings - 1, 0);
    for (int scale = 1;; scale *= 10) {
        for (int step : { scale, 2 * scale, 5 * scale }) {
            if (span / step + 1 <= mostTicks)
                return step;
        }
    }
}

// The axis's own five ticks across 1 to n fall between readings: over six readings at 1,
// 2.25, 3.5, 4.75 and 6, which "%d" labels 1, 2, 3, 4, 6, each label off its point. The
// ticks go on whole reading numbers instead, from 1 in steps of 1, 2, 5, 10, 20 … so that
// there are at most ten.
void placeTicksOnReadingNumbers(QValueAxis *axis, int readings)
{
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(1);
    axis->setTickInterval(readingNumberStep(readings));
}

// 0 to 30 above the largest valid reading; never below 0 to 30, so negative
// readings and an empty series still give a usable scale.
void setValueRange(QChart *chart, float max)
{
    if (QAbstractAxis *axis = firstAxis(chart, Qt::Vertical))
        axis->setRange(0, max + 30.0f);
}

void applyReportFont(QChart *chart)
{
    const QFont font = reportFont(kReportAxisPointSize, QFont::Black);
    for (QAbstractAxis *axis : chart->axes())
        axis->setLabelsFont(font);
}

// The bars stand at positions 0, 1, 2 … of a hidden value axis, as a
// category axis would place them, but without a category per bar: that axis
// measures every label for its layout, at every redraw, and cuts each label
// to the width of its bar ("10" at 36 points turns into "..."). An axis of
// reading numbers under the bars numbers every bar or every 2nd, 5th, 10th …
// like the line chart; a bar of a group spans the numbers of its readings.
void placeBars(QChart *chart, QAbstractBarSeries *series, int bars, int perSlot, int readings)
{
    auto *positions = new QValueAxis();
    positions->setRange(-0.5, qMax(bars, 1) - 0.5);
    positions->setVisible(false);
    positions->setGridLineVisible(false);
    chart->addAxis(positions, Qt::AlignBottom);
    series->attachAxis(positions);
    auto *values = new QValueAxis();
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    if (bars == 0)
        return;
    // Bar k (from 1) stands at k - 1, spanning readings (k - 1) * perSlot + 0.5 to k * perSlot + 0.5.
    auto *numbers = new QValueAxis();
    numbers->setRange(0.5, bars * perSlot + 0.5);
    numbers->setLabelFormat(QStringLiteral("%d"));
    numbers->setGridLineVisible(false);
    placeTicksOnReadingNumbers(numbers, qMax(readings, bars));
    chart->addAxis(numbers, Qt::AlignBottom);
}

void removeAxes(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Largest valid value, starting from 0 (so all-negative readings give 0).
void trackMax(float value, float *max)
{
    if (value >= *max)
        *max = value;
}

// Consecutive readings drawn as one bar or one point: every reading alone up
// to `most`, beyond that groups of as many as it takes to stay within `most`.
int readingsPerSlot(int readings, int most)
{
    return readings <= most ? 1 : (readings + most - 1) / most;
}

// Says on the chart what a grouped chart shows, so that nobody takes a bar
// or a point for one reading.
void setGroupingTitle(QChart *chart, const QString &title, bool forReport)
{
    QFont font = chart->titleFont();
    if (forReport)
        font = reportFont(kReportAxisPointSize * 3 / 4, QFont::Normal);
    chart->setTitleFont(font);
    chart->setTitle(title);
}

// One bar per reading, or per group of readings beyond kMostBars; each value
// lands in the set of its range: at or below the lower limit "low" (the lower
// limit wins when a reading lies on both), else at or above the upper limit
// "hi", else "nomal".
struct BarValues
{
    QList<qreal> normal, high, low;
    float max = 0.0f;
};

BarValues barValues(const Measurement_T &measurement, int perSlot)
{
    BarValues bars;
    const QList<MeasureData_T> &readings = measurement.readings;
    const int slotCount = (readings.size() + perSlot - 1) / perSlot;
    bars.normal.reserve(slotCount);
    bars.high.reserve(slotCount);
    bars.low.reserve(slotCount);
    for (int first = 0; first < readings.size(); first += perSlot) {
        qreal normal = 0, high = 0, low = 0;
        const int end = qMin(first + perSlot, readings.size());
        for (int i = first; i < end; ++i) {
            const MeasureData_T &reading = readings.at(i);
            if (!reading.hasNumber())
                continue;
            const float v = reading.value;
            qreal &slot = measurement.lowerLimit >= v ? low : v >= measurement.upperLimit ? high : normal;
            // Within a group, the largest of each range (a group holds no
            // negative bar: 0 is its floor, as it is the chart's).
            slot = perSlot == 1 ? v : qMax<qreal>(slot, v);
            trackMax(v, &bars.max);
        }
        bars.normal.append(normal);
        bars.high.append(high);
        bars.low.append(low);
    }
    return bars;
}

QBarSet *barSet(const QString &label, const QList<qreal> &values, const char *colour)
{
    auto *set = new QBarSet(label);
    set->append(values);
    set->setColor(QColor(QLatin1String(colour)));
    return set;
}

} // namespace

void drawHistogram(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    chart->removeAllSeries();

    const int readings = measurement.readings.size();
    const int perSlot = readingsPerSlot(readings, kMostBars);
    const BarValues values = barValues(measurement, perSlot);
    // One reading a slot: stacked, so each bar has the colour of its range and
    // a reading without a number leaves its slot empty. Grouped: the three
    // ranges side by side, each the largest of its range in the group, so a
    // reading outside the limits is never hidden by the others.
    QAbstractBarSeries *series = perSlot == 1 ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries())
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries());
    series->append(barSet(QStringLiteral("nomal"), values.normal, "#ff6a14"));
    series->append(barSet(QStringLiteral("hi"), values.high, "#fc4715"));
    series->append(barSet(QStringLiteral("low"), values.low, "#1473e6"));
    if (perSlot > 1) {
        // Bars a pixel or two wide: filled edge to edge, no outline to paint.
        series->setBarWidth(1.0);
        for (QBarSet *set : series->barSets())
            set->setPen(Qt::NoPen);
    }
    removeAxes(chart);
    chart->addSeries(series);
    placeBars(chart, series, values.normal.size(), perSlot, readings);

    chart->legend()->hide();
    chart->legend()->setAlignment(Qt::AlignBottom);
    setValueRange(chart, values.max);
    setGroupingTitle(chart,
        perSlot == 1 ? QString()
                     : QCoreApplication::translate("Charts", "%1 个读数，每柱 %2 个：各组正常、偏高、偏低读数中的最大值")
                           .arg(readings)
                           .arg(perSlot),
        forReport);
    if (forReport)
        applyReportFont(chart);
}

namespace {

// The line's points: each reading with a number at its own number, or beyond
// kMostPoints each group's average at the middle of its numbers, with the
// group's smallest and largest beside it. A reading (or a whole group)
// without a number ends a run: the line leaves a gap there.
struct LinePoint
{
    QPointF average;
    qreal low = 0, high = 0;
};

QList<QList<LinePoint>> lineRuns(const Measurement_T &measurement, int perSlot, float *max)
{
    QList<QList<LinePoint>> runs;
    bool inRun = false;
    const QList<MeasureData_T> &readings = measurement.readings;
    for (int first = 0; first < readings.size(); first += perSlot) {
        const int end = qMin(first + perSlot, readings.size());
        double sum = 0;
        int count = 0;
        LinePoint point;
        for (int i = first; i < end; ++i) {
            const MeasureData_T &reading = readings.at(i);
            if (!reading.hasNumber())
                continue;
            const qreal v = reading.value;
            point.low = count == 0 ? v : qMin(point.low, v);
            point.high = count == 0 ? v : qMax(point.high, v);
            sum += v;
            ++count;
            trackMax(reading.value, max);
        }
        if (count == 0) {
            inRun = false;
            continue;
        }
        // Reading numbers run from 1: the group first+1 .. end has its middle at (first + 1 + end) / 2.
        point.average = QPointF((first + 1 + end) / 2.0, perSlot == 1 ? point.high : sum / count);
        if (!inRun)
            runs.append(QList<LinePoint>());
        runs.last().append(point);
        inRun = true;
    }
    return runs;
}

// The area under the line, down to 0 at every gap, so that a gap is no area either.
QLineSeries *areaOutline(const QList<QList<LinePoint>> &runs, QObject *parent)
{
    auto *outline = new QLineSeries(parent);
    QList<QPointF> points;
    for (const QList<LinePoint> &run : runs) {
        points.append(QPointF(run.first().average.x(), 0));
        for (const LinePoint &point : run)
            points.append(point.average);
        points.append(QPointF(run.last().average.x(), 0));
    }
    outline->append(points);
    return outline;
}

QAreaSeries *gradientArea(QLineSeries *upper)
{
    auto *area = new QAreaSeries(upper);
    upper->setParent(area);
    QLinearGradient gradient(QPointF(0, 1), QPointF(0, 0));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor bottom(QStringLiteral("#ffffff"));
    QColor top(QStringLiteral("#ffe4d3"));
    bottom.setAlpha(150);
    top.setAlpha(150);
    gradient.setColorAt(0.0, bottom);
    gradient.setColorAt(1.0, top);
    area->setBrush(gradient);
    // The line series draws the upper edge; an outline of the area as well
    // would be hidden under it and doubles the rendering time of a long series.
    area->setPen(Qt::NoPen);
    return area;
}

// Grouped: each group's smallest and largest reading, as thin lines beside
// the line of averages. (Filled as a band they cost more to paint than
// everything else in the window together.)
QList<QLineSeries *> extremesOf(const QList<LinePoint> &run)
{
    auto *highs = new QLineSeries();
    auto *lows = new QLineSeries();
    QList<QPointF> high, low;
    for (const LinePoint &point : run) {
        high.append(QPointF(point.average.x(), point.high));
        low.append(QPointF(point.average.x(), point.low));
    }
    highs->append(high);
    lows->append(low);
    QPen pen(QColor(QStringLiteral("#f3a841")).lighter(130));
    pen.setWidthF(1.0);
    highs->setPen(pen);
    lows->setPen(pen);
    return { highs, lows };
}

} // namespace

void drawLineChart(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    chart->removeAllSeries();
    removeAxes(chart);

    const int readings = measurement.readings.size();
    const int perSlot = readingsPerSlot(readings, kMostPoints);
    float max = 0.0f;
    const QList<QList<LinePoint>> runs = lineRuns(measurement, perSlot, &max);

    QList<QAbstractSeries *> series;
    if (perSlot == 1) {
        series.append(gradientArea(areaOutline(runs, nullptr)));
    } else {
        for (const QList<LinePoint> &run : runs) {
            for (QLineSeries *extreme : extremesOf(run))
                series.append(extreme);
        }
    }
    QPen pen(QColor(QStringLiteral("#f3a841")));
    pen.setWidth(3);
    QList<QPointF> allPoints;
    for (const QList<LinePoint> &run : runs) {
        QList<QPointF> points;
        for (const LinePoint &point : run)
            points.append(point.average);
        allPoints += points;
        auto *line = new QLineSeries();
        line->setPen(pen);
        line->append(points);
        series.append(line);
    }
    // Markers on single readings; groups are drawn as a line alone.
    if (perSlot == 1) {
        auto *scatter = new QScatterSeries();
        scatter->append(allPoints);
        scatter->setMarkerSize(6.0);
        pen.setColor(QColor(QStringLiteral("#fb7f1e")));
        scatter->setPen(pen);
        series.append(scatter);
    }

    chart->legend()->hide();
    auto *horizontal = new QValueAxis();
    auto *vertical = new QValueAxis();
    chart->addAxis(horizontal, Qt::AlignBottom);
    chart->addAxis(vertical, Qt::AlignLeft);
    for (QAbstractSeries *one : series) {
        chart->addSeries(one);
        one->attachAxis(horizontal);
        one->attachAxis(vertical);
    }
    setValueRange(chart, max);
    // From the first to the last reading, like the bars, whichever of them have a number.
    if (readings > 1 && !allPoints.isEmpty())
        horizontal->setRange(1, readings);
    else if (!allPoints.isEmpty())
        horizontal->setRange(allPoints.first().x() - 1, allPoints.first().x() + 1);
    horizontal->setVisible(true);
    horizontal->setLabelFormat(QStringLiteral("%d"));
    placeTicksOnReadingNumbers(horizontal, readings);
    setGroupingTitle(chart,
        perSlot == 1 ? QString()
                     : QCoreApplication::translate("Charts", "%1 个读数，每点 %2 个的平均值；细线为各组最小值和最大值")
                           .arg(readings)
                           .arg(perSlot),
        forReport);
    if (forReport)
        applyReportFont(chart);
}

namespace {

QChartView *newChartView(QWidget *parent)
{
    auto *chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Never shown: rendered with QWidget::grab for the PDF report, always at the
// same size whatever the window's tabs measure.
QChartView *newReportView(QWidget *window)
{
    QChartView *view = newChartView(window);
    view->hide();
    view->resize(kReportChartWidth, kReportChartHeight);
    return view;
}

} // namespace

QPixmap reportChartPicture(QChartView *view)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    // QWidget's render, the one grab uses: QGraphicsView::render, which the
    // name alone would pick, draws the scene another way and left it blank.
    view->QWidget::render(&image);
    return QPixmap::fromImage(image);
}

ChartViews createChartViews(QWidget *window, QLayout *histogramTabLayout, QLayout *lineChartTabLayout)
{
    ChartViews views;
    views.histogramView = newChartView(window);
    histogramTabLayout->addWidget(views.histogramView);
    views.histogramReportView = newReportView(window);
    views.lineChartView = newChartView(window);
    lineChartTabLayout->addWidget(views.lineChartView);
    views.lineChartReportView = newReportView(window);
    return views;
}
