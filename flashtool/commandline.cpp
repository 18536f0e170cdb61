/*
 * Builds a parser that knows flashtool's options and Qt's GUI options, which are hidden from help.
 * It turns an argument list into Run, ShowHelp or Invalid with an error text. The constructor
 * registers every option before parse can run. parse checks for help first, then for stray
 * positional arguments, then for an empty --port value.
 */
#include "commandline.h"

namespace flashtool {

namespace {

// The options QGuiApplication, QApplication and the xcb platform take
// themselves (see their constructors' documentation); without them here a
// start with -platform offscreen or -style fusion would be refused.
const char *const qtOptionsWithValue[]
    = { "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
          "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "qmljsdebugger" };
const char *const qtFlags[] = { "reverse", "widgetcount", "nograb", "dograb", "sync" };

void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : qtOptionsWithValue) {
        // Registered with a value, so the parser takes the next word (offscreen after -platform)
        // instead of leaving it as a positional argument that parse would reject.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

CommandLine::CommandLine()
    : helpOption({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Displays this help."))
    , portOption(QStringLiteral("port"),
          QStringLiteral("Use PATH as the instrument's port instead of searching by USB identifiers."),
          QStringLiteral("PATH"))
{
    parser.setApplicationDescription(QStringLiteral("Uploads firmware to the HTZ-710."));
    // Qt's options come with one dash (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption);
    parser.addOption(portOption);
    addQtOptions(parser);
}

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    // parse, unlike process, returns errors as text instead of printing and exiting, so the caller
    // chooses how to answer.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return Outcome::Invalid;
    }
    if (parser.isSet(helpOption))
        return Outcome::ShowHelp;
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return Outcome::Invalid;
    }
    // An explicit empty value such as --port "" counts as set but gives an empty path, which
    // forcedPort would otherwise read as a search by USB identifiers.
    if (parser.isSet(portOption) && forcedPort().isEmpty()) {
        error = QStringLiteral("--port needs the path of a serial port.");
        return Outcome::Invalid;
    }
    return Outcome::Run;
}

} // namespace flashtool
