#include "dfumain.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("flashtool"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Uploads firmware to the HTZ-710."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Use PATH as the instrument's port instead of searching by USB identifiers."),
        QStringLiteral("PATH"));
    parser.addOption(portOption);
    parser.process(app);

    flashtool::DFUMainOptions options;
    options.forcedPort = parser.value(portOption);
    flashtool::DFUMain window(options);
    window.show();
    return app.exec();
}
