#pragma once

#include "framecodec.h"

#include <QByteArray>
#include <QList>
#include <queue>
#include <set>
#include <utility>
#include <vector>

// Cuts the bytes read from the port into candidate frames (pure bytes in, slices out;
// the slices still have to pass FrameCodec::parseFrame).
//
// Every header pair starts a candidate unless it lies inside the frame announced by the
// candidate before it; a slice runs up to the next candidate, so stray bytes after a frame
// stay attached to it and make it fail. Bytes before the first header are dropped.
//
// The worker hands over at most about 1024 bytes at a time, so a continuous stream gets
// cut anywhere, even inside a header, and a burst may be a single byte. The bytes of a
// candidate not yet complete (and of a header begun at the end) are kept and joined with
// the next burst, so the frame comes out once, whole.
//
// A false header (a line error, or 0xAA 0xBB inside data cut at the wrong place) must not
// swallow the real frames behind it: as soon as a whole valid frame that ends where the
// bytes end or right before another header lies behind a candidate that is incomplete or
// failed its sum, the candidate's bytes up to it are given out as garbage, to be logged and
// dropped, and the real frame comes out in the same call. A held candidate that completes
// and fails is given out on its own, and the bytes after it are looked at afresh.
//
// Every byte is looked at a bounded number of times, whatever it holds: the search for real
// frames behind a false header remembers what it has decided and checks sums through
// running sums, so crafted headers cost time linear in the bytes received.
class FrameSplitter
{
public:
    explicit FrameSplitter(const FrameCodec::FrameRules &rules = {});

    QList<QByteArray> feed(const QByteArray &burst);

    // Forget the kept bytes (the port closed or was opened anew).
    void reset();

    int heldBytes() const { return int(end() - m_start); }
    // The same, with an empty slice where bytes before a header were dropped: what is left of a
    // frame whose header was lost on the line, or noise. Whatever exchange runs lost something
    // there, and it matters where: a values frame after it may not join the header before it.
    QList<QByteArray> feedMarkingNoise(const QByteArray &burst);

private:
    // Positions are offsets in the stream since the last reset; m_bytes holds the stream
    // from m_base on.
    qint64 end() const { return m_base + m_bytes.size(); }
    quint8 at(qint64 position) const { return static_cast<quint8>(m_bytes.at(int(position - m_base))); }
    bool isHeaderPairAt(qint64 position) const;
    int extentAt(qint64 position) const;
    bool isWholeFrameAt(qint64 position, int extent) const;
    bool endsClean(qint64 frameEnd) const;

    bool step(QList<QByteArray> &slices);
    bool alignToHeader();
    bool completeCandidate(int extent, QList<QByteArray> &slices);
    qint64 nextHeaderPairFrom(qint64 position) const;
    qint64 trailingHeaderPrefixFrom(qint64 position) const;
    void giveOut(qint64 until, QList<QByteArray> &slices);

    qint64 realFrameBehind(qint64 candidate, qint64 limit);
    void scanForRealFrames();
    void decideRealFrame(qint64 position, int extent);
    void compact();

    FrameCodec::FrameRules m_rules;
    QByteArray m_bytes;
    std::vector<quint16> m_sums; // m_sums[i]: byte sum of m_bytes[0..i), modulo 65536
    qint64 m_base = 0;
    qint64 m_start = 0; // the first byte not given out yet
    bool m_startWasHeld = false; // the candidate at m_start was incomplete at the end of a feed
    bool m_discarded = false; // bytes before a header were just dropped
    bool m_markNoise = false;

    // The search for real frames behind a false header.
    qint64 m_scanFrom = 0; // header pairs before this have been looked at
    using Waiting = std::pair<qint64, qint64>; // where a frame's last byte lands, where it starts
    std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> m_waiting;
    std::set<qint64> m_realFrames; // starts of whole valid frames that end clean
};
