#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QLocale;

// The user's settings of the main program: what goes on the PDF report, where
// exported files land, and the interface language. They travel as one blob
// (main window <-> settings dialog) and are kept in "config.cfg".
struct AppSettings
{
    QPixmap pdfLogo;
    QString tester;
    QString company;
    QString dataDir;
    int pdfChart = 0; // 0 none, 1 histogram, 2 line chart, 3 both
    int language = 0; // 0 Chinese, 1 English
    int pdfPicture = 0; // 0 yes, 1 no (the dialog's picture-record choice)
};

namespace SettingsLanguage {
constexpr int Chinese = 0;
constexpr int English = 1;
} // namespace SettingsLanguage

// Name under which the programs keep their settings; filelocations.h says in which folder.
inline const char *const kConfigFileName = "config.cfg";

// The seven fields in their fixed order, QDataStream version 18, big-endian.
QByteArray encodeSettingsBlob(const AppSettings &settings);

// Decodes all seven fields into *settings. A blob that ends early or is
// malformed leaves the fields from the first bad one on at what a failed
// stream read yields (null picture, null string, 0) and returns false.
// Declared lengths are checked against the bytes present before anything is
// allocated, and the logo must be a PNG. A logo too large to decode (as
// versions that kept any picture chose wrote them) is left out: the settings
// come without a logo rather than not at all.
bool decodeSettingsBlob(const QByteArray &blob, AppSettings *settings);

// What the entry point starts from before it reads the file: no logo, empty
// names and folder, no charts, language from the system locale.
AppSettings startupDefaults(const QLocale &systemLocale);

// What the main window starts from before it reads the file.
AppSettings mainWindowDefaults(const QString &programDir, const QLocale &systemLocale);

// 0 for a Chinese system locale, 1 for any other.
int defaultLanguage(const QLocale &systemLocale);

enum class ConfigFileResult {
    Applied, // the file's settings replaced *settings
    NoSettings, // no file, an empty one, or one holding an empty array: nothing to report
    Unusable, // a file that cannot be opened or holds no complete, well-formed blob
};

// Reads the settings file (one QByteArray holding the blob). Only a complete,
// well-formed blob is applied; otherwise *settings is left as it was. Only a
// regular file is read: a FIFO, a device or a folder of that name is Unusable.
ConfigFileResult loadConfigFile(const QString &path, AppSettings *settings);

// The same, true when the file's settings were applied.
bool readConfigFile(const QString &path, AppSettings *settings);

// Writes the blob as the settings file, atomically: the new file replaces the
// old one only once it is completely written, so a failed or interrupted write
// keeps the previous settings. Returns false, with errorText saying why, when
// the file could not be written (a path that is not a regular file included).
bool writeConfigFile(const QString &path, const QByteArray &blob, QString *errorText = nullptr);
