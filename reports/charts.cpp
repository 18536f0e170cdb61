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
// The axes are named, so that a redrawing of the same kind finds them again.
const QString kBarPositions = QStringLiteral("bar positions");
const QString kValues = QStringLiteral("values");
const QString kReadingNumbers = QStringLiteral("reading numbers");

QValueAxis *namedAxis(QChart *chart, const QString &name)
{
    for (QAbstractAxis *axis : chart->axes()) {
        if (axis->objectName() == name)
            return qobject_cast<QValueAxis *>(axis);
    }
    return nullptr;
}

QValueAxis *addNamedAxis(QChart *chart, const QString &name, Qt::Alignment alignment)
{
    auto *axis = new QValueAxis();
    axis->setObjectName(name);
    chart->addAxis(axis, alignment);
    return axis;
}

void addBarAxes(QChart *chart, QAbstractBarSeries *series, int bars)
{
    QValueAxis *positions = addNamedAxis(chart, kBarPositions, Qt::AlignBottom);
    positions->setVisible(false);
    positions->setGridLineVisible(false);
    series->attachAxis(positions);
    series->attachAxis(addNamedAxis(chart, kValues, Qt::AlignLeft));
    if (bars == 0)
        return;
    QValueAxis *numbers = addNamedAxis(chart, kReadingNumbers, Qt::AlignBottom);
    numbers->setLabelFormat(QStringLiteral("%d"));
    numbers->setGridLineVisible(false);
}

void arrangeBarAxes(QChart *chart, int bars, int perSlot, int readings)
{
    namedAxis(chart, kBarPositions)->setRange(-0.5, qMax(bars, 1) - 0.5);
    // Bar k (from 1) stands at k - 1, spanning readings (k - 1) * perSlot + 0.5 to k * perSlot + 0.5.
    if (QValueAxis *numbers = namedAxis(chart, kReadingNumbers)) {
        numbers->setRange(0.5, bars * perSlot + 0.5);
        placeTicksOnReadingNumbers(numbers, qMax(readings, bars));
    }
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
// The last step of drawing either chart: the title that says how readings were
// grouped (empty when each has its own bar or point), and the report's fonts.
void finishChart(QChart *chart, const QString &groupingTitle, bool forReport)
{
    QFont font = chart->titleFont();
    if (forReport)
        font = reportFont(kReportAxisPointSize * 3 / 4, QFont::Normal);
    chart->setTitleFont(font);
    chart->setTitle(groupingTitle);
    if (forReport)
        applyReportFont(chart);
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

// One reading a slot: stacked, so each bar has the colour of its range and
// a reading without a number leaves its slot empty. Grouped: the three
// ranges side by side, each the largest of its range in the group, so a
// reading outside the limits is never hidden by the others.
const QString kStackedBars = QStringLiteral("stacked bars");
const QString kGroupedBars = QStringLiteral("grouped bars");

QAbstractBarSeries *newBarSeries(const BarValues &values, int perSlot)
{
    QAbstractBarSeries *series = perSlot == 1 ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries())
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries());
    series->setObjectName(perSlot == 1 ? kStackedBars : kGroupedBars);
    series->append(barSet(QStringLiteral("nomal"), values.normal, "#ff6a14"));
    series->append(barSet(QStringLiteral("hi"), values.high, "#fc4715"));
    series->append(barSet(QStringLiteral("low"), values.low, "#1473e6"));
    if (perSlot > 1) {
        // Bars a pixel or two wide: filled edge to edge, no outline to paint.
        series->setBarWidth(1.0);
        for (QBarSet *set : series->barSets())
            set->setPen(Qt::NoPen);
    }
    return series;
}

// Only the values that differ: a live reading changes the last bar or adds one.
void replaceValues(QBarSet *set, const QList<qreal> &values)
{
    const int kept = qMin(set->count(), values.size());
    for (int i = 0; i < kept; ++i) {
        if (set->at(i) != values.at(i))
            set->replace(i, values.at(i));
    }
    if (set->count() > values.size())
        set->remove(values.size(), set->count() - values.size());
    else if (values.size() > kept)
        set->append(values.mid(kept));
}

