#include "upgradeexchange.h"

#include "upgradeprotocol.h"

#include <utility>

namespace flashtool {

void UpgradeExchange::start(const QByteArray &firmware, quint32 crc, quint32 version,
    const QString &versionTold, const UpgradeTimings &wanted, qint64 nowMs)
{
    current = Phase::Sending;
    timings = wanted;
    image = firmware;
    coverage = BlockCoverage(firmware.size());
    versionBefore = versionTold;
    deadlineMs = nowMs + timings.stalledMs;
    sends.clear();
    outcome.reset();
    answered = 0;
    pending = UpgradeOutcome();
    queue(UpgradeSend::UpgradeRequest, payloads::upgradeRequest(quint32(firmware.size()), crc, version));
}

void UpgradeExchange::receive(const QByteArray &frame, qint64)
{
    if (!running())
        return;
    const IncomingMessage message = parseMessage(messageData(frame));
    if (message.kind == IncomingMessage::BlockRequest) {
        // Once the port has gone, the image is the instrument's: a returned boot loader that
        // asks again gets nothing, and its version tells whether the upgrade took.
        if (current == Phase::Sending || current == Phase::Delivered)
            answerBlockRequest(message.blockNumber, message.blockLength);
        return;
    }
    if (message.kind != IncomingMessage::Notice)
        return;
    if (message.type == notice::status) {
        pending.statusText = message.info;
        end(UpgradeOutcome::Kind::Rejected, UpgradeOutcome::Cause::StatusThree);
    } else if (message.type == notice::firmwareVersion && current == Phase::Back) {
        // The port reopened empty, so this answer comes from the instrument as it is now.
        pending.versionAfter = message.info;
        end(UpgradeOutcome::Kind::Finished, UpgradeOutcome::Cause::InstrumentReturned);
    }
}

void UpgradeExchange::answerBlockRequest(quint16 number, quint16 length)
{
    const QByteArray payload = payloads::blockReply(image, number, length);
    if (frames::buildFrame(payload).isEmpty()) {
        pending.blockNumber = number;
        pending.blockLength = length;
        end(UpgradeOutcome::Kind::Impossible, UpgradeOutcome::Cause::BlockTooLong);
        return;
    }
    queue(UpgradeSend::BlockReply, payload, number, length);
}

void UpgradeExchange::queue(UpgradeSend::Kind kind, const QByteArray &payload, quint16 number, quint16 length)
{
    UpgradeSend send;
    send.kind = kind;
    send.frame = frames::buildFrame(payload);
    send.blockNumber = number;
    send.blockLength = length;
    sends.append(send);
}

void UpgradeExchange::written(const UpgradeSend &sent, qint64 nowMs)
{
    if (sent.kind != UpgradeSend::BlockReply || (current != Phase::Sending && current != Phase::Delivered))
        return;
    ++answered;
    // Only new bytes are progress: an instrument asking for the same block over and over is
    // not getting anywhere. After the last byte, any request asked again puts the wait for the
    // restart off: that reply was lost.
    const bool added = coverage.add(sent.blockNumber, sent.blockLength);
    if (current == Phase::Sending && added)
        deadlineMs = nowMs + timings.stalledMs;
    if (coverage.complete()) {
        current = Phase::Delivered;
        deadlineMs = nowMs + timings.returnMs;
    }
}

void UpgradeExchange::writeFailed(const UpgradeSend &sent, WriteFailure failure, qint64 nowMs)
{
    if (!running())
        return;
    if (failure == WriteFailure::PortGone) {
        portClosed(nowMs);
        return;
    }
    // A version request that did not get out is asked again; a reply the instrument waits for
    // ends the upgrade.
    if (sent.kind == UpgradeSend::VersionRequest || current == Phase::Away || current == Phase::Back)
        return;
    end(UpgradeOutcome::Kind::Interrupted,
        failure == WriteFailure::NotReading ? UpgradeOutcome::Cause::NotReading
                                            : UpgradeOutcome::Cause::WriteFailed);
}

void UpgradeExchange::portClosed(qint64 nowMs)
{
    switch (current) {
    case Phase::Sending:
        end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::PortLost);
        break;
    case Phase::Delivered:
        // The instrument restarts once it has checked the image, which takes its USB port away.
        awayDeadlineMs = nowMs + timings.returnMs;
        current = Phase::Away;
        deadlineMs = awayDeadlineMs;
        break;
    case Phase::Back:
        // Gone again before it told its version: the first wait for its return still holds.
        current = Phase::Away;
        deadlineMs = awayDeadlineMs;
        break;
    default:
        break;
    }
    sends.clear();
}

void UpgradeExchange::portReopened(qint64 nowMs)
{
    if (current != Phase::Away)
        return;
    current = Phase::Back;
    deadlineMs = nowMs + timings.stalledMs;
    askForVersion(nowMs);
}

void UpgradeExchange::askForVersion(qint64 nowMs)
{
    queue(UpgradeSend::VersionRequest, payloads::deviceInfoRequest());
    nextVersionAskMs = nowMs + timings.versionAskMs;
}

void UpgradeExchange::stoppedByUser()
{
    if (current == Phase::Sending)
        end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::StoppedByUser);
    else
        end(UpgradeOutcome::Kind::Unconfirmed, UpgradeOutcome::Cause::StoppedByUser);
}

void UpgradeExchange::tick(qint64 nowMs)
{
    if (!running())
        return;
    if (nowMs >= deadlineMs) {
        if (current == Phase::Sending)
            end(UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Cause::NoRequests, timings.stalledMs);
        else
            end(UpgradeOutcome::Kind::Unconfirmed, UpgradeOutcome::Cause::NotBack,
                current == Phase::Back ? timings.stalledMs : timings.returnMs);
        return;
    }
    if (current == Phase::Back && nowMs >= nextVersionAskMs)
        askForVersion(nowMs);
}

qint64 UpgradeExchange::nextDeadline() const
{
    return current == Phase::Back ? qMin(deadlineMs, nextVersionAskMs) : deadlineMs;
}

QList<UpgradeSend> UpgradeExchange::takeSends()
{
    return std::exchange(sends, {});
}

std::optional<UpgradeOutcome> UpgradeExchange::takeOutcome()
{
    return std::exchange(outcome, std::nullopt);
}

int UpgradeExchange::takeAnsweredCount()
{
    return std::exchange(answered, 0);
}

void UpgradeExchange::end(UpgradeOutcome::Kind kind, UpgradeOutcome::Cause cause, int quietMs)
{
    if (!running())
        return;
    current = Phase::Ended;
    sends.clear();
    UpgradeOutcome ended = pending;
    ended.kind = kind;
    ended.cause = cause;
    ended.quietMs = quietMs;
    ended.sentBytes = coverage.covered();
    ended.imageLength = coverage.imageLength();
    ended.versionBefore = versionBefore;
    outcome = ended;
}

} // namespace flashtool
