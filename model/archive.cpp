/*
 * Gives an archive its default name and creation time and formats its two summary lines.
 */
#include "archive.h"

#include <QLocale>

Archive_T::Archive_T()
    : name(tr("新建档案"))
    , time(QDateTime::currentDateTime())
{ }

Archive_T::Archive_T(Qt::Initialization) { }

QString Archive_T::summaryText() const
{
    // The C locale keeps the digits and separators fixed whatever the user's locale.
    const QString timeText = QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return tr("档案名称") + QLatin1Char('\t') + name + QLatin1Char('\n') + tr("创建时间") + QLatin1Char('\t')
        + timeText;
}
