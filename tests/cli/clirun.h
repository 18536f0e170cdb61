#pragma once

// Runs the built htz-cli and htz-sim programs for the tests of htz-cli's instrument commands.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QList<QByteArray> errLines() const { return err.trimmed().split('\n'); }
    // The one-line failure every command promises.
    bool failedWithOneLine() const
    {
        return exitCode == 1 && !err.trimmed().isEmpty() && !err.trimmed().contains('\n')
            && err.startsWith("htz-cli: ");
    }
};

// Runs the built htz-cli without a platform set, as a user's shell would.
inline CliRun htzCli(const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    // In the sanitizer build, the leak checker's summary would add to stderr.
    if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
            environment.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":print_suppressions=0"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), arguments);
    CliRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// One htz-sim process; its first output line is the port to open.
class Simulator
{
public:
    explicit Simulator(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(HTZ_BIN_DIR "/htz-sim"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.waitForBytesWritten(1000);
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    QString port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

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
