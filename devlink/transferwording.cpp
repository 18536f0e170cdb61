/*
 * Turns a TransferOutcome_T into one translated line for the user. describe dispatches on the
 * kind. records and pictures build a base clause from the result and append clauses for missing,
 * repeated or refused numbers. interruption adds the cause, while runs and seconds format the
 * number lists and the stall time. Plural forms are chosen by the count passed as the third
 * argument to tr.
 */
#include "transferwording.h"

#include "shortexchanges.h"

TransferWording::TransferWording(int stallMs, int numberRuns)
    : m_stallMs(stallMs)
    , m_numberRuns(numberRuns)
{ }

QString TransferWording::describe(const TransferOutcome_T &outcome) const
{
    switch (outcome.kind) {
    case TransferKind::Records:
        return records(outcome);
    case TransferKind::Pictures:
        return pictures(outcome);
    // Settings outcomes are worded as a plain read here; the read-back after a write needs
    // settingsProblem called with afterWrite set.
    case TransferKind::Settings:
        return settingsProblem(outcome);
    case TransferKind::RecordNumbers:
    case TransferKind::PictureNumbers:
        // The two stored-number kinds, and any kind not handled above, reach storedNumbersProblem.
        break;
    }
    return storedNumbersProblem(outcome);
}

QString TransferWording::records(const TransferOutcome_T &outcome) const
{
    const int read = outcome.received;
    const int expected = outcome.expected;
    if (outcome.result == TransferResult::Complete) {
        if (read == 0)
            return tr("仪器上没有记录");
        QString text = tr("已读取 %1 条记录", nullptr, read).arg(read);
        if (!outcome.repeated.isEmpty())
            text += tr("（编号 %1 重复发送，只保留一次）").arg(runs(outcome.repeated));
        return text;
    }
    if (outcome.result == TransferResult::Incomplete) {
        // With expected 0 nothing was announced, so a dedicated text replaces an "N/0" count.
        if (expected == 0)
            return tr("仪器的回应无法读取，没有读取到记录");
        return tr("已读取 %1/%2 条记录，缺少编号 %3", nullptr, outcome.missing.size())
            .arg(read)
            .arg(expected)
            .arg(runs(outcome.missing));
    }
    // Any result other than Complete or Incomplete lands here; a cause of None leaves the read
    // clause unchanged.
    QString text = interruption(
        outcome, expected == 0 ? tr("没有读取到记录") : tr("已读取 %1/%2 条记录").arg(read).arg(expected));
    if (!outcome.missing.isEmpty())
        text += tr("，缺少编号 %1", nullptr, outcome.missing.size()).arg(runs(outcome.missing));
    return text;
}

QString TransferWording::pictures(const TransferOutcome_T &outcome) const
{
    const int read = outcome.received;
    QString text;
    // When pictures were refused and none were read, the text says none were read rather than that
    // the instrument holds none.
    if (outcome.result == TransferResult::Complete && read == 0)
        text = outcome.refused.isEmpty() ? tr("仪器上没有图片") : tr("没有读取到图片");
    else if (outcome.result == TransferResult::Complete)
        text = tr("已读取 %1 张图片", nullptr, read).arg(read);
    else if (outcome.result == TransferResult::Incomplete)
        text = tr("已读取 %1/%2 张图片").arg(read).arg(outcome.expected);
    else
        text = interruption(outcome, tr("已读取 %1 张图片", nullptr, read).arg(read));
    // Clauses follow the base text in a fixed order: may-follow, missing, unnamed lost, refused.
    if (outcome.moreMayFollow)
        text += outcome.stoppedAfter < 0
            ? tr("，在第一张图片之前中断，仪器上可能还有图片")
            : tr("，在编号 %1 的图片之后中断，仪器上可能还有更多图片").arg(outcome.stoppedAfter);
    if (!outcome.missing.isEmpty())
        text
            += tr("，编号 %1 的图片没有完整读取", nullptr, outcome.missing.size()).arg(runs(outcome.missing));
    if (outcome.unnamedLost)
        text += tr("，另有编号没有读到的图片也缺少");
    if (!outcome.refused.isEmpty())
        text += tr("，编号 %1 的图片不是可以显示的图片，或尺寸过大，已拒绝", nullptr, outcome.refused.size())
                    .arg(runs(outcome.refused));
    return text;
}

// "N of M read" followed by why the transfer stopped.
QString TransferWording::interruption(const TransferOutcome_T &outcome, const QString &read) const
{
    // Cancelled puts the cancellation before the count; Disconnected and Stalled put the cause
    // after it.
    switch (outcome.cause) {
    case InterruptCause::Disconnected:
        return tr("%1，仪器已断开连接").arg(read);
    case InterruptCause::Stalled:
        return tr("%1，仪器停止了回应").arg(read);
    case InterruptCause::Cancelled:
        return tr("读取已取消，%1").arg(read);
    case InterruptCause::None:
        break;
    }
    return read;
}

QString TransferWording::settingsProblem(const TransferOutcome_T &outcome, bool afterWrite) const
{
    // The damaged text for a plain read names kAnswerAttempts, the number of times
    // SingleAnswerExchange asks.
    if (outcome.result == TransferResult::Damaged)
        return afterWrite ? tr("设置已发送，但仪器回应的设置多次损坏，无法确认是否已写入")
                          : tr("仪器回应的设置 %1 次都已损坏，请检查连接线后重新读取").arg(kAnswerAttempts);
    if (outcome.cause == InterruptCause::Disconnected)
        return tr("仪器已断开连接");
    return afterWrite ? tr("设置已发送，但仪器没有回应，无法确认是否已写入")
                      : tr("仪器 %1 秒内没有回应读取设置的请求").arg(seconds());
}

QString TransferWording::storedNumbersProblem(const TransferOutcome_T &outcome) const
{
    if (outcome.result == TransferResult::Damaged)
        return tr("仪器报告的编号范围 %1 次都已损坏，请检查连接线后重试").arg(kAnswerAttempts);
    if (outcome.cause == InterruptCause::Disconnected)
        return tr("仪器已断开连接");
    return tr("仪器 %1 秒内没有报告存储的编号范围").arg(seconds());
}

QString TransferWording::runs(const QList<int> &numbers) const
{
    return numberRuns(numbers, m_numberRuns);
}

QString TransferWording::seconds() const
{
    // A stall time of 5000 ms gives "5", and 2500 ms gives "2.5".
    return QString::number(m_stallMs / 1000.0);
}
