/*
 * Sends each export's result through shownExport. A failed write becomes an information box and an
 * empty path; a written file is opened in the viewer and its path returned.
 */
#include "reportexport.h"

#include "excelexport.h"
#include "fileviewer.h"
#include "pdfreport.h"
#include "prompt.h"
#include "writefailure.h"

namespace {

QString shownExport(
    QWidget *parent, const DataExport_T &result, const std::function<void(const QString &path)> &noViewer)
{
    // The error text comes from writeFailureText with the result's path and error, and no viewer
    // is tried.
    if (!result.written()) {
        prompt().information(parent, QString(), writeFailureText(result.path, result.error));
        return QString();
    }
    const QString path = result.path;
    openInViewer(path, [noViewer, path] {
        // noViewer defaults to an empty function, so it is checked before it is called.
        if (noViewer)
            noViewer(path);
    });
    return path;
}

} // namespace

QString exportPdfReport(QWidget *parent, const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, QtCharts::QChartView *histogramReportView,
    QtCharts::QChartView *lineChartReportView, const std::function<void(const QString &path)> &noViewer)
{
    return shownExport(parent,
        exportPdfReportFile(measurement, settings, notes, histogramReportView, lineChartReportView),
        noViewer);
}

QString exportExcel(QWidget *parent, const QList<Archive_T> &archives, const AppSettings &settings,
    const std::function<void(const QString &path)> &noViewer)
{
    return shownExport(parent, exportExcelFile(archives, settings), noViewer);
}
