/*
 * Draws the instrument's screens into a ScreenCanvas and encodes them as 8-bit indexed BMP files
 * with an eight-entry colour table. A record screen is built in a fixed order: the title bar with
 * number and time, the average in large digits with its unit, a settings line, then one bar per
 * reading against the record's limits. The live screen reuses the first three parts with the
 * latest reading. generatePictures chooses which record numbers get a picture with a seeded
 * generator, and it makes up records for numbers that have none.
 */
#include "screenpictures.h"

#include "bmpfile.h"
#include "recordgenerator.h"
#include "screencanvas.h"

#include <QRandomGenerator>
#include <algorithm>

namespace sim {

namespace {
// Each enumerator is an index into screenColours, so both lists must keep the same order and
// length.
enum Colour : quint8 { Backdrop, TitleBar, Ink, Dim, Good, Bad, Limit, Accent };

const QVector<QRgb> screenColours = {
    qRgb(0x10, 0x1C, 0x3A),
    qRgb(0x1E, 0x5A, 0xA8),
    qRgb(0xF4, 0xF4, 0xF0),
    qRgb(0x8A, 0x94, 0xA6),
    qRgb(0x3C, 0xC8, 0x5A),
    qRgb(0xE8, 0x40, 0x38),
    qRgb(0xF0, 0xB4, 0x28),
    qRgb(0x40, 0xD0, 0xE0),
};

// Indexed by unit code minus one, as unitLabel does; the array size ties it to unitCount.
const char *const unitLabels[unitCount] = { "HL", "HRC", "HRB", "HV", "HB", "HS", "MPA" };

// Chart area in screen dots: bars grow upward from chartBottom, and a value at the top of its
// unit's range reaches chartTop.
constexpr int chartTop = 150;
constexpr int chartBottom = 228;
constexpr int chartLeft = 12;
constexpr int chartRight = 308;

QString unitLabel(quint8 unit)
{
    return isValidUnit(unit) ? QString::fromLatin1(unitLabels[unit - 1]) : QString();
}

void drawTitle(ScreenCanvas &screen, const QString &right, const QDateTime &time)
{
    screen.fillBox(0, 0, ScreenCanvas::width, 22, TitleBar);
    screen.drawText(6, 4, QStringLiteral("HTZ-710"), 2, Ink);
    screen.drawText(ScreenCanvas::width - 6 - ScreenCanvas::textWidth(right, 2), 4, right, 2, Ink);
    screen.drawText(6, 28, time.toString(QStringLiteral("yyyy-MM-dd hh:mm")), 2, Dim);
}

void drawValue(ScreenCanvas &screen, const QString &value, quint8 unit)
{
    screen.drawText(12, 56, value, 7, Ink);
    screen.drawText(12 + ScreenCanvas::textWidth(value, 7) + 6, 90, unitLabel(unit), 3, Accent);
}

void drawSettingsLine(ScreenCanvas &screen, quint8 material, quint8 direction, int impacts)
{
    const QString line = QStringLiteral("MAT %1  DIR %2  N=%3")
                             .arg(material, 2, 10, QLatin1Char('0'))
                             .arg(direction)
                             .arg(impacts, 2, 10, QLatin1Char('0'));
    screen.drawText(12, 126, line, 2, Dim);
}

// Maps a value linearly onto the chart, clamped to its edges. For example, 500 between 170 and 960
// gives a share of 0.418, and 0.418 x 78 truncates to 32, so y = 228 - 32 = 196. An empty or
// reversed range, such as the 0, 0 of an unknown unit, puts every value on the baseline.
int chartY(double value, double low, double high)
{
    const double share = high > low ? (value - low) / (high - low) : 0;
    return chartBottom - static_cast<int>(qBound(0.0, share, 1.0) * (chartBottom - chartTop));
}

void drawChart(ScreenCanvas &screen, const StoredRecord &record)
{
    const UnitRange range = unitRange(record.unit);
    screen.fillBox(chartLeft, chartBottom, chartRight - chartLeft, 1, Dim);
    // The chart's 296 dots are shared among the readings: 5 readings give slots of 59 dots and
    // bars 55 wide. qMax keeps an empty record from dividing by zero and keeps every bar at least
    // 2 dots wide.
    const int count = qMax(1, record.readings.size());
    const int slot = (chartRight - chartLeft) / count;
    for (int i = 0; i < record.readings.size(); ++i) {
        bool ok = false;
        const double value = record.readings.at(i).trimmed().toDouble(&ok);
        // A reading that is not a number, such as "  ----", gets a 4-dot stub in Dim so its slot
        // stays visible.
        const int top = ok ? chartY(value, range.smallest, range.largest) : chartBottom - 4;
        const bool inside = ok && value <= record.upperLimit && value >= record.lowerLimit;
        const quint8 colour = !ok ? Dim : inside ? Good : Bad;
        screen.fillBox(chartLeft + i * slot + 2, top, qMax(2, slot - 4), chartBottom - top, colour);
    }
    for (double limit : { record.upperLimit, record.lowerLimit })
        screen.fillBox(
            chartLeft, chartY(limit, range.smallest, range.largest), chartRight - chartLeft, 1, Limit);
}

// Nearest-dot resampling keeps the picture to the screen's eight colours.
QByteArray stretched(const QByteArray &pixels, const QSize &size)
{
    QByteArray out(size.width() * size.height(), '\0');
    for (int y = 0; y < size.height(); ++y) {
        // Integer scaling picks one source dot for each target dot: at 640 x 480, target row y
        // reads source row y / 2, and at 400 wide, column 399 reads 399 x 320 / 400 = 319.
        const int fromY = y * ScreenCanvas::height / size.height();
        for (int x = 0; x < size.width(); ++x)
            out[y * size.width() + x]
                = pixels.at(fromY * ScreenCanvas::width + x * ScreenCanvas::width / size.width());
    }
    return out;
}

StoredRecord madeUpRecord(QRandomGenerator &random, quint16 number)
{
    StoredRecord record = generateRecords(random.generate(), 1).first();
    record.number = number;
    return record;
}
} // namespace

QByteArray recordScreenPicture(const StoredRecord &record, const QSize &size)
{
    ScreenCanvas screen(Backdrop);
    drawTitle(screen, QStringLiteral("NO.%1").arg(record.number, 4, 10, QLatin1Char('0')), record.time);
    drawValue(screen, QString::fromLatin1(displayText(averageOf(record)).trimmed()), record.unit);
    drawSettingsLine(screen, record.material, record.impactDirection, record.readings.size());
    drawChart(screen, record);
    // At the screen's own size the canvas dots are used as they are; any other size is resampled
    // first.
    const QByteArray pixels = size == screenPictureSize ? screen.pixels() : stretched(screen.pixels(), size);
    return encodeIndexedBmp(size.width(), size.height(), pixels, screenColours, ColourTableOrder::Standard);
}

QByteArray liveScreenDump(const DeviceSettings &settings, const QByteArray &lastReading, const QDateTime &now)
{
    ScreenCanvas screen(Backdrop);
    drawTitle(screen, QStringLiteral("LIVE"), now);
    const QString value = QString::fromLatin1(lastReading.trimmed());
    drawValue(screen, value.isEmpty() ? QStringLiteral("----") : value, settings.unit);
    drawSettingsLine(screen, settings.material, settings.impactDirection, settings.impacts);
    // Always the full 320 x 240 screen, with its colour table in ScreenDump order rather than
    // Standard.
    return encodeIndexedBmp(ScreenCanvas::width, ScreenCanvas::height, screen.pixels(), screenColours,
        ColourTableOrder::ScreenDump);
}

QList<StoredPicture> generatePictures(
    quint32 seed, int count, const QList<StoredRecord> &records, const QSize &size)
{
    // Mixing the seed with a constant gives this generator its own sequence. That one generator
    // drives both the shuffle and any made-up records, so the same seed and records give the same
    // pictures.
    QRandomGenerator random(seed ^ 0x5EC0A11Du);
    QList<quint16> numbers;
    for (const StoredRecord &record : records)
        numbers.append(record.number);
    std::shuffle(numbers.begin(), numbers.end(), random);
    // Keeps at most count of the shuffled record numbers. With fewer records than count, the loop
    // adds numbers after the last record's: records 1 and 2 with count 3 give 1, 2 and 3, and 3 is
    // made up. With no records, numbering starts at 1.
    numbers = numbers.mid(0, count);
    for (quint16 extra = records.isEmpty() ? 1 : records.last().number + 1; numbers.size() < count; ++extra)
        numbers.append(extra);
    std::sort(numbers.begin(), numbers.end());

    QList<StoredPicture> pictures;
    for (quint16 number : numbers) {
        // Linear search for each number; a number without a record gets one from madeUpRecord,
        // drawn from a fresh seed taken from the shared generator.
        const auto found = std::find_if(
            records.begin(), records.end(), [number](const StoredRecord &r) { return r.number == number; });
        const StoredRecord record = found != records.end() ? *found : madeUpRecord(random, number);
        pictures.append({ number, recordScreenPicture(record, size) });
    }
    return pictures;
}

} // namespace sim
