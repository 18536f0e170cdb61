#include "fileviewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace {

std::function<bool(const QUrl &)> &viewerOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

#ifdef Q_OS_LINUX
// QDesktopServices starts xdg-open detached and calls that success: with no
// viewer installed nothing at all happened. xdg-open is run here instead and
// its exit status read; a viewer it starts is not tied to this program (no
// parent, no pipes), so it stays open when the program ends.
void openWithXdgOpen(const QString &path, const std::function<void()> &failed)
{
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ path });
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            if (failed)
                failed();
            opener->deleteLater();
        });
    QObject::connect(opener, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), opener,
        [opener, failed](int exitCode, QProcess::ExitStatus status) {
            if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                failed();
            opener->deleteLater();
        });
    opener->start();
}
#endif

} // namespace

bool openInViewer(const QString &path, const std::function<void()> &failed)
{
    if (!QFileInfo(path).isFile())
        return false;
    const auto &opener = viewerOpener();
    if (opener) {
        if (!opener(QUrl::fromLocalFile(path)) && failed)
            failed();
        return true;
    }
#ifdef Q_OS_LINUX
    openWithXdgOpen(path, failed);
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)) && failed)
        failed();
#endif
    return true;
}

void setViewerOpener(std::function<bool(const QUrl &)> opener)
{
    viewerOpener() = std::move(opener);
}
