#pragma once

#include "ptymaster.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <functional>

class QSocketNotifier;

namespace sim {

class PreciseTimer;

struct LinkOptions
{
    bool pace = false; // carry bytes at the link's real rate, in both directions
    int fragment = 0; // write at most this many bytes at a time, with a short gap (0: off)
    double corrupt = 0; // share of frames sent with a wrong sum
    QSet<int> corruptFrames; // these frames (counted from 1 since start) go out with a wrong sum
    QSet<int> damagedLengths; // these frames go out with a length byte that promises more bytes
    QSet<int> dropFrames; // these frames (counted the same way) never go out: lost without a trace
    int cutFrame = 0; // this frame goes out in two pieces with a pause between (0: none)
    int cutAfter = 0; // bytes of it in the first piece
    int hangupAfter = 0; // hang up after this many frames (0: never)
    int stallAfter = 0; // send nothing more after this many frames, keeping the line open (0: never)
    quint32 seed = 1; // for choosing the frames to corrupt
};

// Sends frames to the master side of the pseudo-terminal without blocking the event loop: keeps a
// queue, writes when the line takes bytes, paces and fragments on request, counts whole frames.
class LinkWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 bytesPerSecond = 25600; // 256000 baud, 10 bits per byte
    static constexpr int fragmentGapMs = 2;
    // Longer than a program's reader waits for a burst to come to rest (about 10 ms), so the
    // two pieces of a cut frame reach it as two bursts.
    static constexpr int cutPauseMs = 50;

    LinkWriter(PtyMaster *port, const LinkOptions &options, QObject *parent = nullptr);

    void send(const QList<QByteArray> &frames);
    // Frames that answer a request which was complete on the line at readyNs (monotonicNs()):
    // paced, they go out as if the instrument had answered at once, however late this process
    // got round to it, but never before the line is free.
    void send(const QList<QByteArray> &frames, qint64 readyNs);
    void dropPending();
    int framesSent() const { return sentFrames; }
    bool isIdle() const { return queuedBytes() == 0; }

    void setLogSink(std::function<void(const QString &)> sink) { log = std::move(sink); }

signals:
    void frameLimitReached();
    void listenerLost();

private:
    void pump();
    bool writeOnce();
    int pieceLimit() const;
    qint64 paceWaitNs(int piece) const;
    void advance(int written);
    void wakeAfterNs(qint64 ns);
    QByteArray corrupted(const QByteArray &frame, int number);
    QByteArray withDamagedLength(const QByteArray &frame, int number) const;
    bool holdsBack() const { return limitReached || stalled; }
    qint64 queuedBytes() const { return pending.size() - head; }

    PtyMaster *port;
    LinkOptions options;
    QSocketNotifier *writable;
    PreciseTimer *later;
    QRandomGenerator corruptChoice;
    std::function<void(const QString &)> log;

    QByteArray pending;
    int head = 0; // bytes of pending already written
    qint64 streamWritten = 0; // bytes written since start
    qint64 streamQueued = 0; // bytes ever queued
    QList<qint64> frameEnds; // stream offsets where queued frames end
    int sentFrames = 0;
    int queuedFrames = 0;
    qint64 pauseAt = -1; // stream offset after which writing pauses (a cut frame)
    bool limitReached = false;
    bool stalled = false;
    qint64 notBeforeNs = 0;
    qint64 paceStartNs = 0;
    qint64 pacedBytes = 0;
};

} // namespace sim
