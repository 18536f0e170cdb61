#pragma once

#include <QByteArray>
#include <QString>

// flashtool's side of the upgrade protocol in one place: the frame layout, the command
// constants, every request it sends and the reading of every message it understands. No other
// file writes a request's bytes or reads a message's fields.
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

// Notification types the connection raises towards the window.
namespace notice {
constexpr quint16 status = 0x11; // code 3: the instrument rejected the image
constexpr quint16 firmwareVersion = 0x13;
constexpr quint16 identifier = 0x15;
constexpr quint16 blockRequested = 0xFFFF;
constexpr quint16 verifyFailedStatus = 3;
} // namespace notice

// One message from the instrument, decoded from its data (sub-command first).
struct IncomingMessage
{
    enum Kind { Ignored, BlockRequest, Notice };
    Kind kind = Ignored;
    quint16 blockNumber = 0;
    quint16 blockLength = 0;
    quint16 type = 0;
    quint16 code = 0;
    QString info;
};

// The stored 16-bit sum of a frame of `size` bytes matches its bytes.
bool frameSumMatches(const char *bytes, int size);

// True for a complete short upgrade frame: header AA BB, size = length byte + 3,
// correct sum, command 0x37 and at least one data byte.
bool isUpgradeFrame(const char *bytes, int size);

// The message data of an upgrade frame: sub-command first, without the sum.
QByteArray messageData(const QByteArray &frame);

// Messages shorter than their minimum, unknown sub-commands and status
// messages other than 3 come back as Ignored.
IncomingMessage parseMessage(const QByteArray &data);

} // namespace flashtool
