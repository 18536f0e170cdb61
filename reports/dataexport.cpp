/*
 * Makes the data folder when needed and names a file in it by the current time to the millisecond.
 */
#include "dataexport.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

QString dataExportPath(const QString &dataDir, const QString &suffix)
{
    if (!QDir().exists(dataDir))
        QDir().mkpath(dataDir);
    const QString stamp
        = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz"));
    return dataDir + stamp + suffix;
}
