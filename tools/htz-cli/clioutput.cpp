/*
 * Console helpers shared by the htz-cli commands. They write stdout as UTF-8 and escape file text
 * before it reaches a terminal. They also report errors as lines on stderr that return the
 * matching exit code, and handle the parsing every command shares, including --help. Both
 * parseCommandLine and parseOptionsOnly add -h/--help to the caller's parser, so a parser should
 * go through one of them only once.
 */
#include "clioutput.h"

#include "command.h"

#include <QCommandLineParser>
#include <cstdio>

void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The raw UTF-8 bytes are written with fwrite, so no locale conversion happens; no newline is
    // added.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

namespace {

bool reordersText(ushort c)
{
    // These are the Unicode bidirectional embeddings and overrides (U+202A–U+202E) and the
    // isolates (U+2066–U+2069).
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u < 0xA0) || reordersText(u))
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int fail(const QString &message)
{
    QString line = message;
    // Newlines become spaces so the report stays on one line; the text is not otherwise escaped.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "htz-cli: %s\n", line.toUtf8().constData());
    return ExitFailure;
}

int usageError(const QString &command, const QString &message)
{
    // For example: "htz-cli blocks: needs --value, --unit and --tolerance", then "Try 'htz-cli
    // blocks --help'.".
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
        // A parse error (an unknown option, a missing value) is reported with the parser's own
        // text.
        usageError(command, parser.errorText());
        return false;
    }
    *helped = parser.isSet(help);
    // true is still returned after --help, so the caller must check *helped and stop.
    if (*helped)
        printOut(helpText);
    return true;
}

int parseOptionsOnly(
    QCommandLineParser &parser, const QString &command, const QString &helpText, const QStringList &arguments)
{
    bool helped = false;
    if (!parseCommandLine(parser, command, helpText, arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // -1 cannot collide with an exit code, since every ExitCode is 0 or above.
    return -1;
}
