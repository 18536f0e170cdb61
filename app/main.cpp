#include "applogging.h"
#include "filelocations.h"
#include "mainwindow.h"
#include "startup.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// A plain request for help needs no display (over ssh, say): then only a
// QCoreApplication is made. Anything else may hold Qt's own options, such as
// -platform, which only QApplication takes out.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine early = parseCommandLine(arguments);
    if (early.helpRequested && early.error.isEmpty())
        return std::make_unique<QCoreApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HTZ-710"));

    const FileLocations locations = fileLocations();
    const AppSettings settings = readStartupSettings(locations.settingsFile, QLocale::system());
    Translators translators;
    loadTranslators(&translators, locations.resourceDir);
    qCDebug(lcApp) << "lang" << settings.language;
    installTranslators(&translators, settings.language);
    if (qobject_cast<QApplication *>(app.get()))
        setApplicationFont(settings.language);

    const CommandLine commandLine = parseCommandLine(QCoreApplication::arguments());
    if (!commandLine.error.isEmpty()) {
        std::fprintf(
            stderr, "%s\n\n%s", qUtf8Printable(commandLine.error), qUtf8Printable(commandLine.helpText));
        return 2;
    }
    if (commandLine.helpRequested) {
        std::fputs(qUtf8Printable(commandLine.helpText), stdout);
        return 0;
    }

    if (!createUserFolders(locations))
        qCWarning(lcApp) << "cannot create" << locations.configDir << "or" << locations.dataDir;
    MainWindow window;
    window.setPortOverride(commandLine.portPath);
    window.setLanguage(settings.language);
    window.show();
    // Once the window is up, one step after the other: each may ask or tell
    // something, and a box waiting for an answer must not be covered by the
    // next step's. First what a crash left unsaved, then the file named on
    // the command line, then the instrument's port.
    QTimer::singleShot(0, &window, [&window, &commandLine] {
        window.startRecovery();
        if (!commandLine.datFile.isEmpty())
            window.openFileAtStart(commandLine.datFile);
        if (!commandLine.portPath.isEmpty())
            window.connectAtStart();
    });
    return app->exec();
}