// The chart's bar series when it is the one this drawing would build, with
// its axes (live readings redraw many times a second; building the series and
// axes anew costs far more than changing their values).
QAbstractBarSeries *reusableBars(QChart *chart, int perSlot, int bars)
{
    const QList<QAbstractSeries *> series = chart->series();
    if (series.size() != 1 || series.first()->objectName() != (perSlot == 1 ? kStackedBars : kGroupedBars))
        return nullptr;
    // A chart of no bars has no axis of reading numbers.
    if (bars == 0 || !namedAxis(chart, kReadingNumbers))
        return nullptr;
    return qobject_cast<QAbstractBarSeries *>(series.first());
}

} // namespace

void drawHistogram(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    const int readings = measurement.readings.size();
    const int perSlot = readingsPerSlot(readings, kMostBars);
    const BarValues values = barValues(measurement, perSlot);
    const int bars = values.normal.size();

    if (QAbstractBarSeries *series = reusableBars(chart, perSlot, bars)) {
        const QList<QBarSet *> sets = series->barSets();
        replaceValues(sets.at(0), values.normal);
        replaceValues(sets.at(1), values.high);
        replaceValues(sets.at(2), values.low);
    } else {
        chart->removeAllSeries();
        removeAxes(chart);
        QAbstractBarSeries *fresh = newBarSeries(values, perSlot);
        chart->addSeries(fresh);
        addBarAxes(chart, fresh, bars);
    }
    arrangeBarAxes(chart, bars, perSlot, readings);

    chart->legend()->hide();
    chart->legend()->setAlignment(Qt::AlignBottom);
    setValueRange(chart, values.max);
    finishChart(chart,
        perSlot == 1 ? QString()
                     : QCoreApplication::translate("Charts", "%1 个读数，每柱 %2 个：各组正常、偏高、偏低读数中的最大值")
                           .arg(readings)
                           .arg(perSlot),
        forReport);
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
QVector<QPointF> areaOutline(const QList<QList<LinePoint>> &runs)
{
    QVector<QPointF> points;
    for (const QList<LinePoint> &run : runs) {
        points.append(QPointF(run.first().average.x(), 0));
        for (const LinePoint &point : run)
            points.append(point.average);
        points.append(QPointF(run.last().average.x(), 0));
    }
    return points;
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

// The series of a line chart, in the order they are drawn, each with its
// points: for single readings the area, the line of each run and the markers;
// for groups, each run's thin lines through the groups' largest and smallest
// reading (filled as a band they cost more to paint than everything else in
// the window together), then the line of each run through the averages.
enum class LineSeriesKind { Area, Line, Markers, Extreme };

struct LineSeriesPoints
{
    LineSeriesKind kind;
    QVector<QPointF> points;
};

QList<LineSeriesPoints> lineChartSeries(const QList<QList<LinePoint>> &runs, int perSlot)
{
    QList<LineSeriesPoints> series;
    if (perSlot == 1) {
        series.append({ LineSeriesKind::Area, areaOutline(runs) });
    } else {
        for (const QList<LinePoint> &run : runs) {
            QVector<QPointF> high, low;
            for (const LinePoint &point : run) {
                high.append(QPointF(point.average.x(), point.high));
                low.append(QPointF(point.average.x(), point.low));
            }
            series.append({ LineSeriesKind::Extreme, high });
            series.append({ LineSeriesKind::Extreme, low });
        }
    }
    QVector<QPointF> allPoints;
    for (const QList<LinePoint> &run : runs) {
        QVector<QPointF> points;
        for (const LinePoint &point : run)
            points.append(point.average);
        allPoints += points;
        series.append({ LineSeriesKind::Line, points });
    }
    // Markers on single readings; groups are drawn as a line alone.
    if (perSlot == 1)
        series.append({ LineSeriesKind::Markers, allPoints });
    return series;
}

QString kindName(LineSeriesKind kind)
{
    switch (kind) {
    case LineSeriesKind::Area:
        return QStringLiteral("area");
    case LineSeriesKind::Line:
        return QStringLiteral("line");
    case LineSeriesKind::Markers:
        return QStringLiteral("markers");
    case LineSeriesKind::Extreme:
        break;
    }
    return QStringLiteral("extreme");
}

QAbstractSeries *newLineChartSeries(const LineSeriesPoints &shape)
{
    QPen pen(QColor(QStringLiteral("#f3a841")));
    pen.setWidth(3);
    QAbstractSeries *series = nullptr;
    switch (shape.kind) {
    case LineSeriesKind::Area: {
        auto *outline = new QLineSeries();
        outline->replace(shape.points);
        series = gradientArea(outline);
        break;
    }
    case LineSeriesKind::Line: {
        auto *line = new QLineSeries();
        line->setPen(pen);
        line->replace(shape.points);
        series = line;
        break;
    }
    case LineSeriesKind::Markers: {
        auto *scatter = new QScatterSeries();
        scatter->replace(shape.points);
        scatter->setMarkerSize(6.0);
        pen.setColor(QColor(QStringLiteral("#fb7f1e")));
        scatter->setPen(pen);
        series = scatter;
        break;
    }
    case LineSeriesKind::Extreme: {
        auto *extreme = new QLineSeries();
        extreme->replace(shape.points);
        QPen thin(QColor(QStringLiteral("#f3a841")).lighter(130));
        thin.setWidthF(1.0);
        extreme->setPen(thin);
        series = extreme;
        break;
    }
    }
    series->setObjectName(kindName(shape.kind));
    return series;
}

// Points into the chart's own series, each in one call, when the chart holds
// the series this drawing would build; false (and nothing changed) when not.
bool replaceLineChartPoints(QChart *chart, const QList<LineSeriesPoints> &wanted)
{
    const QList<QAbstractSeries *> series = chart->series();
    if (series.size() != wanted.size())
        return false;
    for (int i = 0; i < wanted.size(); ++i) {
        if (series.at(i)->objectName() != kindName(wanted.at(i).kind))
            return false;
    }
    for (int i = 0; i < wanted.size(); ++i) {
        auto *area = qobject_cast<QAreaSeries *>(series.at(i));
        auto *points = area ? area->upperSeries() : qobject_cast<QXYSeries *>(series.at(i));
        points->replace(wanted.at(i).points);
    }
    return true;
}

void arrangeLineAxes(QChart *chart, int readings, const QVector<QPointF> &line, float max)
{
    QValueAxis *horizontal = namedAxis(chart, kReadingNumbers);
    setValueRange(chart, max);
    // From the first to the last reading, like the bars, whichever of them have a number.
    if (readings > 1 && !line.isEmpty())
        horizontal->setRange(1, readings);
    else if (!line.isEmpty())
        horizontal->setRange(line.first().x() - 1, line.first().x() + 1);
    horizontal->setVisible(true);
    horizontal->setLabelFormat(QStringLiteral("%d"));
    placeTicksOnReadingNumbers(horizontal, readings);
}

} // namespace

void drawLineChart(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    const int readings = measurement.readings.size();
    const int perSlot = readingsPerSlot(readings, kMostPoints);
    float max = 0.0f;
    const QList<QList<LinePoint>> runs = lineRuns(measurement, perSlot, &max);
    const QList<LineSeriesPoints> wanted = lineChartSeries(runs, perSlot);

    // Live readings redraw many times a second: the same series with new
    // points cost far less than new series and axes. A chart without points
    // is built anew, so that no range of an earlier drawing stays.
    if (runs.isEmpty() || !namedAxis(chart, kReadingNumbers) || !replaceLineChartPoints(chart, wanted)) {
        chart->removeAllSeries();
        removeAxes(chart);
        QValueAxis *horizontal = addNamedAxis(chart, kReadingNumbers, Qt::AlignBottom);
        QValueAxis *vertical = addNamedAxis(chart, kValues, Qt::AlignLeft);
        for (const LineSeriesPoints &shape : wanted) {
            QAbstractSeries *one = newLineChartSeries(shape);
            chart->addSeries(one);
            one->attachAxis(horizontal);
            one->attachAxis(vertical);
        }
    }
    chart->legend()->hide();
    QVector<QPointF> line;
    for (const LineSeriesPoints &shape : wanted) {
        if (shape.kind == LineSeriesKind::Line)
            line += shape.points;
    }
    arrangeLineAxes(chart, readings, line, max);
    finishChart(chart,
        perSlot == 1 ? QString()
                     : QCoreApplication::translate("Charts", "%1 个读数，每点 %2 个的平均值；细线为各组最小值和最大值")
                           .arg(readings)
                           .arg(perSlot),
        forReport);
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
