#include "flashserialhandle.h"

#include "flashlogging.h"
#include "serialthread.h"
#include "upgradeprotocol.h"

#include <QDir>
#include <QFileInfo>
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
// How often the port of a restarting instrument is looked for.
constexpr qint64 reopenIntervalMs = 200;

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
    if (opened) {
        openedPort = settings;
        if (!worker->isRunning())
            worker->start(QThread::InheritPriority);
    }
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
    {
        QMutexLocker locker(&stateLock);
        if (firmwareData.isEmpty() || !worker->isOpen())
            return false;
        // Running before the request goes out: the first block request may follow at once.
        exchange.start(firmwareData, crc, version, versionTold, upgradeTimings, clock.elapsed());
        answeredSinceReport = 0;
    }
    upgradeWatch->start(upgradeWatchMs);
    QVector<LinkEvent_T> events;
    sendForExchange(events);
    if (!events.isEmpty())
        post(events);
    return true;
}

bool SerialHandle::upgradeRunning() const
{
    QMutexLocker locker(&stateLock);
    return exchange.running();
}

UpgradeExchange::Phase SerialHandle::upgradePhase() const
{
    QMutexLocker locker(&stateLock);
    return exchange.phase();
}

QString SerialHandle::firmwareVersionTold() const
{
    QMutexLocker locker(&stateLock);
    return versionTold;
}

void SerialHandle::setReturnSearch(int vid, int pid, const SerialPortLister &lister)
{
    returnVid = vid;
    returnPid = pid;
    returnPorts = lister;
}

void SerialHandle::stopUpgrade()
{
    QMutexLocker locker(&stateLock);
    exchange.stoppedByUser();
    QVector<LinkEvent_T> events;
    collectOutcome(events);
    if (!events.isEmpty())
        post(events);
}

void SerialHandle::checkUpgrade()
{
    reportProgress();
    const qint64 nowMs = clock.elapsed();
    bool awaitingPort = false;
    {
        QMutexLocker locker(&stateLock);
        if (!exchange.running()) {
            upgradeWatch->stop();
            return;
        }
        if (!exchange.awaitingPort() && !worker->isOpen())
            exchange.portClosed(nowMs);
        awaitingPort = exchange.awaitingPort();
    }
    // Opened without the lock: the worker may be handing a burst over under it.
    if (awaitingPort && portCameBack(nowMs)) {
        QMutexLocker locker(&stateLock);
        assembler.clear();
        exchange.portReopened(nowMs);
    }
    QVector<LinkEvent_T> events;
    {
        QMutexLocker locker(&stateLock);
        exchange.tick(nowMs);
        collectOutcome(events);
    }
    sendForExchange(events);
    if (!events.isEmpty())
        post(events);
}

// The instrument restarts once it has the image: its port goes away and, as a new device, comes
// back. Half a frame from before is no part of what it says then (the caller clears it).
bool SerialHandle::portCameBack(qint64 nowMs)
{
    if (worker->isOpen())
        return true;
    if (nowMs < nextReopenMs)
        return false;
    nextReopenMs = nowMs + reopenIntervalMs;
    return reopenReturnedPort();
}

// Only a port that is there is tried: a missing one would only log its error every time. A
// pseudo-terminal's number goes to whichever program asks next, so its path names no returning
// instrument (a link to it, such as htz-sim's --link, does).
bool SerialHandle::reopenReturnedPort()
{
    PortSettings_T settings = openedPort;
    const bool pseudoTerminal = QDir::cleanPath(settings.portName).startsWith(QLatin1String("/dev/pts/"));
    if (pseudoTerminal || !QFileInfo::exists(settings.portName)) {
        const QStringList matches = matchingPortNames(returnPorts(), returnVid, returnPid);
        if (matches.isEmpty())
            return false;
        settings.portName = matches.first();
    }
    if (!worker->open(settings))
        return false;
    openedPort = settings;
    watchStateClosely();
    return true;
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
        sent = exchange.sentBytes();
        length = exchange.imageLength();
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
    qCDebug(lcFlash) << QString::fromUtf8(s);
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

// Each frame in turn: a block request is answered before the next frame is looked at.
void SerialHandle::parseFrame(const QByteArray &frame, QVector<LinkEvent_T> &events)
{
    const QByteArray data = messageData(frame);
    const IncomingMessage message = parseMessage(data);
    {
        QMutexLocker locker(&stateLock);
        if (message.kind == IncomingMessage::Notice && message.type == notice::firmwareVersion)
            versionTold = message.info;
        exchange.receive(frame, clock.elapsed());
    }
    if (message.kind == IncomingMessage::Notice) {
        LinkEvent_T reported;
        reported.type = message.type;
        reported.code = message.code;
        reported.info = message.info;
        events.append(reported);
        if (message.type == notice::status)
            qCDebug(lcFlashFrames) << data.toHex().toUpper();
    }
    sendForExchange(events);
}

void SerialHandle::sendForExchange(QVector<LinkEvent_T> &events)
{
    QList<UpgradeSend> sends;
    {
        QMutexLocker locker(&stateLock);
        sends = exchange.takeSends();
        collectOutcome(events);
    }
    for (const UpgradeSend &send : sends) {
        int errorNumber = 0;
        const bool written = worker->write(send.frame, &errorNumber) == send.frame.size();
        QMutexLocker locker(&stateLock);
        if (written) {
            exchange.written(send, clock.elapsed());
            answeredSinceReport += exchange.takeAnsweredCount();
        } else {
            exchange.writeFailed(send, failureOf(errorNumber), clock.elapsed());
        }
        collectOutcome(events);
    }
}

// EIO: the line hung up; a port no longer open was closed meanwhile.
WriteFailure SerialHandle::failureOf(int errorNumber) const
{
    if (errorNumber == EIO || !worker->isOpen())
        return WriteFailure::PortGone;
    return errorNumber == ETIMEDOUT ? WriteFailure::NotReading : WriteFailure::Other;
}

void SerialHandle::collectOutcome(QVector<LinkEvent_T> &events)
{
    if (const auto outcome = exchange.takeOutcome()) {
        LinkEvent_T ended;
        ended.kind = LinkEvent_T::UpgradeEnded;
        ended.outcome = *outcome;
        events.append(ended);
    }
}

void SerialHandle::post(const QVector<LinkEvent_T> &events)
{
    QMetaObject::invokeMethod(
        this, [this, events] { report(events); }, Qt::QueuedConnection);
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
