/*
 * Connects the GUI thread to the serial worker. open() configures a SerialThread and starts it;
 * the bytes it reads arrive through queued signals in handleRead_RX. There they are cut into
 * frames and each frame is routed to the running exchange that owns it. A 20 ms timer drives
 * handleTimeOut_RX, which notices the port closing and passes the clock to every exchange. Each
 * exchange call returns a step, and apply() carries it out: it writes the requested frames, emits
 * progress and messages, and on finish emits the per-kind results and then transferFinished.
 * m_clock is the single time base handed to every exchange call.
 */
#include "serialhandle.h"

#include "linklogging.h"
#include "recordcodec.h"
#include "serialthread.h"

#include <QTimer>
#include <cerrno>

namespace {

// The timer period: both the port-state poll and the finest step at which exchange deadlines are
// noticed.
constexpr int kStatePollMs = 20;
constexpr int kBaudRate = 256000;

// A burst counts as complete after 20 unchanged checks 500 µs apart, so roughly 10 ms of quiet.
// After each pass with input the worker pauses 50 µs; the other options keep their defaults.
SerialThreadOptions_T mainProgramTimings()
{
    SerialThreadOptions_T options;
    options.pollStepUs = 500;
    options.passPauseUs = 50;
    options.quietChecks = 20;
    return options;
}

// Unlisted codes become OpenFailed, and so does 0, which is what lastOpenError() gives for a
// failure that carried no errno.
SerialHandle::ConnectResult resultOfOpenError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return SerialHandle::ConnectResult::NoPermission;
    case EBUSY:
        return SerialHandle::ConnectResult::Busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SerialHandle::ConnectResult::PortGone;
    default:
        return SerialHandle::ConnectResult::OpenFailed;
    }
}

} // namespace

// The timer starts here, but the worker thread starts only in open(). The worker's signals use
// queued connections, so their handlers always run in this object's thread.
SerialHandle::SerialHandle(const QString &name, QObject *parent)
    : QObject(parent)
    , m_thread(new SerialThread(this, mainProgramTimings()))
    , m_name(name)
    , m_timer(new QTimer(this))
    , m_portLister(&systemSerialPorts)
    , m_portCache(&systemSerialPorts, &systemPortsStamp)
{
    // Registration lets TransferOutcome_T travel through queued connections.
    qRegisterMetaType<TransferOutcome_T>();
    // The clock must run before any exchange is started or ticked, since every deadline is
    // measured in its elapsed() milliseconds.
    m_clock.start();
    setStallTimeout(kStallMs);
    connect(m_timer, &QTimer::timeout, this, &SerialHandle::handleTimeOut_RX);
    m_timer->start(kStatePollMs);
    connect(m_thread, &SerialThread::error, this, &SerialHandle::handleErrorinfo, Qt::QueuedConnection);
    connect(m_thread, &SerialThread::response, this, &SerialHandle::handleRead_RX, Qt::QueuedConnection);
}

SerialHandle::~SerialHandle()
{
    // Join the worker before the download state it reports into goes away.
    delete m_thread;
}

// The numbers follow PortSettings_T: 8 data bits, no parity, 1 stop bit, no flow control. Only a
// successful open touches the handle's state. The splitter is emptied so leftover bytes from an
// earlier connection cannot join the new stream. m_closeRequested is cleared so a later
// unrequested close counts as a lost connection. The worker keeps running across close and reopen,
// so it is started only once.
bool SerialHandle::open(const QString &portName)
{
    PortSettings_T settings;
    settings.portName = portName;
    settings.baudrate = kBaudRate;
    settings.bytesize = 8;
    settings.parity = 0;
    settings.stopbits = 1;
    settings.flowcontrol = 0;
    const bool opened = m_thread->open(settings);
    if (opened) {
        m_splitter.reset();
        m_closeRequested = false;
        if (!m_thread->isRunning())
            m_thread->start();
    }
    return opened;
}

int SerialHandle::lastOpenError() const
{
    return m_thread->lastOpenError();
}

bool SerialHandle::isOpen() const
{
    return m_thread && m_thread->isOpen();
}

bool SerialHandle::writeFrame(const QByteArray &payload)
{
    // The frame is built and logged even when the port turns out to be closed.
    const QByteArray frame = FrameCodec::buildFrame(payload);
    qCDebug(lcLinkFrames) << frame.toHex();
    if (!isOpen())
        return false;
    // write() returns 0 after a failure, so only a frame written in full counts as sent.
    return m_thread->write(frame) == frame.size();
}

