/*
 * Chooses between two layouts using only the program folder. A folder under /usr/ or one the user
 * cannot write selects per-user locations; any other folder selects portable ones, relative to the
 * working directory and the program folder. fileLocations applies this to the running program.
 * createUserFolders makes the per-user folders and does nothing for a portable layout.
 */
#include "filelocations.h"

#include "appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char IniFileName[] = "config.ini";

bool isSharedInstallation(const QString &programDir)
{
    // Cleaning the absolute path makes "/usr/../opt/x" count as /opt/x; the "/usr/" prefix with
    // its slash does not match "/usrx".
    const QString dir = QDir::cleanPath(QFileInfo(programDir).absoluteFilePath());
    return dir.startsWith(QLatin1String("/usr/")) || !QFileInfo(dir).isWritable();
}

FileLocations portableLocations(const QString &programDir)
{
    FileLocations locations;
    // The settings names stay bare, so they resolve against whatever the working directory is when
    // they are opened.
    locations.configDir = QDir::currentPath();
    locations.settingsFile = QString::fromLatin1(kConfigFileName);
    locations.iniFile = QString::fromLatin1(IniFileName);
    QString dir = programDir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1); // the root folder
    locations.dataDir = dir + QStringLiteral("/data/");
    locations.resourceDir = QStringLiteral(".");
    return locations;
}

FileLocations perUserLocations(const QString &programDir)
{
    FileLocations locations;
    locations.perUser = true;
    locations.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/htz-710");
    locations.settingsFile = locations.configDir + QLatin1Char('/') + QLatin1String(kConfigFileName);
    locations.iniFile = locations.configDir + QLatin1Char('/') + QLatin1String(IniFileName);
    locations.dataDir
        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/HTZ-710/");
    locations.resourceDir = programDir;
    return locations;
}

} // namespace

FileLocations fileLocationsFor(const QString &programDir)
{
    return isSharedInstallation(programDir) ? perUserLocations(programDir) : portableLocations(programDir);
}

FileLocations fileLocations()
{
    return fileLocationsFor(QCoreApplication::applicationDirPath());
}

bool createUserFolders(const FileLocations &locations)
{
    if (!locations.perUser)
        return true;
    // mkpath returns true for a folder that already exists, so every later start succeeds too; the
    // data folder is not tried when the settings folder fails.
    return QDir().mkpath(locations.configDir) && QDir().mkpath(locations.dataDir);
}
