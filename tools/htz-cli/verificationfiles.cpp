/*
 * Locates the files the verification commands use, from the user's settings. It starts from the
 * defaults for the application folder and the system locale, sets the data folder from the file
 * locations, and then loads the settings file over them.
 */
#include "verificationfiles.h"

#include "appsettings.h"
#include "clioutput.h"
#include "filelocations.h"
#include "verificationlog.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

ConfigFileResult userSettings(const FileLocations &locations, AppSettings *settings)
{
    *settings = mainWindowDefaults(QCoreApplication::applicationDirPath(), QLocale::system());
    // The data folder from the locations is set before loading, so it is the one used unless the
    // settings file changes it.
    settings->dataDir = locations.dataDir;
    return loadConfigFile(locations.settingsFile, settings);
}

} // namespace

QString userDataDir()
{
    AppSettings settings;
    // The load result is ignored, so an unusable settings file still yields a data folder.
    userSettings(fileLocations(), &settings);
    return settings.dataDir;
}

bool verificationFiles(VerificationFiles *files)
{
    const FileLocations locations = fileLocations();
    AppSettings settings;
    if (userSettings(locations, &settings) == ConfigFileResult::Unusable) {
        fail(QStringLiteral("%1: not a usable settings file").arg(locations.settingsFile));
        return false;
    }
    files->blocksFile = referenceBlocksPath(locations);
    files->dataDir = settings.dataDir;
    files->logFile = verificationLogPath(settings.dataDir);
    files->operatorName = settings.tester;
    return true;
}

bool loadReferenceBlocks(const QString &path, QList<ReferenceBlock_T> *blocks)
{
    QString error;
    // Any result other than Unusable, a missing file included, counts as success.
    if (readReferenceBlocks(path, blocks, &error) != BlocksFileResult::Unusable)
        return true;
    fail(error);
    return false;
}
