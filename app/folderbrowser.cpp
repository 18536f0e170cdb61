/*
 * Shows a folder in the desktop's file browser: through the opener tests install when one is set,
 * otherwise through Explorer on Windows or QDesktopServices elsewhere.
 */
#include "folderbrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace {

std::function<bool(const QUrl &)> &folderOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

bool openWithDesktop(const QString &dir)
{
#ifdef Q_OS_WIN
    // Explorer wants backslashes; "/," opens the folder itself rather than its parent.
    QProcess::execute(QStringLiteral("explorer"), { QStringLiteral("/,") + QDir::toNativeSeparators(dir) });
    // The Explorer run's result is not read, so Windows always reports success.
    return true;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
#endif
}

} // namespace

bool openFolderInBrowser(const QString &dir)
{
    const auto &opener = folderOpener();
    return opener ? opener(QUrl::fromLocalFile(dir)) : openWithDesktop(dir);
}

void setFolderOpener(std::function<bool(const QUrl &)> opener)
{
    folderOpener() = std::move(opener);
}
