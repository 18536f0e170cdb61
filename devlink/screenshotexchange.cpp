/*
 * Receives one screenshot that nothing asked for: ScreenshotReceiver assembles the frames. A
 * reported problem, a damaged frame, a stall or an interrupt ends the exchange through giveUp(),
 * which clears the receiver and records why. A whole picture finishes as one item received of one
 * expected, and progress is flagged only while the receiver gives a percent.
 */
#include "screenshotexchange.h"

#include "linklogging.h"
#include "protocol.h"

using Problem = ScreenshotReceiver::Problem;

ScreenshotExchange::ScreenshotExchange()
    : Exchange(TransferKind::Screenshot)
{ }

bool ScreenshotExchange::isStart(const FrameCodec::Frame &frame)
{
    return frame.command == Protocol::Screenshot
        && Protocol::byteAt(frame.data, 0) == Protocol::kPictureHeader
        && frame.data.size() >= Protocol::kScreenshotHeaderSize
        && Protocol::byteAt(frame.data, 1) == Protocol::ScreenshotStart;
}

bool ScreenshotExchange::owns(const FrameCodec::Frame &frame) const
{
    return frame.command == Protocol::Screenshot
        && Protocol::isPictureFrameData(frame.data, Protocol::kScreenshotHeaderSize);
}

ExchangeStep_T ScreenshotExchange::onStart()
{
    // Both are reset so that a restart by a new start header drops whatever the previous picture
    // left behind.
    m_receiver = ScreenshotReceiver();
    m_problem = Problem::None;
    return {};
}

ExchangeStep_T ScreenshotExchange::onFrame(const FrameCodec::Frame &frame, qint64)
{
    const ScreenshotReceiver::Events events = m_receiver.accept(frame.data);
    if (events.problem != Problem::None)
        return giveUp(events.problem, TransferResult::Incomplete);
    ExchangeStep_T step;
    if (events.finished) {
        TransferOutcome_T outcome;
        outcome.received = outcome.expected = 1;
        step = finish(outcome);
    }
    step.percent = events.percent;
    // A negative percent means the receiver has none to report, so no progress is flagged.
    step.progress = events.percent >= 0;
    return step;
}

ExchangeStep_T ScreenshotExchange::onDamage(const FrameCodec::Damage &)
{
    // A damaged chunk cannot be asked for again, so the whole picture is given up as incomplete.
    return giveUp(Problem::Short, TransferResult::Incomplete);
}

ExchangeStep_T ScreenshotExchange::onStall(bool)
{
    return giveUp(Problem::Short, TransferResult::Interrupted, InterruptCause::Stalled);
}

ExchangeStep_T ScreenshotExchange::onInterrupt(InterruptCause cause)
{
    return giveUp(Problem::Short, TransferResult::Interrupted, cause);
}

ExchangeStep_T ScreenshotExchange::giveUp(Problem problem, TransferResult result, InterruptCause cause)
{
    qCDebug(lcLink) << "screenshot given up:" << int(problem);
    m_receiver.clear();
    m_problem = problem;
    TransferOutcome_T outcome;
    outcome.result = result;
    outcome.cause = cause;
    outcome.expected = 1;
    return finish(outcome);
}
