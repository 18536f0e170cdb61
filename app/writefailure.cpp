/*
 * Builds the translatable message for a file that could not be written, from its path and the
 * given reason.
 */
#include "writefailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

class WriteFailure
{
    Q_DECLARE_TR_FUNCTIONS(WriteFailure)

public:
    static QString text(const QString &path, const QString &reason)
    {
        // Relative paths become absolute, with native separators, so the message names the exact
        // file.
        return tr("无法写入文件 %1：%2")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
    }
};

} // namespace

QString writeFailureText(const QString &path, const QString &reason)
{
    return WriteFailure::text(path, reason);
}
