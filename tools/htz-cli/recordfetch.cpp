/*
 * Runs request-and-answer exchanges with the instrument. Each exchange listens on the handle's
 * transferFinished signal, starts the request, and turns the session's loop until an outcome of
 * the right kind arrives. askForStoredRange and fetchRecords both go through runExchange.
 * fetchRecords also keeps the archive bytes that readFromDev delivers. Every connection is removed
 * before its function returns, so later signals cannot write into locals that no longer exist.
 */
#include "recordfetch.h"

#include "linksession.h"
#include "outcomelanguage.h"
#include "serialhandle.h"

std::optional<TransferOutcome_T> runExchange(
    SerialHandle &handle, LinkSession &session, TransferKind kind, const std::function<bool()> &start)
{
    std::optional<TransferOutcome_T> outcome;
    const QMetaObject::Connection finished = QObject::connect(
        &handle, &SerialHandle::transferFinished, &handle, [&](const TransferOutcome_T &ended) {
            // Outcomes of other transfer kinds are passed over, so an unrelated exchange ending
            // cannot stop this one.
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

bool askForStoredRange(SerialHandle &handle, LinkSession &session, StoredRange *stored)
{
    const std::optional<TransferOutcome_T> outcome = runExchange(handle, session, TransferKind::RecordNumbers,
        [&] { return handle.askStoredNumbers(TransferKind::RecordNumbers); });
    if (!outcome)
        return false;
    if (!outcome->isComplete()) {
        session.fail(cliWording(session.silenceMs()).storedNumbersProblem(*outcome));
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
