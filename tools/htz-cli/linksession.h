#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <functional>

class QObject;
class SerialHandle;
struct DeviceOptions;

// One exchange with the instrument, driven by the connection's signals: run() turns the event
// loop until the command calls finish(), or until it goes wrong: the command calls fail(), the
// port closes, or nothing is heard from the instrument for the silence time.
class LinkSession
{
public:
    explicit LinkSession(int silenceMs);

    // What the silence failure says, e.g. "no answer from the instrument for 5 s".
    void setSilenceMessage(const QString &message) { m_silenceMessage = message; }
    int silenceMs() const { return m_silenceMs; }

    // The connection's port report: 1 open, 0 closed.
    void portState(int open);
    // Something arrived: the silence time starts again.
    void heard();
    // Nothing more is expected (e.g. while waiting out a grace period of the command's own).
    void stopSilenceWatch() { m_silence.stop(); }

    void finish();
    void fail(const QString &message);

    // Runs one step of the exchange: true when it finished, false once the session failed.
    // Returns at once when the step finished before its loop ran; after a failure every run fails.
    bool run();
    // The same without the silence watch, for a step that keeps its own deadline (a transfer
    // of the connection, which ends in its outcome).
    bool runUntilFinished();
    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

private:
    QEventLoop m_loop;
    QTimer m_silence;
    int m_silenceMs;
    QString m_silenceMessage;
    bool m_finished = false;
    bool m_failed = false;
    QString m_error;
};

// Calls `open` and returns what the connection's worker thread reported while it ran (its error
// signal is emitted synchronously from a failing open): the reason behind a failed open.
QString workerErrorDuring(QObject *connection, const std::function<void()> &open);

// Opens the device's port (the one given, or the instrument's own) through the main program's
// connection, which asks for the settings as a connect does, and lets the session watch the
// port. False after reporting why it failed.
bool connectInstrument(SerialHandle &handle, LinkSession &session, const DeviceOptions &device);
