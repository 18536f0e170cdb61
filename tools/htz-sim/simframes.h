#pragma once

#include <QByteArray>
#include <QList>

// The simulator's own frame writer and request reader. It deliberately shares no code with the
// main program's codec, so a fault there cannot hide behind the same fault here.
namespace sim {

constexpr quint8 frameStart = 0xAA;
constexpr quint8 shortMarker = 0xBB;
constexpr quint8 longMarker = 0x55;

// 16-bit byte sum of everything before the sum field.
quint16 byteSum(const QByteArray &bytes);

// Builds an instrument frame: short (one length byte) when command, data and sum fit in 255 bytes,
// otherwise long (0x55 marker, two length bytes high first).
QByteArray buildFrame(quint8 command, const QByteArray &data);

struct RequestFrame
{
    quint8 command = 0;
    QByteArray data; // the bytes after the command byte, without the sum
};

// Reassembles request frames from a byte stream. Bytes may come in any pieces; anything that is
// not a valid frame is skipped byte by byte until the next header. Requests are short frames;
// flashtool sends its large block replies as long frames (0x55 marker, two length bytes low
// first). A partial frame that
// receives nothing more for staleAfterMs is given up when new bytes arrive, so a stray header with a
// large length cannot swallow the requests behind it.
class RequestReader
{
public:
    static constexpr qint64 staleAfterMs = 100;

    struct Result
    {
        QList<RequestFrame> frames;
        int skippedBytes = 0; // garbage, bad sums and stale partial frames
        int badSums = 0;
    };

    Result feed(const QByteArray &bytes, qint64 nowMs);

private:
    void extract(Result *result);
    int frameSize(int *lengthField) const;
    bool headerAt(int at) const;
    void dropBeforeHeader(Result *result);
    void skipOneByte(Result *result);
    void giveUpStale(Result *result);

    QByteArray pending;
    qint64 lastFeedMs = 0;
};

} // namespace sim
