#pragma once

#include "exchange.h"
#include "picturereceiver.h"

// The screenshot as one exchange. Nothing asks for it: the instrument sends it on its own, and
// its start header starts the exchange (again, when one was running). It ends whole with the end
// header, or given up: announced too large, short, long, no picture, no new bytes for the stall
// time, the port closed, a frame damaged meanwhile. Nothing can be asked for again, and a
// damaged chunk with another sent twice would make up the announced size with the wrong bytes.
class ScreenshotExchange : public Exchange
{
public:
    ScreenshotExchange();

    // A start header with its whole name and size.
    static bool isStart(const FrameCodec::Frame &frame);
    bool owns(const FrameCodec::Frame &frame) const override;

    // Why the last screenshot was given up (None when it came whole).
    ScreenshotReceiver::Problem problem() const { return m_problem; }
    const QString &name() const { return m_receiver.name(); }
    const QByteArray &bytes() const { return m_receiver.bytes(); }

protected:
    ExchangeStep_T onStart() override;
    ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) override;
    ExchangeStep_T onDamage(const FrameCodec::Damage &) override;
    ExchangeStep_T onStall(bool heard) override;
    ExchangeStep_T onInterrupt(InterruptCause cause) override;

private:
    ExchangeStep_T giveUp(ScreenshotReceiver::Problem problem, TransferResult result,
        InterruptCause cause = InterruptCause::None);

    ScreenshotReceiver m_receiver;
    ScreenshotReceiver::Problem m_problem = ScreenshotReceiver::Problem::None;
};
