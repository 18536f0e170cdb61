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

#ifdef HTZ_BIN_DIR
inline ProgramRun htzCli(
    const QStringList &arguments, int timeoutMs = 60000, const QString &workingDirectory = QString())
{
    return runProgram(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), arguments, timeoutMs, workingDirectory);
}
#endif

// One htz-sim process; its first output line is the port to open. It is told
// to quit (and killed if it does not) when the object goes.
class SimulatorProcess
{
public:
    SimulatorProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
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
#ifdef HTZ_BIN_DIR
    explicit SimulatorProcess(const QStringList &arguments)
        : SimulatorProcess(QStringLiteral(HTZ_BIN_DIR "/htz-sim"), arguments)
    { }
#endif
    ~SimulatorProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        command("quit");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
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

    bool waitForExit(int ms)
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
    }

private:
    QProcess m_process;
    QString m_port;
};
