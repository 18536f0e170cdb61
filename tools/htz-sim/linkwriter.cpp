/*
 * Queues frames as one byte stream and writes them to the pseudo-terminal master from pump, which
 * runs on send, on the write notifier and on the PreciseTimer. send numbers the frames, applies
 * the requested losses and damage, and records where each frame ends. writeOnce sizes each piece
 * in pieceLimit, waits out pacing and fragment gaps on the timer, and falls back to the notifier
 * when the line is full. advance counts the frames whose end has been written, and that count
 * drives the hang-up and stall limits.
 */
#include "linkwriter.h"

#include "precisetimer.h"

#include <QSocketNotifier>

namespace sim {

namespace {
constexpr qint64 nsPerSecond = 1000000000;
constexpr qint64 nsPerMs = 1000000;
constexpr int pacedBatch = 32; // bytes written per wake-up when pacing without fragments
constexpr quint8 sumDamage = 0x5A;
constexpr quint8 lengthDamage = 0x40;
} // namespace

LinkWriter::LinkWriter(PtyMaster *port, const LinkOptions &options, QObject *parent)
    : QObject(parent)
    , port(port)
    , options(options)
    , writable(new QSocketNotifier(port->fd(), QSocketNotifier::Write, this))
    , later(new PreciseTimer(this))
    , corruptChoice(options.seed ^ 0xBAD5u)
{
    // Enabled only after a short or blocked write, so the loop is not woken while the line still
    // takes bytes.
    writable->setEnabled(false);
    connect(writable, &QSocketNotifier::activated, this, &LinkWriter::pump);
    connect(later, &PreciseTimer::timeout, this, &LinkWriter::pump);
}

void LinkWriter::send(const QList<QByteArray> &frames)
{
    send(frames, monotonicNs());
}

void LinkWriter::send(const QList<QByteArray> &frames, qint64 readyNs)
{
    if (frames.isEmpty() || holdsBack())
        return; // the line is about to hang up, or the instrument has stopped: nothing more goes out
    if (isIdle()) {
        // After an idle spell, pacing restarts at readyNs or now, whichever is earlier, but never
        // before the bytes already paced would have cleared the line; pacedBytes then counts from
        // that point.
        const qint64 lineFreeNs = paceStartNs + pacedBytes * nsPerSecond / bytesPerSecond;
        paceStartNs = qMax(qMin(readyNs, monotonicNs()), lineFreeNs);
        pacedBytes = 0;
    }
    for (const QByteArray &frame : frames) {
        const int number = ++queuedFrames;
        if (options.dropFrames.contains(number)) {
            if (log)
                log(QStringLiteral("frame %1 lost: %2")
                        .arg(number)
                        .arg(QString::fromLatin1(frame.left(8).toHex(' '))));
            continue;
        }
        const QByteArray bytes = withDamagedLength(corrupted(frame, number), number);
        if (queuedFrames == options.cutFrame)
            pauseAt = streamQueued + qBound(1, options.cutAfter, bytes.size() - 1);
        pending.append(bytes);
        streamQueued += bytes.size();
        frameEnds.append(streamQueued);
    }
    pump();
}

QByteArray LinkWriter::corrupted(const QByteArray &frame, int number)
{
    const bool chosen = options.corruptFrames.contains(number);
    const bool drawn = options.corrupt > 0 && corruptChoice.generateDouble() < options.corrupt;
    if (!chosen && !drawn)
        return frame;
    QByteArray damaged = frame;
    // Only the last byte changes; length and content stay as they were, and the log reports it as
    // a wrong sum.
    damaged[damaged.size() - 1] = static_cast<char>(damaged.at(damaged.size() - 1) ^ sumDamage);
    if (log)
        log(QStringLiteral("wrong sum on frame %1").arg(QString::fromLatin1(frame.left(8).toHex(' '))));
    return damaged;
}

// A flipped bit in the length byte of a short frame makes it promise 64 bytes more than it
// has: the program holds it, waiting for the rest, until later bytes prove it damaged.
QByteArray LinkWriter::withDamagedLength(const QByteArray &frame, int number) const
{
    // Frames shorter than three bytes have no byte at index 2 and go out unchanged.
    if (!options.damagedLengths.contains(number) || frame.size() < 3)
        return frame;
    QByteArray damaged = frame;
    damaged[2] = static_cast<char>(damaged.at(2) ^ lengthDamage);
    if (log)
        log(QStringLiteral("wrong length on frame %1").arg(QString::fromLatin1(frame.left(8).toHex(' '))));
    return damaged;
}

void LinkWriter::dropPending()
{
    if (!isIdle() && log)
        log(QStringLiteral("nobody listening: %1 byte(s) dropped").arg(queuedBytes()));
    // Counting every queued byte as written keeps streamWritten in step with streamQueued, so the
    // offsets of frames queued later still line up.
    streamWritten = streamQueued;
    frameEnds.clear();
    pending.clear();
    head = 0;
    pauseAt = -1;
    later->stop();
    writable->setEnabled(false);
}

void LinkWriter::pump()
{
    if (holdsBack())
        return;
    writable->setEnabled(false);
    while (!isIdle() && !holdsBack()) {
        if (!port->listenerPresent()) {
            dropPending();
            emit listenerLost();
            return;
        }
        if (!writeOnce())
            return;
    }
    if (limitReached)
        emit frameLimitReached();
}

// Writes one piece; false when the next piece has to wait for the line or the clock.
bool LinkWriter::writeOnce()
{
    const qint64 now = monotonicNs();
    if (now < notBeforeNs) {
        wakeAfterNs(notBeforeNs - now);
        return false;
    }
    const int piece = pieceLimit();
    const qint64 wait = paceWaitNs(piece);
    if (wait > 0) {
        wakeAfterNs(wait);
        return false;
    }
    int written = 0;
    const PtyMaster::Io io = port->write(pending.constData() + head, piece, &written);
    if (io == PtyMaster::Io::NoListener) {
        dropPending();
        emit listenerLost();
        return false;
    }
    advance(written);
    if (options.fragment > 0)
        notBeforeNs = now + fragmentGapMs * nsPerMs;
    // Exact equality holds because pieceLimit ends a piece at pauseAt.
    if (streamWritten == pauseAt) {
        pauseAt = -1;
        notBeforeNs = now + cutPauseMs * nsPerMs;
    }
    if (stalled) {
        if (log)
            log(QStringLiteral("stalling after %1 frames: %2 byte(s) never sent")
                    .arg(sentFrames)
                    .arg(queuedBytes()));
        dropPending();
        return false;
    }
    // A short or blocked write means the line is full; the notifier calls pump again once it
    // drains.
    if (io == PtyMaster::Io::WouldBlock || written < piece) {
        writable->setEnabled(true);
        return false;
    }
    return true;
}

int LinkWriter::pieceLimit() const
{
    qint64 piece = queuedBytes();
    // Stop at the end of the frame after which the line hangs up or the instrument stalls.
    const int lastFrame = options.hangupAfter > 0 ? options.hangupAfter : options.stallAfter;
    const int framesToGo = lastFrame - sentFrames;
    // Example: stallAfter 5 with 3 frames sent gives framesToGo 2, so the piece ends at the second
    // queued frame's end. Fewer queued frame ends than framesToGo leave the piece unlimited.
    if (lastFrame > 0 && framesToGo <= frameEnds.size())
        piece = qMin(piece, frameEnds.at(framesToGo - 1) - streamWritten);
    if (pauseAt > streamWritten)
        piece = qMin(piece, pauseAt - streamWritten);
    if (options.fragment > 0)
        piece = qMin<qint64>(piece, options.fragment);
    else if (options.pace)
        piece = qMin<qint64>(piece, pacedBatch);
    return static_cast<int>(piece);
}

qint64 LinkWriter::paceWaitNs(int piece) const
{
    if (!options.pace)
        return 0;
    // Time until the line could have carried the bytes paced so far plus this piece; zero or less
    // means write now.
    const qint64 due = paceStartNs + (pacedBytes + piece) * nsPerSecond / bytesPerSecond;
    return due - monotonicNs();
}

void LinkWriter::advance(int written)
{
    head += written;
    streamWritten += written;
    pacedBytes += written;
    while (!frameEnds.isEmpty() && frameEnds.first() <= streamWritten) {
        frameEnds.removeFirst();
        ++sentFrames;
    }
    // Compacts when everything is written, or when more than 65,536 bytes and over half the buffer
    // are done, so long queues are not shifted on every write.
    if (head == pending.size() || (head > (1 << 16) && head * 2 > pending.size())) {
        pending.remove(0, head);
        head = 0;
    }
    if (options.hangupAfter > 0 && sentFrames >= options.hangupAfter)
        limitReached = true;
    if (options.stallAfter > 0 && sentFrames >= options.stallAfter)
        stalled = true;
}

void LinkWriter::wakeAfterNs(qint64 ns)
{
    later->startAfterNs(ns);
}

} // namespace sim
