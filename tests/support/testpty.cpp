/*
 * Implements Pty over a POSIX pseudo-terminal master. The constructor opens, grants and unlocks
 * the master and stores the slave path, throwing if any step fails. write loops until every byte
 * is taken, and read polls the master against a single deadline. closeMaster sets the descriptor
 * to -1, so the destructor's call after an explicit close does nothing.
 */
#include "testpty.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

Pty::Pty()
    : master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
{
    char name[128];
    if (master == -1 || ::grantpt(master) != 0 || ::unlockpt(master) != 0
        || ::ptsname_r(master, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal");
    path = name;
}

Pty::~Pty()
{
    closeMaster();
}

std::string Pty::number() const
{
    return path.substr(path.rfind('/') + 1);
}

void Pty::write(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t written
            = ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // On EINTR, written is -1, which adds nothing, and the loop writes again.
        if (written < 0 && errno != EINTR)
            throw std::runtime_error("write to the pseudo-terminal master failed");
        done += written > 0 ? static_cast<int>(written) : 0;
    }
}

QByteArray Pty::read(int count, int timeoutMs)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (received.size() < count && clock.elapsed() < timeoutMs) {
        pollfd entry { master, POLLIN, 0 };
        if (::poll(&entry, 1, static_cast<int>(timeoutMs - clock.elapsed())) <= 0)
            continue;
        // If the master is ready without POLLIN, for example after a hang-up on the slave side,
        // read returns what has arrived so far.
        if (!(entry.revents & POLLIN))
            break;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0)
            received.append(buffer, static_cast<int>(got));
    }
    return received;
}

void Pty::closeMaster()
{
    if (master != -1)
        ::close(master);
    master = -1;
}
