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
