#pragma once

#include <QByteArray>

namespace flashtool {

// Outgoing side of the upgrade link. A frame is AA BB, a one-byte length L
// (payload size + 2), the payload and a 16-bit byte sum, high byte first; when
// L exceeds 255 it is AA 55 with L in two bytes, low byte first.
namespace frames {

constexpr quint8 header = 0xAA;
constexpr quint8 shortMarker = 0xBB;
constexpr quint8 longMarker = 0x55;
constexpr quint8 upgradeCommand = 0x37;
// AA BB, length byte 255, sum: the largest frame this link receives.
constexpr int maxShortFrameSize = 255 + 3;

quint16 byteSum(const char *bytes, int count);

// Empty when the payload is too large for a two-byte length field.
QByteArray buildFrame(const QByteArray &payload);

} // namespace frames

// Payloads of the messages flashtool sends (numbers low byte first).
namespace payloads {

QByteArray hello(); // 37 14 01, 300 ms after opening the port
QByteArray deviceInfoRequest(); // 37 12 01, 600 ms after opening the port
QByteArray poll(); // 37 12, every second while open
QByteArray gotoBootloader(); // 37 10 01 00
QByteArray upgradeRequest(quint32 length, quint32 crc, quint32 version);
// 37 30, the block number as requested, then the image bytes from
// length x number up to the next block or the end of the image.
QByteArray blockReply(const QByteArray &image, quint16 number, quint16 length);

} // namespace payloads

// Percentage of the image before the requested block, plus one; above 100 for
// a block past the end. imageLength must not be 0.
qint64 blockProgress(quint16 number, quint16 length, qint64 imageLength);

} // namespace flashtool
