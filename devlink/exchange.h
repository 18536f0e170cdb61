#pragma once

#include "framecodec.h"
#include "transferoutcome.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <limits>

// What an exchange asks of its connection after one input.
struct ExchangeStep_T
{
    QList<QByteArray> requests; // payloads to send now, in this order
    QStringList messages; // progress texts for the status line, in order
    int percent = -1; // progress of a picture, -1 for none
    bool progress = false; // something new toward completion arrived
    bool finished = false; // outcome() is decided; comes exactly once per start()

    void append(const ExchangeStep_T &later);
};

constexpr qint64 kNoDeadline = std::numeric_limits<qint64>::max();

// One exchange with the instrument, from its first request to its one outcome. It is fed the
// frames it owns, the bursts of bytes as they come, damaged slices, the port closing and the
// current time (milliseconds on any steady clock), and answers with requests to send, progress
// and the outcome. It holds no port, no timer and no widget: the connection routes and sends,
// a test drives it with a clock of its own.
//
// Every exchange has a stall time: when nothing new toward completion came for that long, it
// decides. Bytes heard meanwhile (repeats, damaged frames, a frame still incomplete in the
// splitter) mean the instrument answered and something of it was lost, so what is missing is
// asked for again; silence means the instrument stopped answering.
class Exchange
{
public:
    explicit Exchange(TransferKind kind);
    virtual ~Exchange() = default;

    TransferKind kind() const { return m_outcome.kind; }
    bool isRunning() const { return m_running; }
    const TransferOutcome_T &outcome() const { return m_outcome; }
    void setStallMs(int ms) { m_stallMs = ms; }
    int stallMs() const { return m_stallMs; }

    ExchangeStep_T start(qint64 now);
    // Ends without an outcome and forgets what came (a new request replaces it).
    void abandon();

    // A burst of bytes came at `now`. Frames in it were sent before anything this exchange
    // asks while handling them, so they cannot answer it.
    void heard(qint64 now);
    // The splitter holds the beginning of a frame: the instrument is answering.
    void heldIncomplete() { m_heard = true; }
    // Whether a whole frame belongs to this exchange.
    virtual bool owns(const FrameCodec::Frame &frame) const = 0;
    ExchangeStep_T frame(const FrameCodec::Frame &frame, qint64 now);
    // A slice failed its checks: it may have been part of this exchange.
    ExchangeStep_T damaged(qint64 now, const FrameCodec::Damage &damage = {});
    // Acts on a deadline that has come.
    ExchangeStep_T tick(qint64 now);
    ExchangeStep_T interrupt(InterruptCause cause);
    // When tick() has something to decide next.
    qint64 deadline() const;

protected:
    virtual ExchangeStep_T onStart() = 0;
    virtual ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) = 0;
    virtual ExchangeStep_T onDamage(const FrameCodec::Damage &damage) = 0;
    // No progress for the stall time; `heard`: bytes came meanwhile.
    virtual ExchangeStep_T onStall(bool heard) = 0;
    virtual ExchangeStep_T onInterrupt(InterruptCause cause) = 0;
    // A deadline of the exchange's own (e.g. how long an end frame may still take).
    virtual qint64 ownDeadline() const { return kNoDeadline; }
    virtual ExchangeStep_T onOwnDeadline() { return {}; }
    virtual void onAbandon() { }

    // A request went out while this burst is handled: the rest of the burst answers an
    // earlier one.
    bool askedDuringBurst() const { return m_askedDuringBurst; }
    // Decides the outcome; the step says finished.
    ExchangeStep_T finish(const TransferOutcome_T &outcome);

private:
    ExchangeStep_T settle(ExchangeStep_T step, qint64 now);

    TransferOutcome_T m_outcome;
    bool m_running = false;
    int m_stallMs = 3000;
    qint64 m_progressAt = 0; // the last request or progress
    bool m_heard = false; // bytes came since then
    bool m_askedDuringBurst = false;
    qint64 m_now = 0;
};