// The hex-text entry point: a request of an exchange starts that exchange.
bool SerialHandle::send(const QByteArray &payload)
{
    using Protocol::Request;
    // Requests that belong to an exchange start that exchange; anything classed as Other is
    // written as a plain frame.
    switch (Protocol::requestOf(payload)) {
    case Request::ReadSettings:
        return readSettings();
    case Request::AllRecords:
    case Request::RecordRange:
        return readRecords(payload);
    case Request::AllPictures:
    case Request::PictureRange:
        return readPictures(payload);
    case Request::StoredRecordNumbers:
        return askStoredNumbers(TransferKind::RecordNumbers);
    case Request::StoredPictureNumbers:
        return askStoredNumbers(TransferKind::PictureNumbers);
    case Request::Other:
        break;
    }
    return writeFrame(payload);
}

bool SerialHandle::readRecords(const QByteArray &request)
{
    // The request is stored before the start, and transferStarted is emitted only if the exchange
    // is running afterwards.
    m_records.setRequest(request);
    if (!startExchange(m_records))
        return false;
    emit transferStarted(TransferKind::Records);
    return true;
}

bool SerialHandle::readPictures(const QByteArray &request)
{
    m_pictures.setRequest(request);
    if (!startExchange(m_pictures))
        return false;
    emit transferStarted(TransferKind::Pictures);
    return true;
}

bool SerialHandle::askStoredNumbers(TransferKind kind)
{
    return startExchange(kind == TransferKind::PictureNumbers ? m_pictureNumbers : m_recordNumbers);
}

bool SerialHandle::readSettings()
{
    // Clears any panel a previous sendSettings left, then starts the same exchange.
    m_settings.setWritten(std::nullopt);
    return startExchange(m_settings);
}

// A request written while the port is closed starts nothing.
bool SerialHandle::startExchange(Exchange &exchange)
{
    if (!isOpen())
        return false;
    // Abandoning first makes a repeated request restart the exchange from scratch. The start step
    // is applied at once, so its requests go out immediately. An exchange that already ended
    // during start reports false.
    exchange.abandon();
    apply(exchange, exchange.start(m_clock.elapsed()));
    return exchange.isRunning();
}

void SerialHandle::setStallTimeout(int ms)
{
    // Sets the stall time on all six exchanges; stallTimeout() reads it back from the records
    // exchange alone.
    for (Exchange *exchange : exchanges())
        exchange->setStallMs(ms);
}

QList<Exchange *> SerialHandle::exchanges()
{
    // Ticks, damage and interrupts go to the exchanges in this order; ownerOf() uses its own
    // order.
    return { &m_records, &m_pictures, &m_recordNumbers, &m_pictureNumbers, &m_settings, &m_screenshot };
}

bool SerialHandle::isTransferRunning() const
{
    return m_records.isRunning() || m_pictures.isRunning();
}

void SerialHandle::disconnectDevice()
{
    if (!isOpen())
        return;
    // The flag is set before the request so that portClosed() reports Cancelled. The close itself
    // happens later, on the worker's next pass.
    m_closeRequested = true;
    m_thread->requestClose();
}

QStringList SerialHandle::matchingPorts(int vendorId, int productId) const
{
    // A set override is the single answer, whatever the identifiers.
    if (!m_portOverride.isEmpty())
        return { m_portOverride };
    return matchingPortNames(m_portLister(), vendorId, productId);
}

QStringList SerialHandle::presentPorts(int vendorId, int productId)
{
    return presentInstrumentPorts(m_portCache, m_portOverride, vendorId, productId);
}

void SerialHandle::setPortLister(SerialPortLister lister)
{
    m_portLister = std::move(lister);
    // The cache is rebuilt so presentPorts() uses the new lister too.
    m_portCache = PortListCache(m_portLister);
}

void SerialHandle::setPortOverride(const QString &portName)
{
    m_portOverride = portName;
}

