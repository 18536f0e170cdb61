/*
 * Builds the firmware frames the instrument sends under the upgrade command. Each public builder
 * puts its sub-command byte before fixed-size fields and passes the result to buildFrame. Text
 * fields are padded or cut to their sizes, and the block request's two numbers go low byte first.
 */
#include "bootmessages.h"

#include "simframes.h"

namespace sim::messages {

namespace {
constexpr quint8 statusMessage = 0x11;
constexpr quint8 versionMessage = 0x13;
constexpr quint8 identifierMessage = 0x15;
constexpr quint8 blockRequest = 0x31;

// Cuts the text to size bytes, then appends zero bytes up to size; "V1.2" with size 8 gives four
// text bytes and four zeros.
QByteArray field(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(size - bytes.size(), '\0');
    return bytes;
}

// Low byte first: 0x0102 appends 0x02, then 0x01.
void appendLittleEndian16(QByteArray *bytes, quint16 value)
{
    bytes->append(static_cast<char>(value & 0xFF));
    bytes->append(static_cast<char>(value >> 8));
}

QByteArray message(quint8 subCommand, const QByteArray &rest)
{
    return buildFrame(upgradeCommand, static_cast<char>(subCommand) + rest);
}
} // namespace

QByteArray firmwareVersionFrame(const QByteArray &version)
{
    return message(versionMessage, field(version, versionSize));
}

QByteArray identifierFrame(const QByteArray &identifier)
{
    return message(identifierMessage, field(identifier, identifierSize));
}

QByteArray statusFrame(UpgradeStatus status, const QByteArray &text)
{
    return message(statusMessage, static_cast<char>(status) + field(text, statusTextSize));
}

QByteArray blockRequestFrame(quint16 number, quint16 length)
{
    QByteArray numbers;
    appendLittleEndian16(&numbers, number);
    appendLittleEndian16(&numbers, length);
    return message(blockRequest, numbers);
}

} // namespace sim::messages
