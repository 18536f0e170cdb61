#include "serialhandle.h"

#include "serialthread.h"
#include "upgradeframes.h"
#include "upgrademessages.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>
#include <cerrno>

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
// How often a running upgrade shows its progress and looks at the instrument's silence and
// at the port.
constexpr int upgradeWatchMs = 50;

// An upgrade wants every block request answered at once. The assembler puts
// frames split over several bursts together, so a burst need not come to
// rest: it is read the moment poll() reports it, with no settling sleeps
// between the request's last byte and the reply, and no pause after it in
// which the next request would wait. Nothing here looks at when a burst came.
SerialThreadOptions_T replyAtOnceTimings()
{
    SerialThreadOptions_T options;
    options.passPauseUs = 0;
    options.quietChecks = 0;
    options.logDeletion = false;
    options.stampBursts = false;
    return options;
}

} // namespace

SerialHandle::SerialHandle(const QString &name, QObject *parent)
    : QThread(parent)
    , worker(new SerialThread(this, replyAtOnceTimings()))
    , statusTimer(new QTimer(this))
    , upgradeWatch(new QTimer(this))
{
    setObjectName(name);
    qRegisterMetaType<QDateTime>("QDateTime");
    qRegisterMetaType<QByteArray>("QByteArray");
    qRegisterMetaType<UpgradeOutcome>();
    connect(worker, &SerialThread::error, this, &SerialHandle::handleErrorinfo, Qt::QueuedConnection);
    connect(
        worker, &SerialThread::response, worker, [this](QByteArray s, QDateTime) { takeBurstInWorker(s); },
        Qt::DirectConnection);
    connect(statusTimer, &QTimer::timeout, this, &SerialHandle::handleTimeOut_RX);
    connect(upgradeWatch, &QTimer::timeout, this, &SerialHandle::checkUpgrade);
    clock.start();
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
        worker->start(QThread::InheritPriority);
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
    QMutexLocker locker(&stateLock);
    firmwareData = data;
}

bool SerialHandle::isPortOpen() const
{
    return worker->isOpen();
}

bool SerialHandle::startUpgrade(quint32 crc, quint32 version)
{
    QByteArray frame;
    {
        QMutexLocker locker(&stateLock);
        if (firmwareData.isEmpty() || !worker->isOpen())
            return false;
        // Running before the request goes out: the first block request may follow at once.
        transfer.start(firmwareData.size(), upgradeTimings, clock.elapsed());
        answeredSinceReport = 0;
        frame = frames::buildFrame(payloads::upgradeRequest(quint32(firmwareData.size()), crc, version));
    }
    upgradeWatch->start(upgradeWatchMs);
    int errorNumber = 0;
    if (worker->write(frame, &errorNumber) != frame.size()) {
        QMutexLocker locker(&stateLock);
        postEnd(writeFailed(errorNumber));
    }
    return true;
}

bool SerialHandle::upgradeRunning() const
{
    QMutexLocker locker(&stateLock);
    return transfer.running();
}

void SerialHandle::stopUpgrade()
{
    QMutexLocker locker(&stateLock);
    postEnd(transfer.stoppedByUser());
}

void SerialHandle::checkUpgrade()
{
    reportProgress();
    QMutexLocker locker(&stateLock);
    if (!transfer.running()) {
        upgradeWatch->stop();
        return;
    }
    postEnd(worker->isOpen() ? transfer.check(clock.elapsed()) : transfer.portClosed());
}

void SerialHandle::reportProgress()
{
    qint64 sent = 0;
    qint64 length = 0;
    {
        QMutexLocker locker(&stateLock);
        if (answeredSinceReport == 0)
            return;
        answeredSinceReport = 0;
        sent = transfer.sentBytes();
        length = transfer.imageLength();
    }
    emit updatePicPercent(percentOf(sent, length));
    emit upgradeProgress(sent, length);
    emit deviceInfo(notice::blockRequested, 0, QString());
}

void SerialHandle::handleRead_RX(QByteArray s, QDateTime)
{
    report(splitFrames(s));
    reportProgress();
}

void SerialHandle::takeBurstInWorker(const QByteArray &s)
{
    const QVector<LinkEvent_T> events = splitFrames(s);
    if (!events.isEmpty())
        post(events);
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
    QList<QByteArray> frames;
    {
        QMutexLocker locker(&stateLock);
        frames = assembler.feed(s);
    }
    QVector<LinkEvent_T> events;
    for (const QByteArray &frame : frames)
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
    case IncomingMessage::Notice: {
        LinkEvent_T reported;
        reported.type = message.type;
        reported.code = message.code;
        reported.info = message.info;
        events.append(reported);
        if (message.type == notice::status) {
            qDebug() << data.toHex().toUpper();
            QMutexLocker locker(&stateLock);
            if (const auto outcome = transfer.rejected(message.info)) {
                LinkEvent_T ended;
                ended.kind = LinkEvent_T::UpgradeEnded;
                ended.outcome = *outcome;
                events.append(ended);
            }
        }
        break;
    }
    case IncomingMessage::Ignored:
        break;
    }
}

// Only during an upgrade: without its request the instrument knows neither the image's length
// nor its CRC, and no outcome would ever be reported for what goes out.
void SerialHandle::answerBlockRequest(quint16 number, quint16 length, QVector<LinkEvent_T> &events)
{
    QByteArray image;
    {
        QMutexLocker locker(&stateLock);
        if (!transfer.running())
            return;
        image = firmwareData;
    }
    const QByteArray frame = frames::buildFrame(payloads::blockReply(image, number, length));
    int errorNumber = 0;
    const bool written = !frame.isEmpty() && worker->write(frame, &errorNumber) == frame.size();
    QMutexLocker locker(&stateLock);
    std::optional<UpgradeOutcome> ended;
    if (frame.isEmpty()) {
        ended = transfer.unanswerable(number, length);
    } else if (!written) {
        ended = writeFailed(errorNumber);
    } else if (transfer.running()) {
        transfer.replySent(number, length, clock.elapsed());
        ++answeredSinceReport;
    }
    if (ended) {
        LinkEvent_T end;
        end.kind = LinkEvent_T::UpgradeEnded;
        end.outcome = *ended;
        events.append(end);
    }
}

std::optional<UpgradeOutcome> SerialHandle::writeFailed(int errorNumber)
{
    // EIO: the line hung up; a port no longer open was closed meanwhile.
    if (errorNumber == EIO || !worker->isOpen())
        return transfer.portClosedWhileSending();
    return transfer.writeFailed(errorNumber == ETIMEDOUT);
}

void SerialHandle::post(const QVector<LinkEvent_T> &events)
{
    QMetaObject::invokeMethod(
        this, [this, events] { report(events); }, Qt::QueuedConnection);
}

void SerialHandle::postEnd(const std::optional<UpgradeOutcome> &outcome)
{
    if (!outcome)
        return;
    LinkEvent_T ended;
    ended.kind = LinkEvent_T::UpgradeEnded;
    ended.outcome = *outcome;
    post({ ended });
}

// Progress first: what was answered before these events came is reported before them.
void SerialHandle::report(const QVector<LinkEvent_T> &events)
{
    reportProgress();
    for (const LinkEvent_T &event : events) {
        if (event.kind == LinkEvent_T::Notice)
            emit deviceInfo(event.type, event.code, event.info);
        else
            emit upgradeEnded(event.outcome);
    }
}

} // namespace flashtool
