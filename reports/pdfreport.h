#pragma once

#include "dataexport.h"
#include "measurement.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

struct AppSettings;

namespace QtCharts {
class QChartView;
}

// Everything one PDF test report shows.
struct PdfReportContent
{
    Measurement_T measurement;
    QPixmap logo; // drawn as given, top right
    QString company;
    QString tester;
    int chartChoice = 0; // 1 histogram, 2 line chart, 3 both, anything else none
    QPixmap histogram;
    QPixmap lineChart;
    QString notes; // plain text, one paragraph per line
    QStringList traceability; // the closing block's lines (traceabilityblock.h); none: no block
};

// The views the report's charts are drawn in: the window's hidden report
// views; without them each chart is drawn in a view made for it at the same size.
struct ReportChartViews
{
    QtCharts::QChartView *histogram = nullptr;
    QtCharts::QChartView *lineChart = nullptr;
};

// The report's content, chosen from the settings in this one place for the
// window and htz-cli: the logo scaled to 50 x 50, company and tester, the
// charts the settings' choice shows (only those are drawn), the notes, and the
// traceability block from the verification log of `logDataDir`.
PdfReportContent pdfReportContent(const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, const QString &logDataDir, const ReportChartViews &views = {});

// Paints the report on A4 pages at 300 dpi into `fileName`: header with
// title, logo, company and tester; settings and statistics in two columns;
// the chosen charts; the notes; the measurement's picture; a table of every
// reading. The file is replaced only once the report is written whole (see
// atomicfile.h); returns false, leaving any older file of that name as it
// was and saying why in *error, when it could not be.
bool writePdfReport(const QString &fileName, const PdfReportContent &content, QString *error = nullptr);

// The PDF export of a measurement into the data folder: draws the chosen
// charts into the hidden report views and writes the report as
// "<dataDir>yyyy_MM_dd hh_mm_ss_zzz.pdf" (creating the folder). Says what
// happened; telling the user and opening the file are the caller's.
DataExport_T exportPdfReportFile(const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, QtCharts::QChartView *histogramReportView,
    QtCharts::QChartView *lineChartReportView);
