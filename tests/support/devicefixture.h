#pragma once

// What the device tests of the main window share: a working directory of
// their own (config.ini and config.cfg are read from it) and the window's data
// directory.

#include "appsettings.h"
#include "mainwindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace device {

// The test runs in a fresh directory, so no config.ini or config.cfg of
// another run is read and the window writes its config.ini there.
class WorkDir
{
public:
    WorkDir()
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
    }
    ~WorkDir() { QDir::setCurrent(previous); }
    QString path() const { return dir.path(); }
    bool isValid() const { return dir.isValid(); }

private:
    QTemporaryDir dir;
    QString previous;
};

// Exported and downloaded files go to `dataDir` (ending with "/").
inline void setDataDir(MainWindow &window, const QString &dataDir)
{
    AppSettings settings = window.settings();
    settings.dataDir = dataDir;
    window.handleSettingConfig(encodeSettingsBlob(settings));
    QCOMPARE(window.settings().dataDir, dataDir);
}

} // namespace device
