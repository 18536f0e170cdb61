/*
 * Decodes the data of one instrument message by its first byte into an IncomingMessage, checking a
 * minimum size for each kind; byteAt reads past the end as zero, so short fields never read out of
 * range.
 */
#include "upgrademessages.h"

namespace flashtool {

namespace {

constexpr quint8 blockRequestCode = 0x31;

quint8 byteAt(const QByteArray &data, int i)
{
    return i < data.size() ? quint8(data[i]) : 0;
}

quint16 le16At(const QByteArray &data, int i)
{
    // Low byte first: bytes 34 12 give 0x1234; an index past the end contributes zero.
    return quint16(byteAt(data, i) | byteAt(data, i + 1) << 8);
}

// A text field ends at its first zero byte.
QString textField(const QByteArray &data, int from, int count)
{
    const QByteArray field = data.mid(from, count);
    const int zero = field.indexOf('\0');
    // Without a zero byte the whole field is taken.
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
        // Any other status code, or a status message shorter than 8 bytes, falls through to
        // Ignored.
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
    // An empty IncomingMessage, whose kind is Ignored.
    return {};
}

} // namespace flashtool
