#pragma once

#include "archive.h"
#include "exchange.h"
#include "recorddownload.h"

// The record download as one exchange: 31 01 01 or 31 02 first last, the records asked for
// again (RecordDownload decides which), and the wait for each request's end frame.
class RecordExchange : public Exchange
{
public:
    // A request whose records all came is over once its end frame comes, which the instrument
    // sends right after the last record. It is waited for this long, so that it cannot be taken
    // for the answer to the next request; past it, it was lost on the line.
    static constexpr int kEndWaitMs = 500;

    RecordExchange();

    // The request start() sends: 31 01 01 or 31 02 first last.
    void setRequest(const QByteArray &request) { m_request = request; }
    bool owns(const FrameCodec::Frame &frame) const override;

    // The records that arrived whole (see RecordDownload::archive).
    Archive_T archive() const { return m_download.archive(); }

protected:
    ExchangeStep_T onStart() override;
    ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) override;
    ExchangeStep_T onDamage(const FrameCodec::Damage &damage) override;
    ExchangeStep_T onStall(bool heard) override;
    ExchangeStep_T onInterrupt(InterruptCause cause) override;
    qint64 ownDeadline() const override { return m_endDueBy; }
    ExchangeStep_T onOwnDeadline() override;
    void onAbandon() override;

private:
    ExchangeStep_T values(const QByteArray &data, qint64 now);
    ExchangeStep_T take(const RecordDownload::Step &step);

    QByteArray m_request;
    RecordDownload m_download;
    qint64 m_endDueBy = kNoDeadline; // the request in flight had all its records
};
