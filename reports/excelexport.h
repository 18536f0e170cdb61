#pragma once

#include "appsettings.h"
#include "archive.h"
#include "verificationlog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Exports all archives to a time-stamped workbook in the data directory and
// opens it in the desktop's viewer; `noViewer` gets the path when no viewer
// opens it. A workbook that cannot be written is reported to the user and
// nothing is opened. Returns the path written, or an empty string on failure.
QString exportExcel(QWidget *parent, const QList<Archive_T> &archives, const AppSettings &settings,
    const std::function<void(const QString &path)> &noViewer = {});

// Writes the workbook: one worksheet per archive, one block per measurement
// (header row, settings row, one row per reading, the picture beside it).
// The file is replaced only once the workbook is written whole (see
// atomicfile.h); returns false, with the reason in *error and any older file
// of that name as it was, when it could not be.
// With `verifications`, each sheet ends in traceability rows (traceabilitycells.h).
bool writeExcelWorkbook(const QString &path, const QList<Archive_T> &archives, QString *error = nullptr,
    const std::optional<QList<VerificationRecord_T>> &verifications = std::nullopt);

// A name spreadsheet programs accept: [ ] : * ? / \ and control characters
// become "_", leading and trailing apostrophes are dropped, and an empty
// name or the reserved "History" gets a "_" appended. Not yet cut to length.
QString validSheetName(const QString &name);

// Hands out the worksheet names of one workbook in archive order. The k-th
// archive (from 1) whose name is taken gets "(k)" appended, again while it
// still collides; names are compared case-insensitively over all of Unicode
// and cut so that name and suffixes stay within 31 UTF-16 units.
class SheetNamer
{
public:
    QString nameFor(const QString &archiveName);

private:
    bool isTaken(const QString &name) const;

    QSet<QString> takenFolded;
    int archiveCounter = 1;
};
