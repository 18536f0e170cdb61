#include "deviceoptions.h"

#include "clioutput.h"
#include "command.h"
#include "portdiscovery.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString PortOption = QStringLiteral("port");
const QString TimeoutOption = QStringLiteral("timeout");
const QString RangeOption = QStringLiteral("range");
constexpr double LongestTimeoutSeconds = 3600;

// The worker's text ends with the system's reason in brackets: "...: 16 (Device or resource busy)".
QString systemReason(const QString &workerError)
{
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]+)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(workerError);
    return match.hasMatch() ? match.captured(1) : workerError.trimmed();
}

} // namespace

void addDeviceOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption({ QStringLiteral("p"), PortOption },
        QStringLiteral("The instrument's serial port."), QStringLiteral("PATH")));
    parser.addOption(QCommandLineOption(TimeoutOption,
        QStringLiteral("Give up after this long without an answer."), QStringLiteral("SECONDS")));
}

bool readDeviceOptions(const QCommandLineParser &parser, const QString &command, DeviceOptions *options)
{
    options->port = parser.value(PortOption);
    if (parser.isSet(PortOption) && options->port.isEmpty()) {
        usageError(command, QStringLiteral("--port needs a path"));
        return false;
    }
    if (parser.isSet(TimeoutOption)) {
        bool ok = false;
        const double seconds = parser.value(TimeoutOption).toDouble(&ok);
        if (!ok || !(seconds > 0) || seconds > LongestTimeoutSeconds) {
            usageError(command, QStringLiteral("--timeout takes a number of seconds above 0, at most 3600"));
            return false;
        }
        options->timeoutMs = qMax(1, qRound(seconds * 1000));
    }
    return true;
}

bool parseNumberRange(const QString &text, NumberRange *range)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*(?:-\\s*(\\d{1,5})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const uint first = match.captured(1).toUInt();
    const uint last = match.captured(2).isEmpty() ? first : match.captured(2).toUInt();
    if (first > last || last > 0xFFFF)
        return false;
    range->first = quint16(first);
    range->last = quint16(last);
    return true;
}

QString rangeText(const NumberRange &range)
{
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1-%2").arg(range.first).arg(range.last);
}

void addTransferOptions(QCommandLineParser &parser)
{
    addDeviceOptions(parser);
    parser.addOption(QCommandLineOption(
        RangeOption, QStringLiteral("Only the stored numbers A to B."), QStringLiteral("A-B")));
}

bool readTransferOptions(const QCommandLineParser &parser, const QString &command, TransferOptions *options)
{
    if (!parser.positionalArguments().isEmpty()) {
        usageError(
            command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
        return false;
    }
    if (!readDeviceOptions(parser, command, &options->device))
        return false;
    if (!parser.isSet(RangeOption))
        return true;
    NumberRange range;
    if (!parseNumberRange(parser.value(RangeOption), &range)) {
        usageError(command, QStringLiteral("--range takes A-B with 0 <= A <= B <= 65535"));
        return false;
    }
    options->range = range;
    return true;
}

QByteArray rangeRequest(char command, const NumberRange &range)
{
    QByteArray payload;
    payload.append(command);
    payload.append('\x02');
    for (const quint16 number : { range.first, range.last }) {
        payload.append(char(number >> 8));
        payload.append(char(number & 0xFF));
    }
    return payload;
}

QString choosePort(const DeviceOptions &options)
{
    return choosePort(options, DeviceIds_T());
}

QString choosePort(const DeviceOptions &options, const DeviceIds_T &ids)
{
    if (!options.port.isEmpty())
        return options.port;
    const QStringList ports = matchingPortNames(systemSerialPorts(), ids.vendorId, ids.productId);
    if (ports.isEmpty()) {
        fail(QStringLiteral("no free instrument port found (USB %1:%2); name one with --port")
                 .arg(ids.vendorId, 4, 16, QLatin1Char('0'))
                 .arg(ids.productId, 4, 16, QLatin1Char('0')));
        return QString();
    }
    return ports.first();
}

int failToOpen(const QString &port, const QString &workerError)
{
    // A bare name is looked up in /dev, as the port layer does.
    const QString path = port.contains(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("%1: no such port").arg(port));
    QString reason = systemReason(workerError);
    if (reason.isEmpty())
        reason = QStringLiteral("the port cannot be opened");
    if (workerError.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
        reason += QStringLiteral(" (another program holds the port)");
    return fail(QStringLiteral("%1: cannot open the port: %2").arg(port, reason));
}
