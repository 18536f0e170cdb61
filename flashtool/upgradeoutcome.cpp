#include "upgradeoutcome.h"

namespace flashtool {

namespace {

QString seconds(int ms)
{
    return QString::number(ms / 1000.0);
}

QString interruptionCause(const UpgradeOutcome &outcome)
{
    switch (outcome.cause) {
    case UpgradeOutcome::Cause::PortLost:
        return QStringLiteral("the port closed: the instrument hung up or was unplugged");
    case UpgradeOutcome::Cause::NoRequests:
        return QStringLiteral("no block request from the instrument for %1 s").arg(seconds(outcome.quietMs));
    case UpgradeOutcome::Cause::NotReading:
        return QStringLiteral("the instrument stopped reading the line");
    case UpgradeOutcome::Cause::StoppedByUser:
        return QStringLiteral("stopped by the user");
    default:
        return QStringLiteral("writing to the port failed");
    }
}

} // namespace

int percentOf(qint64 sent, qint64 total)
{
    return total > 0 ? int(sent * 100 / total) : 0;
}

int UpgradeOutcome::percent() const
{
    return percentOf(sentBytes, imageLength);
}

QString describeOutcome(const UpgradeOutcome &outcome)
{
    switch (outcome.kind) {
    case UpgradeOutcome::Kind::Finished:
        return outcome.cause == UpgradeOutcome::Cause::InstrumentRestarted
            ? QStringLiteral("upgrade finished: the instrument fetched all %1 bytes and restarted")
                  .arg(outcome.imageLength)
            : QStringLiteral("upgrade finished: the instrument fetched all %1 bytes and asked for nothing "
                             "more for %2 s")
                  .arg(outcome.imageLength)
                  .arg(seconds(outcome.quietMs));
    case UpgradeOutcome::Kind::Rejected:
        return QStringLiteral("the instrument rejected the image: %1 (firmware verification error)")
            .arg(outcome.statusText.isEmpty() ? QStringLiteral("status 3") : outcome.statusText);
    case UpgradeOutcome::Kind::Interrupted:
        return QStringLiteral("upgrade interrupted at %1 % (%2): reconnect the instrument and upgrade again")
            .arg(outcome.percent())
            .arg(interruptionCause(outcome));
    case UpgradeOutcome::Kind::Impossible:
        return QStringLiteral("upgrade stopped: the instrument asked for block %1 of %2 bytes, more than a "
                              "reply can carry (%3)")
            .arg(outcome.blockNumber)
            .arg(outcome.blockLength)
            .arg(largestReplyBlock);
    }
    return QString();
}

} // namespace flashtool
