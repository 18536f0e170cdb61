/*
 * Builds short request frames and checks received slices against the wire format. checkFrame tests
 * the header, then the length, then the sum, then the content, and returns the first check that
 * fails. parseFrame turns a passing slice into its command byte and data, and logs the failed
 * check when the rules ask for it. announcedFrameSize reads the length field, and damageOf counts
 * the header pairs inside a failed slice. FrameRules decides whether long markers count and which
 * byte order their length field uses.
 */
#include "framecodec.h"

#include "linklogging.h"

#include <QString>

namespace FrameCodec {

namespace {

quint8 byteAt(const QByteArray &bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

QString upperHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

void logCheckFailure(FrameCheck check, const QByteArray &slice)
{
    switch (check) {
    case FrameCheck::BadHeader:
        qCDebug(lcLink).noquote() << QStringLiteral("收到未通过帧头检验数据") << upperHex(slice);
        break;
    case FrameCheck::BadLength:
        qCDebug(lcLink).noquote() << QStringLiteral("收到未通过长度检验数据") << upperHex(slice);
        break;
    case FrameCheck::BadSum:
    // NoContent shares the sum message: the slice passed its sum but lacks a command or data byte.
    case FrameCheck::NoContent:
        qCDebug(lcLink).noquote() << QStringLiteral("收到未通过和检验数据") << upperHex(slice);
        break;
    case FrameCheck::Ok:
        break;
    }
}

quint16 byteSum(const char *bytes, int count)
{
    // The quint16 cast wraps the sum modulo 65536, so 0xFFFF plus 0x02 gives 0x0001.
    quint16 sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<quint16>(sum + static_cast<quint8>(bytes[i]));
    return sum;
}

QByteArray buildFrame(const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 5);
    frame.append(static_cast<char>(kHeader));
    frame.append(static_cast<char>(kShortMarker));
    // The length counts the payload plus the two sum bytes and wraps at 256: a 3-byte payload
    // gives 05, and a 254-byte payload gives 00.
    frame.append(static_cast<char>((payload.size() + 2) & 0xFF));
    frame.append(payload);
    const quint16 sum = byteSum(frame.constData(), frame.size());
    frame.append(static_cast<char>(sum >> 8));
    frame.append(static_cast<char>(sum & 0xFF));
    return frame;
}

bool isMarker(quint8 byte, const FrameRules &rules)
{
    return byte == kShortMarker || (rules.acceptLongFrames && byte == kLongMarker);
}

Damage damageOf(const QByteArray &slice, const FrameRules &rules)
{
    Damage damage;
    if (slice.isEmpty())
        return damage;
    damage.bytes = slice.size();
    damage.longFrame = slice.size() > 1 && byteAt(slice, 1) == kLongMarker;
    damage.frameStarts = 0;
    // Overlapping pairs and pairs inside data all count, so AA BB 03 AA BB counts 2.
    for (int at = 0; at + 1 < slice.size(); ++at) {
        if (byteAt(slice, at) == kHeader && isMarker(byteAt(slice, at + 1), rules))
            ++damage.frameStarts;
    }
    return damage;
}

int lengthFieldSize(quint8 marker)
{
    return marker == kLongMarker ? 2 : 1;
}

int announcedFrameSize(const QByteArray &bytes, int at, const FrameRules &rules)
{
    if (at + 1 >= bytes.size() || byteAt(bytes, at) != kHeader || !isMarker(byteAt(bytes, at + 1), rules))
        return 0;
    const quint8 marker = byteAt(bytes, at + 1);
    const int fieldSize = lengthFieldSize(marker);
    if (at + 2 + fieldSize > bytes.size())
        return 0;
    if (fieldSize == 1)
        return byteAt(bytes, at + 2) + 3;
    const quint8 first = byteAt(bytes, at + 2);
    const quint8 second = byteAt(bytes, at + 3);
    // For 01 02 this gives 258 big-endian or 513 low byte first, plus 4 for the header, marker and
    // two length bytes.
    const int length = rules.longLengthLowFirst ? second * 256 + first : first * 256 + second;
    return length + 4;
}

FrameCheck checkFrame(const QByteArray &slice, const FrameRules &rules)
{
    const int size = slice.size();
    if (size < 2 || byteAt(slice, 0) != kHeader || !isMarker(byteAt(slice, 1), rules))
        return FrameCheck::BadHeader;
    const bool isLong = byteAt(slice, 1) == kLongMarker;
    const int minimumSize = isLong ? 6 : 5;
    // An incomplete length field gives 0, which never equals a size of at least 5.
    if (size < minimumSize || announcedFrameSize(slice, 0, rules) != size)
        return FrameCheck::BadLength;
    const quint16 carried = static_cast<quint16>(byteAt(slice, size - 2) * 256 + byteAt(slice, size - 1));
    if (byteSum(slice.constData(), size - 2) != carried)
        return FrameCheck::BadSum;
    // A frame needs a command byte and at least one data byte.
    if (size < (isLong ? 8 : 7))
        return FrameCheck::NoContent;
    return FrameCheck::Ok;
}

std::optional<Frame> parseFrame(const QByteArray &slice, const FrameRules &rules)
{
    const FrameCheck check = checkFrame(slice, rules);
    if (check != FrameCheck::Ok) {
        if (rules.logFailures)
            logCheckFailure(check, slice);
        return std::nullopt;
    }
    // Long frames carry two length bytes, so the command sits one byte later.
    const int commandAt = byteAt(slice, 1) == kLongMarker ? 4 : 3;
    Frame frame;
    frame.command = byteAt(slice, commandAt);
    // The data runs from after the command to before the two sum bytes, so a 7-byte short frame
    // yields one data byte.
    frame.data = slice.mid(commandAt + 1, slice.size() - 2 - (commandAt + 1));
    return frame;
}

} // namespace FrameCodec
