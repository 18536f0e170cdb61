#pragma once

#include "exchange.h"
#include "picturereceiver.h"

// The stored-picture transfer as one exchange: 33 01 01 or 33 02 first last, the pictures
// asked for again (PictureDownload decides which) and its one outcome.
class PictureExchange : public Exchange
{
public:
    PictureExchange();

    // The request start() sends: 33 01 01 or 33 02 first last.
    void setRequest(const QByteArray &request) { m_request = request; }
    bool owns(const FrameCodec::Frame &frame) const override;

    QList<int> pictureNumbers() const { return m_download.pictureNumbers(); }
    QList<QByteArray> pictures() const { return m_download.pictures(); }

protected:
    ExchangeStep_T onStart() override;
    ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) override;
    ExchangeStep_T onDamage(const FrameCodec::Damage &damage) override;
    ExchangeStep_T onStall(bool heard) override;
    ExchangeStep_T onInterrupt(InterruptCause cause) override;
    void onAbandon() override { m_download.clear(); }

private:
    ExchangeStep_T take(const PictureEvents_T &events);

    QByteArray m_request;
    PictureDownload m_download;
};
