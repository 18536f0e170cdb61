/*
 * Wraps PictureDownload as one exchange. onStart starts the download with the configured request
 * and sends that request. Owned frames, damage, stalls and interrupts are handed to the download,
 * and take turns its events into a step. An end-of-pictures header seen while askedDuringBurst()
 * is true is dropped before it reaches the download.
 */
#include "pictureexchange.h"

#include "linklogging.h"
#include "protocol.h"

namespace {

bool isHeader(const QByteArray &data)
{
    return Protocol::byteAt(data, 0) == Protocol::kPictureHeader;
}

// A header that closes a request: the end of the pictures, or none there.
bool endsRequest(const QByteArray &data)
{
    // Byte 1 of a picture header holds its state.
    const quint8 state = Protocol::byteAt(data, 1);
    return isHeader(data) && (state == Protocol::PicturesEnd || state == Protocol::NoPictures);
}

} // namespace

PictureExchange::PictureExchange()
    : Exchange(TransferKind::Pictures)
{ }

bool PictureExchange::owns(const FrameCodec::Frame &frame) const
{
    return frame.command == Protocol::StoredPicture
        && Protocol::isPictureFrameData(frame.data, Protocol::kStoredPictureHeaderSize);
}

ExchangeStep_T PictureExchange::onStart()
{
    m_download.start(m_request);
    ExchangeStep_T step;
    step.requests << m_request;
    return step;
}

ExchangeStep_T PictureExchange::onFrame(const FrameCodec::Frame &frame, qint64)
{
    if (askedDuringBurst() && endsRequest(frame.data)) {
        qCDebug(lcLink) << "end of pictures read before the request just sent (a repeat): ignored";
        return {};
    }
    const PictureEvents_T events = m_download.accept(frame.data);
    if (events.ignored)
        qCDebug(lcLink) << "picture frame answers nothing outstanding: ignored";
    return take(events);
}

ExchangeStep_T PictureExchange::onDamage(const FrameCodec::Damage &damage)
{
    // Damage only changes the download's state; nothing is sent or reported here.
    m_download.noteDamage(damage);
    return {};
}

ExchangeStep_T PictureExchange::onStall(bool heard)
{
    return take(m_download.stalled(heard));
}

ExchangeStep_T PictureExchange::onInterrupt(InterruptCause cause)
{
    return take(m_download.interrupt(cause));
}

ExchangeStep_T PictureExchange::take(const PictureEvents_T &events)
{
    // A finished download ends the exchange with its outcome; any re-request, message and progress
    // from the same events are added to that step.
    ExchangeStep_T step = events.finished ? finish(m_download.outcome()) : ExchangeStep_T();
    if (!events.request.isEmpty())
        step.requests << events.request;
    if (events.hasMessage)
        step.messages << events.message;
    step.percent = events.percent;
    step.progress = events.progress;
    return step;
}
