/*
 * Wraps outgoing payloads in checksummed frames and turns incoming upgrade frames into
 * IncomingMessage values. A payload function builds the message bytes and buildFrame adds header,
 * marker, length and byte sum around them. On the way in, isUpgradeFrame accepts a received short
 * frame, messageData strips its framing and parseMessage reads the data as a block request, a
 * notice or Ignored. Field reads go through byteAt, which yields 0 past the end, so short data
 * never reads out of bounds.
 */
#include "upgradeprotocol.h"

#include <QtEndian>
#include <algorithm>

namespace flashtool {

namespace {

void appendLe32(QByteArray &out, quint32 value)
{
    // Writes the value low byte first whatever the host's byte order, as the frame layout
    // requires.
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

namespace frames {

quint16 byteSum(const char *bytes, int count)
{
    quint16 sum = 0;
    // The sum wraps modulo 65536, so a long frame cannot overflow it.
    for (int i = 0; i < count; ++i)
        sum = quint16(sum + quint8(bytes[i]));
    return sum;
}

QByteArray buildFrame(const QByteArray &payload)
{
    // Computed in 64 bits so that a payload near the int limit cannot wrap before the 65535 check.
    const qint64 length = qint64(payload.size()) + 2;
    if (length > 0xFFFF)
        return {};
    QByteArray frame;
    frame.reserve(payload.size() + 6);
    frame.append(char(header));
    if (length <= 0xFF) {
        frame.append(char(shortMarker));
        frame.append(char(length));
    } else {
        frame.append(char(longMarker));
        appendLe16(frame, quint16(length));
    }
    frame.append(payload);
    // The sum covers header, marker and length bytes too, not just the payload: for payload 37 14
    // 01 the frame AA BB 05 37 14 01 sums to 438, so 01 B6 is appended.
    const quint16 sum = byteSum(frame.constData(), frame.size());
    frame.append(char(sum >> 8));
    frame.append(char(sum & 0xFF));
    return frame;
}

} // namespace frames

namespace payloads {

QByteArray hello()
{
    return QByteArray::fromHex("371401");
}
QByteArray deviceInfoRequest()
{
    return QByteArray::fromHex("371201");
}
QByteArray poll()
{
    return QByteArray::fromHex("3712");
}
QByteArray gotoBootloader()
{
    return QByteArray::fromHex("37100100");
}

QByteArray upgradeRequest(quint32 length, quint32 crc, quint32 version)
{
    QByteArray payload = QByteArray::fromHex("3720");
    appendLe32(payload, length);
    appendLe32(payload, crc);
    payload.append(char(0x01));
    appendLe32(payload, version);
    return payload;
}

QByteArray blockReply(const QByteArray &image, quint16 number, quint16 length)
{
    QByteArray payload = QByteArray::fromHex("3730");
    appendLe16(payload, number);
    const qint64 size = image.size();
    // Both ends are clamped to the image, so a block past the end yields an empty reply rather
    // than a read out of bounds: length 1000, number 2, image 2500 sends bytes 2000 to 2500.
    const qint64 begin = std::min(qint64(length) * number, size);
    const qint64 end = std::min(qint64(length) * (qint64(number) + 1), size);
    payload.append(image.constData() + begin, int(end - begin));
    return payload;
}

} // namespace payloads

qint64 blockProgress(quint16 number, quint16 length, qint64 imageLength)
{
    // Length 512, number 3, image 4096: 153600 / 4096 is 37 after truncation, plus one gives 38.
    return qint64(length) * number * 100 / imageLength + 1;
}

namespace {

constexpr quint8 blockRequestCode = 0x31;
constexpr int minMessageFrameSize = 7; // header, length, command, one data byte, sum

bool sumMatches(const char *bytes, int size)
{
    // Requires size of at least 2; frameSumMatches and isUpgradeFrame check that before calling.
    const quint16 stored = quint16(quint8(bytes[size - 2]) << 8 | quint8(bytes[size - 1]));
    return frames::byteSum(bytes, size - 2) == stored;
}

quint8 byteAt(const QByteArray &data, int i)
{
    return i < data.size() ? quint8(data[i]) : 0;
}

quint16 le16At(const QByteArray &data, int i)
{
    return quint16(byteAt(data, i) | byteAt(data, i + 1) << 8);
}

// A text field ends at its first zero byte.
QString textField(const QByteArray &data, int from, int count)
{
    const QByteArray field = data.mid(from, count);
    const int zero = field.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? field : field.left(zero));
}

IncomingMessage noticeOf(quint16 type, quint16 code, const QString &info)
{
    IncomingMessage message;
    message.kind = IncomingMessage::Notice;
    message.type = type;
    message.code = code;
    message.info = info;
    return message;
}

} // namespace

bool frameSumMatches(const char *bytes, int size)
{
    return size >= 2 && sumMatches(bytes, size);
}

bool isUpgradeFrame(const char *bytes, int size)
{
    // A frame holds three bytes of header, marker and length plus L, because L already counts the
    // two sum bytes.
    return size >= minMessageFrameSize && quint8(bytes[0]) == frames::header
        && quint8(bytes[1]) == frames::shortMarker && size == quint8(bytes[2]) + 3
        && quint8(bytes[3]) == frames::upgradeCommand && sumMatches(bytes, size);
}

QByteArray messageData(const QByteArray &frame)
{
    // Drops the four bytes header, marker, length and command at the front and the two sum bytes
    // at the end, so a 7-byte frame gives one data byte.
    return frame.mid(4, frame.size() - 6);
}

IncomingMessage parseMessage(const QByteArray &data)
{
    const int m = data.size();
    switch (byteAt(data, 0)) {
    case blockRequestCode:
        if (m >= 4) {
            IncomingMessage message;
            message.kind = IncomingMessage::BlockRequest;
            message.blockNumber = le16At(data, 1);
            // A four-byte request carries only the low byte of the length.
            message.blockLength = le16At(data, 3);
            return message;
        }
        break;
    case notice::firmwareVersion:
        if (m >= 9)
            return noticeOf(notice::firmwareVersion, 0, textField(data, 1, 8));
        break;
    case notice::status:
        // Only status 3 is reported; every other status falls through to Ignored.
        if (m >= 8 && byteAt(data, 1) == notice::verifyFailedStatus)
            return noticeOf(notice::status, notice::verifyFailedStatus, textField(data, 2, 6));
        break;
    case notice::identifier:
        if (m >= 13)
            return noticeOf(notice::identifier, 0, QString::fromLatin1(data.mid(1, 12).toHex().toUpper()));
        break;
    default:
        break;
    }
    return {};
}

} // namespace flashtool
