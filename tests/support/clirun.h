#pragma once

// Runs the built htz-cli and htz-sim programs for the tests of htz-cli's instrument commands.

#include "programprocess.h"

#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using Simulator = SimulatorProcess;

// The one-line failure every command promises.
inline bool failedWithOneLine(const ProgramRun &run)
{
    const QByteArray message = run.err.trimmed();
    return run.exitCode == 1 && !message.isEmpty() && !message.contains('\n')
        && message.startsWith("htz-cli: ");
}

// A pseudo-terminal nobody answers on: an instrument that has stopped talking.
class SilentLine
{
public:
    SilentLine()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_port = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~SilentLine()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString port() const { return m_port; }
    // What the program sent, so far.
    QByteArray received()
    {
        QByteArray bytes;
        char buffer[4096];
        const int flags = fcntl(m_master, F_GETFL);
        fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        return bytes;
    }

private:
    int m_master = -1;
    QString m_port;
};
