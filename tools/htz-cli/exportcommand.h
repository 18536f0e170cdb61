#pragma once

#include <QList>
#include <QStringList>

struct AppSettings;
struct Archive_T;
struct Measurement_T;
class QTranslator;

// htz-cli export FILE.dat [--xlsx OUT.xlsx] [--pdf OUT.pdf --archive I --measurement J] [--config FILE]
int runExport(const QStringList &arguments);

// The writers behind it, for the watch command's exports. Each reports a failure on stderr
// and returns false.
bool writeWorkbook(const QString &path, const QList<Archive_T> &archives);
// *traceability gets the report's traceability block (traceabilityblock.h).
bool writeReport(const QString &pdfPath, const Measurement_T &measurement, const AppSettings &settings,
    QStringList *traceability = nullptr);
// HTZ-710's settings for a report: its defaults, or those of the settings file given.
bool reportSettings(const QString &configPath, AppSettings *settings);
// The texts of the report's language (SettingsLanguage), loaded from beside the program.
bool installLanguage(int language, QTranslator *translator);
