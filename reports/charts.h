#pragma once

class QLayout;
class QPixmap;
class QWidget;
struct Measurement_T;

namespace QtCharts {
class QChartView;
}

// The bar chart ("直方图", one bar per reading coloured by the limits)
// and the line chart ("折线图") of a measurement's readings. The window shows
// both in its tabs; larger hidden copies are rendered into the PDF report.

// What a chart draws is bounded by the pixels, not by the readings: up to
// these many readings each is drawn alone; beyond, consecutive readings are
// drawn in groups, as many to a group as keeps the bars or points within the
// number, and the chart's title says so. Both charts are built in time linear
// in the readings; the statistics always cover every reading.
constexpr int kMostBars = 150;
constexpr int kMostPoints = 500;

// Redraws the bar chart of `view`: series "nomal", "hi" and "low" stacked, so
// each reading is one bar in the colour of its range, numbered as the table
// numbers it; a reading without a number (MeasureData_T::hasNumber) leaves an
// empty slot. Beyond kMostBars readings each bar stands for a group: the three
// series side by side, each the largest reading of its range in the group.
// `forReport` switches the axes to the report's large label font.
// A null view is ignored.
void drawHistogram(const Measurement_T &measurement, QtCharts::QChartView *view, bool forReport);

// Redraws the line chart of `view`: the readings with a number at their own
// reading numbers as a line over a gradient area, with a marker on each point;
// the line leaves a gap at a reading without a number. Beyond kMostPoints
// readings the line joins the averages of the groups, between thin lines
// through each group's smallest and largest reading.
void drawLineChart(const Measurement_T &measurement, QtCharts::QChartView *view, bool forReport);

// Size at which the report copies of the charts are rendered.
constexpr int kReportChartWidth = 1365;
constexpr int kReportChartHeight = 1024;

// The report view's picture at exactly its size in pixels, whatever the
// screen's scale. QWidget::grab gives a pixmap of twice the pixels with a
// device pixel ratio of 2 on a desktop scaled by 2, which the report then
// draws at half its size.
QPixmap reportChartPicture(QtCharts::QChartView *view);

struct ChartViews
{
    QtCharts::QChartView *histogramView = nullptr;
    QtCharts::QChartView *histogramReportView = nullptr;
    QtCharts::QChartView *lineChartView = nullptr;
    QtCharts::QChartView *lineChartReportView = nullptr;
};

// Creates the window's four chart views, each over its own chart without
// animation and drawn antialiased: the visible ones added to the layouts of
// the histogram and line chart tabs, the report ones as hidden children of
// `window` at the report size. They live as long as the window.
ChartViews createChartViews(QWidget *window, QLayout *histogramTabLayout, QLayout *lineChartTabLayout);
