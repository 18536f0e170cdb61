// htz-cli: the archive handling of HTZ-710 from the command line.

#include "clioutput.h"
#include "command.h"

#include <QApplication>
#include <cstdio>

namespace {

QString overview()
{
    QString text = QStringLiteral("Usage: htz-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const Command &command : commands())
        text += QStringLiteral("  ") + command.synopsis + QLatin1Char('\n');
    text += QStringLiteral(
        "\nThe instrument commands take --port PATH (default: the first free port with the\n"
        "instrument's USB identifiers) and --timeout SECONDS (default 5).\n"
        "'htz-cli COMMAND --help' describes a command.\n"
        "Exit status: 0 done, 1 a file, the port or the instrument failed, 2 wrong usage.\n");
    return text;
}

// Qt's own notes (a platform plugin without XDG_RUNTIME_DIR and the like)
// would break the promise of one line on stderr per failure.
QtMessageHandler qtHandler = nullptr;

void dropQtNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && qtHandler)
        qtHandler(type, context, message);
}

// While TZ is unset, glibc looks at /etc/localtime again (a stat and a lock)
// on every local-time conversion, and reading a .dat file converts every
// reading's time: a file of a million readings spent three quarters of its
// loading there. ":/etc/localtime" is the same zone, read once; a TZ the user
// set, even an empty one (UTC), is left as it is.
void readLocalTimeZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace

int main(int argc, char *argv[])
{
    readLocalTimeZoneOnce();
    // Pictures are QPixmaps and report charts are chart views: they need a
    // widget application, but no screen.
    qtHandler = qInstallMessageHandler(dropQtNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs(overview().toUtf8().constData(), stderr);
        return ExitUsage;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("-h") || name == QLatin1String("--help") || name == QLatin1String("help")) {
        printOut(overview());
        return ExitOk;
    }
    for (const Command &command : commands()) {
        if (command.name == name)
            return command.run(arguments);
    }
    std::fprintf(stderr, "htz-cli: unknown command '%s'\n%s", name.toUtf8().constData(),
        overview().toUtf8().constData());
    return ExitUsage;
}
