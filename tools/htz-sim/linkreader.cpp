/*
 * Hands bytes read off the line on, either at once or, when paced, queued with a due time derived
 * from LinkWriter::bytesPerSecond. A PreciseTimer calls deliverDue, which emits every piece whose
 * time has come and rearms for the next one. lastDueNs chains the pieces so that none starts
 * before the previous one has arrived.
 */
#include "linkreader.h"

#include "linkwriter.h"
#include "precisetimer.h"

namespace sim {

namespace {
constexpr qint64 nsPerSecond = 1000000000;
} // namespace

LinkReader::LinkReader(bool pace, QObject *parent)
    : QObject(parent)
    , pace(pace)
    , timer(new PreciseTimer(this))
{
    connect(timer, &PreciseTimer::timeout, this, &LinkReader::deliverDue);
}

void LinkReader::take(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const qint64 now = monotonicNs();
    if (!pace) {
        emit arrived(bytes, now);
        return;
    }
    const qint64 start = qMax(now, lastDueNs);
    // Example: 266 bytes at 25,600 bytes/s is 266e9 / 25600 = 10,390,625 ns after the later of now
    // and the previous due time.
    lastDueNs = start + bytes.size() * nsPerSecond / LinkWriter::bytesPerSecond;
    pending.push_back({ bytes, lastDueNs });
    if (!timer->isActive())
        timer->startAfterNs(pending.front().dueNs - now);
}

void LinkReader::dropPending()
{
    pending.clear();
    timer->stop();
}

void LinkReader::deliverDue()
{
    // A receiver may close the line (dropPending) while handling a piece.
    while (!pending.empty() && pending.front().dueNs <= monotonicNs()) {
        const Piece piece = pending.front();
        pending.pop_front();
        emit arrived(piece.bytes, piece.dueNs);
    }
    if (!pending.empty() && !timer->isActive())
        timer->startAfterNs(pending.front().dueNs - monotonicNs());
}

} // namespace sim
