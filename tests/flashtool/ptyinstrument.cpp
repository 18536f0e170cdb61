/*
 * Stands in for the instrument on the master side of a pseudo-terminal whose slave path flashtool
 * opens as its port. Incoming bytes collect in one buffer. takeFrame cuts complete, sum-checked
 * frames from the front of that buffer and moves anything that cannot start a frame into
 * skippedBytes. nextFrame and drain wait for data by polling the master, optionally running the Qt
 * event loop in between so that a flashtool living in the same thread keeps working.
 * referenceCrc32 gives tests a CRC to compare flashtool's against.
 */
#include "ptyinstrument.h"

#include "testframes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyInstrument::PtyInstrument()
{
    // Non-blocking, so reads and writes never hang the test; on any failure master stays -1 and
    // isValid() is false.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        master = -1;
        return;
    }
    slavePath = QString::fromLocal8Bit(ptsname(master));
    // Raw from the start, so nothing is echoed or translated before flashtool
    // sets the line up itself.
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        struct termios raw
        {
        };
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        ::close(slave);
    }
}

PtyInstrument::~PtyInstrument()
{
    if (master >= 0)
        ::close(master);
}

bool PtyInstrument::write(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        // The pty's buffer is full: wait up to 100 ms for room, then retry the rest; any other
        // error, or a write of nothing, gives up.
        if (n < 0 && errno == EAGAIN) {
            struct pollfd p
            {
                master, POLLOUT, 0
            };
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool PtyInstrument::readAvailable(int waitMs)
{
    struct pollfd p
    {
        master, POLLIN, 0
    };
    if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
        return false;
    char chunk[4096];
    // One read of at most 4096 bytes; a larger burst arrives over several calls.
    const ssize_t n = ::read(master, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    buffer.append(chunk, int(n));
    return true;
}

std::optional<QByteArray> PtyInstrument::takeFrame()
{
    for (;;) {
        const int start = buffer.indexOf(char(0xAA));
        if (start < 0) {
            skippedBytes += buffer;
            buffer.clear();
            return std::nullopt;
        }
        skippedBytes += buffer.left(start);
        buffer.remove(0, start);
        // Four bytes are needed because a long frame's length takes bytes 2 and 3.
        if (buffer.size() < 4)
            return std::nullopt;
        const quint8 marker = quint8(buffer[1]);
        int size = 0;
        // A short frame AA BB 04 37 01 plus two sum bytes is 4 + 3 = 7 bytes; any other marker
        // leaves size 0 and only the AA is dropped.
        if (marker == 0xBB)
            size = quint8(buffer[2]) + 3;
        else if (marker == 0x55)
            size = (quint8(buffer[2]) | quint8(buffer[3]) << 8) + 4;
        if (size < 5) {
            skippedBytes += buffer.left(1);
            buffer.remove(0, 1);
            continue;
        }
        if (buffer.size() < size)
            return std::nullopt;
        const QByteArray frame = buffer.left(size);
        const quint16 stored = quint16(quint8(frame[size - 2]) << 8 | quint8(frame[size - 1]));
        // The sum is stored high byte first; on a mismatch only the AA is dropped, so a frame
        // starting inside the rejected bytes can still be found.
        if (TestFrames::byteSum(frame.left(size - 2)) != stored) {
            skippedBytes += buffer.left(1);
            buffer.remove(0, 1);
            continue;
        }
        buffer.remove(0, size);
        return frame;
    }
}

std::optional<QByteArray> PtyInstrument::nextFrame(int timeoutMs, bool pumpEvents)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Frames already buffered come back at once, before any waiting.
        if (auto frame = takeFrame())
            return frame;
        if (clock.elapsed() >= timeoutMs)
            return std::nullopt;
        if (pumpEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            readAvailable(1);
        } else {
            // Without events, blocks for the remaining time, but at least 1 ms.
            readAvailable(int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
        }
    }
}

QByteArray PtyInstrument::drain(int quietMs, bool pumpEvents)
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        if (pumpEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Every arrival restarts the quiet period, so this returns only after quietMs with no
        // bytes.
        if (readAvailable(1))
            quiet.restart();
    }
    QByteArray rest = buffer;
    buffer.clear();
    return rest;
}

quint32 referenceCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
