#include "mainwindow.h"
#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HTZ-710"));
    setApplicationFont();

    const AppSettings settings = readStartupSettings(QString::fromLatin1(kConfigFileName), QLocale::system());
    Translators translators;
    loadTranslators(&translators, QStringLiteral("."));
    qDebug() << "lang" << settings.language;
    installTranslators(&translators, settings.language);

    const CommandLine commandLine = parseCommandLine(QApplication::arguments());
    if (!commandLine.error.isEmpty()) {
        std::fprintf(
            stderr, "%s\n\n%s", qUtf8Printable(commandLine.error), qUtf8Printable(commandLine.helpText));
        return 2;
    }
    if (commandLine.helpRequested) {
        std::fputs(qUtf8Printable(commandLine.helpText), stdout);
        return 0;
    }

    MainWindow window;
    window.setPortOverride(commandLine.portPath);
    window.setLanguage(settings.language);
    window.show();
    if (!commandLine.portPath.isEmpty())
        QTimer::singleShot(0, &window, &MainWindow::connectAtStart);
    return app.exec();
}
