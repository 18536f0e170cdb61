#pragma once

#include "framecodec.h"

#include <QByteArray>
#include <QList>

// Cuts the bursts read from the port into candidate frames (pure bytes in, slices out;
// the slices still have to pass FrameCodec::parseFrame).
//
// Within a burst every header pair starts a candidate unless it lies inside the frame
// announced by the previous accepted candidate; each slice runs up to the next accepted
// candidate, so stray bytes after a frame stay attached to it and make it fail.
//
// The worker hands over at most about 1024 bytes at a time, so a continuous stream gets
// cut anywhere, even inside a header. A last candidate whose announced frame runs past
// the end of the burst (or a header begun in the burst's last bytes) is held back and put
// in front of the next burst, so the frame comes out once, whole. If a held candidate
// turns out to be garbage, it is given out as it is, to be logged and dropped, and the
// bytes behind it are scanned again, so a false header cannot swallow the real frames
// that followed it: either its announced extent is complete and fails the sum check, or
// a whole valid frame shows up inside it before it is complete.
class FrameSplitter
{
public:
    explicit FrameSplitter(const FrameCodec::FrameRules &rules = {});

    QList<QByteArray> feed(const QByteArray &burst);

    // Forget a held tail (the port closed or was opened anew).
    void reset();

    int heldBytes() const { return m_tail.size(); }

private:
    QList<QByteArray> split(QByteArray buffer, bool startsWithHeldTail);
    QList<QByteArray> resyncInsideHeld();
    QList<int> acceptedStarts(const QByteArray &buffer) const;
    int headerPrefixStart(const QByteArray &buffer, int from) const;
    void hold(const QByteArray &tail, int needed);

    FrameCodec::FrameRules m_rules;
    QByteArray m_tail;
    int m_tailNeeds = 0; // buffer size at which the held candidate can be looked at again
};
