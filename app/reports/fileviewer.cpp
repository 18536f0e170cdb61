/*
 * Keeps a replaceable opener in a function-local static and sends each existing file's URL to it,
 * or to QDesktopServices when none is set.
 */
#include "fileviewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace {

std::function<bool(const QUrl &)> &viewerOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

bool openInViewer(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const QUrl url = QUrl::fromLocalFile(path);
    const auto &opener = viewerOpener();
    if (opener)
        opener(url);
    else
        QDesktopServices::openUrl(url);
    // True as soon as a viewer was asked; the opener's result is ignored.
    return true;
}

void setViewerOpener(std::function<bool(const QUrl &)> opener)
{
    viewerOpener() = std::move(opener);
}
