#pragma once

#include "appsettings.h"
#include "archive.h"
#include "dataexport.h"
#include "verificationlog.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Exports all archives to a time-stamped workbook in the data directory
// (creating the folder). Says what happened; telling the user and opening the
// file are the caller's.
DataExport_T exportExcelFile(const QList<Archive_T> &archives, const AppSettings &settings);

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
