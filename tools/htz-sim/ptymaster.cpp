/*
 * Wraps a pseudo-terminal master descriptor. open creates it non-blocking in raw mode and checks
 * that the slave can be opened. read and write retry interrupted calls and map errors to an Io
 * result, and listenerPresent polls the master for a hang-up. A second descriptor on the slave is
 * opened lazily by unreadBySlave to count unread bytes and is kept until close.
 */
#include "ptymaster.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
QString failure(const char *what)
{
    return QStringLiteral("%1: %2").arg(
        QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PtyMaster::~PtyMaster()
{
    close();
}

bool PtyMaster::open(QString *error)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) {
        *error = failure("posix_openpt");
        return false;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        *error = failure("grantpt/unlockpt");
        close();
        return false;
    }
    slave = QString::fromLocal8Bit(ptsname(master));
    // Settings made through the master apply to the slave: no echo, no line editing, no
    // translation of bytes, so frames pass through unchanged in both directions.
    termios mode {};
    tcgetattr(master, &mode);
    cfmakeraw(&mode);
    if (tcsetattr(master, TCSANOW, &mode) != 0) {
        *error = failure("tcsetattr");
        close();
        return false;
    }
    // The probe descriptor is closed at once, so no process holds the slave until the program
    // under test opens it.
    const int probe = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        *error = failure("opening the slave");
        close();
        return false;
    }
    ::close(probe);
    return true;
}

void PtyMaster::close()
{
    if (slaveProbe >= 0)
        ::close(slaveProbe);
    slaveProbe = -1;
    if (master >= 0)
        ::close(master);
    master = -1;
}

int PtyMaster::unreadBySlave()
{
    // Opened non-blocking and kept for later calls; if the open fails, the next call tries again
    // and returns -1 meanwhile.
    if (slaveProbe < 0)
        slaveProbe = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int unread = 0;
    if (slaveProbe < 0 || ioctl(slaveProbe, FIONREAD, &unread) != 0)
        return -1;
    return unread;
}

bool PtyMaster::listenerPresent() const
{
    pollfd watch { master, POLLIN, 0 };
    // A closed master or a poll error counts as no listener, just as a hang-up does.
    return master >= 0 && poll(&watch, 1, 0) >= 0 && !(watch.revents & (POLLHUP | POLLERR | POLLNVAL));
}

PtyMaster::Io PtyMaster::read(QByteArray *bytes)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // Keeps reading until the master would block, so one call drains everything available.
        if (n > 0) {
            bytes->append(buffer, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return Io::Done;
        return Io::NoListener; // EIO: the last holder of the slave closed it
    }
}

PtyMaster::Io PtyMaster::write(const char *data, int size, int *written)
{
    *written = 0;
    for (;;) {
        const ssize_t n = ::write(master, data, static_cast<size_t>(size));
        // A partial count still returns Done; callers compare written with size.
        if (n >= 0) {
            *written = static_cast<int>(n);
            return Io::Done;
        }
        if (errno == EINTR)
            continue;
        return errno == EAGAIN ? Io::WouldBlock : Io::NoListener;
    }
}

} // namespace sim
