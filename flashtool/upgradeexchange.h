#pragma once

#include "blockcoverage.h"
#include "upgradeoutcome.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace flashtool {

// How long the PC waits for the instrument.
struct UpgradeTimings
{
    // Bytes still missing and nothing new asked for this long, from the upgrade request or the
    // last request that added bytes: the instrument has stopped. Also how long a returned
    // instrument may take to tell its version.
    int stalledMs = 5000;
    // Every byte out: how long the instrument may take to restart (its port goes away) after the
    // last request, and again to come back once its port has gone.
    int returnMs = 30000;
    // Once back, the version is asked for again at this interval until it comes.
    int versionAskMs = 1000;
};

// A frame the exchange wants written, and what it is for.
struct UpgradeSend
{
    enum Kind { UpgradeRequest, BlockReply, VersionRequest };
    Kind kind = UpgradeRequest;
    QByteArray frame;
    quint16 blockNumber = 0; // BlockReply
    quint16 blockLength = 0;
};

// Why a write did not go out whole.
enum class WriteFailure {
    PortGone, // the line hung up or the port was closed meanwhile
    NotReading, // the instrument did not take the bytes within the port's time limit
    Other,
};

// One firmware upgrade from the PC's side, without a port or a clock of its own: it is fed the
// instrument's frames, what happened to its writes, what the port did and the time, and answers
// with frames to write, progress and, exactly once, its outcome.
//
// The upgrade is finished only when the instrument has come back: after the last byte it must
// restart (its port goes away), its port must come back and it must tell its firmware version.
// A status 3 before that means the image was rejected. Time is milliseconds on one monotonic
// clock.
class UpgradeExchange
{
public:
    // Where the upgrade stands; the connection looks for the returning port while Away.
    enum class Phase { Idle, Sending, Delivered, Away, Back, Ended };

    // Queues the upgrade request. versionBefore: what the instrument told before, or empty.
    void start(const QByteArray &image, quint32 crc, quint32 version, const QString &versionBefore,
        const UpgradeTimings &timings, qint64 nowMs);

    // A checked upgrade frame from the instrument (AA BB ... sum).
    void receive(const QByteArray &frame, qint64 nowMs);
    void written(const UpgradeSend &sent, qint64 nowMs);
    void writeFailed(const UpgradeSend &sent, WriteFailure failure, qint64 nowMs);
    // The port went away (hang-up, unplugged, restart).
    void portClosed(qint64 nowMs);
    // The port is open again after it went away.
    void portReopened(qint64 nowMs);
    void stoppedByUser();
    // Ends the upgrade when a deadline has passed, and asks again for the version when due.
    void tick(qint64 nowMs);

    // Frames to write now, in order; each is reported back through written or writeFailed.
    QList<UpgradeSend> takeSends();
    // The outcome, handed out once.
    std::optional<UpgradeOutcome> takeOutcome();

    Phase phase() const { return current; }
    bool running() const { return current != Phase::Idle && current != Phase::Ended; }
    bool awaitingPort() const { return current == Phase::Away; }
    // The next moment tick has something to do; only meaningful while running.
    qint64 nextDeadline() const;
    qint64 sentBytes() const { return coverage.covered(); }
    qint64 imageLength() const { return coverage.imageLength(); }
    int percent() const { return percentOf(sentBytes(), imageLength()); }
    // Block replies written since the last call.
    int takeAnsweredCount();

private:
    void answerBlockRequest(quint16 number, quint16 length);
    void queue(UpgradeSend::Kind kind, const QByteArray &payload, quint16 number = 0, quint16 length = 0);
    void askForVersion(qint64 nowMs);
    void end(UpgradeOutcome::Kind kind, UpgradeOutcome::Cause cause, int quietMs = 0);

    Phase current = Phase::Idle;
    UpgradeTimings timings;
    QByteArray image;
    BlockCoverage coverage;
    QString versionBefore;
    qint64 deadlineMs = 0; // of the current phase
    qint64 awayDeadlineMs = 0; // set when the port first goes away
    qint64 nextVersionAskMs = 0;
    QList<UpgradeSend> sends;
    std::optional<UpgradeOutcome> outcome;
    int answered = 0;
    UpgradeOutcome pending; // details the ending call fills in
};

} // namespace flashtool
