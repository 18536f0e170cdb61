#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace flashtool {

// flashtool's options, read from the plain argument list before any
// application object exists, so that --help and mistakes are answered on a
// terminal without a display. Qt's own GUI options (-platform, -style, ...)
// are accepted and left to QApplication.
class CommandLine
{
public:
    enum class Outcome { Run, ShowHelp, Invalid };

    CommandLine();

    Outcome parse(const QStringList &arguments);
    // The --port value; empty when the port is to be found by USB identifiers.
    QString forcedPort() const { return parser.value(portOption); }
    // What went wrong, for Invalid.
    QString errorText() const { return error; }
    // Needs a QCoreApplication (for the program name); no display.
    QString helpText() const { return parser.helpText(); }

private:
    QCommandLineParser parser;
    QCommandLineOption helpOption;
    QCommandLineOption portOption;
    QString error;
};

} // namespace flashtool
