#pragma once

#include <QList>
#include <QStringList>

struct AppSettings;
struct Archive_T;
struct Measurement_T;
class QCommandLineOption;
class QCommandLineParser;
class QTranslator;

// htz-cli export FILE.dat [--xlsx OUT.xlsx] [--pdf OUT.pdf --archive I --measurement J] [--config FILE]
int runExport(const QStringList &arguments);

// The writers behind it, for the watch command's exports. Each returns false with *error
// saying which file failed and why ("OUT.xlsx: cannot write the workbook: No space left on
// device"); the caller reports it. *traceability gets the report's traceability block
// (traceabilityblock.h).
bool writeWorkbook(const QString &path, const QList<Archive_T> &archives, QString *error);
bool writeReport(const QString &pdfPath, const Measurement_T &measurement, const AppSettings &settings,
    QString *error, QStringList *traceability = nullptr);
// HTZ-710's settings for a report: its defaults, or those of the settings file given.
bool reportSettings(const QString &configPath, AppSettings *settings);
// The texts of the report's language (SettingsLanguage), loaded from beside the program.
bool installLanguage(int language, QTranslator *translator);

// The language every command that prints the instrument's texts follows, as HTZ-710 chooses
// it: --language zh|en (the option below), else `fallback` (the settings file's or the
// system's); -1, after a usage error, for anything but zh or en.
QCommandLineOption languageOption();
int chosenLanguage(const QCommandLineParser &parser, const QString &command, int fallback);
