#pragma once

// The programs of an end-to-end run: a GUI program with the driver plugin
// loaded, answering commands one line each, and htz-sim beside it.

#include "programprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

// One GUI program (HTZ-710, flashtool) run offscreen with the driver. Its
// home and runtime folders lie in `homeDir`, so file dialogs keep their
// history there and not in the user's home; its stderr goes to a log file
// there (a pipe nobody drains could stall it).
class DrivenProgram
{
public:
    DrivenProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
        const QString &homeDir)
        : m_name(QFileInfo(program).fileName())
        , m_logPath(homeDir + QLatin1Char('/') + m_name + QStringLiteral(".log"))
    {
        QDir(homeDir).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(homeDir + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(HTZ_DRIVER_PLUGIN_DIR));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("htzdriver"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
        environment.insert(QStringLiteral("HOME"), homeDir);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homeDir + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), homeDir + QStringLiteral("/runtime"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workingDir);
        m_process.setStandardErrorFile(m_logPath);
        m_process.start(program, arguments);
        m_ready = readAnswer(kStartTimeoutMs) == QLatin1String("ready");
    }

    ~DrivenProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel(); // the driver quits the program when its input ends
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    // False when the program did not start or the driver plugin did not load.
    bool isReady() const { return m_ready; }

    // Sends one command; returns the answer without the "driver: " prefix,
    // or a text that starts with "no answer" and says why there was none.
    QString send(const QString &command, int timeoutMs = kAnswerTimeoutMs)
    {
        m_process.write(command.toUtf8() + '\n');
        m_process.waitForBytesWritten(1000);
        return readAnswer(timeoutMs);
    }

    // Sends the command again until its value satisfies `done`; returns the
    // last answer.
    QString sendUntil(const QString &command, const std::function<bool(const QString &)> &done, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QString answer = send(command);
        while (!done(answer) && clock.elapsed() < timeoutMs) {
            QThread::msleep(50);
            answer = send(command);
        }
        return answer;
    }

    // Asks the program to end; its exit code, or -1 when it crashed or hung.
    int quit()
    {
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kQuitTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(1000);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Ends the program at once, as a crash or a power loss would (SIGKILL).
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Waits for the program to end by itself; its exit code, or -1 when it
    // crashed or is still running.
    int waitForExit(int timeoutMs)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // What the program wrote on stderr lately, for failure messages.
    QString logTail() const
    {
        QFile log(m_logPath);
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        return m_name + QStringLiteral(" stderr (end):\n") + QString::fromUtf8(text.right(3000));
    }

private:
    static constexpr int kStartTimeoutMs = 30000;
    static constexpr int kAnswerTimeoutMs = 30000;
    static constexpr int kQuitTimeoutMs = 15000;

    // The next "driver: " line; other output of the program is skipped.
    QString readAnswer(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("driver: "))
                    return unescaped(QString::fromUtf8(line.mid(8)));
            }
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("no answer: %1 has ended (exit code %2)")
                    .arg(m_name)
                    .arg(m_process.exitCode());
            if (clock.elapsed() > timeoutMs)
                return QStringLiteral("no answer from %1 within %2 ms").arg(m_name).arg(timeoutMs);
            m_process.waitForReadyRead(50);
        }
    }

    // The driver sends line breaks inside a value as "\n".
    static QString unescaped(const QString &text)
    {
        QString plain;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
                ++i;
                plain += text.at(i) == QLatin1Char('n') ? QLatin1Char('\n') : text.at(i);
            } else {
                plain += text.at(i);
            }
        }
        return plain;
    }

    QString m_name;
    QString m_logPath;
    QProcess m_process;
    bool m_ready = false;
};

// htz-sim on a pseudo-terminal; its console answers "status" on stderr.
class Simulator
{
public:
    explicit Simulator(const QStringList &arguments)
        : m_port(startSimulator(m_process, QStringLiteral(HTZ_BIN_DIR "/htz-sim"), arguments))
    { }

    ~Simulator() { endSimulator(m_process); }

    QString port() const { return m_port; }

    // The simulator's own account of its settings and of the line, e.g.
    // "htz-sim: kind 1, ..., impacts 5, unit 1, limits 9600/1700 (wire); ...".
    QString status()
    {
        m_process.readAllStandardError();
        m_process.write("status\n");
        QElapsedTimer clock;
        clock.start();
        QByteArray err;
        while (!err.contains('\n') && clock.elapsed() < 5000) {
            m_process.waitForReadyRead(50);
            err += m_process.readAllStandardError();
        }
        return QString::fromUtf8(err).trimmed();
    }

private:
    QProcess m_process;
    QString m_port;
};
