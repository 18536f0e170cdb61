#include "serialhandle.h"

#include "recordcodec.h"
#include "serialthread.h"

#include <QDebug>
#include <QTimer>
#include <cerrno>

namespace {

constexpr int kStatePollMs = 20;
constexpr int kBaudRate = 256000;

// Response command bytes.
constexpr quint8 kLiveReading = 0x01;
constexpr quint8 kSettingsBlock = 0x02;
constexpr quint8 kRecordHeader = 0x03;
constexpr quint8 kRecordValues = 0x04;
constexpr quint8 kScreenshot = 0x32;
constexpr quint8 kStoredPicture = 0x33;

constexpr char kRecordMarker = '=';
constexpr char kDownloadEnd = 0x00;
constexpr quint8 kPictureHeader = 0x10;
constexpr quint8 kPictureChunk = 0x20;

constexpr int kLiveReadingSize = 11;
constexpr int kSettingsBlockSize = 15;
constexpr int kRecordHeaderSize = 19;
constexpr int kRecordValuesSize = 7;
constexpr int kScreenshotHeaderSize = 26;
constexpr int kStoredPictureHeaderSize = 8;

const QByteArray kReadSettings = QByteArray::fromHex("304e");
const QByteArray kAllRecords = QByteArray::fromHex("310101");
const QByteArray kAllPictures = QByteArray::fromHex("330101");
const QByteArray kPictureNumbers = QByteArray::fromHex("330102");
constexpr quint8 kPicturesEndState = 0x03;
constexpr quint8 kNoPicturesState = 0xFF;
constexpr int kRangeRequestSize = 6;

// A stored-picture header that closes a request: the end of the pictures, or none there.
bool endsPictureRequest(const QByteArray &header)
{
    const auto state = static_cast<quint8>(header.at(1));
    return state == kPicturesEndState || state == kNoPicturesState;
}

SerialThreadOptions_T mainProgramTimings()
{
    SerialThreadOptions_T options;
    options.pollStepUs = 500;
    options.passPauseUs = 50;
    options.quietChecks = 20;
    return options;
}

bool isRangeRequest(const QByteArray &payload, char group)
{
    return payload.size() >= kRangeRequestSize && payload.at(0) == group && payload.at(1) == 0x02;
}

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

SerialHandle::SerialHandle(const QString &name, QObject *parent)
    : QObject(parent)
    , m_thread(new SerialThread(this, mainProgramTimings()))
    , m_name(name)
    , m_timer(new QTimer(this))
    , m_portLister(&systemSerialPorts)
    , m_portCache(&systemSerialPorts, &systemPortsStamp)
    , m_recordsWatch(new TransferWatch(this))
    , m_picturesWatch(new TransferWatch(this))
    , m_settingsWatch(new TransferWatch(this))
{
    qRegisterMetaType<TransferOutcome_T>();
    connect(m_recordsWatch, &TransferWatch::stalled, this,
        [this](bool heard) { applyRecordStep(m_records.stalled(heard)); });
    connect(m_picturesWatch, &TransferWatch::stalled, this,
        [this](bool heard) { applyPictureEvents(m_pictures.stalled(heard)); });
    connect(m_settingsWatch, &TransferWatch::stalled, this, [this] {
        if (m_readingSettings)
            finishSettingsRead(TransferResult::Interrupted, InterruptCause::Stalled);
    });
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
    const QByteArray frame = FrameCodec::buildFrame(payload);
    qDebug() << frame.toHex();
    if (!isOpen())
        return false;
    return m_thread->write(frame) == frame.size();
}

bool SerialHandle::send(const QByteArray &payload)
{
    if (!writeFrame(payload))
        return false;
    startTransferFor(payload);
    return true;
}

void SerialHandle::startTransferFor(const QByteArray &payload)
{
    if (payload == kAllRecords || isRangeRequest(payload, 0x31)) {
        m_records.start(payload);
        m_recordsWatch->start(m_stallMs);
        emit transferStarted(TransferKind::Records);
    } else if (payload == kAllPictures || isRangeRequest(payload, 0x33)) {
        m_pictures.start(payload);
        m_picturesWatch->start(m_stallMs);
        emit transferStarted(TransferKind::Pictures);
    } else if (payload == kPictureNumbers) {
        m_pictureReportDue = true;
    } else if (payload == kReadSettings) {
        m_readingSettings = true;
        m_settingsWatch->start(m_stallMs);
    }
}

bool SerialHandle::isTransferRunning() const
{
    return m_records.isRunning() || m_pictures.isRunning();
}

void SerialHandle::disconnectDevice()
{
    if (!isOpen())
        return;
    m_closeRequested = true;
    m_thread->requestClose();
}

QStringList SerialHandle::matchingPorts(int vendorId, int productId) const
{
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
    m_portCache = PortListCache(m_portLister);
}

void SerialHandle::setPortOverride(const QString &portName)
{
    m_portOverride = portName;
}

SerialHandle::ConnectResult SerialHandle::connectDevice(int vendorId, int productId)
{
    m_lastPort.clear();
    const QStringList ports = matchingPorts(vendorId, productId);
    if (ports.isEmpty()) {
        // Only ports another program holds, or none at all?
        const QStringList busy = busyPortNames(m_portLister(), vendorId, productId);
        m_lastPort = busy.value(0);
        return busy.isEmpty() ? ConnectResult::NoDevice : ConnectResult::Busy;
    }
    m_lastPort = ports.first();
    open(m_lastPort);
    if (!isOpen())
        return resultOfOpenError(lastOpenError());
    send(kReadSettings);
    return ConnectResult::Connected;
}

void SerialHandle::sendSettings(const SettingsPanel_T &panel)
{
    const QList<SettingsWrite_T> writes = settingsWritePayloads(panel);
    for (const SettingsWrite_T &write : writes) {
        qDebug().noquote() << write.label << QString::fromLatin1(write.payload.toHex());
        writeFrame(write.payload);
    }
    m_writtenSettings = panel;
    send(kReadSettings);
}

void SerialHandle::clearReaddataList()
{
    m_records.clear();
    m_recordsWatch->stop();
    qDebug() << "clearReaddataList";
}

void SerialHandle::clearPictureState()
{
    m_pictures.clear();
    m_picturesWatch->stop();
}

void SerialHandle::handleTimeOut_RX()
{
    const bool open = isOpen();
    if (m_wasOpen && !open) {
        m_wasOpen = false;
        // What the worker read before the port closed is still queued for this thread: it
        // is handled first.
        QMetaObject::invokeMethod(this, &SerialHandle::portClosed, Qt::QueuedConnection);
        return;
    }
    m_wasOpen = open;
    emit updateCOMInfo(open ? 1 : 0);
}

// A frame begun before the port closed can never be completed, and nothing more of a
// transfer will come.
void SerialHandle::portClosed()
{
    // A click on "连接" may have opened it again meanwhile: then nothing ended.
    if (isOpen())
        return;
    m_splitter.reset();
    const InterruptCause cause = m_closeRequested ? InterruptCause::Cancelled : InterruptCause::Disconnected;
    // A transfer cut off tells the user itself; otherwise the lost connection does.
    const bool transferCutOff = isTransferRunning();
    if (m_records.isRunning()) {
        m_records.interrupt(cause);
        finishRecords();
    }
    if (m_pictures.isRunning())
        applyPictureEvents(m_pictures.interrupt(cause));
    if (m_readingSettings)
        finishSettingsRead(TransferResult::Interrupted, cause);
    if (!m_closeRequested && !transferCutOff)
        emit connectionLost();
    emit updateCOMInfo(0);
}

void SerialHandle::handleErrorinfo(QByteArray s)
{
    qDebug() << QString::fromUtf8(s);
}

void SerialHandle::handleWrite_Rx(QByteArray s)
{
    if (isOpen())
        m_thread->write(s);
}

void SerialHandle::handleRead_RX(QByteArray s, QDateTime time_raw)
{
    Q_UNUSED(time_raw)
    m_askedDuringBurst = false;
    const QList<QByteArray> slices = m_splitter.feed(s);
    for (const QByteArray &slice : slices) {
        if (const auto frame = FrameCodec::parseFrame(slice))
            dispatch(slice, *frame);
        else
            noteDamage();
    }
}

// A frame failed its checks: it may have belonged to any transfer running.
void SerialHandle::noteDamage()
{
    m_records.noteDamage();
    m_pictures.noteDamage();
    m_recordsWatch->heard();
    m_picturesWatch->heard();
}

void SerialHandle::dispatch(const QByteArray &slice, const FrameCodec::Frame &frame)
{
    const QByteArray &data = frame.data;
    switch (frame.command) {
    case kLiveReading:
        if (data.size() >= kLiveReadingSize)
            emit updateLiveData(decodeLiveReading(data));
        break;
    case kSettingsBlock:
        handleSettingsBlock(data);
        break;
    case kRecordHeader:
        handleRecordFrame(data);
        break;
    case kRecordValues:
        handleValuesFrame(data);
        break;
    case kScreenshot:
        handleScreenshotFrame(data);
        break;
    case kStoredPicture:
        handlePictureFrame(slice, data);
        break;
    default:
        break;
    }
}

void SerialHandle::handleSettingsBlock(const QByteArray &data)
{
    emit updateSetting(data);
    if (data.size() < kSettingsBlockSize || !m_readingSettings)
        return;
    if (m_writtenSettings) {
        const SettingsPanel_T written = *m_writtenSettings;
        m_writtenSettings.reset();
        emit settingsWriteChecked(settingsNotTaken(written, *parseSettingsBlock(data)));
    }
    finishSettingsRead(TransferResult::Complete, InterruptCause::None);
}

void SerialHandle::finishSettingsRead(TransferResult result, InterruptCause cause)
{
    m_readingSettings = false;
    m_writtenSettings.reset();
    m_settingsWatch->stop();
    TransferOutcome_T outcome;
    outcome.kind = TransferKind::Settings;
    outcome.result = result;
    outcome.cause = cause;
    outcome.received = result == TransferResult::Complete ? 1 : 0;
    outcome.expected = 1;
    emit transferFinished(outcome);
}

void SerialHandle::handleRecordFrame(const QByteArray &data)
{
    if (data.at(0) == kRecordMarker && data.size() >= kRecordHeaderSize) {
        const RecordHeader_T header = parseRecordHeader(data);
        m_pictureReportDue = false;
        emit updateStartEndNumber(header.startNumber, header.endNumber);
        m_recordsWatch->heard();
        if (!m_records.acceptHeader(header))
            qDebug() << "record header" << header.recordNumber << "answers no request: ignored";
    } else if (data.at(0) == kDownloadEnd) {
        if (takeEndStillDue()) {
            qDebug() << "end frame of a request answered in full before: ignored";
            return;
        }
        if (m_askedDuringBurst) {
            qDebug() << "end frame read before the request just sent (a repeat): ignored";
            return;
        }
        if (!m_records.isRunning()) {
            qDebug() << "end of a download that is not running: ignored";
            return;
        }
        m_recordsWatch->heard();
        applyRecordStep(m_records.acceptEnd());
    }
}

// The end frame of a request whose records all came is still on its way; past the stall
// time it is taken as lost on the line.
bool SerialHandle::takeEndStillDue()
{
    if (m_recordEndsDue > 0 && m_recordEndsDueSince.elapsed() > m_stallMs)
        m_recordEndsDue = 0;
    if (m_recordEndsDue == 0)
        return false;
    --m_recordEndsDue;
    return true;
}

void SerialHandle::handleValuesFrame(const QByteArray &data)
{
    if (data.at(0) != kRecordMarker || data.size() < kRecordValuesSize)
        return;
    m_recordsWatch->heard();
    switch (m_records.acceptValues(data)) {
    case RecordDownload::Values::NewRecord: {
        m_recordsWatch->progress();
        const QString progress = m_records.progressText(m_records.lastNumber());
        if (!progress.isEmpty())
            emit printMsg(progress);
        applyRecordStep(m_records.afterNewRecord());
        break;
    }
    case RecordDownload::Values::Repeated:
        qDebug() << "record" << m_records.lastNumber() << "sent again: kept once";
        break;
    case RecordDownload::Values::Orphan:
        qDebug() << "values frame without its header: dropped";
        break;
    case RecordDownload::Values::Ignored:
        qDebug() << "values frame answers no request: ignored";
        break;
    }
}

void SerialHandle::applyRecordStep(const RecordDownload::Step &step)
{
    if (step.endStillDue) {
        ++m_recordEndsDue;
        m_recordEndsDueSince.start();
    }
    if (!step.request.isEmpty()) {
        qDebug() << "asking again:" << step.request.toHex();
        writeFrame(step.request);
        m_askedDuringBurst = true;
        m_recordsWatch->start(m_stallMs);
    }
    if (step.finished)
        finishRecords();
}

void SerialHandle::finishRecords()
{
    m_recordsWatch->stop();
    emit printMsg(QStringLiteral("     "));
    const TransferOutcome_T outcome = m_records.outcome();
    if (outcome.received > 0)
        emit readFromDev(encodeArchive(m_records.archive()));
    emit transferFinished(outcome);
}

void SerialHandle::handlePictureFrame(const QByteArray &slice, const QByteArray &data)
{
    const auto subCode = static_cast<quint8>(data.at(0));
    if (subCode == kPictureHeader && data.size() < kStoredPictureHeaderSize) {
        FrameCodec::logCheckFailure(FrameCodec::FrameCheck::BadSum, slice);
        return;
    }
    if (subCode != kPictureHeader && subCode != kPictureChunk)
        return;
    if (m_pictureReportDue && !m_pictures.isRunning() && subCode == kPictureHeader
        && static_cast<quint8>(data.at(1)) == kNoPicturesState) {
        m_pictureReportDue = false;
        emit noPicturesStored();
        return;
    }
    if (m_askedDuringBurst && subCode == kPictureHeader && endsPictureRequest(data)) {
        qDebug() << "end of pictures read before the request just sent (a repeat): ignored";
        return;
    }
    m_picturesWatch->heard();
    const PictureEvents_T events = m_pictures.accept(data);
    if (events.ignored)
        qDebug() << "picture frame answers nothing outstanding: ignored";
    applyPictureEvents(events);
}

void SerialHandle::applyPictureEvents(const PictureEvents_T &events)
{
    if (events.progress)
        m_picturesWatch->progress();
    if (!events.request.isEmpty()) {
        qDebug() << "asking again:" << events.request.toHex();
        writeFrame(events.request);
        m_askedDuringBurst = true;
        m_picturesWatch->start(m_stallMs);
    }
    if (events.finished) {
        m_picturesWatch->stop();
        if (m_pictures.outcome().received > 0)
            emit updatePic(2, m_screenshot.name());
    }
    if (events.percent >= 0)
        emit updatePicPercent(events.percent);
    if (events.hasMessage)
        emit printMsg(events.message);
    if (events.finished)
        emit transferFinished(m_pictures.outcome());
}

void SerialHandle::handleScreenshotFrame(const QByteArray &data)
{
    const auto subCode = static_cast<quint8>(data.at(0));
    if ((subCode != kPictureHeader || data.size() < kScreenshotHeaderSize) && subCode != kPictureChunk)
        return;
    const ScreenshotReceiver::Events events = m_screenshot.accept(data);
    if (events.finished)
        emit updatePic(1, QString());
    if (events.percent >= 0)
        emit updatePicPercent(events.percent);
    if (events.problem != ScreenshotReceiver::Problem::None) {
        qDebug() << "screenshot given up:" << int(events.problem);
        emit screenshotFailed(int(events.problem));
    }
}
