/*
 * Implements the exchanges answered by a single frame. SingleAnswerExchange runs the shared
 * sequence: onStart sends the preamble and the question, and damage or a stall with frames heard
 * asks the question again. A stall with nothing heard, or an interrupt, ends the exchange as
 * Interrupted. Subclasses supply the question, which frames they own and what an answer carries.
 * StoredNumbersExchange reports the stored range, and SettingsExchange sends the panel's writes
 * before its read and compares the block read back with them.
 */
#include "shortexchanges.h"

#include "protocol.h"
#include "recorddecoder.h"

ExchangeStep_T SingleAnswerExchange::onStart()
{
    // The first question counts as attempt one, so with kAnswerAttempts at 4 a damaged answer is
    // asked for again at most three times.
    m_attempts = 1;
    ExchangeStep_T step;
    // The preamble writes go out once, before the question; later retries resend only the
    // question.
    step.requests = preamble();
    step.requests << question();
    return step;
}

ExchangeStep_T SingleAnswerExchange::onDamage(const FrameCodec::Damage &)
{
    return askAgainOrGiveUp();
}

// Bytes came but no answer in them: it was lost on the line.
ExchangeStep_T SingleAnswerExchange::onStall(bool heard)
{
    if (heard)
        return askAgainOrGiveUp();
    TransferOutcome_T outcome;
    outcome.result = TransferResult::Interrupted;
    outcome.cause = InterruptCause::Stalled;
    outcome.expected = 1;
    return finish(outcome);
}

ExchangeStep_T SingleAnswerExchange::onInterrupt(InterruptCause cause)
{
    TransferOutcome_T outcome;
    outcome.result = TransferResult::Interrupted;
    outcome.cause = cause;
    outcome.expected = 1;
    return finish(outcome);
}

ExchangeStep_T SingleAnswerExchange::askAgainOrGiveUp()
{
    if (m_attempts < kAnswerAttempts) {
        ++m_attempts;
        ExchangeStep_T step;
        step.requests << question();
        return step;
    }
    TransferOutcome_T outcome;
    outcome.result = TransferResult::Damaged;
    outcome.expected = 1;
    return finish(outcome);
}

ExchangeStep_T SingleAnswerExchange::answered(TransferOutcome_T outcome)
{
    // Whatever the subclass filled in is kept, but the result and counts are forced to one
    // complete answer.
    outcome.result = TransferResult::Complete;
    outcome.received = 1;
    outcome.expected = 1;
    return finish(outcome);
}

StoredNumbersExchange::StoredNumbersExchange(TransferKind kind)
    : SingleAnswerExchange(kind)
{ }

QByteArray StoredNumbersExchange::question() const
{
    return kind() == TransferKind::PictureNumbers ? Protocol::storedPictureNumbers()
                                                  : Protocol::storedRecordNumbers();
}

bool StoredNumbersExchange::owns(const FrameCodec::Frame &frame) const
{
    const QByteArray &data = frame.data;
    // A record header answers either question; the no-pictures frame answers only the
    // picture-number question.
    if (frame.command == Protocol::RecordHeader)
        return data.at(0) == Protocol::kRecordMarker && data.size() >= Protocol::kRecordHeaderSize;
    return kind() == TransferKind::PictureNumbers && frame.command == Protocol::StoredPicture
        && Protocol::byteAt(data, 0) == Protocol::kPictureHeader
        && data.size() >= Protocol::kStoredPictureHeaderSize
        && Protocol::byteAt(data, 1) == Protocol::NoPictures;
}

ExchangeStep_T StoredNumbersExchange::onFrame(const FrameCodec::Frame &frame, qint64)
{
    TransferOutcome_T outcome;
    // For the no-pictures answer, firstStored and lastStored stay at their default of -1.
    if (frame.command == Protocol::RecordHeader) {
        const RecordHeader_T header = parseRecordHeader(frame.data);
        outcome.firstStored = header.startNumber;
        outcome.lastStored = header.endNumber;
    }
    return answered(outcome);
}

SettingsExchange::SettingsExchange()
    : SingleAnswerExchange(TransferKind::Settings)
{ }

QByteArray SettingsExchange::question() const
{
    return Protocol::readSettings();
}

QList<QByteArray> SettingsExchange::preamble() const
{
    QList<QByteArray> writes;
    // A plain read has no panel, so nothing is sent before the question.
    if (m_written) {
        for (const SettingsWrite_T &write : settingsWritePayloads(*m_written))
            writes << write.payload;
    }
    return writes;
}

bool SettingsExchange::owns(const FrameCodec::Frame &frame) const
{
    return frame.command == Protocol::SettingsBlock;
}

// A block too short to hold the settings is no answer: it came damaged.
ExchangeStep_T SettingsExchange::onFrame(const FrameCodec::Frame &frame, qint64)
{
    m_settings = parseSettingsBlock(frame.data);
    if (!m_settings)
        return onDamage({});
    // Recomputed on each answer; after a plain read the list is empty.
    m_notTaken = m_written ? settingsNotTaken(*m_written, *m_settings) : QList<SettingField>();
    return answered(TransferOutcome_T());
}
