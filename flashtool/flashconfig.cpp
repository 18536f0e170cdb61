#include "flashconfig.h"

#include "filelocations.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace flashtool {

namespace {

void takeIfSet(const QSettings &settings, const QString &key, int &member)
{
    const int value = settings.value(key).toInt();
    if (value != 0)
        member = value;
}

} // namespace

QString flashConfigPath()
{
    return fileLocations().iniFile;
}

QString firstImageFolder(bool perUser, const QString &programDir)
{
    if (!perUser)
        return programDir;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

QString defaultImageFolder()
{
    return firstImageFolder(fileLocations().perUser, QCoreApplication::applicationDirPath());
}

// Anything but a regular file (a FIFO would block the reading for ever, a
// device linked to would be replaced by the writing) is neither read nor
// written: the defaults stand.
bool readFlashConfig(const QString &path, FlashConfig &config)
{
    if (!isRegularFileOrAbsent(path))
        return true; // nothing to write back
    const QSettings settings(path, QSettings::IniFormat);
    // An empty stored path means "never chosen": the dialog then opens in the program's folder.
    const QString lastPath = settings.value(QStringLiteral("lastpath/path")).toString();
    if (!lastPath.isEmpty())
        config.lastPath = lastPath;
    takeIfSet(settings, QStringLiteral("Baudrate/Baudrate"), config.baudRate);
    const DeviceIds_T ids = readDeviceIds(path, false);
    config.vid = ids.vendorId;
    config.pid = ids.productId;
    return settings.value(QStringLiteral("PIDVID/PID")).toInt() != 0;
}

void writeFlashConfig(const QString &path, const FlashConfig &config)
{
    if (!isRegularFileOrAbsent(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastpath/path"), config.lastPath);
    settings.setValue(QStringLiteral("PIDVID/VID"), config.vid);
    settings.setValue(QStringLiteral("PIDVID/PID"), config.pid);
    settings.setValue(QStringLiteral("Baudrate/Baudrate"), config.baudRate);
}

} // namespace flashtool
