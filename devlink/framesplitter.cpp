#include "framesplitter.h"

#include <algorithm>

using namespace FrameCodec;

namespace {

// Kept bytes before the first one still needed are dropped once they are over half the buffer.
constexpr int kCompactAbove = 4096;

} // namespace

FrameSplitter::FrameSplitter(const FrameRules &rules)
    : m_rules(rules)
{
    reset();
}

void FrameSplitter::reset()
{
    m_bytes.clear();
    m_sums.assign(1, 0);
    m_base = 0;
    m_start = 0;
    m_startWasHeld = false;
    m_discarded = false;
    m_scanFrom = 0;
    m_waiting = {};
    m_realFrames.clear();
}

QList<QByteArray> FrameSplitter::feed(const QByteArray &burst)
{
    m_bytes.append(burst);
    const size_t from = m_sums.size();
    m_sums.resize(from + size_t(burst.size()));
    quint16 sum = m_sums[from - 1];
    const auto *bytes = reinterpret_cast<const quint8 *>(burst.constData());
    for (int i = 0; i < burst.size(); ++i) {
        sum = static_cast<quint16>(sum + bytes[i]);
        m_sums[from + size_t(i)] = sum;
    }

    QList<QByteArray> slices;
    while (step(slices)) { }
    m_startWasHeld = heldBytes() > 0;
    compact();
    return slices;
}

bool FrameSplitter::isHeaderPairAt(qint64 position) const
{
    return position + 1 < end() && at(position) == kHeader && isMarker(at(position + 1), m_rules);
}

// Needs the length field in the buffer (the callers leave minCandidateBytes from the header).
int FrameSplitter::extentAt(qint64 position) const
{
    if (at(position + 1) != kLongMarker)
        return at(position + 2) + 3;
    const quint8 first = at(position + 2);
    const quint8 second = at(position + 3);
    return (m_rules.longLengthLowFirst ? second * 256 + first : first * 256 + second) + 4;
}

// The checks of FrameCodec::checkFrame for the announced extent, with the sum taken from the
// running sums instead of the bytes.
bool FrameSplitter::isWholeFrameAt(qint64 position, int extent) const
{
    const bool isLong = at(position + 1) == kLongMarker;
    if (extent < (isLong ? 8 : 7) || position + extent > end())
        return false;
    const qint64 sumAt = position + extent - 2;
    const auto computed
        = static_cast<quint16>(m_sums[size_t(sumAt - m_base)] - m_sums[size_t(position - m_base)]);
    return computed == static_cast<quint16>(at(sumAt) * 256 + at(sumAt + 1));
}

bool FrameSplitter::endsClean(qint64 frameEnd) const
{
    if (frameEnd == end())
        return true;
    return at(frameEnd) == kHeader && (frameEnd + 1 == end() || isMarker(at(frameEnd + 1), m_rules));
}

// One decision about the bytes at m_start; false when it has to wait for more bytes.
bool FrameSplitter::step(QList<QByteArray> &slices)
{
    if (m_start == end())
        return false;
    const bool aligned = alignToHeader();
    if (m_discarded && m_markNoise)
        slices.append(QByteArray());
    m_discarded = false;
    if (!aligned)
        return false;
    if (end() - m_start < m_rules.minCandidateBytes)
        return false;
    const int extent = extentAt(m_start);
    if (m_start + extent <= end())
        return completeCandidate(extent, slices);
    const qint64 real = realFrameBehind(m_start, end());
    if (real < 0)
        return false;
    giveOut(real, slices);
    return true;
}

// Bytes before a header pair belong to no frame and go silently. False when no header pair
// is in sight yet (a 0xAA in the last byte is kept: it may begin one).
bool FrameSplitter::alignToHeader()
{
    if (isHeaderPairAt(m_start))
        return true;
    const qint64 next = nextHeaderPairFrom(m_start);
    m_startWasHeld = false;
    const qint64 from = m_start;
    m_start = next >= 0 ? next : (at(end() - 1) == kHeader ? end() - 1 : end());
    m_discarded = m_discarded || m_start > from;
    return next >= 0;
}

// The candidate's whole extent is here. A valid frame runs up to the next header pair (or
// to the end of the bytes, but for a header begun in the last byte), stray bytes included.
bool FrameSplitter::completeCandidate(int extent, QList<QByteArray> &slices)
{
    const qint64 frameEnd = m_start + extent;
    if (!isWholeFrameAt(m_start, extent)) {
        const qint64 real = realFrameBehind(m_start, frameEnd);
        if (real >= 0) {
            giveOut(real, slices);
            return true;
        }
        if (m_startWasHeld) {
            giveOut(frameEnd, slices);
            return true;
        }
    }
    qint64 next = nextHeaderPairFrom(frameEnd);
    if (next < 0)
        next = trailingHeaderPrefixFrom(frameEnd);
    giveOut(next, slices);
    return true;
}

qint64 FrameSplitter::nextHeaderPairFrom(qint64 position) const
{
    for (qint64 p = position; p + 1 < end(); ++p) {
        if (isHeaderPairAt(p))
            return p;
    }
    return -1;
}

qint64 FrameSplitter::trailingHeaderPrefixFrom(qint64 position) const
{
    return end() - 1 >= position && at(end() - 1) == kHeader ? end() - 1 : end();
}

void FrameSplitter::giveOut(qint64 until, QList<QByteArray> &slices)
{
    slices.append(m_bytes.mid(int(m_start - m_base), int(until - m_start)));
    m_start = until;
    m_startWasHeld = false;
}

// The first whole valid frame that starts after `candidate` and before `limit` and ends
// clean, or -1.
qint64 FrameSplitter::realFrameBehind(qint64 candidate, qint64 limit)
{
    scanForRealFrames();
    m_realFrames.erase(m_realFrames.begin(), m_realFrames.upper_bound(candidate));
    const auto first = m_realFrames.begin();
    return first != m_realFrames.end() && *first < limit ? *first : -1;
}

// Every header pair after m_start is looked at once: a frame whose extent is here is decided
// at once, the others wait in order of the position where their last byte lands.
void FrameSplitter::scanForRealFrames()
{
    qint64 p = std::max(m_scanFrom, m_start + 1);
    for (const qint64 last = end() - m_rules.minCandidateBytes; p <= last; ++p) {
        if (!isHeaderPairAt(p))
            continue;
        const int extent = extentAt(p);
        if (p + extent <= end())
            decideRealFrame(p, extent);
        else
            m_waiting.push({ p + extent, p });
    }
    m_scanFrom = p;
    while (!m_waiting.empty() && m_waiting.top().first <= end()) {
        const Waiting frame = m_waiting.top();
        m_waiting.pop();
        if (frame.second > m_start)
            decideRealFrame(frame.second, int(frame.first - frame.second));
    }
}

void FrameSplitter::decideRealFrame(qint64 position, int extent)
{
    if (isWholeFrameAt(position, extent) && endsClean(position + extent))
        m_realFrames.insert(position);
}

QList<QByteArray> FrameSplitter::feedMarkingNoise(const QByteArray &burst)
{
    m_markNoise = true;
    QList<QByteArray> slices = feed(burst);
    m_markNoise = false;
    return slices;
}

void FrameSplitter::compact()
{
    const qint64 done = m_start - m_base;
    const bool allGivenOut = m_start == end();
    if (done == 0 || (!allGivenOut && (done < kCompactAbove || done * 2 < m_bytes.size())))
        return;
    m_bytes.remove(0, int(done));
    m_sums.erase(m_sums.begin(), m_sums.begin() + done);
    m_base = m_start;
}
