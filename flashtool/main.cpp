/*
 * Parses the command line before any application object exists: help and mistakes are answered on
 * the terminal under a plain QCoreApplication, and only a run opens the flashing window, passing
 * it the port forced on the command line.
 */
#include "commandline.h"
#include "dfumain.h"

#include <QApplication>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help and mistakes need no display: a QCoreApplication only names the program.
int answerOnTerminal(const flashtool::CommandLine &commandLine, bool showHelp, int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (showHelp) {
        std::fputs(qPrintable(commandLine.helpText()), stdout);
        return 0;
    }
    std::fprintf(stderr, "flashtool: %s See --help.\n", qPrintable(commandLine.errorText()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    flashtool::CommandLine commandLine;
    // Every outcome but Run returns here: exit code 0 for help, 1 for an invalid command line.
    switch (commandLine.parse(argumentsOf(argc, argv))) {
    case flashtool::CommandLine::Outcome::ShowHelp:
        return answerOnTerminal(commandLine, true, argc, argv);
    case flashtool::CommandLine::Outcome::Invalid:
        return answerOnTerminal(commandLine, false, argc, argv);
    case flashtool::CommandLine::Outcome::Run:
        break;
    }
    // Created only once parsing has succeeded, so help and mistakes never need a display.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("flashtool"));
    flashtool::DFUMainOptions options;
    options.forcedPort = commandLine.forcedPort();
    flashtool::DFUMain window(options);
    window.show();
    return app.exec();
}
