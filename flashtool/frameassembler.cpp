#include "frameassembler.h"

#include "upgradeprotocol.h"

namespace flashtool {

namespace {

constexpr int minFrameSize = 5; // header, length, sum

int findHeader(const QByteArray &buf, int from)
{
    for (int i = from; i + 1 < buf.size(); ++i) {
        if (quint8(buf[i]) == frames::header && quint8(buf[i + 1]) == frames::shortMarker)
            return i;
    }
    return -1;
}

int declaredSize(const QByteArray &buf, int at)
{
    return quint8(buf[at + 2]) + 3;
}

// A later header that already holds a whole valid upgrade frame shows that
// the incomplete frame before it was noise (a cut-off or corrupted frame).
int findCompleteFrameAfter(const QByteArray &buf, int from)
{
    for (int i = findHeader(buf, from); i >= 0; i = findHeader(buf, i + 1)) {
        if (buf.size() - i < 3)
            break;
        const int size = declaredSize(buf, i);
        if (buf.size() - i >= size && isUpgradeFrame(buf.constData() + i, size))
            return i;
    }
    return -1;
}

} // namespace

QList<QByteArray> FrameAssembler::feed(const QByteArray &burst)
{
    const QByteArray buf = pending + burst;
    QList<QByteArray> out;
    int pos = 0;
    for (;;) {
        const int start = findHeader(buf, pos);
        if (start < 0) {
            // A trailing AA may be the first half of the next header.
            pos = (!buf.isEmpty() && quint8(buf.back()) == frames::header) ? buf.size() - 1 : buf.size();
            break;
        }
        pos = start;
        if (buf.size() - start < 3)
            break;
        const int size = declaredSize(buf, start);
        if (size < minFrameSize) {
            pos = start + 1;
            continue;
        }
        if (buf.size() - start < size) {
            const int later = findCompleteFrameAfter(buf, start + 1);
            if (later < 0)
                break;
            pos = later;
            continue;
        }
        const char *frame = buf.constData() + start;
        if (!frameSumMatches(frame, size)) {
            pos = start + 1;
            continue;
        }
        if (isUpgradeFrame(frame, size))
            out << QByteArray(frame, size);
        pos = start + size;
    }
    pending = buf.mid(pos);
    return out;
}

} // namespace flashtool
