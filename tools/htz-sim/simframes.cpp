#include "simframes.h"

namespace sim {

namespace {
constexpr int shortHeaderSize = 3; // AA BB L
constexpr int longHeaderSize = 4; // AA 55 L L
constexpr int sumSize = 2;
constexpr int smallestLength = 3; // command byte and sum

quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

void appendBigEndian16(QByteArray *bytes, quint16 value)
{
    bytes->append(static_cast<char>(value >> 8));
    bytes->append(static_cast<char>(value & 0xFF));
}
} // namespace

quint16 byteSum(const QByteArray &bytes)
{
    quint16 sum = 0;
    for (char c : bytes)
        sum = static_cast<quint16>(sum + static_cast<quint8>(c));
    return sum;
}

QByteArray buildFrame(quint8 command, const QByteArray &data)
{
    const int length = 1 + data.size() + sumSize;
    QByteArray frame;
    frame.reserve(length + 4);
    frame.append(static_cast<char>(frameStart));
    if (length <= 0xFF) {
        frame.append(static_cast<char>(shortMarker));
        frame.append(static_cast<char>(length));
    } else {
        frame.append(static_cast<char>(longMarker));
        appendBigEndian16(&frame, static_cast<quint16>(length));
    }
    frame.append(static_cast<char>(command));
    frame.append(data);
    appendBigEndian16(&frame, byteSum(frame));
    return frame;
}

RequestReader::Result RequestReader::feed(const QByteArray &bytes, qint64 nowMs)
{
    Result result;
    if (!pending.isEmpty() && nowMs - lastFeedMs > staleAfterMs)
        giveUpStale(&result);
    lastFeedMs = nowMs;
    pending.append(bytes);
    extract(&result);
    return result;
}

void RequestReader::giveUpStale(Result *result)
{
    // Everything pending is old: rescan it from the next byte on, so a complete request hidden
    // behind a broken header is still found, and keep nothing that is incomplete.
    while (!pending.isEmpty()) {
        skipOneByte(result);
        extract(result);
    }
}

bool RequestReader::headerAt(int at) const
{
    const quint8 marker = byteAt(pending, at + 1);
    return byteAt(pending, at) == frameStart && (marker == shortMarker || marker == longMarker);
}

void RequestReader::dropBeforeHeader(Result *result)
{
    int at = 0;
    while (at + 1 < pending.size() && !headerAt(at))
        ++at;
    // A last 0xAA may be the start of a header still on its way.
    if (at + 1 >= pending.size() && !pending.endsWith(static_cast<char>(frameStart)))
        at = pending.size();
    result->skippedBytes += at;
    pending.remove(0, at);
}

// Size of the frame at the start of pending from its length field; 0 while the field is
// incomplete. *lengthField gets the field's value.
int RequestReader::frameSize(int *lengthField) const
{
    if (byteAt(pending, 1) == shortMarker) {
        if (pending.size() < shortHeaderSize)
            return 0;
        *lengthField = byteAt(pending, 2);
        return *lengthField + shortHeaderSize;
    }
    if (pending.size() < longHeaderSize)
        return 0;
    *lengthField = byteAt(pending, 2) | byteAt(pending, 3) << 8;
    return *lengthField + longHeaderSize;
}

void RequestReader::skipOneByte(Result *result)
{
    pending.remove(0, 1);
    ++result->skippedBytes;
}

void RequestReader::extract(Result *result)
{
    for (;;) {
        dropBeforeHeader(result);
        if (pending.size() < 2)
            return;
        int length = 0;
        const int total = frameSize(&length);
        if (total == 0)
            return;
        if (length < smallestLength) {
            skipOneByte(result);
            continue;
        }
        if (pending.size() < total)
            return;
        const quint16 stated
            = static_cast<quint16>(byteAt(pending, total - 2) << 8 | byteAt(pending, total - 1));
        if (byteSum(pending.left(total - sumSize)) != stated) {
            ++result->badSums;
            skipOneByte(result);
            continue;
        }
        const int commandAt = total - length;
        result->frames.append(
            { byteAt(pending, commandAt), pending.mid(commandAt + 1, length - 1 - sumSize) });
        pending.remove(0, total);
    }
}

} // namespace sim
