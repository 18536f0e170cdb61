#include "charts.h"

#include "measurement.h"
#include "reportfont.h"

#include <QAreaSeries>
#include <QBarSet>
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

int readingNumberStep(int readings)
{
    constexpr int kMostTicks = 10;
    const int span = qMax(readings - 1, 0);
    for (int scale = 1;; scale *= 10) {
        for (int step : { scale, 2 * scale, 5 * scale }) {
            if (span / step + 1 <= kMostTicks)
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

// The bars stand on the category axis, one category per bar, but that axis
// cuts each label to the width of its bar: from about 25 bars in the report
// ("10" at 36 points) the labels turn into "...". The category axis is hidden
// and an axis of reading numbers takes its place under the bars, numbering
// every bar or every 2nd, 5th, 10th … like the line chart.
void numberBars(QChart *chart, int bars)
{
    QAbstractAxis *categories = firstAxis(chart, Qt::Horizontal);
    if (!categories || bars == 0)
        return;
    categories->setVisible(false);
    // Bar k (from 1) stands on category k - 1, which spans k - 1.5 to k - 0.5.
    auto *numbers = new QValueAxis();
    numbers->setRange(0.5, bars + 0.5);
    numbers->setLabelFormat(QStringLiteral("%d"));
    numbers->setGridLineVisible(false);
    placeTicksOnReadingNumbers(numbers, bars);
    chart->addAxis(numbers, Qt::AlignBottom);
}

// Largest valid value, starting from 0 (so all-negative readings give 0).
void trackMax(float value, float *max)
{
    if (value >= *max)
        *max = value;
}

} // namespace

void drawHistogram(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    chart->removeAllSeries();

    auto *normal = new QBarSet(QStringLiteral("nomal"));
    auto *high = new QBarSet(QStringLiteral("hi"));
    auto *low = new QBarSet(QStringLiteral("low"));
    float max = 0.0f;
    // One slot per reading, so bar k is reading k; a reading without a number
    // leaves its slot empty rather than handing its number to the next one.
    for (const MeasureData_T &reading : measurement.readings) {
        const float v = reading.hasNumber() ? reading.value : 0.0f;
        if (!reading.hasNumber()) {
            *normal << 0;
            *high << 0;
            *low << 0;
        } else if (measurement.lowerLimit >= v) {
            // The lower limit wins: a reading on both limits counts as low.
            *normal << 0;
            *high << 0;
            *low << v;
        } else if (v >= measurement.upperLimit) {
            *normal << 0;
            *high << v;
            *low << 0;
        } else {
            *normal << v;
            *high << 0;
            *low << 0;
        }
        if (reading.hasNumber())
            trackMax(v, &max);
    }
    normal->setColor(QColor(QStringLiteral("#ff6a14")));
    high->setColor(QColor(QStringLiteral("#fc4715")));
    low->setColor(QColor(QStringLiteral("#1473e6")));

    auto *series = new QStackedBarSeries();
    series->append(normal);
    series->append(high);
    series->append(low);
    chart->addSeries(series);
    chart->createDefaultAxes();
    numberBars(chart, normal->count());

    chart->legend()->hide();
    chart->legend()->setAlignment(Qt::AlignBottom);
    setValueRange(chart, max);
    if (forReport)
        applyReportFont(chart);
}

void drawLineChart(const Measurement_T &measurement, QChartView *view, bool forReport)
{
    if (!view)
        return;
    QChart *chart = view->chart();
    chart->removeAllSeries();

    // Each point stands at its reading's number; the line goes straight past
    // a reading without a number, as the bar chart leaves its slot empty.
    QList<QPointF> points;
    float max = 0.0f;
    for (int i = 0; i < measurement.readings.size(); ++i) {
        const MeasureData_T &reading = measurement.readings.at(i);
        if (!reading.hasNumber())
            continue;
        points.append(QPointF(i + 1, reading.value));
        trackMax(reading.value, &max);
    }

    QPen pen(QColor(QStringLiteral("#f3a841")));
    pen.setWidth(3);
    auto *line = new QLineSeries();
    line->setPen(pen);
    line->append(points);

    auto *area = new QAreaSeries(line);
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

    auto *scatter = new QScatterSeries();
    scatter->append(points);
    scatter->setMarkerSize(6.0);
    pen.setColor(QColor(QStringLiteral("#fb7f1e")));
    scatter->setPen(pen);

    chart->legend()->hide();
    chart->addSeries(area);
    chart->addSeries(line);
    chart->addSeries(scatter);
    chart->createDefaultAxes();

    setValueRange(chart, max);
    if (QAbstractAxis *axis = firstAxis(chart, Qt::Horizontal)) {
        axis->setVisible(true);
        if (auto *valueAxis = qobject_cast<QValueAxis *>(axis)) {
            const int readings = measurement.readings.size();
            // From the first to the last reading, like the bars, whichever of
            // them have a number.
            if (readings > 1 && !points.isEmpty())
                valueAxis->setRange(1, readings);
            valueAxis->setLabelFormat(QStringLiteral("%d"));
            placeTicksOnReadingNumbers(valueAxis, readings);
        }
    }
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
