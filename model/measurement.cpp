/*
 * Keeps a measurement's derived values in step with its readings. updateStatistics recomputes
 * counts, extremes, mean, spread and the decimals to show them with, using only readings with a
 * finite valid number. acceptsReadingUnit remembers in mutable members how far it has scanned
 * (unitsSeen) and the unit found so far (seenUnit), so repeated checks while readings are appended
 * scan only the new ones. forLiveReading and summaryText build a measurement from one reading and
 * a tab-separated summary from CodeTables names.
 */
#include "measurement.h"

#include "codetables.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

Measurement_T::Measurement_T()
    : name(tr("新建测量"))
    , time(QDateTime::currentDateTime())
{ }

Measurement_T::Measurement_T(Qt::Initialization) { }

namespace {

constexpr int kMostDecimals = 6;

// Decimals of a reading as the instrument sent it ("46.40" has two), or for a
// reading kept without its text, of the shortest decimal its float stands for.
int decimalsOf(const MeasureData_T &reading)
{
    const QString &text = reading.text;
    const int point = text.indexOf(QLatin1Char('.'));
    if (!text.isEmpty()) {
        if (point < 0)
            return 0;
        int digits = 0;
        // Digits stop at the first non-digit: "46.40" gives 2, "46.4HL" gives 1, "5." gives 0.
        while (point + 1 + digits < text.size() && text.at(point + 1 + digits).isDigit())
            ++digits;
        return qMin(digits, kMostDecimals);
    }
    double scaled = reading.value;
    // A float kept as 46.4 (46.4000015…) is 0.4 off at 0 decimals; at 1 decimal 464.000015 lies
    // within 464e-6 of 464, so 1 is returned; 0 returns 0 at once.
    for (int decimals = 0; decimals < kMostDecimals; ++decimals, scaled *= 10) {
        // A float carries about seven significant digits; what lies beyond is its noise.
        if (std::fabs(scaled - std::nearbyint(scaled)) <= std::fabs(scaled) * 1e-6)
            return decimals;
    }
    return kMostDecimals;
}

double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Drops float noise: 46.4000015 to one decimal is nearbyint(464.000015) / 10 = 46.4.
    return std::nearbyint(value * scale) / scale;
}

} // namespace

void Measurement_T::updateStatistics()
{
    readingCount = readings.size();
    // Everything is reset first, so a measurement without numbers shows zeros.
    maxValue = minValue = avgValue = spread = 0.0;
    decimals = 0;
    double sum = 0.0;
    int validCount = 0;
    for (const MeasureData_T &reading : qAsConst(readings)) {
        if (!reading.hasNumber())
            continue;
        const double value = reading.value;
        // The first number seeds both extremes, so an all-negative set never keeps 0 as its
        // maximum.
        if (validCount == 0)
            maxValue = minValue = value;
        minValue = qMin(minValue, value);
        maxValue = qMax(maxValue, value);
        sum += value;
        // The widest reading sets the decimals: 46.4 and 47.25 give 2.
        decimals = qMax(decimals, decimalsOf(reading));
        ++validCount;
    }
    numberCount = validCount;
    if (validCount > 0) {
        // The spread is taken from the already rounded extremes, e.g. 47.25 - 46.4 gives 0.85; the
        // average stays unrounded.
        maxValue = roundedTo(maxValue, decimals);
        minValue = roundedTo(minValue, decimals);
        spread = roundedTo(maxValue - minValue, decimals);
        avgValue = sum / validCount;
    }
}

bool Measurement_T::acceptsReadingUnit(quint8 readingUnit) const
{
    // A set unit (non-zero) must equal the reading's.
    if (unit != 0 && unit != readingUnit)
        return false;
    // Fewer readings than were scanned means some were removed; the scan starts over.
    if (readings.size() < unitsSeen)
        unitsSeen = 0;
    for (; unitsSeen < readings.size(); ++unitsSeen) {
        // The stored qint8 is read as quint8 so it compares with the quint8 argument.
        const int readingsUnit = static_cast<quint8>(readings.at(unitsSeen).unit);
        if (unitsSeen == 0)
            seenUnit = readingsUnit;
        else if (readingsUnit != seenUnit)
            seenUnit = kMixedUnits;
    }
    // With readings present, the unit is accepted only when every reading so far had this same
    // unit.
    return readings.isEmpty() || seenUnit == readingUnit;
}

Measurement_T Measurement_T::forLiveReading(const MeasureData_T &reading)
{
    Measurement_T measurement;
    // A reading decoded with a null time gets the current one.
    measurement.time = reading.time.isValid() ? reading.time : QDateTime::currentDateTime();
    measurement.name = tr("实时测量") + QLatin1Char(' ')
        + QLocale::c().toString(measurement.time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    measurement.unit = static_cast<quint8>(reading.unit);
    // Unit 0 leaves scaleKind at its default.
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
    // Built per call, so the names follow the translation active now.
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
