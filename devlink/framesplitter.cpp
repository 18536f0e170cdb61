#include "framesplitter.h"

#include <algorithm>

using namespace FrameCodec;

FrameSplitter::FrameSplitter(const FrameRules &rules)
    : m_rules(rules)
{ }

void FrameSplitter::reset()
{
    m_tail.clear();
    m_tailNeeds = 0;
}

void FrameSplitter::hold(const QByteArray &tail, int needed)
{
    m_tail = tail;
    m_tailNeeds = std::max(needed, m_rules.minCandidateBytes);
}

QList<QByteArray> FrameSplitter::feed(const QByteArray &burst)
{
    if (m_tail.isEmpty()) {
        if (burst.size() < m_rules.minFreshBurst)
            return {};
        return split(burst, false);
    }
    m_tail.append(burst);
    if (m_tail.size() < m_tailNeeds)
        return resyncInsideHeld();
    QByteArray buffer = m_tail;
    reset();
    return split(buffer, true);
}

// While the held candidate is still incomplete: a whole valid frame inside it that ends
// at the buffer's end or right before another header means the held header was false.
QList<QByteArray> FrameSplitter::resyncInsideHeld()
{
    const int size = m_tail.size();
    for (int q = 1; q <= size - m_rules.minCandidateBytes; ++q) {
        const int extent = announcedFrameSize(m_tail, q, m_rules);
        if (extent == 0 || q + extent > size)
            continue;
        const int end = q + extent;
        const bool endsClean = end == size
            || (static_cast<quint8>(m_tail.at(end)) == kHeader
                && (end + 1 == size || isMarker(static_cast<quint8>(m_tail.at(end + 1)), m_rules)));
        if (!endsClean || checkFrame(m_tail.mid(q, extent), m_rules) != FrameCheck::Ok)
            continue;
        const QByteArray buffer = m_tail;
        reset();
        QList<QByteArray> slices { buffer.left(q) };
        slices += split(buffer.mid(q), false);
        return slices;
    }
    return {};
}

QList<int> FrameSplitter::acceptedStarts(const QByteArray &buffer) const
{
    QList<int> accepted;
    int acceptedEnd = 0;
    const int lastStart = buffer.size() - m_rules.minCandidateBytes;
    for (int i = 0; i <= lastStart; ++i) {
        if (static_cast<quint8>(buffer.at(i)) != kHeader
            || !isMarker(static_cast<quint8>(buffer.at(i + 1)), m_rules))
            continue;
        // Inside the whole announced extent (sum bytes included) a pair is frame data.
        if (m_rules.rejectInnerHeaders && !accepted.isEmpty() && i < acceptedEnd)
            continue;
        accepted.append(i);
        acceptedEnd = i + announcedFrameSize(buffer, i, m_rules);
    }
    return accepted;
}

// Start of a header begun in the buffer's last bytes (too short to be a candidate yet)
// at or after `from`, or -1.
int FrameSplitter::headerPrefixStart(const QByteArray &buffer, int from) const
{
    const int size = buffer.size();
    for (int p = std::max(from, size - m_rules.minCandidateBytes + 1); p < size; ++p) {
        if (static_cast<quint8>(buffer.at(p)) != kHeader)
            continue;
        if (p + 1 == size || isMarker(static_cast<quint8>(buffer.at(p + 1)), m_rules))
            return p;
    }
    return -1;
}

QList<QByteArray> FrameSplitter::split(QByteArray buffer, bool startsWithHeldTail)
{
    QList<QByteArray> slices;
    if (startsWithHeldTail) {
        const int extent = announcedFrameSize(buffer, 0, m_rules);
        if (extent > 0 && extent <= buffer.size()
            && checkFrame(buffer.left(extent), m_rules) == FrameCheck::BadSum) {
            slices.append(buffer.left(extent));
            buffer.remove(0, 1);
        }
    }

    const QList<int> starts = acceptedStarts(buffer);
    for (int k = 0; k + 1 < starts.size(); ++k)
        slices.append(buffer.mid(starts[k], starts[k + 1] - starts[k]));

    int scanFrom = 0;
    if (!starts.isEmpty()) {
        const int last = starts.last();
        const int extent = announcedFrameSize(buffer, last, m_rules);
        if (last + extent > buffer.size()) {
            hold(buffer.mid(last), extent);
            return slices;
        }
        scanFrom = last + extent;
    }
    const int prefix = headerPrefixStart(buffer, scanFrom);
    if (!starts.isEmpty()) {
        const int last = starts.last();
        slices.append(buffer.mid(last, (prefix < 0 ? buffer.size() : prefix) - last));
    }
    if (prefix >= 0)
        hold(buffer.mid(prefix), 0);
    return slices;
}
