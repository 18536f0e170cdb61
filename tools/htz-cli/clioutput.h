#pragma once

#include <QString>

class QCommandLineParser;

// Text goes out as UTF-8 whatever the locale, so archive names survive.
void printOut(const QString &text);
// "htz-cli: message" on one line of stderr; returns ExitFailure.
int fail(const QString &message);
// A usage error: the message, then how to get help; returns ExitUsage.
int usageError(const QString &command, const QString &message);
// Parses a command's arguments; false after reporting an error. On --help
// prints the command's help text and sets *helped.
bool parseCommandLine(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, bool *helped);
