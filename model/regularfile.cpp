/*
 * Opens files for reading only when they are regular files, and tests whether a path is free or
 * already a regular file. The type is checked on the opened descriptor, so the file tested is the
 * file read.
 */
#include "regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool openRegularFile(QFile *file, const QString &path, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // O_NONBLOCK: opening a FIFO nobody writes to returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failed(qt_error_string(errno));
    struct stat status
    {
    };
    // A failed fstat is treated like a non-regular file; the descriptor is closed before
    // returning.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed(notRegularFileText());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Without a successful open the QFile does not own the descriptor, so it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(file->errorString());
    }
    return true;
}

bool isRegularFileOrAbsent(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

QString notRegularFileText()
{
    return QStringLiteral("not a regular file");
}
