/*
 * Drives one exchange through its virtual hooks. start() resets the outcome and calls onStart();
 * frame(), damaged(), tick() and interrupt() reach a hook only while running. Every step goes
 * through settle(), which restarts the stall clock on progress or a request and stops the exchange
 * once a step says finished.
 */
#include "exchange.h"

// Later requests and messages follow earlier ones; percent is replaced only when the later step
// sets one, and flags stay set once either step sets them.
void ExchangeStep_T::append(const ExchangeStep_T &later)
{
    requests += later.requests;
    messages += later.messages;
    if (later.percent >= 0)
        percent = later.percent;
    progress = progress || later.progress;
    finished = finished || later.finished;
}

Exchange::Exchange(TransferKind kind)
{
    m_outcome.kind = kind;
}

ExchangeStep_T Exchange::start(qint64 now)
{
    const TransferKind kind = m_outcome.kind;
    m_outcome = TransferOutcome_T();
    m_outcome.kind = kind;
    m_running = true;
    m_heard = false;
    m_askedDuringBurst = false;
    m_progressAt = now;
    return settle(onStart(), now);
}

void Exchange::abandon()
{
    m_running = false;
    onAbandon();
}

void Exchange::heard(qint64 now)
{
    m_now = now;
    m_heard = true;
    m_askedDuringBurst = false;
}

ExchangeStep_T Exchange::frame(const FrameCodec::Frame &frame, qint64 now)
{
    if (!m_running)
        return {};
    return settle(onFrame(frame, now), now);
}

ExchangeStep_T Exchange::damaged(qint64 now, const FrameCodec::Damage &damage)
{
    if (!m_running)
        return {};
    ExchangeStep_T step = settle(onDamage(damage), now);
    // Set after settle(), which may have cleared it, so a damaged slice always counts as heard for
    // the next stall.
    m_heard = true;
    return step;
}

ExchangeStep_T Exchange::tick(qint64 now)
{
    if (!m_running)
        return {};
    if (now >= ownDeadline())
        return settle(onOwnDeadline(), now);
    // With a 3000 ms stall and progress at 1000, a tick at 3500 returns nothing and one at 4000
    // calls onStall().
    if (now - m_progressAt < m_stallMs)
        return {};
    return settle(onStall(m_heard), now);
}

ExchangeStep_T Exchange::interrupt(InterruptCause cause)
{
    if (!m_running)
        return {};
    // No time is passed in, so the last time seen by heard() or settle() is used.
    return settle(onInterrupt(cause), m_now);
}

qint64 Exchange::deadline() const
{
    if (!m_running)
        return kNoDeadline;
    return qMin(ownDeadline(), m_progressAt + m_stallMs);
}

ExchangeStep_T Exchange::finish(const TransferOutcome_T &outcome)
{
    const TransferKind kind = m_outcome.kind;
    m_outcome = outcome;
    m_outcome.kind = kind;
    ExchangeStep_T step;
    step.finished = true;
    return step;
}

// A request or progress starts the stall time again.
ExchangeStep_T Exchange::settle(ExchangeStep_T step, qint64 now)
{
    m_now = qMax(m_now, now);
    // A finishing step's requests are dropped, and with m_running false every later input returns
    // an empty step.
    if (step.finished) {
        m_running = false;
        step.requests.clear();
        return step;
    }
    if (!step.requests.isEmpty())
        m_askedDuringBurst = true;
    if (step.progress || !step.requests.isEmpty()) {
        m_progressAt = now;
        m_heard = false;
    }
    return step;
}
