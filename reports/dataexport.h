#pragma once

#include <QString>

// What an export into the data folder came to: the file it wrote, or the
// file it meant to write and the system's reason it could not.
struct DataExport_T
{
    QString path;
    QString error; // empty when written
    bool written() const { return error.isEmpty(); }
};

// "<dataDir>yyyy_MM_dd hh_mm_ss_zzz<suffix>" for now, creating the folder. The
// data folder is kept with a trailing "/", so nothing goes between.
QString dataExportPath(const QString &dataDir, const QString &suffix);
