/*
 * The shared start of the commands that talk to the instrument. parseDeviceCommand adds the port
 * and timeout options, parses, answers --help, refuses stray arguments, and fills DeviceOptions.
 * parseTransferCommand adds --range first and then hands on to parseDeviceCommand. Both return -1
 * to go on, else an exit code. openDevicePort picks a port, runs the caller's open while
 * collecting the worker's error text, and reports a failure.
 */
#include "devicecommand.h"

#include "clioutput.h"
#include "command.h"
#include "linksession.h"

#include <QCommandLineParser>

namespace {

const QString RangeOption = QStringLiteral("range");

} // namespace

int parseDeviceCommand(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, DeviceOptions *device, bool takesArguments)
{
    addDeviceOptions(parser);
    bool helped = false;
    if (!parseCommandLine(parser, command, helpText, arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (!takesArguments && !parser.positionalArguments().isEmpty())
        return usageError(
            command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // readDeviceOptions has already reported its own usage error when it returns false.
    return readDeviceOptions(parser, command, device) ? -1 : ExitUsage;
}

int parseTransferCommand(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, TransferOptions *options)
{
    // --range has to be in the parser before parseDeviceCommand parses, or the parse would reject
    // it.
    parser.addOption(QCommandLineOption(
        RangeOption, QStringLiteral("Only the stored numbers A to B."), QStringLiteral("A-B")));
    // Any non-negative value is a final exit code (help shown or an error reported) and is passed
    // straight up.
    if (const int exit = parseDeviceCommand(parser, command, helpText, arguments, &options->device);
        exit >= 0)
        return exit;
    if (!parser.isSet(RangeOption))
        return -1;
    NumberRange range;
    // For example "5-20" gives 5 to 20, and "7" gives 7 to 7.
    if (!parseNumberRange(parser.value(RangeOption), &range))
        return usageError(command, QStringLiteral("--range takes A-B with 0 <= A <= B <= 65535"));
    options->range = range;
    return -1;
}

QString openDevicePort(QObject *connection, const DeviceOptions &device, const DeviceIds_T &ids,
    const std::function<bool(const QString &port)> &open)
{
    // An empty result means choosePort has already said why no port was found.
    const QString port = choosePort(device, ids);
    if (port.isEmpty())
        return QString();
    bool opened = false;
    // open runs inside workerErrorDuring; the text it returns is what failToOpen explains when
    // open returns false.
    const QString workerError = workerErrorDuring(connection, [&] { opened = open(port); });
    if (opened)
        return port;
    failToOpen(port, workerError);
    return QString();
}