SerialHandle::ConnectResult SerialHandle::connectDevice(int vendorId, int productId)
{
    // Cleared first so an empty lastPortName() means nothing was tried.
    m_lastPort.clear();
    const QStringList ports = matchingPorts(vendorId, productId);
    if (ports.isEmpty()) {
        // Only ports another program holds, or none at all?
        const QStringList busy = busyPortNames(m_portLister(), vendorId, productId);
        // With several busy ports, the first one is reported.
        m_lastPort = busy.value(0);
        return busy.isEmpty() ? ConnectResult::NoDevice : ConnectResult::Busy;
    }
    m_lastPort = ports.first();
    open(m_lastPort);
    if (!isOpen())
        return resultOfOpenError(lastOpenError());
    // Connected is returned once the port is open; the settings answer arrives later through the
    // exchange.
    readSettings();
    return ConnectResult::Connected;
}

bool SerialHandle::sendSettings(const SettingsPanel_T &panel)
{
    // The payloads are only logged here; the exchange gets the panel, and the frames it asks for
    // go out through apply().
    for (const SettingsWrite_T &write : settingsWritePayloads(panel))
        qCDebug(lcLink).noquote() << write.label << QString::fromLatin1(write.payload.toHex());
    m_settings.setWritten(panel);
    return startExchange(m_settings);
}

void SerialHandle::clearReaddataList()
{
    // Abandon returns no step, so no transferFinished follows.
    m_records.abandon();
    qCDebug(lcLink) << "clearReaddataList";
}

void SerialHandle::clearPictureState()
{
    m_pictures.abandon();
}

// Also the exchanges' clock: each acts on a deadline that has come.
void SerialHandle::handleTimeOut_RX()
{
    const bool open = isOpen();
    // On the switch from open to closed, portClosed() is queued rather than called, and this pass
    // skips the ticks. Responses the worker queued earlier are then handled before portClosed()
    // runs.
    if (m_wasOpen && !open) {
        m_wasOpen = false;
        // What the worker read before the port closed is still queued for this thread: it
        // is handled first.
        QMetaObject::invokeMethod(this, &SerialHandle::portClosed, Qt::QueuedConnection);
        return;
    }
    m_wasOpen = open;
    const qint64 now = m_clock.elapsed();
    // Every exchange is ticked with the same now, and the open state is emitted every period.
    for (Exchange *exchange : exchanges())
        apply(*exchange, exchange->tick(now));
    emit updateCOMInfo(open ? 1 : 0);
}

// A frame begun before the port closed can never be completed, and nothing more of an
// exchange will come.
void SerialHandle::portClosed()
{
    // A click on "连接" may have opened it again meanwhile: then nothing ended.
    if (isOpen())
        return;
    // Bytes of a half-received frame are dropped so they cannot join the next connection's data.
    m_splitter.reset();
    const InterruptCause cause = m_closeRequested ? InterruptCause::Cancelled : InterruptCause::Disconnected;
    // A transfer cut off tells the user itself; otherwise the lost connection does.
    const bool transferCutOff = isTransferRunning();
    // Every exchange is interrupted, not only running ones, and each resulting step is applied.
    for (Exchange *exchange : exchanges())
        apply(*exchange, exchange->interrupt(cause));
    if (!m_closeRequested && !transferCutOff)
        emit connectionLost();
    emit updateCOMInfo(0);
}

void SerialHandle::handleErrorinfo(QByteArray s)
{
    qCDebug(lcLink) << QString::fromUtf8(s);
}

void SerialHandle::handleWrite_Rx(QByteArray s)
{
    // Writes the bytes as given, unframed, and ignores how many were written.
    if (isOpen())
        m_thread->write(s);
}

void SerialHandle::handleRead_RX(QByteArray s, QDateTime time_raw)
{
    Q_UNUSED(time_raw)
    const qint64 now = m_clock.elapsed();
    // Every exchange is told input came at now, before any frame is parsed.
    for (Exchange *exchange : exchanges())
        exchange->heard(now);
    const QList<QByteArray> slices = m_splitter.feedMarkingNoise(s);
    for (const QByteArray &slice : slices) {
        // An empty slice is not parsed and is handled as damage, like a slice that fails to parse.
        const auto frame = slice.isEmpty() ? std::nullopt : FrameCodec::parseFrame(slice);
        if (frame)
            dispatch(slice, *frame, now);
        else
            damaged(now, FrameCodec::damageOf(slice));
    }
    // When the splitter still holds part of a frame, every exchange is told.
    if (m_splitter.heldBytes() > 0) {
        for (Exchange *exchange : exchanges())
            exchange->heldIncomplete();
    }
}

