#include "mainwindow.h"

#include "prompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QPushButton>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , appSettings(mainWindowDefaults(QCoreApplication::applicationDirPath(), QLocale::system()))
{
    readConfigFile(QString::fromLatin1(kConfigFileName), &appSettings);
    setWindowTitle(QStringLiteral("HTZ-710 Leeb Hardness Tester"));
    resize(1292, 832);
}

void MainWindow::setLanguage(int language)
{
    appSettings.language = language;
    if (language == SettingsLanguage::English)
        widenToolBarForEnglish();
}

void MainWindow::setPortOverride(const QString &portPath)
{
    this->portPath = portPath;
}

// The English labels of these tool-bar buttons are longer than the Chinese ones.
void MainWindow::widenToolBarForEnglish()
{
    static const struct
    {
        const char *objectName;
        int minimumWidth;
    } widerButtons[] = {
        { "pushButton_download", 150 },
        { "pushButton_read_data", 150 },
        { "pushButton_read_pic", 150 },
        { "pushButton_connect", 120 },
    };
    for (const auto &wider : widerButtons) {
        if (auto *button = findChild<QPushButton *>(QLatin1String(wider.objectName)))
            button->setMinimumWidth(wider.minimumWidth);
    }
}

void MainWindow::handleSettingConfig(const QByteArray &setting)
{
    const int previousLanguage = appSettings.language;
    AppSettings received;
    if (!decodeSettingsBlob(setting, &received)) {
        qWarning() << "settings not applied: malformed settings blob of" << setting.size() << "bytes";
        return;
    }
    appSettings = received;
    if (appSettings.language != previousLanguage)
        announceLanguageChange(appSettings.language);
}

// The running interface keeps its language, so the note is written in the
// new language, not translated into the current one.
void MainWindow::announceLanguageChange(int newLanguage)
{
    if (newLanguage == SettingsLanguage::Chinese) {
        prompt().information(this, QStringLiteral("信息"), QStringLiteral("语言设置会在软件下次启动时生效"));
    } else if (newLanguage == SettingsLanguage::English) {
        prompt().information(this, QStringLiteral("Note"),
            QStringLiteral("The language Settings take effect the next time the software starts"));
    }
}
