#pragma once

// Starts the built command-line programs the way a user's shell would, for the
// tests and benchmarks that check them from outside: htz-cli runs to its end,
// htz-sim runs beside the test on its pseudo-terminal.

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int exitCode = -1; // -1 when the program did not end normally in time
    QByteArray out;
    QByteArray err;

    QList<QByteArray> errLines() const { return err.trimmed().split('\n'); }
};

// The test's environment without a display: command-line programs must not
// need one. In the sanitizer build the leak checker's summary is kept off
// stderr, which the tests read.
inline QProcessEnvironment commandLineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
    if (!leakOptions.isEmpty())
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"), leakOptions + QStringLiteral(":print_suppressions=0"));
    return environment;
}

// In workingDirectory when given, else in the test's own.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
    const QString &workingDirectory = QString())
{
    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment());
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ProgramRun run;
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

// The program as on a nearly full disk: no file it writes may grow beyond
// `kilobytes` (bash's ulimit -f), and SIGXFSZ, which would kill it, is
// ignored, so that its writes fail the way they do when the disk is full.
inline ProgramRun runWithFileSizeLimit(
    const QString &program, const QStringList &arguments, int kilobytes, int timeoutMs = 60000)
{
    const QString script = QStringLiteral("trap '' XFSZ; ulimit -f %1 && exec \"$@\"").arg(kilobytes);
    return runProgram(QStringLiteral("/bin/bash"),
        QStringList { QStringLiteral("-c"), script, QStringLiteral("bash"), program } + arguments, timeoutMs);
}

#ifdef HTZ_BIN_DIR
inline ProgramRun htzCli(
    const QStringList &arguments, int timeoutMs = 60000, const QString &workingDirectory = QString())
{
    return runProgram(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), arguments, timeoutMs, workingDirectory);
}
#endif

// Starts htz-sim (or program) in process and returns the port it names on its
// first output line; empty when it named none. The wait is a guard against a
// simulator that never starts, generous for a loaded machine.
inline QString startSimulator(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return QString();
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine() && process.state() != QProcess::NotRunning && waited.elapsed() < 30000)
        process.waitForReadyRead(100);
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

// Tells a running simulator to quit, and kills it if it does not.
inline void endSimulator(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.write("quit\n");
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(1000);
}

// One htz-sim process; its first output line is the port to open. It is told
// to quit (and killed if it does not) when the object goes.
class SimulatorProcess
{
public:
    SimulatorProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_port = startSimulator(m_process, program, arguments);
    }
#ifdef HTZ_BIN_DIR
    explicit SimulatorProcess(const QStringList &arguments)
        : SimulatorProcess(QStringLiteral(HTZ_BIN_DIR "/htz-sim"), arguments)
    { }
#endif
    ~SimulatorProcess()
    {
        endSimulator(m_process);
    }
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Empty when the simulator did not start or named no port.
    QString port() const
    {
        return m_port;
    }

    // A line on the simulator's standard input (its console: "quit", ...).
    void command(const char *line)
    {
        m_process.write(line);
        m_process.write("\n");
        m_process.waitForBytesWritten(1000);
    }

    // Unplugged: the simulator's line (and its --link) go away.
    bool stop()
    {
        m_process.terminate();
        return m_process.waitForFinished(5000);
    }

    bool waitForExit(int ms)
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    }

private:
    QProcess m_process;
    QString m_port;
};
