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
    QString start = proposed;
    for (;;) {
        const QString chosen = prompt().getSaveFileName(parent, caption, start, filter);
        if (chosen.isEmpty())
            return QString();
        if (QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            return chosen;
        const QString path = chosen + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(path))
            return path;
        const QMessageBox::StandardButton answer = prompt().question(parent, caption,
            SaveFileName::tr("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return path;
        start = path;
    }
}
