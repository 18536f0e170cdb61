/*
 * Turns the instrument's answers into readings and records. Every value travels as six bytes of
 * text. decodeValueText keeps the printable bytes, tries an exact parse of plain decimals, and
 * falls back to QByteArray::toFloat. parseRecordHeader reads fixed offsets of a header frame.
 * recordFrom cuts a values frame into six-byte groups after p[0], stamps each reading with the
 * header's time and unit, and takes the last three groups off as limits and an unused field.
 */
#include "recorddecoder.h"

#include "codetables.h"
#include "protocol.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <optional>

namespace {

// The width of one value text: it caps the kept characters and is the group step in recordFrom.
constexpr int kValueTextSize = 6;

using Protocol::byteAt;
using Protocol::wordAt;

// The instrument's usual texts (" 450.0", "-12.5 ") without the general parser: at most
// six digits make an exact mantissa, and one correctly rounded division by an exact
// power of ten gives the same double as QByteArray::toDouble, hence the same float.
std::optional<float> parsePlainDecimal(const char *text, int count)
{
    // The accepted form is leading spaces, an optional minus, digits with at most one point, then
    // only spaces. " 450.0" gives mantissa 4500 with 1 decimal, so 450.0, and "-12.5 " gives
    // -12.5.
    int i = 0;
    while (i < count && text[i] == ' ')
        ++i;
    const bool negative = i < count && text[i] == '-';
    if (negative)
        ++i;
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; i < count && text[i] != ' '; ++i) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mantissa = mantissa * 10 + (text[i] - '0');
            ++digits;
            decimals += point ? 1 : 0;
        } else {
            // A second point or any other character fails here, so "1.2.3" falls back to the
            // general parser.
            return std::nullopt;
        }
    }
    while (i < count && text[i] == ' ')
        ++i;
    // Trailing text after an inner space ("12 3") and texts with no digit ("-", ".", all spaces)
    // fail.
    if (i != count || digits == 0)
        return std::nullopt;
    // decimals is at most six because callers pass at most six characters, so the index stays
    // inside the table.
    static constexpr double kPowersOfTen[] = { 1, 10, 100, 1000, 10000, 100000, 1000000 };
    const double magnitude = double(mantissa) / kPowersOfTen[decimals];
    return static_cast<float>(negative ? -magnitude : magnitude);
}

} // namespace

ValueText_T decodeValueText(const char *bytes, int count)
{
    char kept[kValueTextSize];
    int keptCount = 0;
    // Only 0x20..0x7D are kept, and at most six of them: a NUL among the bytes is dropped and the
    // text gets shorter.
    for (int i = 0; i < count && keptCount < kValueTextSize; ++i) {
        const auto byte = static_cast<quint8>(bytes[i]);
        if (byte >= 0x20 && byte <= 0x7D)
            kept[keptCount++] = bytes[i];
    }
    ValueText_T decoded;
    decoded.text = QString::fromLatin1(kept, keptCount);
    // Forms the fast path rejects, such as exponents, are left to toFloat.
    if (const auto plain = parsePlainDecimal(kept, keptCount)) {
        decoded.value = *plain;
        decoded.valid = true;
        return decoded;
    }
    bool ok = false;
    const float value = QByteArray(kept, keptCount).toFloat(&ok);
    // "nan" and "inf" parse, but are no readings.
    decoded.valid = ok && std::isfinite(value);
    // An invalid reading keeps its text but reads as 0.
    decoded.value = decoded.valid ? value : 0.0f;
    return decoded;
}

MeasureData_T decodeLiveReading(const QByteArray &data)
{
    MeasureData_T reading;
    // p[0] is skipped: the value text is p[1..6].
    const ValueText_T decoded = decodeValueText(data.constData() + 1, kValueTextSize);
    reading.value = decoded.value;
    reading.valid = decoded.valid;
    // Only an invalid reading keeps its text; dashFlag looks at the third kept character, and only
    // when more than three were kept.
    if (!decoded.valid) {
        reading.text = decoded.text;
        if (decoded.text.size() > 3)
            reading.dashFlag = decoded.text.at(2) == QLatin1Char('-');
    }
    // The unit letter minus 64: 'A' (65) gives 1.
    reading.unit = static_cast<qint8>(byteAt(data, 10) - 64);
    return reading;
}

RecordHeader_T parseRecordHeader(const QByteArray &data)
{
    RecordHeader_T header;
    // Words at p[1], p[3], p[5] and p[7], then year since 2000, month, day, hour and minute; p[17]
    // is not read, and out-of-range date bytes give an invalid QDateTime.
    header.unused = wordAt(data, 1);
    header.startNumber = wordAt(data, 3);
    header.endNumber = wordAt(data, 5);
    header.recordNumber = wordAt(data, 7);
    const QDate date(2000 + byteAt(data, 9), byteAt(data, 10), byteAt(data, 11));
    header.time = QDateTime(date, QTime(byteAt(data, 12), byteAt(data, 13), 0));
    header.material = byteAt(data, 14);
    header.impactDevice = byteAt(data, 15);
    header.impactDirection = byteAt(data, 16);
    header.unit = byteAt(data, 18);
    return header;
}

Measurement_T recordFrom(const RecordHeader_T &header, const QByteArray &values)
{
    Measurement_T record(Qt::Uninitialized);
    // Groups start at p[1], so the last one may be short: 18 bytes give groups at 1, 7 and 13, the
    // last clipped to 5 bytes by qMin.
    const int groups = values.size() / kValueTextSize;
    QList<MeasureData_T> &readings = record.readings;
    readings.reserve(groups);
    for (int g = 0; g < groups; ++g) {
        const int from = 1 + g * kValueTextSize;
        ValueText_T value
            = decodeValueText(values.constData() + from, qMin(kValueTextSize, values.size() - from));
        readings.append(MeasureData_T(Qt::Uninitialized));
        MeasureData_T &reading = readings.last();
        reading.value = value.value;
        reading.valid = value.valid;
        reading.text = std::move(value.text);
        reading.time = header.time;
        reading.unit = static_cast<qint8>(header.unit);
    }
    // After the readings the instrument sends the upper limit, the lower limit and one
    // more field.
    double upper = 0.0;
    double lower = 0.0;
    // The last group is dropped, the one before it is the lower limit and the one before that the
    // upper: 5 groups leave 2 readings. With fewer than three groups every group stays a reading
    // and both limits are 0.
    if (groups >= 3) {
        readings.removeLast();
        lower = readings.takeLast().value;
        upper = readings.takeLast().value;
    }

    record.name = QString::number(header.recordNumber);
    record.time = header.time;
    record.material = header.material;
    record.impactDevice = header.impactDevice;
    record.impactDirection = header.impactDirection;
    record.unit = header.unit;
    // The scale kind follows from the header's unit code alone.
    record.scaleKind = CodeTables::scaleKindForUnit(header.unit);
    record.upperLimit = upper;
    record.lowerLimit = lower;
    return record;
}
