/*
 * Wraps prompt()'s save dialog in a loop: a chosen name without an accepted suffix gets the first
 * one, and because the dialog only checked the name as typed, the longer name is checked for an
 * existing file here.
 */
#include "savefilename.h"

#include "prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct SaveFileName
{
    Q_DECLARE_TR_FUNCTIONS(SaveFileName)
};

} // namespace

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
    const QString &filter, const QString &suffix)
{
    return askSaveFileName(parent, caption, proposed, filter, QStringList { suffix });
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
    const QString &filter, const QStringList &suffixes)
{
    QString start = proposed;
    for (;;) {
        const QString chosen = prompt().getSaveFileName(parent, caption, start, filter);
        if (chosen.isEmpty())
            return QString();
        // The suffix is compared case-insensitively: with "dat" accepted, "RUN.DAT" comes back
        // unchanged, while "run" becomes "run.dat".
        if (suffixes.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive))
            return chosen;
        const QString path = chosen + QLatin1Char('.') + suffixes.first();
        if (!QFileInfo::exists(path))
            return path;
        const QMessageBox::StandardButton answer = prompt().question(parent, caption,
            SaveFileName::tr("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return path;
        // After "No" the dialog reopens at the suffixed name, so the user starts from it.
        start = path;
    }
}
