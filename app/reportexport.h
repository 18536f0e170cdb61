#pragma once

#include "appsettings.h"
#include "archive.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace QtCharts {
class QChartView;
}

// The window's exports into the data folder (pdfreport.h, excelexport.h),
// with what the user sees of them: the written file opened in the desktop's
// viewer (fileviewer.h), `noViewer` given its path when no viewer opens it;
// a file that could not be written told in an information box, nothing
// opened. Each returns the file written, or an empty string.
QString exportPdfReport(QWidget *parent, const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, QtCharts::QChartView *histogramReportView,
    QtCharts::QChartView *lineChartReportView, const std::function<void(const QString &path)> &noViewer = {});
QString exportExcel(QWidget *parent, const QList<Archive_T> &archives, const AppSettings &settings,
    const std::function<void(const QString &path)> &noViewer = {});
