#pragma once

#include <QByteArray>
#include <QString>

namespace flashtool {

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

// Messages shorter than their minimum, unknown sub-commands and status
// messages other than 3 come back as Ignored.
IncomingMessage parseMessage(const QByteArray &data);

} // namespace flashtool
