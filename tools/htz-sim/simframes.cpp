#include "simframes.h"

namespace sim {

namespace {
constexpr int shortHeaderSize = 3; // AA BB L
constexpr int sumSize = 2;
constexpr int smallestShortLength = 3; // command byte and sum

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

void RequestReader::dropBeforeHeader(Result *result)
{
    static const QByteArray header("\xAA\xBB", 2);
    int at = pending.indexOf(header);
    if (at < 0)
        at = pending.endsWith(static_cast<char>(frameStart)) ? pending.size() - 1 : pending.size();
    result->skippedBytes += at;
    pending.remove(0, at);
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
        if (pending.size() < shortHeaderSize)
            return;
        const int length = byteAt(pending, 2);
        if (length < smallestShortLength) {
            skipOneByte(result);
            continue;
        }
        const int total = length + shortHeaderSize;
        if (pending.size() < total)
            return;
        const quint16 stated
            = static_cast<quint16>(byteAt(pending, total - 2) << 8 | byteAt(pending, total - 1));
        if (byteSum(pending.left(total - sumSize)) != stated) {
            ++result->badSums;
            skipOneByte(result);
            continue;
        }
        result->frames.append({ byteAt(pending, 3), pending.mid(4, total - 4 - sumSize) });
        pending.remove(0, total);
    }
}

} // namespace sim
