#include "clioutput.h"

#include "command.h"

#include <QCommandLineParser>
#include <cstdio>

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int fail(const QString &message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "htz-cli: %s\n", line.toUtf8().constData());
    return ExitFailure;
}

int usageError(const QString &command, const QString &message)
{
    std::fprintf(stderr, "htz-cli %s: %s\nTry 'htz-cli %s --help'.\n", command.toUtf8().constData(),
        message.toUtf8().constData(), command.toUtf8().constData());
    return ExitUsage;
}

bool parseCommandLine(QCommandLineParser &parser, const QString &command, const QString &helpText,
    const QStringList &arguments, bool *helped)
{
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    parser.addOption(help);
    // The parser expects the program name first.
    if (!parser.parse(QStringList { QStringLiteral("htz-cli ") + command } + arguments)) {
        usageError(command, parser.errorText());
        return false;
    }
    *helped = parser.isSet(help);
    if (*helped)
        printOut(helpText);
    return true;
}
