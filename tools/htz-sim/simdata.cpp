/*
 * Holds the per-unit lookups and the conversions between values, display texts and wire limits
 * that the simulator's parts share.
 */
#include "simdata.h"

#include <cmath>

namespace sim {

namespace {
const UnitRange unitRanges[unitCount] = {
    { 960, 170 },
    { 68.5, 19.8 },
    { 99.2, 59.6 },
    { 976, 83 },
    { 651, 140 },
    { 99.5, 26.4 },
    { 2700, 700 },
};
} // namespace

bool isValidUnit(int unit)
{
    return unit >= 1 && unit <= unitCount;
}

UnitRange unitRange(quint8 unit)
{
    return isValidUnit(unit) ? unitRanges[unit - 1] : UnitRange { 0, 0 };
}

quint8 scaleKindOfUnit(quint8 unit)
{
    return unit == strengthUnit ? 2 : 1;
}

QByteArray fitDisplayText(const QByteArray &text)
{
    // Truncates before padding: "7.5" becomes "   7.5", and an eight-character text keeps its
    // first six.
    return text.left(displayWidth).rightJustified(displayWidth, ' ');
}

QByteArray displayText(double value)
{
    return fitDisplayText(QByteArray::number(value, 'f', 1));
}

quint32 limitToWire(double limit, quint8 unit)
{
    // Hardness limits travel in tenths, so 45.5 becomes 455, while a strength limit of 850.4 is
    // rounded to 850. Zero or a negative limit gives 0.
    const double scaled = unit == strengthUnit ? limit : limit * 10;
    return scaled <= 0 ? 0 : static_cast<quint32>(std::lround(scaled));
}

double averageOf(const StoredRecord &record)
{
    double sum = 0;
    int count = 0;
    for (const QByteArray &text : record.readings) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok) {
            sum += value;
            ++count;
        }
    }
    return count ? sum / count : 0;
}

} // namespace sim
