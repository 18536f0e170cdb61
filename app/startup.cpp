/*
 * Parses the command line into a CommandLine without acting on it, chooses the application font by
 * language, and fills start-up settings from defaults and the config file. Translators are loaded
 * from disk in one call and installed by language in another, so loading comes first.
 */
#include "startup.h"

#include "applogging.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLocale>

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QCoreApplication::translate(
            "Startup", "启动时连接指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。"),
        QCoreApplication::translate("Startup", "路径"));
    parser.addOption(portOption);
    parser.addPositionalArgument(QStringLiteral("FILE.dat"),
        QCoreApplication::translate("Startup", "启动时打开的数据文件（.dat），如同用“打开”选择了它。"),
        QStringLiteral("[FILE.dat]"));

    CommandLine result;
    // Even after a parse error, the help switches and --port are still read below.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
    } else if (parser.positionalArguments().size() > 1) {
        // Every positional argument after the first is listed: "a.dat b.dat c.dat" reports "b.dat
        // c.dat".
        result.error = QCoreApplication::translate("Startup", "未知参数：%1")
                           .arg(parser.positionalArguments().mid(1).join(QLatin1Char(' ')));
    } else if (parser.positionalArguments().size() == 1) {
        // A relative path is made absolute against the current working directory.
        result.datFile = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    }
    // The help lists --help-all beside --help; here both print the same text.
    result.helpRequested = parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"));
    // The help text names the program, which takes the application object.
    if (QCoreApplication::instance())
        result.helpText = parser.helpText();
    // Empty when --port is not given.
    result.portPath = parser.value(portOption);
    return result;
}

void setApplicationFont(int language)
{
    // Every code other than English, unknown codes included, gets the font used for Chinese.
    if (language != SettingsLanguage::English) {
        QApplication::setFont(QFont(QStringLiteral("Consolas"), 12));
        return;
    }
    QFont font(QStringLiteral("WenQuanYi Micro Hei"), 12);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

AppSettings readStartupSettings(const QString &configPath, const QLocale &systemLocale)
{
    AppSettings settings = startupDefaults(systemLocale);
    // Only an Unusable result is logged; every other result returns silently.
    if (loadConfigFile(configPath, &settings) == ConfigFileResult::Unusable)
        qCDebug(lcApp) << "file load fail";
    return settings;
}

void loadTranslators(Translators *translators, const QString &dir)
{
    // Each load stands alone, so one missing file does not stop the others from loading.
    translators->english.load(QStringLiteral("EN.qm"), dir);
    translators->chinese.load(QStringLiteral("ZH.qm"), dir);
    translators->widgetsChinese.load(QStringLiteral("widgets_zh_cn.qm"), dir);
}

void installTranslators(Translators *translators, int language)
{
    if (language == SettingsLanguage::English) {
        QCoreApplication::installTranslator(&translators->english);
    } else if (language == SettingsLanguage::Chinese) {
        // Qt searches the translator installed last first, so Qt's widget texts win over ZH.qm
        // wherever both translate the same string.
        QCoreApplication::installTranslator(&translators->chinese);
        QCoreApplication::installTranslator(&translators->widgetsChinese);
    }
}