// Something was lost: it may have belonged to any exchange running.
void SerialHandle::damaged(qint64 now, const FrameCodec::Damage &damage)
{
    // Every exchange gets the damage step, since the lost bytes cannot be tied to one.
    for (Exchange *exchange : exchanges())
        apply(*exchange, exchange->damaged(now, damage));
}

void SerialHandle::dispatch(const QByteArray &slice, const FrameCodec::Frame &frame, qint64 now)
{
    const QByteArray &data = frame.data;
    // Live readings are emitted and never routed; one shorter than kLiveReadingSize is dropped.
    // Settings blocks and record headers are emitted and then still routed to their owner.
    switch (frame.command) {
    case Protocol::LiveReading:
        if (data.size() >= Protocol::kLiveReadingSize)
            emit updateLiveData(decodeLiveReading(data));
        return;
    case Protocol::SettingsBlock:
        emit updateSetting(data);
        break;
    case Protocol::RecordHeader:
        if (data.at(0) == Protocol::kRecordMarker && data.size() >= Protocol::kRecordHeaderSize) {
            const RecordHeader_T header = parseRecordHeader(data);
            emit updateStartEndNumber(header.startNumber, header.endNumber);
        }
        break;
    case Protocol::Screenshot:
        // Nothing asks for a screenshot: its start header starts it.
        if (ScreenshotExchange::isStart(frame))
            startExchange(m_screenshot);
        break;
    case Protocol::StoredPicture:
        // A picture header shorter than the stored header size is logged as a bad checksum and
        // handled as damage, without being routed.
        if (Protocol::byteAt(data, 0) == Protocol::kPictureHeader
            && data.size() < Protocol::kStoredPictureHeaderSize) {
            FrameCodec::logCheckFailure(FrameCodec::FrameCheck::BadSum, slice);
            damaged(now, FrameCodec::damageOf(slice));
            return;
        }
        break;
    default:
        break;
    }
    if (Exchange *owner = ownerOf(frame))
        apply(*owner, owner->frame(frame, now));
}

// The question for the stored numbers is answered before any transfer that follows it.
Exchange *SerialHandle::ownerOf(const FrameCodec::Frame &frame)
{
    // The first running exchange that owns the frame takes it, so the stored-number queries win
    // over a transfer that also claims it.
    for (Exchange *exchange :
        { static_cast<Exchange *>(&m_recordNumbers), static_cast<Exchange *>(&m_pictureNumbers),
            static_cast<Exchange *>(&m_settings), static_cast<Exchange *>(&m_records),
            static_cast<Exchange *>(&m_pictures), static_cast<Exchange *>(&m_screenshot) }) {
        if (exchange->isRunning() && exchange->owns(frame))
            return exchange;
    }
    return nullptr;
}

void SerialHandle::apply(Exchange &exchange, const ExchangeStep_T &step)
{
    // Order matters: requests are written first, then finished() emits the per-kind results, then
    // percent and messages, and transferFinished comes last. A negative percent means there is
    // none to report.
    for (const QByteArray &request : step.requests) {
        qCDebug(lcLink) << "asking:" << request.toHex();
        writeFrame(request);
    }
    if (step.finished)
        finished(exchange);
    if (step.percent >= 0)
        emit updatePicPercent(step.percent);
    for (const QString &message : step.messages)
        emit printMsg(message);
    // A screenshot's end is reported only through finished().
    if (step.finished && &exchange != &m_screenshot)
        emit transferFinished(exchange.outcome());
}

// What goes out before the outcome: the archive, the pictures, the settings check; the
// screenshot's outcome is told only here.
void SerialHandle::finished(Exchange &exchange)
{
    const TransferOutcome_T &outcome = exchange.outcome();
    // Only the first matching branch emits anything. Records and pictures report only when
    // something was received; the settings check needs a write whose exchange is complete.
    if (&exchange == &m_records && outcome.received > 0)
        emit readFromDev(encodeArchive(m_records.archive()));
    else if (&exchange == &m_pictures && outcome.received > 0)
        emit updatePic(2, m_screenshot.name());
    else if (&exchange == &m_settings && m_settings.isWrite() && outcome.isComplete())
        emit settingsWriteChecked(m_settings.notTaken());
    else if (&exchange == &m_screenshot && outcome.isComplete())
        emit updatePic(1, QString());
    else if (&exchange == &m_screenshot)
        emit screenshotFailed(int(m_screenshot.problem()));
}
