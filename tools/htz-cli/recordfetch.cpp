#include "recordfetch.h"

#include "linksession.h"
#include "recorddownload.h"
#include "serialhandle.h"

std::optional<TransferOutcome_T> runExchange(
    SerialHandle &handle, LinkSession &session, TransferKind kind, const std::function<bool()> &start)
{
    std::optional<TransferOutcome_T> outcome;
    const QMetaObject::Connection finished = QObject::connect(
        &handle, &SerialHandle::transferFinished, &handle, [&](const TransferOutcome_T &ended) {
            if (ended.kind != kind)
                return;
            outcome = ended;
            session.finish();
        });
    // The exchange keeps its own deadline and ends in its outcome, a closed port included.
    if (start())
        session.runUntilFinished();
    QObject::disconnect(finished);
    return outcome;
}

QString unanswered(const TransferOutcome_T &outcome, int timeoutMs)
{
    if (outcome.result == TransferResult::Damaged)
        return QStringLiteral("the instrument's answer came damaged each of the %1 times it was asked for")
            .arg(kAnswerAttempts);
    if (outcome.cause == InterruptCause::Disconnected)
        return QStringLiteral("the port closed: the instrument hung up or was unplugged");
    return QStringLiteral("no answer from the instrument for %1 s").arg(timeoutMs / 1000.0);
}

bool askForStoredRange(SerialHandle &handle, LinkSession &session, StoredRange *stored)
{
    const std::optional<TransferOutcome_T> outcome = runExchange(handle, session, TransferKind::RecordNumbers,
        [&] { return handle.askStoredNumbers(TransferKind::RecordNumbers); });
    if (!outcome)
        return false;
    if (!outcome->isComplete()) {
        session.fail(unanswered(*outcome, session.silenceMs()));
        return false;
    }
    *stored = { true, outcome->firstStored, outcome->lastStored };
    return true;
}

FetchedRecords fetchRecords(SerialHandle &handle, LinkSession &session, const QByteArray &request)
{
    FetchedRecords fetched;
    const QMetaObject::Connection records = QObject::connect(&handle, &SerialHandle::readFromDev, &handle,
        [&](const QByteArray &archive) { fetched.archive = archive; });
    fetched.outcome
        = runExchange(handle, session, TransferKind::Records, [&] { return handle.readRecords(request); });
    QObject::disconnect(records);
    return fetched;
}

QString shortfall(const TransferOutcome_T &outcome, int timeoutMs)
{
    const QString read = outcome.expected > 0
        ? QStringLiteral("%1 of %2 records read").arg(outcome.received).arg(outcome.expected)
        : QStringLiteral("no records read");
    QString text;
    switch (outcome.cause) {
    case InterruptCause::Disconnected:
        text = QStringLiteral("the port closed: the instrument hung up or was unplugged; %1").arg(read);
        break;
    case InterruptCause::Stalled:
        text = QStringLiteral("no progress from the instrument for %1 s; %2")
                   .arg(timeoutMs / 1000.0)
                   .arg(read);
        break;
    default:
        text = outcome.expected > 0
            ? QStringLiteral("%1 after asking %2 more times").arg(read).arg(RecordDownload::kRefetchRounds)
            : QStringLiteral("the instrument's answer could not be read");
        break;
    }
    if (!outcome.missing.isEmpty())
        text += QStringLiteral("; missing numbers %1").arg(numberRuns(outcome.missing, 1000));
    return text;
}
