/*
 * Builds the bytes written to the instrument: buildFrame wraps a payload in header, length field
 * and trailing byte sum, and the payload builders assemble message bodies, writing multi-byte
 * numbers low byte first.
 */
#include "upgradeframes.h"

#include <QtEndian>
#include <algorithm>

namespace flashtool {

namespace {

void appendLe32(QByteArray &out, quint32 value)
{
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
    // Adds modulo 65536, so only the low 16 bits of the total survive.
    for (int i = 0; i < count; ++i)
        sum = quint16(sum + quint8(bytes[i]));
    return sum;
}

QByteArray buildFrame(const QByteArray &payload)
{
    // The length counts the payload plus the two sum bytes, not the header: a 300-byte payload
    // gives 302.
    const qint64 length = qint64(payload.size()) + 2;
    if (length > 0xFFFF)
        return {};
    QByteArray frame;
    frame.reserve(payload.size() + 6);
    frame.append(char(header));
    // 302 is over 255, so that frame starts AA 55 followed by 2E 01.
    if (length <= 0xFF) {
        frame.append(char(shortMarker));
        frame.append(char(length));
    } else {
        frame.append(char(longMarker));
        appendLe16(frame, quint16(length));
    }
    frame.append(payload);
    // The sum covers header, marker, length and payload, but not the sum bytes themselves.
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
    // Both ends are clamped to the image size: block 3 of 128 bytes in a 400-byte image sends
    // bytes 384 to 400, 16 bytes; a block wholly past the end sends no image bytes.
    const qint64 begin = std::min(qint64(length) * number, size);
    const qint64 end = std::min(qint64(length) * (qint64(number) + 1), size);
    payload.append(image.constData() + begin, int(end - begin));
    return payload;
}

} // namespace payloads

qint64 blockProgress(quint16 number, quint16 length, qint64 imageLength)
{
    // Block 2 of 100 bytes in a 1000-byte image: 200 * 100 / 1000 + 1 = 21.
    return qint64(length) * number * 100 / imageLength + 1;
}

} // namespace flashtool
