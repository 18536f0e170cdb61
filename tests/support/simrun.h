/*
 * Starts the simulator program for integration tests and talks to it over the line it reports and
 * over its standard input. start keeps the path that startSimulator returns, and openLine must run
 * after it because it opens that path. send, type and the read helpers then exchange bytes with
 * the simulator. Reads poll in 50 ms slices and gather bytes until a predicate holds, the line
 * hangs up or the time runs out. The destructor closes the line before it ends the process.
 */
#pragma once

#include "framescan.h"
#include "programprocess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>

inline const QString simulatorPath = QStringLiteral(HTZ_BIN_DIR "/htz-sim");

inline const char *const readSettingsRequest = "AABB04304E01E7";
inline const char *const allRecordsRequest = "AABB05310101019D";
inline const char *const defaultSettingsFrame = "AABB12020001010105010100002580000006A402D2";
inline const QByteArray recordsEnd = hexBytes("AABB040300016C");

// Runs the htz-sim program and holds the test's end of its line, opened with plain open().
class SimRun
{
public:
    ~SimRun()
    {
        closeLine();
        endSimulator(process);
    }

    bool start(const QStringList &arguments)
    {
        path = startSimulator(process, simulatorPath, arguments);
        return !path.isEmpty();
    }

    bool openLine()
    {
        // O_NONBLOCK keeps the read after each poll from blocking, and O_NOCTTY keeps the line
        // from becoming the test's controlling terminal.
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0;
    }

    void closeLine()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    bool send(const QByteArray &bytes)
    {
        // A short write counts as failure; there is no retry.
        return ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    }

    // A line typed on the simulator's standard input.
    void type(const char *line)
    {
        process.write(line);
        process.waitForBytesWritten(3000);
    }

    // Reads until `done` says so, the line hangs up or timeoutMs pass.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs)
    {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        while (!done(received) && clock.elapsed() < timeoutMs) {
            pollfd watch { fd, POLLIN, 0 };
            // The 50 ms poll timeout makes the loop recheck done and the clock at least that
            // often; a timeout or error just loops.
            if (poll(&watch, 1, 50) <= 0)
                continue;
            lastEvents = watch.revents;
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A read of zero or less ends the loop only when POLLHUP is set; otherwise polling
            // goes on.
            if (n > 0)
                received.append(buffer, static_cast<int>(n));
            else if (watch.revents & POLLHUP)
                break;
        }
        return received;
    }

    QByteArray readFrames(int count, int timeoutMs = 5000)
    {
        return readUntil([count](const QByteArray &b) { return scanFrames(b).size() >= count; }, timeoutMs);
    }

    QByteArray readDownload(int timeoutMs = 10000)
    {
        // Stops only when the buffer ends exactly in recordsEnd; any bytes after it keep the loop
        // going until the timeout.
        return readUntil([](const QByteArray &b) { return b.endsWith(recordsEnd); }, timeoutMs);
    }

    QProcess process;
    QString path;
    int fd = -1;
    short lastEvents = 0;
};
