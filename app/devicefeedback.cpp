#include "devicefeedback.h"

#include <QStringList>
#include <cstring>

namespace {

QString usbIdentifiers(int vendorId, int productId)
{
    return QStringLiteral("%1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

} // namespace

QString DeviceFeedback::recordsStatus(const TransferOutcome_T &outcome)
{
    const int read = outcome.received;
    const int expected = outcome.expected;
    if (outcome.result == TransferResult::Complete) {
        if (read == 0)
            return tr("仪器上没有记录");
        QString text = tr("已读取 %1 条记录").arg(read);
        if (!outcome.repeated.isEmpty())
            text += tr("（编号 %1 重复发送，只保留一次）").arg(numberRuns(outcome.repeated));
        return text;
    }
    if (outcome.result == TransferResult::Incomplete) {
        if (expected == 0)
            return tr("仪器的回应无法读取，没有读取到记录");
        return tr("已读取 %1/%2 条记录，缺少编号 %3")
            .arg(read)
            .arg(expected)
            .arg(numberRuns(outcome.missing));
    }
    return interruption(
        outcome, expected == 0 ? tr("没有读取到记录") : tr("已读取 %1/%2 条记录").arg(read).arg(expected));
}

QString DeviceFeedback::recordsProblem(const TransferOutcome_T &outcome, const QString &archiveName)
{
    if (outcome.result == TransferResult::Complete || outcome.cause == InterruptCause::Cancelled)
        return QString();
    QString text = recordsStatus(outcome);
    if (outcome.result == TransferResult::Interrupted && !outcome.missing.isEmpty())
        text += QLatin1Char('\n') + tr("缺少编号 %1").arg(numberRuns(outcome.missing));
    if (outcome.received > 0)
        text += QLatin1Char('\n') + tr("读取到的记录保存在档案“%1”中。").arg(archiveName);
    return text;
}

QString DeviceFeedback::picturesStatus(const TransferOutcome_T &outcome)
{
    const int read = outcome.received;
    QString text;
    if (outcome.result == TransferResult::Complete)
        text = read == 0 ? tr("没有读取到图片") : tr("已读取 %1 张图片").arg(read);
    else if (outcome.result == TransferResult::Incomplete)
        text = tr("已读取 %1/%2 张图片，编号 %3 的图片没有完整读取", nullptr, outcome.missing.size())
                   .arg(read)
                   .arg(outcome.expected)
                   .arg(numberRuns(outcome.missing));
    else
        text = interruption(outcome, tr("已读取 %1 张图片").arg(read));
    if (outcome.moreMayFollow)
        text += outcome.stoppedAfter < 0
            ? tr("，在第一张图片之前中断，仪器上可能还有图片")
            : tr("，在编号 %1 的图片之后中断，仪器上可能还有更多图片").arg(outcome.stoppedAfter);
    if (outcome.unnamedLost)
        text += tr("，另有编号没有读到的图片也缺少");
    if (!outcome.refused.isEmpty())
        text += tr("，%1 张被拒绝").arg(outcome.refused.size());
    return text;
}

QString DeviceFeedback::picturesProblem(const TransferOutcome_T &outcome)
{
    if (outcome.cause == InterruptCause::Cancelled
        || (outcome.result == TransferResult::Complete && outcome.refused.isEmpty()))
        return QString();
    QString text = picturesStatus(outcome);
    if (outcome.result == TransferResult::Interrupted && !outcome.missing.isEmpty())
        text += QLatin1Char('\n')
            + tr("编号 %1 的图片没有完整读取", nullptr, outcome.missing.size())
                  .arg(numberRuns(outcome.missing));
    if (!outcome.refused.isEmpty())
        text += QLatin1Char('\n')
            + tr("编号 %1 的图片不是可以显示的图片，或尺寸过大，已拒绝。", nullptr, outcome.refused.size())
                  .arg(numberRuns(outcome.refused));
    return text;
}

// "N of M read" followed by why the transfer stopped.
QString DeviceFeedback::interruption(const TransferOutcome_T &outcome, const QString &read)
{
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

QString DeviceFeedback::screenshotProblem(ScreenshotReceiver::Problem problem)
{
    switch (problem) {
    case ScreenshotReceiver::Problem::TooLarge:
        return tr("仪器发送的屏幕图片尺寸过大，已拒绝");
    case ScreenshotReceiver::Problem::NotPicture:
        return tr("仪器发送的屏幕图片无法识别，已丢弃");
    case ScreenshotReceiver::Problem::Short:
    case ScreenshotReceiver::Problem::Long:
        return tr("仪器发送的屏幕图片不完整，已丢弃");
    case ScreenshotReceiver::Problem::None:
        break;
    }
    return QString();
}

QString DeviceFeedback::settingsProblem(const TransferOutcome_T &outcome, bool afterWrite)
{
    if (outcome.result == TransferResult::Damaged)
        return afterWrite ? tr("设置已发送，但仪器回应的设置多次损坏，无法确认是否已写入")
                          : tr("仪器回应的设置多次损坏，请检查连接线后重新读取");
    return afterWrite ? tr("设置已发送，但仪器没有回应，无法确认是否已写入")
                      : tr("仪器没有回应读取设置的请求");
}

QString DeviceFeedback::storedNumbersProblem(const TransferOutcome_T &outcome)
{
    if (outcome.result == TransferResult::Damaged)
        return tr("仪器报告的编号范围多次损坏，请检查连接线后重试");
    if (outcome.cause == InterruptCause::Disconnected)
        return tr("仪器已断开连接");
    return tr("仪器没有报告存储的编号范围");
}

QString DeviceFeedback::connectFailure(SerialHandle::ConnectResult result, const QString &port, int openError,
    int vendorId, int productId, bool everConnected)
{
    switch (result) {
    case SerialHandle::ConnectResult::Connected:
        return QString();
    case SerialHandle::ConnectResult::NoDevice:
        return tr("未找到仪器：没有 USB 标识为 %1 的串口。请检查仪器是否已连接并开机。")
            .arg(usbIdentifiers(vendorId, productId));
    case SerialHandle::ConnectResult::Busy:
        return tr("串口 %1 已被其他程序占用，请关闭该程序后再连接。").arg(port);
    case SerialHandle::ConnectResult::NoPermission:
        return tr("无法打开串口 %1。").arg(port) + QLatin1Char('\n')
            + tr("没有访问串口的权限，请按说明文件安装 udev 规则。");
    case SerialHandle::ConnectResult::PortGone:
        if (!everConnected)
            return tr("仪器未连接：串口 %1 不存在。请连接仪器并开机。").arg(port);
        return tr("仪器已断开：串口 %1 不存在。请重新连接仪器。").arg(port);
    case SerialHandle::ConnectResult::OpenFailed:
        break;
    }
    return tr("无法打开串口 %1：%2").arg(port, QString::fromLocal8Bit(std::strerror(openError)));
}

QString DeviceFeedback::settingsNotTaken(const QList<SettingField> &fields)
{
    return tr("仪器没有接受这些设置：%1").arg(fieldNames(fields));
}

QString DeviceFeedback::settingsNotSent(const QList<SettingField> &fields)
{
    return tr("这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）：%1").arg(fieldNames(fields));
}

QString DeviceFeedback::fieldNames(const QList<SettingField> &fields)
{
    QStringList names;
    for (const SettingField field : fields) {
        switch (field) {
        case SettingField::ScaleKind:
            names.append(tr("硬度/强度"));
            break;
        case SettingField::Material:
            names.append(tr("测量材料"));
            break;
        case SettingField::ImpactDirection:
            names.append(tr("冲击方向"));
            break;
        case SettingField::ImpactCount:
            names.append(tr("冲击次数"));
            break;
        case SettingField::Unit:
            names.append(tr("单位"));
            break;
        case SettingField::UpperLimit:
            names.append(tr("阈值上限"));
            break;
        case SettingField::LowerLimit:
            names.append(tr("阈值下限"));
            break;
        }
    }
    return names.join(tr("、"));
}
