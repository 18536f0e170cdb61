#pragma once

#include "archive.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every reading of an archive file as one CSV row or one JSON object, with
// its archive, its measurement and that measurement's settings beside it:
// the form spreadsheets and laboratory systems import. The columns (and JSON
// keys) are fixed and listed in the README; times are the instrument's local
// wall-clock time in ISO 8601 (yyyy-MM-ddThh:mm:ss), numbers the shortest
// decimal that reads back as the stored value.

// The column names, in order; the JSON objects use them as keys.
const QStringList &readingColumns();

enum class CsvDialect {
    // RFC 4180: ',' between fields, CRLF line ends, '.' in numbers, UTF-8.
    Standard,
    // For a spreadsheet in a locale that writes decimal commas: ';' between
    // fields, ',' in numbers, a UTF-8 byte order mark so that the spreadsheet
    // does not guess another encoding, and a text that would start a formula
    // (=, +, -, @) prefixed with an apostrophe.
    Spreadsheet,
};

// Both write the whole file or nothing (the file is renamed into place only
// when complete); on failure *error says why.
bool writeReadingsCsv(
    const QString &path, const QList<Archive_T> &archives, CsvDialect dialect, QString *error);
// A JSON array holding one object per reading, one object per line.
bool writeReadingsJson(const QString &path, const QList<Archive_T> &archives, QString *error);
