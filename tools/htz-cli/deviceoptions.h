#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QCommandLineParser;
struct DeviceIds_T;

// What every instrument command takes: the port and how long the instrument may stay silent.
struct DeviceOptions
{
    QString port; // empty: the first free port with the instrument's USB identifiers
    int timeoutMs = 5000;
};

// A number range A-B (or a single number N) of records or pictures.
struct NumberRange
{
    quint16 first = 0;
    quint16 last = 0xFFFF;
};

void addDeviceOptions(QCommandLineParser &parser);
// Fills the options; false after reporting a usage error.
bool readDeviceOptions(const QCommandLineParser &parser, const QString &command, DeviceOptions *options);
// "A-B" or "N" with 0 <= A <= B <= 65535.
bool parseNumberRange(const QString &text, NumberRange *range);
QString rangeText(const NumberRange &range);

// What the download and pictures commands share: the device options and an
// optional --range of stored numbers.
struct TransferOptions
{
    DeviceOptions device;
    std::optional<NumberRange> range; // none: everything stored
};

// The request for the records (0x31) or pictures (0x33) numbered A to B:
// the command, 02, then A and B high byte first.
QByteArray rangeRequest(char command, const NumberRange &range);

// The port to open: the one given, or the first free one with these USB identifiers when none
// was given. Empty after reporting that no instrument was found.
QString choosePort(const DeviceOptions &options, const DeviceIds_T &ids);

// The device a port name opens, as the port layer resolves it ("pts/1" is /dev/pts/1).
QString portPath(const QString &port);

// The instrument's USB identifiers as HTZ-710 reads them: its config.ini (the working
// directory's in a portable folder, else the user's own), else the one beside the program.
// It is only read, never written.
DeviceIds_T instrumentIds();

// Why a port did not open, in one line naming the device tried: it does not exist, or the
// worker's reason (busy, no permission).
QString openFailure(const QString &port, const QString &workerError);

// Explains a failed open in one line on stderr, naming the device tried: it does not exist,
// or the worker's reason (busy, no permission). Returns ExitFailure.
int failToOpen(const QString &port, const QString &workerError);
