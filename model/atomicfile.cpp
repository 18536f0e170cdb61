#include "atomicfile.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small writes (QPdfWriter writes a few bytes at a time) are gathered first.
constexpr int kBufferSize = 64 * 1024;
// The temporary name is ".<target name>.<6 random characters>"; a target
// name the file system just takes (255 bytes) is cut for it.
constexpr int kMaxBaseNameBytes = 200;
constexpr int kCreateAttempts = 100;
constexpr qint64 kMaxWriteChunk = qint64(1) << 30;

QString systemError(int error)
{
    return qt_error_string(error);
}

QByteArray randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

// After a rename the folder's entry must reach the disk too, or a power
// loss can bring back the old file (or none).
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file a chain of links ends in; the path itself when it is no link.
QString linkedFile(const QString &path)
{
    constexpr int kMaxLinks = 40; // as the kernel follows them (ELOOP)
    QString target = path;
    for (int i = 0; i < kMaxLinks && QFileInfo(target).isSymLink(); ++i)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

} // namespace

AtomicFile::AtomicFile(const QString &target)
    : m_target(target)
{ }

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open(OpenMode mode)
{
    if (m_fd >= 0 || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("an atomic file is opened once, for writing only"));
        return false;
    }
    m_target = linkedFile(m_target); // the file a link names is replaced, the link stays
    const QFileInfo info(m_target);
    if (info.isDir()) {
        fail(QStringLiteral("it is a folder"));
        return false;
    }
    struct stat status
    {
    };
    const bool exists = ::stat(QFile::encodeName(m_target).constData(), &status) == 0;
    // A device or a FIFO is neither replaced by a file nor written to.
    if (exists && !S_ISREG(status.st_mode)) {
        fail(notRegularFileText());
        return false;
    }
    if (exists && ::access(QFile::encodeName(m_target).constData(), W_OK) != 0) {
        fail(systemError(errno));
        return false;
    }
    if (!openTemporary(info.absolutePath(), info.fileName(), exists, status.st_mode))
        return false;
    m_error.clear();
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool AtomicFile::openTemporary(
    const QString &folder, const QString &fileName, bool targetExists, uint targetMode)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).filePath(
        QLatin1Char('.') + cutToFileNameBytes(fileName, kMaxBaseNameBytes) + QLatin1Char('.')));
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const QByteArray path = prefix + randomSuffix();
        // A new file gets the usual permissions (the umask applies); a
        // replaced one keeps its own, set once nobody else can open it.
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, targetExists ? 0600 : 0666);
        if (m_fd >= 0) {
            if (targetExists)
                ::fchmod(m_fd, targetMode & 07777);
            m_writePath = QFile::decodeName(path);
            return true;
        }
        if (errno == EEXIST)
            continue;
        const int error = errno;
        if ((error == EACCES || error == EPERM) && targetExists)
            return openInPlace();
        fail(systemError(error));
        return false;
    }
    fail(QStringLiteral("no free name for a temporary file in %1").arg(folder));
    return false;
}

// Only for a regular file: checked again once open, since the name may
// have been given to something else in between.
bool AtomicFile::openInPlace()
{
    m_fd = ::open(QFile::encodeName(m_target).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        fail(systemError(errno));
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(notRegularFileText());
        closeDescriptor();
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(m_fd, 0) != 0) {
        fail(systemError(errno));
        closeDescriptor();
        return false;
    }
    m_inPlace = true;
    m_writePath = m_target;
    return true;
}

qint64 AtomicFile::readData(char *, qint64)
{
    return -1;
}

qint64 AtomicFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || failed())
        return -1;
    if (m_buffer.size() + size > kBufferSize && !flushBuffer())
        return -1;
    if (size >= kBufferSize)
        return writeOut(data, size) ? size : -1;
    m_buffer.append(data, int(size));
    return size;
}

// A short write is no success: the rest is written, and the error that
// stops it (a full disk) is kept.
bool AtomicFile::writeOut(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, size_t(qMin(size - done, kMaxWriteChunk)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? systemError(errno) : QStringLiteral("the file takes no more bytes"));
            return false;
        }
        done += written;
    }
    return true;
}

bool AtomicFile::flushBuffer()
{
    const bool written = writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

void AtomicFile::setFailed(const QString &why)
{
    fail(why);
}

void AtomicFile::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    setErrorString(m_error);
}

bool AtomicFile::closeDescriptor()
{
    if (m_fd < 0)
        return true;
    // Some file systems (NFS) only report a failed write here.
    const bool closed = ::close(m_fd) == 0 || errno == EINTR;
    if (!closed)
        fail(systemError(errno));
    m_fd = -1;
    return closed;
}

bool AtomicFile::commit()
{
    if (m_fd < 0) {
        fail(QStringLiteral("the file was not open"));
        return false;
    }
    bool ok = !failed() && flushBuffer();
    // A file system that cannot sync says EINVAL; anything else is a failed write.
    if (ok && ::fsync(m_fd) != 0 && errno != EINVAL) {
        fail(systemError(errno));
        ok = false;
    }
    ok = closeDescriptor() && ok;
    QIODevice::close();
    if (!ok) {
        removeTemporary();
        return false;
    }
    if (m_inPlace)
        return true;
    if (::rename(QFile::encodeName(m_writePath).constData(), QFile::encodeName(m_target).constData()) != 0) {
        fail(systemError(errno));
        removeTemporary();
        return false;
    }
    m_writePath.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void AtomicFile::discard()
{
    closeDescriptor();
    m_buffer.clear();
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

void AtomicFile::removeTemporary()
{
    if (!m_inPlace && !m_writePath.isEmpty())
        ::unlink(QFile::encodeName(m_writePath).constData());
    m_writePath.clear();
}

QString cutToFileNameBytes(const QString &name, int maxBytes)
{
    QString cut = name.left(maxBytes); // a character takes at least one byte
    while (!cut.isEmpty()
        && (QFile::encodeName(cut).size() > maxBytes || cut.at(cut.size() - 1).isHighSurrogate()))
        cut.chop(1);
    return cut;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *errorText)
{
    AtomicFile file(path);
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && errorText)
        *errorText = file.errorString();
    return written;
}
