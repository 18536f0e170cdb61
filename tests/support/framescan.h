#pragma once

#include "testframes.h"

#include <QByteArray>
#include <QList>

// The tests' own reading of instrument frames, independent of the simulator's code: cuts a byte
// stream at the length fields and recomputes each sum.
struct ScannedFrame
{
    QByteArray raw;
    quint8 command = 0;
    QByteArray data;
    bool sumOk = false;
};

// Frames found from the start of bytes; *complete gets the number of bytes they cover. Stops at
// the first byte that does not start a frame or at an incomplete frame.
inline QList<ScannedFrame> scanFrames(const QByteArray &bytes, int *complete = nullptr)
{
    QList<ScannedFrame> frames;
    int at = 0;
    auto byte = [&bytes](int i) { return static_cast<quint8>(bytes.at(i)); };
    while (at + 4 <= bytes.size() && byte(at) == 0xAA && (byte(at + 1) == 0xBB || byte(at + 1) == 0x55)) {
        const bool isLong = byte(at + 1) == 0x55;
        const int lengthField = isLong ? byte(at + 2) * 256 + byte(at + 3) : byte(at + 2);
        const int headerSize = isLong ? 4 : 3;
        const int total = headerSize + lengthField;
        if (lengthField < 3 || at + total > bytes.size())
            break;
        ScannedFrame frame;
        frame.raw = bytes.mid(at, total);
        frame.command = static_cast<quint8>(frame.raw.at(headerSize));
        frame.data = frame.raw.mid(headerSize + 1, total - headerSize - 3);
        frame.sumOk = TestFrames::withSum(frame.raw.left(total - 2)) == frame.raw;
        frames.append(frame);
        at += total;
    }
    if (complete)
        *complete = at;
    return frames;
}

inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}
