#include "serialhandle.h"

#include "serialthread.h"
#include "upgradeframes.h"
#include "upgrademessages.h"

#include <QDebug>
#include <QTimer>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace flashtool {

namespace {

// The port state is checked every 2 ms while it may change (after open,
// close and port errors) and for 100 ms after; once steady, every 50 ms:
// a 2 ms timer alone costs a few percent of a core on an idle machine.
constexpr int statusIntervalMs = 2;
constexpr int steadyStatusIntervalMs = 50;
constexpr int ticksBeforeSteady = 50;

// An upgrade wants every block request answered at once: check the queue
// every 2 µs and take a burst as soon as two checks agree.
SerialThreadOptions_T upgradeTimings()
{
    SerialThreadOptions_T options;
    options.pollStepUs = 2;
    options.passPauseUs = 2;
    options.quietChecks = 2;
    options.logDeletion = false;
    return options;
}

// Progress of a block past the end can exceed int; the bar ignores anything above 100 anyway.
int toPercent(qint64 progress)
{
    return int(std::min<qint64>(progress, std::numeric_limits<int>::max()));
}

// The worker's 2 µs sleeps last at least the thread's timer slack (50 µs by
// default on Linux), which would add a tenth of a millisecond to every block
// reply. A new thread takes the slack of the thread that starts it.
void startWithFineTimerSlack(QThread *thread)
{
#ifdef Q_OS_LINUX
    const int previous = prctl(PR_GET_TIMERSLACK);
    prctl(PR_SET_TIMERSLACK, 1000UL);
    thread->start(QThread::InheritPriority);
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous));
#else
    thread->start(QThread::InheritPriority);
#endif
}

} // namespace

SerialHandle::SerialHandle(const QString &name, QObject *parent)
    : QThread(parent)
    , worker(new SerialThread(this, upgradeTimings()))
    , statusTimer(new QTimer(this))
{
    setObjectName(name);
    qRegisterMetaType<QDateTime>("QDateTime");
    qRegisterMetaType<QByteArray>("QByteArray");
    connect(worker, &SerialThread::error, this, &SerialHandle::handleErrorinfo, Qt::QueuedConnection);
    connect(worker, &SerialThread::response, this, &SerialHandle::handleRead_RX, Qt::QueuedConnection);
    connect(statusTimer, &QTimer::timeout, this, &SerialHandle::handleTimeOut_RX);
    statusTimer->start(statusIntervalMs);
}

bool SerialHandle::openPort(const QString &portName, int baudRate)
{
    PortSettings_T settings;
    settings.portName = portName;
    settings.baudrate = baudRate;
    const bool opened = worker->open(settings);
    if (opened && !worker->isRunning())
        startWithFineTimerSlack(worker);
    watchStateClosely();
    return opened;
}

void SerialHandle::closePort()
{
    if (worker->isOpen())
        worker->requestClose();
    watchStateClosely();
}

bool SerialHandle::sendFrame(const QByteArray &payload)
{
    const QByteArray frame = frames::buildFrame(payload);
    if (frame.isEmpty() || !worker->isOpen())
        return false;
    worker->write(frame);
    return true;
}

void SerialHandle::setFirmwareData(const QByteArray &data)
{
    firmwareData = data;
}

bool SerialHandle::isPortOpen() const
{
    return worker->isOpen();
}

void SerialHandle::handleRead_RX(QByteArray s, QDateTime)
{
    splitFrames(s);
}

void SerialHandle::handleErrorinfo(QByteArray s)
{
    qDebug() << QString::fromUtf8(s);
    // After a read error the worker closes the port on its own.
    watchStateClosely();
}

void SerialHandle::handleTimeOut_RX()
{
    const bool open = worker->isOpen();
    emit updateCOMInfo(open ? 1 : 0);
    if (open != reportedOpen) {
        reportedOpen = open;
        watchStateClosely();
    } else if (++steadyTicks == ticksBeforeSteady) {
        statusTimer->setInterval(steadyStatusIntervalMs);
    }
}

void SerialHandle::watchStateClosely()
{
    steadyTicks = 0;
    if (statusTimer->interval() != statusIntervalMs)
        statusTimer->start(statusIntervalMs);
}

void SerialHandle::handleWrite_Rx(QByteArray s)
{
    if (worker->isOpen())
        worker->write(s);
}

void SerialHandle::splitFrames(const QByteArray &s)
{
    for (const QByteArray &frame : assembler.feed(s))
        parseFrame(frame);
}

void SerialHandle::parseFrame(const QByteArray &frame)
{
    const QByteArray data = messageData(frame);
    const IncomingMessage message = parseMessage(data);
    switch (message.kind) {
    case IncomingMessage::BlockRequest:
        answerBlockRequest(message.blockNumber, message.blockLength);
        break;
    case IncomingMessage::Notice:
        if (message.type == notice::status)
            qDebug() << data.toHex().toUpper();
        emit deviceInfo(message.type, message.code, message.info);
        break;
    case IncomingMessage::Ignored:
        break;
    }
}

void SerialHandle::answerBlockRequest(quint16 number, quint16 length)
{
    // Without an image there is nothing to send and no length to divide by.
    if (firmwareData.isEmpty())
        return;
    sendFrame(payloads::blockReply(firmwareData, number, length));
    emit updatePicPercent(toPercent(blockProgress(number, length, firmwareData.size())));
    emit deviceInfo(notice::blockRequested, 0, QString());
}

} // namespace flashtool
