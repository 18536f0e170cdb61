#include "upgradetransfer.h"

namespace flashtool {

void UpgradeTransfer::start(qint64 imageLength, const UpgradeTimings &wanted, qint64 nowMs)
{
    state = State::Running;
    timings = wanted;
    coverage = BlockCoverage(imageLength);
    lastProgressMs = nowMs;
    lastReplyMs = nowMs;
    pending = UpgradeOutcome();
}

void UpgradeTransfer::replySent(quint16 number, quint16 length, qint64 nowMs)
{
    if (!running())
        return;
    // Asked again after the last byte went out: that reply was lost, so the quiet time that
    // means "finished" starts again. Before that, only new bytes count as progress: an
    // instrument asking for the same block over and over is not getting anywhere.
    lastReplyMs = nowMs;
    if (coverage.add(number, length))
        lastProgressMs = nowMs;
}

std::optional<UpgradeOutcome> UpgradeTransfer::unanswerable(quint16 number, quint16 length)
{
    pending.blockNumber = number;
    pending.blockLength = length;
    return end(UpgradeOutcome::Kind::Impossible, UpgradeOutcome::Cause::BlockTooLong);
}

std::optional<UpgradeOutcome> UpgradeTransfer::writeFailed(bool timedOut)
{
    return end(UpgradeOutcome::Kind::Interrupted,
        timedOut ? UpgradeOutcome::Cause::NotReading : UpgradeOutcome::Cause::WriteFailed);
}

std::optional<UpgradeOutcome> UpgradeTransfer::rejected(const QString &statusText)
{
    pending.statusText = statusText;
    return end(UpgradeOutcome::Kind::Rejected, UpgradeOutcome::Cause::StatusThree);
}

// The instrument restarts once it has checked the new image, which takes its USB port away.
std::optional<UpgradeOutcome> UpgradeTransfer::portClosed()
{
    if (coverage.complete())
        return end(UpgradeOutcome::Kind::Finished, UpgradeOutcome::Cause::InstrumentRestarted);
    return end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::PortLost);
}

// An instrument that restarts has stopped asking: one that asks and is gone before the answer is
// out never got it.
std::optional<UpgradeOutcome> UpgradeTransfer::portClosedWhileSending()
{
    return end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::PortLost);
}

std::optional<UpgradeOutcome> UpgradeTransfer::stoppedByUser()
{
    return end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::StoppedByUser);
}

std::optional<UpgradeOutcome> UpgradeTransfer::check(qint64 nowMs)
{
    if (!running())
        return std::nullopt;
    if (coverage.complete() && nowMs - lastReplyMs >= timings.finishedQuietMs) {
        pending.quietMs = timings.finishedQuietMs;
        return end(UpgradeOutcome::Kind::Finished, UpgradeOutcome::Cause::InstrumentDone);
    }
    if (!coverage.complete() && nowMs - lastProgressMs >= timings.stalledMs) {
        pending.quietMs = timings.stalledMs;
        return end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::NoRequests);
    }
    return std::nullopt;
}

std::optional<UpgradeOutcome> UpgradeTransfer::end(UpgradeOutcome::Kind kind, UpgradeOutcome::Cause cause)
{
    if (!running())
        return std::nullopt;
    state = State::Ended;
    UpgradeOutcome outcome = pending;
    outcome.kind = kind;
    outcome.cause = cause;
    outcome.sentBytes = coverage.covered();
    outcome.imageLength = coverage.imageLength();
    return outcome;
}

} // namespace flashtool
