#pragma once

// The exchanges answered by a single frame: the stored numbers (31 01 02, 33 01 02) and the
// settings (30 4E, after the single-setting writes when the panel is written). A damaged
// answer is asked for again a bounded number of times; then the outcome says it came damaged.

#include "exchange.h"
#include "settingsmessages.h"

#include <optional>

// Asked again after a damaged answer at most this often: a frame damaged four times in a row
// is a line that cannot carry the answer, not bad luck.
constexpr int kAnswerAttempts = 4;

class SingleAnswerExchange : public Exchange
{
public:
    using Exchange::Exchange;

protected:
    // The request that asks for the answer (again).
    virtual QByteArray question() const = 0;
    // What goes out before the first question (settings writes).
    virtual QList<QByteArray> preamble() const { return {}; }

    ExchangeStep_T onStart() override;
    ExchangeStep_T onDamage(const FrameCodec::Damage &damage) override;
    ExchangeStep_T onStall(bool heard) override;
    ExchangeStep_T onInterrupt(InterruptCause cause) override;
    ExchangeStep_T answered(TransferOutcome_T outcome);

private:
    ExchangeStep_T askAgainOrGiveUp();

    int m_attempts = 0;
};

// 31 01 02 or 33 01 02: the instrument answers with one record header carrying the first and
// last stored number, or (for pictures) with "no pictures".
class StoredNumbersExchange : public SingleAnswerExchange
{
public:
    explicit StoredNumbersExchange(TransferKind kind);
    bool owns(const FrameCodec::Frame &frame) const override;

protected:
    QByteArray question() const override;
    ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) override;
};

// 30 4E, with the single-setting writes of a panel before it when one is set: the block read
// back tells which settings the instrument did not take.
class SettingsExchange : public SingleAnswerExchange
{
public:
    SettingsExchange();
    // The panel to write before reading back, or none for a plain read.
    void setWritten(const std::optional<SettingsPanel_T> &panel) { m_written = panel; }
    bool isWrite() const { return m_written.has_value(); }
    bool owns(const FrameCodec::Frame &frame) const override;

    const std::optional<DeviceSettings_T> &settings() const { return m_settings; }
    // After a write: the settings the instrument did not take.
    const QList<SettingField> &notTaken() const { return m_notTaken; }

protected:
    QByteArray question() const override;
    QList<QByteArray> preamble() const override;
    ExchangeStep_T onFrame(const FrameCodec::Frame &frame, qint64 now) override;

private:
    std::optional<SettingsPanel_T> m_written;
    std::optional<DeviceSettings_T> m_settings;
    QList<SettingField> m_notTaken;
};
