/*
 * Runs one record download as an Exchange: onStart() hands the request to RecordDownload and sends
 * it, onFrame() routes header, values and end frames to it, and take() turns each
 * RecordDownload::Step into either the next requests or the finished outcome. m_endDueBy is the
 * only timing state. values() arms it once a request has all its records; onDamage() reads it,
 * ownDeadline() reports it and take() clears it. A lost end frame therefore closes the request
 * after kEndWaitMs rather than waiting for a stall.
 */
#include "recordexchange.h"

#include "linklogging.h"
#include "protocol.h"

namespace {

bool isHeader(const QByteArray &data)
{
    return data.at(0) == Protocol::kRecordMarker && data.size() >= Protocol::kRecordHeaderSize;
}

bool isEnd(const QByteArray &data)
{
    return data.at(0) == Protocol::kDownloadEnd;
}

} // namespace

RecordExchange::RecordExchange()
    : Exchange(TransferKind::Records)
{ }

bool RecordExchange::owns(const FrameCodec::Frame &frame) const
{
    // Under the header command both kinds of frame count: a header of full size that starts with
    // the record marker, or an end frame that starts with the download end code.
    if (frame.command == Protocol::RecordHeader)
        return isHeader(frame.data) || isEnd(frame.data);
    return frame.command == Protocol::RecordValues && frame.data.at(0) == Protocol::kRecordMarker
        && frame.data.size() >= Protocol::kRecordValuesSize;
}

ExchangeStep_T RecordExchange::onStart()
{
    m_download.start(m_request);
    m_endDueBy = kNoDeadline;
    ExchangeStep_T step;
    step.requests << m_request;
    return step;
}

ExchangeStep_T RecordExchange::onFrame(const FrameCodec::Frame &frame, qint64 now)
{
    const QByteArray &data = frame.data;
    if (frame.command == Protocol::RecordValues)
        return values(data, now);
    if (isHeader(data)) {
        const RecordHeader_T header = parseRecordHeader(data);
        if (!m_download.acceptHeader(header))
            qCDebug(lcLink) << "record header" << header.recordNumber << "answers no request: ignored";
        // It may open the answer to the next request of the round, its end frame lost.
        if (!m_download.requestAnsweredInFull())
            m_endDueBy = kNoDeadline;
        return {};
    }
    // Only an end frame gets this far, since owns() let through no other non-header frame under
    // the header command.
    if (askedDuringBurst()) {
        qCDebug(lcLink) << "end frame read before the request just sent (a repeat): ignored";
        return {};
    }
    return take(m_download.acceptEnd());
}

ExchangeStep_T RecordExchange::values(const QByteArray &data, qint64 now)
{
    switch (m_download.acceptValues(data)) {
    case RecordDownload::Values::NewRecord:
        break;
    case RecordDownload::Values::Repeated:
        qCDebug(lcLink) << "record" << m_download.lastNumber() << "sent again: kept once";
        return {};
    case RecordDownload::Values::Orphan:
        qCDebug(lcLink) << "values frame without its header: dropped";
        return {};
    case RecordDownload::Values::Ignored:
        return {};
    }
    ExchangeStep_T step;
    step.progress = true;
    const QString text = m_download.progressText(m_download.lastNumber());
    if (!text.isEmpty())
        step.messages << text;
    // Arms the end wait: a last record read at now 10000 makes the end frame due by 10500, and
    // onOwnDeadline() closes the request once that time passes.
    if (m_download.requestAnsweredInFull())
        m_endDueBy = now + kEndWaitMs;
    return step;
}

// While only the end frame is due, a damaged frame is most likely that end frame.
ExchangeStep_T RecordExchange::onDamage(const FrameCodec::Damage &)
{
    m_download.noteDamage();
    if (m_endDueBy != kNoDeadline)
        return take(m_download.endWithoutEndFrame());
    return {};
}

ExchangeStep_T RecordExchange::onOwnDeadline()
{
    qCDebug(lcLink) << "end frame lost: the request had all its records";
    return take(m_download.endWithoutEndFrame());
}

ExchangeStep_T RecordExchange::onStall(bool heard)
{
    return take(m_download.stalled(heard));
}

ExchangeStep_T RecordExchange::onInterrupt(InterruptCause cause)
{
    m_download.interrupt(cause);
    // interrupt() runs before take(), so the outcome that take() may read from the download
    // already holds the cause.
    return take({ {}, true });
}

void RecordExchange::onAbandon()
{
    m_download.clear();
    m_endDueBy = kNoDeadline;
}

ExchangeStep_T RecordExchange::take(const RecordDownload::Step &step)
{
    // Whatever the step, the end wait is over: a finished download has nothing due, and new
    // requests start their own wait from values().
    m_endDueBy = kNoDeadline;
    if (step.finished) {
        ExchangeStep_T finished = finish(m_download.outcome());
        finished.messages << QStringLiteral("     ");
        return finished;
    }
    ExchangeStep_T next;
    next.requests = step.requests;
    return next;
}
