/*
 * Drives one exchange with the instrument through a local QEventLoop. The connection's signals
 * arrive as heard() and portState(), and the command reports through finish() or fail(); run()
 * turns the loop until one of these ends the step. A single-shot timer, restarted by heard(),
 * turns a silence into a failure. Failure sticks: once m_failed is set, finish() and any later
 * fail() are ignored, and every later run() returns false at once.
 */
#include "linksession.h"

#include "clioutput.h"
#include "devicecommand.h"
#include "serialhandle.h"
#include "serialthread.h"

#include <QObject>

LinkSession::LinkSession(int silenceMs)
    : m_silenceMs(silenceMs)
    , m_silenceMessage(QStringLiteral("no answer from the instrument for %1 s").arg(silenceMs / 1000.0))
{
    // Single-shot, so the timer fires once per silence; only heard() or the next run() starts it
    // again.
    m_silence.setSingleShot(true);
    // A coarse timer may fire 5% early; "--timeout 1" should not give up after 950 ms.
    m_silence.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_silence, &QTimer::timeout, &m_silence, [this] { fail(m_silenceMessage); });
}

void LinkSession::portState(int open)
{
    if (!open)
        fail(QStringLiteral("the port closed: the instrument hung up or was unplugged"));
}

void LinkSession::heard()
{
    // Only a timer that is already running is restarted, so anything heard after finish(), fail()
    // or stopSilenceWatch() leaves the watch stopped.
    if (m_silence.isActive())
        m_silence.start(m_silenceMs);
}

void LinkSession::finish()
{
    if (m_failed)
        return;
    m_finished = true;
    m_silence.stop();
    m_loop.quit();
}

void LinkSession::fail(const QString &message)
{
    // The first outcome wins: a finish() already recorded keeps a late error from overwriting it.
    if (m_failed || m_finished)
        return;
    m_failed = true;
    m_error = message;
    m_silence.stop();
    m_loop.quit();
}

bool LinkSession::run()
{
    if (m_failed)
        return false;
    // A step may have finished before its loop runs (its answer was already in).
    if (!m_finished) {
        m_silence.start(m_silenceMs);
        m_loop.exec();
    }
    // Cleared so that the next run() waits for its own finish() and does not return at once on
    // this one.
    m_finished = false;
    return !m_failed;
}

bool LinkSession::runUntilFinished()
{
    if (m_failed)
        return false;
    if (!m_finished)
        m_loop.exec();
    m_finished = false;
    return !m_failed;
}

QString workerErrorDuring(QObject *connection, const std::function<void()> &open)
{
    QString reported;
    SerialThread *worker = connection->findChild<SerialThread *>();
    QMetaObject::Connection watch;
    // DirectConnection runs the lambda in the emitting thread while open() is still running,
    // writing into the local `reported`. The connection is cut before returning, so the reference
    // never outlives the local.
    if (worker)
        watch = QObject::connect(
            worker, &SerialThread::error, connection,
            [&reported](const QByteArray &text) { reported = QString::fromUtf8(text); },
            Qt::DirectConnection);
    open();
    QObject::disconnect(watch);
    return reported;
}

bool connectInstrument(SerialHandle &handle, LinkSession &session, const DeviceOptions &device)
{
    // The connection's stall limit is the same as the session's silence time.
    handle.setStallTimeout(session.silenceMs());
    const QString port = openDevicePort(&handle, device, instrumentIds(), [&handle](const QString &port) {
        handle.setPortOverride(port);
        // With the override set the identifiers are not looked at.
        return handle.connectDevice(0, 0) == SerialHandle::ConnectResult::Connected;
    });
    if (port.isEmpty())
        return false;
    QObject::connect(
        &handle, &SerialHandle::updateCOMInfo, &handle, [&session](int open) { session.portState(open); });
    return true;
}
