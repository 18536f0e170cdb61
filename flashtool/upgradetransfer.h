#pragma once

#include "blockcoverage.h"
#include "upgradeoutcome.h"

#include <optional>

namespace flashtool {

// How long the PC waits for the instrument. The boot loader asks once more for a block it did
// not get 3 s after asking, then gives the upgrade up; it asks for nothing once it has the
// whole image, and restarts with it if it checks out.
struct UpgradeTimings
{
    // Every byte out and no request for this long: the instrument has the image (a lost last
    // reply would have been asked for again by now). Its 3 s, plus 2 s for the line and the
    // scheduling of both ends.
    int finishedQuietMs = 5000;
    // Bytes still missing and nothing new asked for this long, from the upgrade request or the
    // last request that added bytes: the instrument has stopped.
    int stalledMs = 5000;
};

// One upgrade from the PC's side: started with the upgrade request, fed with what happens to
// the block requests and with what the instrument and the port do, it knows the bytes sent and,
// once, how the upgrade ended. Time comes in as milliseconds on one monotonic clock. It is plain
// data: the connection calls it from both threads under its own lock.
//
// Each call that ends the upgrade returns its outcome, exactly once; later calls change nothing.
class UpgradeTransfer
{
public:
    void start(qint64 imageLength, const UpgradeTimings &timings, qint64 nowMs);
    // Between start and the outcome: block requests are answered only then.
    bool running() const { return state == State::Running; }
    qint64 sentBytes() const { return coverage.covered(); }
    qint64 imageLength() const { return coverage.imageLength(); }
    int percent() const { return percentOf(sentBytes(), imageLength()); }

    // The reply to a block request went out whole.
    void replySent(quint16 number, quint16 length, qint64 nowMs);
    // A block request no reply frame can carry.
    std::optional<UpgradeOutcome> unanswerable(quint16 number, quint16 length);
    // A write to the port failed; timedOut: the instrument did not take it within the limit.
    std::optional<UpgradeOutcome> writeFailed(bool timedOut);
    std::optional<UpgradeOutcome> rejected(const QString &statusText);
    std::optional<UpgradeOutcome> portClosed();
    // The port went away while a reply or the request was being written: what the instrument
    // had just asked for did not reach it, whatever went out before.
    std::optional<UpgradeOutcome> portClosedWhileSending();
    std::optional<UpgradeOutcome> stoppedByUser();
    // Ends the upgrade when the instrument has been quiet for too long.
    std::optional<UpgradeOutcome> check(qint64 nowMs);

private:
    enum class State { Idle, Running, Ended };

    std::optional<UpgradeOutcome> end(UpgradeOutcome::Kind kind, UpgradeOutcome::Cause cause);

    State state = State::Idle;
    UpgradeTimings timings;
    BlockCoverage coverage;
    qint64 lastProgressMs = 0; // the upgrade request, or the last reply that added bytes
    qint64 lastReplyMs = 0;
    UpgradeOutcome pending; // details the ending call fills in
};

} // namespace flashtool
