#pragma once

#include "appsettings.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

class QLocale;

// The steps of the main program's start, in the order main() runs them.

// What the command line asks for.
struct CommandLine
{
    QString portPath; // --port: use this serial device instead of searching by USB identifiers
    QString datFile; // a .dat file to open at start (from the file manager's "Open with"), absolute
    bool helpRequested = false;
    QString helpText; // empty when parsed before the application object exists
    QString error; // not empty when the command line is not understood
};

CommandLine parseCommandLine(const QStringList &arguments);

// 12 pt. In Chinese "Consolas", for which Qt substitutes a monospace font
// (Latin) and WenQuanYi Micro Hei (Chinese); in English WenQuanYi Micro Hei
// itself, whose Latin letters are proportional: English set in a monospace
// font reads like a terminal.
void setApplicationFont(int language);

// Start-up defaults overlaid with the settings file, if it holds any. A file
// that is there but gives no settings is logged as "file load fail".
AppSettings readStartupSettings(const QString &configPath, const QLocale &systemLocale);

// The interface translations. They must outlive every window.
struct Translators
{
    QTranslator english;
    QTranslator chinese;
    QTranslator widgetsChinese; // Qt's own dialog and widget texts
};

// Loads "EN.qm", "ZH.qm" and "widgets_zh_cn.qm" from dir; a missing file
// leaves its translator empty and the Chinese source texts in place.
void loadTranslators(Translators *translators, const QString &dir);

// English for 1; Chinese and Qt's Chinese widget texts for 0; none otherwise.
void installTranslators(Translators *translators, int language);
