/*
 * Runs the port on its own thread. run() loops over four steps: carry out a pending close, sleep
 * in waitReadable until input or a wake, wait until the burst is settled, then read up to
 * kBurstLimit bytes and emit them with response. open() and requestClose() run in the caller's
 * thread and meet the loop through lock and the closeRequest flag. The destructor stops the loop
 * through stopFlag and wakeUp. Failures in the loop request a close from inside it; a timed-out
 * write requests one through requestClose().
 */
#include "serialthread.h"

#include "linklogging.h"
#include "serial.h"

#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace {

QByteArray withReason(const QString &prefix, const std::exception &e)
{
    // The prefix followed by the exception's text, as UTF-8.
    return (prefix + QString::fromUtf8(e.what())).toUtf8();
}

} // namespace

SerialThread::SerialThread(QObject *parent, const SerialThreadOptions_T &options)
    : QThread(parent)
    , options(options)
    , port(new serial::Serial())
{ }

SerialThread::~SerialThread()
{
    {
        QMutexLocker locker(&lock);
        // stopFlag is set under the lock, then wakeUp() ends a waitReadable in progress. wait()
        // joins the loop before the port is deleted, so the loop never touches a deleted port.
        stopFlag = true;
    }
    port->wakeUp();
    wait();
    delete port;
    if (options.logDeletion)
        qCDebug(lcLink) << "SerialThread delete";
}

bool SerialThread::open(PortSettings_T settings)
{
    QByteArray failure;
    {
        QMutexLocker locker(&lock);
        failure = openPort(settings);
    }
    if (failure.isEmpty())
        return true;
    // The error is emitted after the lock is released.
    emit error(failure);
    return false;
}

// Runs under the lock, so a close request still pending from a disconnect is carried
// out here and cannot close the port again once it is reopened.
QByteArray SerialThread::openPort(const PortSettings_T &settings)
{
    // Reset so that a success, or a failure other than IOException, reads back as 0.
    openErrorNumber = 0;
    try {
        // A close still pending is consumed here; without this the loop would close the freshly
        // opened port.
        if (closeRequest.exchange(false))
            port->close();
        port->setPort(settings.portName.toLocal8Bit().toStdString());
        port->setBaudrate(static_cast<uint32_t>(settings.baudrate));
        port->setBytesize(static_cast<serial::ByteSize>(settings.bytesize));
        port->setParity(static_cast<serial::Parity>(settings.parity));
        port->setStopbits(static_cast<serial::StopBits>(settings.stopbits));
        port->setFlowcontrol(static_cast<serial::FlowControl>(settings.flowcontrol));
        port->open();
        return QByteArray();
    } catch (const std::invalid_argument &e) {
        return withReason(tr("无效的参数"), e);
    } catch (const serial::SerialException &e) {
        return withReason(tr("COM口异常"), e);
    } catch (const serial::IOException &e) {
        openErrorNumber = e.getErrorNumber();
        return withReason(tr("IO异常"), e);
    } catch (...) {
        return tr("未知的异常COM可能已经打开").toUtf8();
    }
}

bool SerialThread::isOpen() const
{
    return port->isOpen();
}

int SerialThread::write(const QByteArray &data, int *errorNumber)
{
    int failure = 0;
    try {
        const size_t written = port->write(std::string(data.constData(), static_cast<size_t>(data.size())));
        if (errorNumber)
            *errorNumber = 0;
        return static_cast<int>(written);
    } catch (const serial::IOException &e) {
        failure = e.getErrorNumber();
        emit error(withReason(QStringLiteral("写入异常"), e));
    } catch (...) {
        emit error(QStringLiteral("写入异常").toUtf8());
    }
    if (errorNumber)
        *errorNumber = failure;
    // Only a timeout closes the port; other failures leave it open.
    if (failure == ETIMEDOUT)
        requestClose();
    return 0;
}

void SerialThread::requestClose()
{
    {
        QMutexLocker locker(&lock);
        closeRequest = true;
    }
    port->wakeUp();
}

void SerialThread::run()
{
    while (!stopFlag) {
        performCloseRequest();
        // A false return (timeout, wake, or a failure that already requested a close) goes
        // straight back to the close check and stopFlag.
        if (!waitForInput())
            continue;
        QDateTime timeRaw;
        const size_t count = settledCount(timeRaw);
        if (count > 0)
            readBurst(count, timeRaw);
        if (options.passPauseUs > 0)
            QThread::usleep(options.passPauseUs);
    }
}

void SerialThread::performCloseRequest()
{
    // The unlocked check keeps idle passes cheap. The flag is re-read with exchange under the lock
    // because an open() in between may already have consumed it.
    if (!closeRequest)
        return;
    QByteArray failure;
    {
        QMutexLocker locker(&lock);
        if (!closeRequest.exchange(false))
            return;
        try {
            port->close();
        } catch (const serial::IOException &e) {
            failure = withReason(tr("IO异常"), e);
        }
    }
    if (!failure.isEmpty())
        emit error(failure);
}

void SerialThread::requestCloseFromLoop()
{
    QMutexLocker locker(&lock);
    closeRequest = true;
}

// Sleeps in the port until input arrives (or a stop or close request wakes it), so an
// idle connection costs no processor time.
bool SerialThread::waitForInput()
{
    try {
        return port->waitReadable(static_cast<int>(options.idleWaitMs));
    } catch (const serial::IOException &e) {
        statusFailed(withReason(tr("IO异常"), e));
        return false;
    }
}

bool SerialThread::queuedCount(size_t &count, QDateTime &timeRaw)
{
    try {
        count = port->available();
    } catch (const serial::IOException &e) {
        statusFailed(withReason(tr("IO异常"), e));
        return false;
    }
    // The stamp is overwritten at each check that sees bytes, so a burst carries the time of its
    // last such check.
    if (count > 0 && options.stampBursts)
        timeRaw = QDateTime::currentDateTime();
    return true;
}

// A burst has come to rest when the queued count stayed the same for quietChecks
// checks a poll step apart, or when a full read is waiting.
size_t SerialThread::settledCount(QDateTime &timeRaw)
{
    size_t count = 0;
    if (!queuedCount(count, timeRaw))
        return 0;
    unsigned quiet = 0;
    // Settling ends early when 1024 or more bytes are queued or a stop is asked for. With 500 µs
    // steps and 20 checks, a settled burst is one that grew by nothing for about 10 ms; any change
    // resets the count of quiet checks.
    while (count > 0 && count < kBurstLimit && quiet < options.quietChecks && !stopFlag) {
        QThread::usleep(options.pollStepUs);
        size_t now = 0;
        if (!queuedCount(now, timeRaw))
            return 0;
        if (now == count) {
            ++quiet;
        } else {
            count = now;
            quiet = 0;
        }
    }
    return count;
}

void SerialThread::readBurst(size_t count, const QDateTime &timeRaw)
{
    std::string bytes;
    try {
        // Any read failure is reported and closes the port from the loop.
        bytes = port->read(std::min(count, kBurstLimit));
    } catch (...) {
        emit error(QByteArrayLiteral("read false"));
        requestCloseFromLoop();
        return;
    }
    // Nothing is emitted once a stop is under way.
    if (!bytes.empty() && !stopFlag)
        emit response(QByteArray(bytes.data(), static_cast<int>(bytes.size())), timeRaw);
}

void SerialThread::statusFailed(const QByteArray &text)
{
    // The close is requested before the error is emitted.
    requestCloseFromLoop();
    emit error(text);
}
