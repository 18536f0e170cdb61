#include "serialhandle.h"

#include "serialthread.h"

#include <QDebug>
#include <QTimer>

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
constexpr int kRecordHeaderSize = 19;
constexpr int kRecordValuesSize = 7;
constexpr int kScreenshotHeaderSize = 26;
constexpr int kStoredPictureHeaderSize = 8;

SerialThreadOptions_T mainProgramTimings()
{
    SerialThreadOptions_T options;
    options.pollStepUs = 500;
    options.passPauseUs = 50;
    options.quietChecks = 20;
    return options;
}

} // namespace

SerialHandle::SerialHandle(const QString &name, QObject *parent)
    : QObject(parent)
    , m_thread(new SerialThread(this, mainProgramTimings()))
    , m_name(name)
    , m_timer(new QTimer(this))
    , m_portLister(&systemSerialPorts)
{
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

bool SerialHandle::send(const QByteArray &payload)
{
    const QByteArray frame = FrameCodec::buildFrame(payload);
    qDebug() << frame.toHex();
    if (!isOpen())
        return false;
    return m_thread->write(frame) == frame.size();
}

void SerialHandle::disconnectDevice()
{
    if (isOpen())
        m_thread->requestClose();
}

QStringList SerialHandle::matchingPorts(int vendorId, int productId) const
{
    if (!m_portOverride.isEmpty())
        return { m_portOverride };
    return matchingPortNames(m_portLister(), vendorId, productId);
}

void SerialHandle::setPortLister(SerialPortLister lister)
{
    m_portLister = std::move(lister);
}

void SerialHandle::setPortOverride(const QString &portName)
{
    m_portOverride = portName;
}

SerialHandle::ConnectResult SerialHandle::connectDevice(int vendorId, int productId)
{
    const QStringList ports = matchingPorts(vendorId, productId);
    if (ports.isEmpty())
        return ConnectResult::NoDevice;
    open(ports.first());
    if (!isOpen())
        return ConnectResult::OpenFailed;
    send(QByteArray::fromHex("304e"));
    return ConnectResult::Connected;
}

void SerialHandle::sendSettings(const SettingsPanel_T &panel)
{
    const QList<SettingsWrite_T> writes = settingsWritePayloads(panel);
    for (const SettingsWrite_T &write : writes) {
        qDebug().noquote() << write.label << QString::fromLatin1(write.payload.toHex());
        send(write.payload);
    }
}

void SerialHandle::clearReaddataList()
{
    m_records.clear();
    qDebug() << "clearReaddataList";
}

void SerialHandle::clearPictureState()
{
    m_pictures.clearStoredPictures();
}

void SerialHandle::handleTimeOut_RX()
{
    const bool open = isOpen();
    // A frame begun before the port closed can never be completed.
    if (m_wasOpen && !open)
        m_splitter.reset();
    m_wasOpen = open;
    emit updateCOMInfo(open ? 1 : 0);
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
    const QList<QByteArray> slices = m_splitter.feed(s);
    for (const QByteArray &slice : slices) {
        if (const auto frame = FrameCodec::parseFrame(slice))
            dispatch(slice, *frame);
    }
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
        emit updateSetting(data);
        break;
    case kRecordHeader:
        handleRecordFrame(data);
        break;
    case kRecordValues:
        handleValuesFrame(data);
        break;
    case kScreenshot:
        if ((static_cast<quint8>(data.at(0)) == kPictureHeader && data.size() >= kScreenshotHeaderSize)
            || static_cast<quint8>(data.at(0)) == kPictureChunk)
            report(m_pictures.acceptScreenshot(data));
        break;
    case kStoredPicture:
        handlePictureFrame(slice, data);
        break;
    default:
        break;
    }
}

void SerialHandle::handleRecordFrame(const QByteArray &data)
{
    if (data.at(0) == kRecordMarker && data.size() >= kRecordHeaderSize) {
        const RecordHeader_T &header = m_records.acceptHeader(data);
        emit updateStartEndNumber(header.startNumber, header.endNumber);
    } else if (data.at(0) == kDownloadEnd) {
        emit printMsg(QStringLiteral("     "));
        emit readFromDev(m_records.serialisedArchive());
    }
}

void SerialHandle::handleValuesFrame(const QByteArray &data)
{
    if (data.at(0) != kRecordMarker || data.size() < kRecordValuesSize)
        return;
    const QString progress = m_records.acceptValues(data);
    if (!progress.isEmpty())
        emit printMsg(progress);
}

void SerialHandle::handlePictureFrame(const QByteArray &slice, const QByteArray &data)
{
    const auto subCode = static_cast<quint8>(data.at(0));
    if (subCode == kPictureHeader && data.size() < kStoredPictureHeaderSize) {
        FrameCodec::logCheckFailure(FrameCodec::FrameCheck::BadSum, slice);
        return;
    }
    if (subCode == kPictureHeader || subCode == kPictureChunk)
        report(m_pictures.acceptStoredPicture(data));
}

void SerialHandle::report(const PictureEvents_T &events)
{
    if (events.finished)
        emit updatePic(events.finished, events.finishedName);
    if (events.percent >= 0)
        emit updatePicPercent(events.percent);
    if (events.hasMessage)
        emit printMsg(events.message);
    if (events.noPictures)
        emit infoMessage(tr("设备上没有图片！"));
}
