#include "recordfetch.h"

#include "linksession.h"
#include "recorddownload.h"
#include "serialhandle.h"

bool askForStoredRange(SerialHandle &handle, LinkSession &session, StoredRange *stored)
{
    const QMetaObject::Connection report
        = QObject::connect(&handle, &SerialHandle::updateStartEndNumber, &handle, [&](int start, int end) {
              *stored = { true, start, end };
              session.finish();
          });
    handle.send(QByteArray::fromHex("310102"));
    const bool reported = session.run();
    QObject::disconnect(report);
    return reported;
}

FetchedRecords fetchRecords(SerialHandle &handle, LinkSession &session, const QByteArray &request)
{
    FetchedRecords fetched;
    const QMetaObject::Connection records = QObject::connect(&handle, &SerialHandle::readFromDev, &handle,
        [&](const QByteArray &archive) { fetched.archive = archive; });
    const QMetaObject::Connection finished = QObject::connect(
        &handle, &SerialHandle::transferFinished, &handle, [&](const TransferOutcome_T &outcome) {
            if (outcome.kind != TransferKind::Records)
                return;
            fetched.outcome = outcome;
            session.finish();
        });
    handle.send(request);
    // The download keeps its own deadline and ends in its outcome, a closed port included.
    session.runUntilFinished();
    QObject::disconnect(records);
    QObject::disconnect(finished);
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
