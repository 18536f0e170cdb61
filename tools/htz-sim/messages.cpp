/*
 * Builds the instrument's response frames. Each function lays out a data block of big-endian
 * fields and text, then passes it with its command byte to buildFrame. A record transfer sends
 * recordHeader and recordValues for each record and recordsEnd to close the list. Live readings,
 * settings and picture or screenshot headers each have their own frame.
 */
#include "messages.h"

#include "simframes.h"

namespace sim::messages {

namespace {
constexpr char recordMark = '=';
constexpr quint8 endOfRecordsMark = 0x00;

void append8(QByteArray *bytes, int value)
{
    // Keeps only the low eight bits; append16 and append32 build on it with the high byte first,
    // so 0x1234 goes out as 12 34.
    bytes->append(static_cast<char>(value & 0xFF));
}

void append16(QByteArray *bytes, quint16 value)
{
    append8(bytes, value >> 8);
    append8(bytes, value);
}

void append32(QByteArray *bytes, quint32 value)
{
    append16(bytes, static_cast<quint16>(value >> 16));
    append16(bytes, static_cast<quint16>(value & 0xFFFF));
}

void appendDateTime(QByteArray *bytes, const QDateTime &time)
{
    const QDate date = time.date();
    // The year goes out as an offset from the code's base year, clamped to 0..255 so that years
    // out of range saturate instead of wrapping.
    append8(bytes, qBound(0, date.year() - 2000, 0xFF));
    append8(bytes, date.month());
    append8(bytes, date.day());
    append8(bytes, time.time().hour());
    append8(bytes, time.time().minute());
}
} // namespace

QByteArray settingsBlock(const DeviceSettings &settings)
{
    QByteArray data;
    append8(&data, 0);
    append8(&data, settings.material);
    append8(&data, settings.impactDevice);
    append8(&data, settings.impactDirection);
    append8(&data, settings.impacts);
    append8(&data, settings.unit);
    append8(&data, settings.scaleKind);
    append32(&data, settings.upperLimit);
    append32(&data, settings.lowerLimit);
    return buildFrame(settingsCommand, data);
}

QByteArray recordHeader(const StoredRecord &record, quint16 start, quint16 end)
{
    QByteArray data(1, recordMark);
    append16(&data, 0);
    append16(&data, start);
    append16(&data, end);
    append16(&data, record.number);
    appendDateTime(&data, record.time);
    append8(&data, record.material);
    append8(&data, record.impactDevice);
    append8(&data, record.impactDirection);
    append8(&data, 0);
    append8(&data, record.unit);
    return buildFrame(recordHeaderCommand, data);
}

QByteArray recordValues(const StoredRecord &record)
{
    // After the readings come the upper and the lower limit and the average the instrument shows.
    QByteArray data(1, recordMark);
    for (const QByteArray &text : record.readings)
        data.append(fitDisplayText(text));
    data.append(displayText(record.upperLimit));
    data.append(displayText(record.lowerLimit));
    data.append(displayText(averageOf(record)));
    return buildFrame(recordValuesCommand, data);
}

QByteArray recordsEnd()
{
    // A header frame whose only data byte is zero, in place of the record mark, ends the list.
    return buildFrame(recordHeaderCommand, QByteArray(1, static_cast<char>(endOfRecordsMark)));
}

QByteArray liveReading(const QByteArray &text, quint8 unit)
{
    QByteArray data(1, recordMark);
    data.append(fitDisplayText(text));
    data.append(3, ' ');
    // Three spaces follow the text, then the unit as 0x40 plus its code: unit 2 goes out as 0x42.
    append8(&data, 0x40 + unit);
    return buildFrame(liveCommand, data);
}

QByteArray pictureHeaderFrame(PictureState state, quint16 number, quint32 size)
{
    QByteArray data;
    append8(&data, pictureHeader);
    append8(&data, state);
    append16(&data, number);
    append32(&data, size);
    return buildFrame(pictureCommand, data);
}

QByteArray screenshotHeaderFrame(ScreenshotState state, const QString &fileName, quint32 size)
{
    QByteArray data;
    append8(&data, pictureHeader);
    append8(&data, state);
    // The name is cut to 19 bytes and zero-padded to 20, so the field always ends with at least
    // one zero byte.
    QByteArray name = fileName.toLatin1().left(screenshotNameSize - 1);
    name.append(screenshotNameSize - name.size(), '\0');
    data.append(name);
    append32(&data, size);
    return buildFrame(screenshotCommand, data);
}

} // namespace sim::messages
