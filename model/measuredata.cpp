/*
 * Gives a reading's display forms: valueText picks the number, the raw text or "---", and
 * shownText adds the unit name only to a number.
 */
#include "measuredata.h"

MeasureData_T::MeasureData_T()
    : time(QDateTime::currentDateTime())
{ }

MeasureData_T::MeasureData_T(Qt::Initialization) { }

QString MeasureData_T::valueText() const
{
    if (hasNumber())
        return QString::number(value, 'g', 6);
    return text.isEmpty() ? QStringLiteral("---") : text;
}

QString MeasureData_T::shownText(const QString &unitName) const
{
    if (!hasNumber())
        return valueText().trimmed();
    return valueText() + unitName;
}
