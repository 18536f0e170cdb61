#pragma once

#include "appsettings.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The language the program started in (the one the translators follow).
    void setLanguage(int language);
    // A serial device named on the command line, used instead of the USB search.
    void setPortOverride(const QString &portPath);

    const AppSettings &settings() const { return appSettings; }
    QString portOverride() const { return portPath; }

public slots:
    // New settings from the settings dialog, as its blob.
    void handleSettingConfig(const QByteArray &setting);

private:
    void widenToolBarForEnglish();
    void announceLanguageChange(int newLanguage);

    AppSettings appSettings;
    QString portPath;
};
