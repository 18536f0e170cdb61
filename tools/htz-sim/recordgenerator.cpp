/*
 * Produces plausible instrument data from a seeded QRandomGenerator, so the same seed always gives
 * the same records. generateRecords walks forward in time, choosing for each record its settings,
 * a level within the material's typical span, limits, and readings scattered around that level.
 * LiveReadingSource gives single readings, either around a played value or around the middle of
 * the current material's span.
 */
#include "recordgenerator.h"

#include <cmath>

namespace sim {

namespace {
struct Hardness
{
    double softest; // as a fraction of the unit's range
    double hardest;
};

// How hard each hardness material typically is, as a fraction of the unit's range; index = code - 1.
constexpr Hardness hardnessMaterials[hardnessMaterialCount] = {
    { 0.45, 0.70 }, // steel and cast steel
    { 0.60, 0.85 }, // alloy tool steel
    { 0.40, 0.60 }, // stainless steel
    { 0.45, 0.65 }, // forged steel
    { 0.10, 0.25 }, // cast lead alloy
    { 0.20, 0.35 }, // copper-zinc alloy
    { 0.20, 0.35 }, // copper-tin alloy
    { 0.35, 0.55 }, // grey cast iron
    { 0.40, 0.60 }, // nodular cast iron
    { 0.10, 0.25 }, // pure copper
};
// Used for the strength unit whatever the material, and by LiveReadingSource for materials outside
// the hardness table.
constexpr Hardness strengthMaterials = { 0.30, 0.80 };

// Units offered per hardness material, by code - 1.
const QList<quint8> unitsOfMaterial[hardnessMaterialCount] = {
    { 1, 2, 3, 4, 5, 6 },
    { 1, 2, 4 },
    { 1, 3, 4, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 3, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 5 },
};

// Repeated entries weight the draw: five impacts come up four times in ten.
const QList<int> usualImpactCounts = { 3, 5, 5, 5, 5, 6, 8, 10, 10, 12 };
const QList<QByteArray> unreadableTexts = { "  ----", " -----" };
constexpr double unreadableShare = 0.04;
constexpr double spreadOfReadings = 0.015; // of the unit's range

double pick(QRandomGenerator &random, double low, double high)
{
    return low + random.generateDouble() * (high - low);
}

int pickOne(QRandomGenerator &random, const QList<int> &choices)
{
    return choices.at(random.bounded(choices.size()));
}

double roundedForUnit(double value, quint8 unit)
{
    // Leeb, Vickers, Brinell and strength values are shown whole, the Rockwell and Shore scales in tenths.
    const bool tenths = unit == 2 || unit == 3 || unit == 6;
    // Example: 52.34 in unit 2 becomes 52.3, and in unit 1 it becomes 52.
    return tenths ? std::round(value * 10) / 10 : std::round(value);
}

double valueAt(double fraction, quint8 unit)
{
    const UnitRange range = unitRange(unit);
    // Jitter or a tolerance band can push the fraction past either end; clamping keeps the value
    // inside the unit's range.
    const double clamped = qBound(0.0, fraction, 1.0);
    return roundedForUnit(range.smallest + clamped * (range.largest - range.smallest), unit);
}

Hardness hardnessOf(quint8 material, quint8 unit)
{
    // The unit is checked first, so a strength record's material code is never used as an index
    // into the hardness table.
    return unit == strengthUnit ? strengthMaterials : hardnessMaterials[material - 1];
}

QByteArray readingText(QRandomGenerator &random, double level, quint8 unit)
{
    // About 4% of readings come out as a dash text instead of a value.
    if (random.generateDouble() < unreadableShare)
        return unreadableTexts.at(random.bounded(unreadableTexts.size()));
    const double jitter = pick(random, -spreadOfReadings, spreadOfReadings);
    return displayText(valueAt(level + jitter, unit));
}

void chooseSettings(QRandomGenerator &random, StoredRecord *record)
{
    const bool strength = random.generateDouble() < 0.15;
    if (strength) {
        record->material = static_cast<quint8>(1 + random.bounded(strengthMaterialCount));
        record->unit = strengthUnit;
    } else {
        record->material = static_cast<quint8>(1 + random.bounded(hardnessMaterialCount));
        const QList<quint8> &units = unitsOfMaterial[record->material - 1];
        // Half of the hardness records use unit 1; the rest draw from the units offered for the
        // material, which can again be 1.
        record->unit = random.generateDouble() < 0.5 ? 1 : units.at(random.bounded(units.size()));
    }
    record->impactDevice
        = random.generateDouble() < 0.7 ? 1 : static_cast<quint8>(1 + random.bounded(impactDeviceCount));
    // Repeated codes weight the draw: direction 1 comes up three times in eight.
    record->impactDirection = static_cast<quint8>(pickOne(random, { 1, 1, 1, 3, 3, 2, 4, 5 }));
}

void chooseLimits(QRandomGenerator &random, double level, StoredRecord *record)
{
    // Half of the records keep their limits at the unit's full range, which no clamped reading can
    // leave.
    if (random.generateDouble() < 0.5) {
        const UnitRange range = unitRange(record->unit);
        record->upperLimit = range.largest;
        record->lowerLimit = range.smallest;
        return;
    }
    // A tolerance band around the expected value, narrow enough now and then to catch readings.
    const double band = pick(random, 0.012, 0.05);
    record->upperLimit = valueAt(level + band, record->unit);
    record->lowerLimit = valueAt(level - band, record->unit);
}

QDateTime nextTime(QRandomGenerator &random, const QDateTime &previous)
{
    // A quarter of the time the next record falls 1 to 3 days later, between 8:00 and 9:59;
    // otherwise it comes 3 to 90 minutes after the previous one.
    if (random.generateDouble() < 0.25) {
        const QDate day = previous.date().addDays(1 + random.bounded(3));
        return QDateTime(day, QTime(8 + random.bounded(2), random.bounded(60)));
    }
    return previous.addSecs(60 * (3 + random.bounded(88)));
}
} // namespace

QList<StoredRecord> generateRecords(quint32 seed, int count, int readingsPerRecord)
{
    QRandomGenerator random(seed);
    QList<StoredRecord> records;
    QDateTime time(QDate(2024, 3, 4), QTime(8, 12));
    for (int i = 0; i < count; ++i) {
        StoredRecord record;
        record.number = static_cast<quint16>(i + 1);
        record.time = time;
        chooseSettings(random, &record);
        const Hardness hardness = hardnessOf(record.material, record.unit);
        const double level = pick(random, hardness.softest, hardness.hardest);
        chooseLimits(random, level, &record);
        // A positive readingsPerRecord fixes the count; zero or less draws the count from
        // usualImpactCounts.
        const int readings = readingsPerRecord > 0 ? readingsPerRecord : pickOne(random, usualImpactCounts);
        for (int r = 0; r < readings; ++r)
            record.readings.append(readingText(random, level, record.unit));
        records.append(record);
        time = nextTime(random, time);
    }
    return records;
}

LiveReadingSource::LiveReadingSource(quint32 seed)
    : random(seed)
{ }

void LiveReadingSource::playBlock(double value, double scatter)
{
    onBlock = true;
    blockValue = value;
    blockScatter = scatter;
}

QByteArray LiveReadingSource::next(const DeviceSettings &settings)
{
    // An invalid unit falls back to unit 1.
    const quint8 unit = isValidUnit(settings.unit) ? settings.unit : 1;
    // Once playBlock has been called, every later reading scatters around that value; nothing here
    // turns it off.
    if (onBlock)
        return displayText(roundedForUnit(blockValue + pick(random, -blockScatter, blockScatter), unit));
    const bool known = settings.material >= 1 && settings.material <= hardnessMaterialCount;
    const Hardness hardness
        = unit == strengthUnit || !known ? strengthMaterials : hardnessMaterials[settings.material - 1];
    const double level = (hardness.softest + hardness.hardest) / 2;
    return readingText(random, level, unit);
}

} // namespace sim
