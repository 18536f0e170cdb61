/*
 * The options and helpers every instrument command shares. They add and check --port and
 * --timeout, read --range text, and build range requests. They read the instrument's USB
 * identifiers from a config.ini, pick a port by those identifiers, and turn the worker's
 * open-failure text into one explanatory line. Usage mistakes go out through usageError; a missing
 * instrument or a failed open goes out through fail.
 */
#include "deviceoptions.h"

#include "clioutput.h"
#include "command.h"
#include "filelocations.h"
#include "portdiscovery.h"
#include "protocol.h"
#include "serial.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString PortOption = QStringLiteral("port");
const QString TimeoutOption = QStringLiteral("timeout");
constexpr double LongestTimeoutSeconds = 3600;

// The worker's text ends with the system's reason in brackets: "...: 16 (Device or resource busy)".
QString systemReason(const QString &workerError)
{
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]+)\\)\\s*$"));
    const QRegularExpressionMatch match = bracketed.match(workerError);
    // Without a bracketed reason at the end, the whole worker text is used, trimmed.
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
    // Catches an option that was given but empty, such as --port "".
    if (parser.isSet(PortOption) && options->port.isEmpty()) {
        usageError(command, QStringLiteral("--port needs a path"));
        return false;
    }
    if (parser.isSet(TimeoutOption)) {
        bool ok = false;
        const double seconds = parser.value(TimeoutOption).toDouble(&ok);
        // The test is written as !(seconds > 0), so NaN, which fails every comparison, is refused
        // too; infinity fails the 3600 limit.
        if (!ok || !(seconds > 0) || seconds > LongestTimeoutSeconds) {
            usageError(command, QStringLiteral("--timeout takes a number of seconds above 0, at most 3600"));
            return false;
        }
        // For example 2.5 s gives 2500 ms; 0.0004 s rounds to 0 and is raised to 1 ms, so a
        // positive time-out never becomes 0.
        options->timeoutMs = qMax(1, qRound(seconds * 1000));
    }
    return true;
}

bool parseNumberRange(const QString &text, NumberRange *range)
{
    // Each number may have 1 to 5 digits, the "-B" part is optional, and spaces are allowed around
    // both numbers. "70000" therefore matches here and is refused by the 0xFFFF check below.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,5})\\s*(?:-\\s*(\\d{1,5})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const uint first = match.captured(1).toUInt();
    // A single number N means the range N to N.
    const uint last = match.captured(2).isEmpty() ? first : match.captured(2).toUInt();
    if (first > last || last > 0xFFFF)
        return false;
    range->first = quint16(first);
    range->last = quint16(last);
    return true;
}

QString rangeText(const NumberRange &range)
{
    // A one-number range prints as "7"; any other prints as "5-20".
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1-%2").arg(range.first).arg(range.last);
}

QByteArray rangeRequest(char command, const NumberRange &range)
{
    // 0x33 picks the picture request; any other command byte gets the record request.
    return command == '\x33' ? Protocol::pictureRange(range.first, range.last)
                             : Protocol::recordRange(range.first, range.last);
}

DeviceIds_T instrumentIds()
{
    QString ini = fileLocations().iniFile;
    // When the ini file that fileLocations names does not exist, the config.ini beside the
    // executable is read instead.
    if (!QFileInfo::exists(ini))
        ini = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("config.ini"));
    return readDeviceIds(ini, false);
}

QString choosePort(const DeviceOptions &options, const DeviceIds_T &ids)
{
    if (!options.port.isEmpty())
        return options.port;
    // The ports are listed once, and both the free-port and the busy-port search read that same
    // list.
    const QList<SerialPortEntry_T> listed = systemSerialPorts();
    const QStringList ports = matchingPortNames(listed, ids.vendorId, ids.productId);
    if (!ports.isEmpty())
        return ports.first();
    const QStringList busy = busyPortNames(listed, ids.vendorId, ids.productId);
    // A matching port that is busy is named, since that is why it was skipped. Otherwise the
    // identifiers are printed as 4-digit hex, so 0x403 appears as "0403".
    if (!busy.isEmpty())
        fail(QStringLiteral("%1: the instrument's port is held by another program")
                 .arg(portPath(busy.first())));
    else
        fail(QStringLiteral("no free instrument port found (USB %1:%2); name one with --port")
                 .arg(ids.vendorId, 4, 16, QLatin1Char('0'))
                 .arg(ids.productId, 4, 16, QLatin1Char('0')));
    return QString();
}

QString portPath(const QString &port)
{
    return QString::fromStdString(serial::devicePath(port.toStdString()));
}

QString openFailure(const QString &port, const QString &workerError)
{
    const QString path = portPath(port);
    // A device path that does not exist gets its own message, whatever the worker said.
    if (!QFileInfo::exists(path))
        return QStringLiteral("%1: no such port").arg(path);
    QString reason = systemReason(workerError);
    // If the worker gave no reason at all, a generic one is used.
    if (reason.isEmpty())
        reason = QStringLiteral("the port cannot be opened");
    // Both hints can be added to the same reason, when the worker text mentions both busy and
    // Permission denied.
    if (workerError.contains(QStringLiteral("busy"), Qt::CaseInsensitive))
        reason += QStringLiteral(" (another program holds the port)");
    if (workerError.contains(QStringLiteral("Permission denied"), Qt::CaseInsensitive))
        reason += QStringLiteral(" (the README's udev section tells how to give your user the port)");
    return QStringLiteral("%1: cannot open the port: %2").arg(path, reason);
}

int failToOpen(const QString &port, const QString &workerError)
{
    // fail prints the line and returns ExitFailure.
    return fail(openFailure(port, workerError));
}
