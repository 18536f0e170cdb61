#include "measurement.h"

#include "codetables.h"

#include <QLocale>
#include <QStringList>

Measurement_T::Measurement_T()
    : name(tr("新建测量"))
    , time(QDateTime::currentDateTime())
{ }

Measurement_T::Measurement_T(Qt::Initialization) { }

void Measurement_T::updateStatistics()
{
    readingCount = readings.size();
    maxValue = minValue = avgValue = spread = 0.0f;
    float sum = 0.0f;
    int validCount = 0;
    for (const MeasureData_T &reading : qAsConst(readings)) {
        if (!reading.hasNumber())
            continue;
        if (validCount == 0)
            maxValue = minValue = reading.value;
        minValue = qMin(minValue, reading.value);
        maxValue = qMax(maxValue, reading.value);
        sum += reading.value;
        ++validCount;
    }
    numberCount = validCount;
    if (validCount > 0) {
        avgValue = sum / float(validCount);
        spread = maxValue - minValue;
    }
}

bool Measurement_T::acceptsReadingUnit(quint8 readingUnit) const
{
    if (unit != 0 && unit != readingUnit)
        return false;
    for (const MeasureData_T &reading : readings) {
        if (static_cast<quint8>(reading.unit) != readingUnit)
            return false;
    }
    return true;
}

Measurement_T Measurement_T::forLiveReading(const MeasureData_T &reading)
{
    Measurement_T measurement;
    measurement.time = reading.time.isValid() ? reading.time : QDateTime::currentDateTime();
    measurement.name = tr("实时测量") + QLatin1Char(' ')
        + QLocale::c().toString(measurement.time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    measurement.unit = static_cast<quint8>(reading.unit);
    if (measurement.unit != 0)
        measurement.scaleKind = measurement.unit == CodeTables::StrengthUnit ? CodeTables::StrengthScale
                                                                             : CodeTables::HardnessScale;
    return measurement;
}

static QString summaryLine(const QString &label, const QString &value)
{
    return label + QLatin1Char('\t') + value;
}

QString Measurement_T::summaryText() const
{
    const CodeTables tables;
    const QLocale c = QLocale::c();
    const QStringList lines {
        summaryLine(tr("测量名称   "), name),
        summaryLine(tr("测量时间   "), c.toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
        summaryLine(tr("数据数量   "), QString::number(readings.size())),
        summaryLine(tr("硬度/强度制"), tables.scaleKindName(scaleKind)),
        summaryLine(tr("测量材料   "), tables.materialName(material, unit)),
        summaryLine(tr("测量单位   "), tables.unitName(unit)),
        summaryLine(tr("冲击装置   "), tables.impactDeviceName(impactDevice)),
        summaryLine(tr("冲击方向   "), tables.directionName(impactDirection)),
        summaryLine(tr("上限阈值   "), QString::number(upperLimit, 'g', 6)),
        summaryLine(tr("下限阈值   "), QString::number(lowerLimit, 'g', 6)),
    };
    return lines.join(QLatin1Char('\n'));
}
