#pragma once

// Conditions a full disk brings about, for tests of what the programs write.

#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Files this process writes may not grow beyond `bytes` while it lives, as
// on a full disk: a write past the limit is cut short, the next one fails
// (EFBIG; SIGXFSZ is ignored meanwhile). It binds root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

// A folder in which no new file can be made while this lives, though the
// files in it stay writable (a program folder an administrator locked):
// without write permission for a user, immutable for root, whom permissions
// do not stop. isActive() is false where neither can be had.
class FolderRefusingNewFiles
{
public:
    explicit FolderRefusingNewFiles(const QString &folder)
        : m_folder(folder)
    {
        if (geteuid() != 0) {
            m_permissions = QFile::permissions(folder);
            m_active = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_active = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~FolderRefusingNewFiles()
    {
        if (m_fd >= 0) {
            int flags = 0;
            if (m_active && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(m_fd);
        } else if (m_active) {
            QFile::setPermissions(m_folder, m_permissions);
        }
    }
    FolderRefusingNewFiles(const FolderRefusingNewFiles &) = delete;
    FolderRefusingNewFiles &operator=(const FolderRefusingNewFiles &) = delete;

    bool isActive() const { return m_active; }

private:
    QString m_folder;
    QFileDevice::Permissions m_permissions;
    int m_fd = -1;
    bool m_active = false;
};

// A file system of `bytes` mounted on `folder` while this lives: a write
// that does not fit fails with ENOSPC, as on a full disk. Mounting needs
// root (or CAP_SYS_ADMIN); isMounted() is false where it is not allowed.
class TinyFileSystem
{
public:
    TinyFileSystem(const QString &folder, qint64 bytes)
        : m_folder(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted
            = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem &) = delete;
    TinyFileSystem &operator=(const TinyFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
