#pragma once

#include <QString>

class QCommandLineParser;

// Text goes out as UTF-8 whatever the locale, so archive names survive.
void printOut(const QString &text);
// Text from a file, fit for a terminal: control characters (C0, DEL, C1) and
// the bidirectional overrides that would reorder a line are shown as escapes
// ("\n", "\t", "\x1b", "\u202e"), and a backslash as "\\", so nothing in a
// .dat file can move the cursor, recolour or rewrite what the user reads.
QString printable(const QString &text);
// "htz-cli: message" on one line of stderr; returns ExitFailure.
int fail(const QString &message);
// A usage error: the message, then how to get help; returns ExitUsage.
int usageError(const QString &command, const QString &message);
// Parses a command's arguments; false after reporting an error. On --help
// prints the command's help text and sets *helped.
bool parseCommandLine(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, bool *helped);
// The same for a command that takes options only: -1 to go on; else the exit
// code, ExitOk after --help, ExitUsage after an error it reported.
int parseOptionsOnly(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments);
