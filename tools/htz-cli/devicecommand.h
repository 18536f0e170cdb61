#pragma once

// The start every command that talks to the instrument shares: its command line read with the
// port and time-out options, then the port found and opened, with one line on stderr for
// whatever went wrong.

#include "deviceoptions.h"

#include <QString>
#include <QStringList>
#include <functional>

class QCommandLineParser;
class QObject;
struct DeviceIds_T;

// Adds the device options to the command's own (already in `parser`), parses, answers --help
// and refuses arguments besides the options unless `takesArguments`. -1 to go on; else the exit
// code: ExitOk after --help, ExitUsage after a mistake it reported.
int parseDeviceCommand(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, DeviceOptions *device, bool takesArguments = false);
// The same with --range A-B, for the download and pictures commands.
int parseTransferCommand(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, TransferOptions *options);

// Finds the port (the one given, else the first free one with these USB identifiers) and opens
// it with `open`, which reports through the worker of `connection` why it failed. Returns the
// port; empty after reporting why there is none or why it did not open.
QString openDevicePort(QObject *connection, const DeviceOptions &device, const DeviceIds_T &ids,
    const std::function<bool(const QString &port)> &open);
