/*
 * Turns transfer outcomes, screenshot problems, connection results and settings fields into the
 * translated texts the window shows. Each function is static and keeps no state; an empty string
 * means nothing is due. The wording of a transfer comes from TransferWording, and this code only
 * decides whether a box is due and what to add to it.
 */
#include "devicefeedback.h"

#include <QStringList>
#include <cstring>

namespace {

// Each identifier becomes four zero-padded lowercase hex digits: vendor 0x483 and product 0x5740
// give "0483:5740".
QString usbIdentifiers(int vendorId, int productId)
{
    return QStringLiteral("%1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

} // namespace

QString DeviceFeedback::recordsProblem(
    const TransferWording &words, const TransferOutcome_T &outcome, const QString &archiveName)
{
    // A complete download, or one the user cancelled, gets no box; an interruption for any other
    // cause does.
    if (outcome.result == TransferResult::Complete || outcome.cause == InterruptCause::Cancelled)
        return QString();
    QString text = words.records(outcome);
    // Only when some records did arrive does the text point to the archive that now holds them.
    if (outcome.received > 0)
        text += QLatin1Char('\n') + tr("读取到的记录保存在档案“%1”中。").arg(archiveName);
    return text;
}

QString DeviceFeedback::picturesProblem(const TransferWording &words, const TransferOutcome_T &outcome)
{
    // Unlike records, a complete picture transfer still gets a box when the instrument refused
    // some pictures.
    if (outcome.cause == InterruptCause::Cancelled
        || (outcome.result == TransferResult::Complete && outcome.refused.isEmpty()))
        return QString();
    return words.pictures(outcome);
}

QString DeviceFeedback::screenshotProblem(ScreenshotReceiver::Problem problem)
{
    switch (problem) {
    case ScreenshotReceiver::Problem::TooLarge:
        return tr("仪器发送的屏幕图片尺寸过大，已拒绝");
    case ScreenshotReceiver::Problem::NotPicture:
        return tr("仪器发送的屏幕图片无法识别，已丢弃");
    case ScreenshotReceiver::Problem::Short:
    // Too short and too long data both mean an incomplete picture and share one text.
    case ScreenshotReceiver::Problem::Long:
        return tr("仪器发送的屏幕图片不完整，已丢弃");
    case ScreenshotReceiver::Problem::None:
        break;
    }
    return QString();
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
        // Before the first connection in this run, a missing port means not plugged in yet; after
        // it, unplugged.
        if (!everConnected)
            return tr("仪器未连接：串口 %1 不存在。请连接仪器并开机。").arg(port);
        return tr("仪器已断开：串口 %1 不存在。请重新连接仪器。").arg(port);
    case SerialHandle::ConnectResult::OpenFailed:
        break;
    }
    // OpenFailed ends here: the system's text for `openError` from strerror, decoded in the local
    // 8-bit encoding.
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
    // The names keep the order of `fields`, joined with the Chinese enumeration comma; an empty
    // list gives an empty name list.
    return names.join(tr("、"));
}
