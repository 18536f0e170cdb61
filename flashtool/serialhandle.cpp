#include "serialhandle.h"

#include "serialthread.h"
#include "upgradeframes.h"
#include "upgrademessages.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace flashtool {

namespace {

// The port state is checked every 2 ms while it may change (after open,
// close, port errors and window actions that count on the next report) and
// for 100 ms after. Once steady it is checked twice a second: every change
// of the port's state starts with one of those events, and each tick wakes
// the whole program, which is what an idle, connected flashtool costs.
constexpr int statusIntervalMs = 2;
constexpr int steadyStatusIntervalMs = 500;
constexpr qint64 closeWatchMs = 100;

// An upgrade wants every block request answered at once. The assembler puts
// frames split over several bursts together, so a burst need not come to
// rest: it is read the moment poll() reports it, with no settling sleeps
// between the request's last byte and the reply.
SerialThreadOptions_T upgradeTimings()
{
    SerialThreadOptions_T options;
    options.passPauseUs = 2;
    options.quietChecks = 0;
    options.logDeletion = false;
    return options;
}

// Progress of a block past the end can exceed int; the bar ignores anything above 100 anyway.
int toPercent(qint64 progress)
{
    return int(std::min<qint64>(progress, std::numeric_limits<int>::max()));
}

// The worker's 2 µs pause after each burst lasts at least the thread's timer
// slack (50 µs by default on Linux); a request arriving meanwhile would wait
// for it. A new thread takes the slack of the thread that starts it.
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
    connect(
        worker, &SerialThread::response, worker, [this](QByteArray s, QDateTime) { takeBurstInWorker(s); },
        Qt::DirectConnection);
    connect(statusTimer, &QTimer::timeout, this, &SerialHandle::handleTimeOut_RX);
    watchStateClosely();
}

SerialHandle::~SerialHandle()
{
    delete worker;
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
    QMutexLocker locker(&receiveLock);
    firmwareData = data;
}

bool SerialHandle::isPortOpen() const
{
    return worker->isOpen();
}

void SerialHandle::handleRead_RX(QByteArray s, QDateTime)
{
    report(splitFrames(s));
}

void SerialHandle::takeBurstInWorker(const QByteArray &s)
{
    const QVector<LinkEvent_T> events = splitFrames(s);
    if (!events.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, events] { report(events); }, Qt::QueuedConnection);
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
    } else if (statusTimer->interval() == statusIntervalMs && sinceWatchStarted.hasExpired(closeWatchMs)) {
        statusTimer->setInterval(steadyStatusIntervalMs);
    }
}

void SerialHandle::watchStateClosely()
{
    sinceWatchStarted.start();
    if (statusTimer->interval() != statusIntervalMs)
        statusTimer->start(statusIntervalMs);
}

void SerialHandle::handleWrite_Rx(QByteArray s)
{
    if (worker->isOpen())
        worker->write(s);
}

QVector<LinkEvent_T> SerialHandle::splitFrames(const QByteArray &s)
{
    QVector<LinkEvent_T> events;
    QMutexLocker locker(&receiveLock);
    for (const QByteArray &frame : assembler.feed(s))
        parseFrame(frame, events);
    return events;
}

void SerialHandle::parseFrame(const QByteArray &frame, QVector<LinkEvent_T> &events)
{
    const QByteArray data = messageData(frame);
    const IncomingMessage message = parseMessage(data);
    switch (message.kind) {
    case IncomingMessage::BlockRequest:
        answerBlockRequest(message.blockNumber, message.blockLength, events);
        break;
    case IncomingMessage::Notice:
        if (message.type == notice::status)
            qDebug() << data.toHex().toUpper();
        events.append({ false, 0, message.type, message.code, message.info });
        break;
    case IncomingMessage::Ignored:
        break;
    }
}

void SerialHandle::answerBlockRequest(quint16 number, quint16 length, QVector<LinkEvent_T> &events)
{
    // Without an image there is nothing to send and no length to divide by.
    if (firmwareData.isEmpty())
        return;
    sendFrame(payloads::blockReply(firmwareData, number, length));
    const int percent = toPercent(blockProgress(number, length, firmwareData.size()));
    events.append({ true, percent, notice::blockRequested, 0, QString() });
}

void SerialHandle::report(const QVector<LinkEvent_T> &events)
{
    for (const LinkEvent_T &event : events) {
        if (event.blockAnswered)
            emit updatePicPercent(event.percent);
        emit deviceInfo(event.type, event.code, event.info);
    }
}

} // namespace flashtool
