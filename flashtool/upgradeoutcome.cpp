/*
 * Turns an UpgradeOutcome into the one-line text shown to the user: describeOutcome picks a
 * sentence by kind, filling in version, status text, percentage or block figures, and for
 * interruptions asks interruptionCause for the reason.
 */
#include "upgradeoutcome.h"

namespace flashtool {

namespace {

QString seconds(int ms)
{
    // 5000 gives "5", 2500 gives "2.5".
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
    // WriteFailed and any other cause end up here.
    default:
        return QStringLiteral("writing to the port failed");
    }
}

} // namespace

int percentOf(qint64 sent, qint64 total)
{
    // Integer division truncates: 999 of 1000 bytes is 99, so 100 shows only once every byte is
    // covered; a zero total gives 0 instead of dividing by zero.
    return total > 0 ? int(sent * 100 / total) : 0;
}

int UpgradeOutcome::percent() const
{
    return percentOf(sentBytes, imageLength);
}

bool UpgradeOutcome::sameVersion() const
{
    // An empty earlier version never counts as the same, since there was nothing to compare.
    return kind == Kind::Finished && !versionBefore.isEmpty() && versionBefore == versionAfter;
}

QString describeOutcome(const UpgradeOutcome &outcome)
{
    switch (outcome.kind) {
    case UpgradeOutcome::Kind::Finished: {
        const QString restarted
            = QStringLiteral("upgrade finished: the instrument restarted with firmware version %1")
                  .arg(outcome.versionAfter);
        if (!outcome.sameVersion())
            return restarted;
        return restarted
            + QStringLiteral(
                ", the version it had before: the same image again, or an upgrade that did not take");
    }
    case UpgradeOutcome::Kind::Unconfirmed:
        return QStringLiteral(
            "all blocks sent; the instrument has not come back, so the upgrade is unconfirmed");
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
    // Reached only for a kind value outside the listed ones.
    return QString();
}

} // namespace flashtool
