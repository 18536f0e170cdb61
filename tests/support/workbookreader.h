#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtDebug>

// Reads a workbook back with openpyxl (tests/support/read_workbook.py), a reader
// independent of the writer: its worksheets in order, each with "name" and
// "cells" keyed by coordinate ("A1").
inline QJsonArray readWorkbook(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(XLSX_READER), path });
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning().noquote() << QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("sheets").toArray();
}

inline QStringList sheetNames(const QJsonArray &sheets)
{
    QStringList names;
    for (const QJsonValue &sheet : sheets)
        names << sheet.toObject().value("name").toString();
    return names;
}

// The value of one cell as text ("" when the cell is empty or missing).
inline QString cellText(const QJsonArray &sheets, int sheet, const QString &cell)
{
    const QJsonValue value
        = sheets.at(sheet).toObject().value("cells").toObject().value(cell).toObject().value("value");
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}
