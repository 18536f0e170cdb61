#include "devicecontroller.h"

#include "atomicfile.h"
#include "autoconnect.h"
#include "devicefeedback.h"
#include "formreaddevdata.h"
#include "portdiscovery.h"
#include "protocol.h"
#include "writefailure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace {

// The worker closes the port on its next pass, normally within milliseconds.
constexpr int kPortCloseWaitMs = 1000;

// The firmware upgrade program lies next to this one.
QString flashtoolPath()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/flashtool.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/flashtool");
#endif
}

} // namespace

DeviceController::DeviceController(const QString &iniFile, QObject *parent)
    : QObject(parent)
    , m_iniFile(iniFile)
    , m_detachedLauncher([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{ }

void DeviceController::createConnection(const QString &portName)
{
    const DeviceIds_T ids = readDeviceIds(m_iniFile);
    m_vid = ids.vendorId;
    m_pid = ids.productId;
    m_serial = new SerialHandle(portName, this);
    m_serial->setPortOverride(m_portPath);
    connect(m_serial, &SerialHandle::updateCOMInfo, this,
        [this](int open) { m_everConnected = m_everConnected || open; });
    // The read-back's own outcome follows and ends the write.
    connect(m_serial, &SerialHandle::settingsWriteChecked, this, &DeviceController::reportSettingsWrite);
    connect(
        m_serial, &SerialHandle::connectionLost, this, [this] { emit statusMessage(tr("仪器已断开连接")); });
    startAutoConnect();
}

// Plugged in while the window is not connected, the instrument is connected by itself; the
// status line says so (a failure too: nobody asked for a box).
void DeviceController::startAutoConnect()
{
    m_autoConnect = new AutoConnect(m_serial, m_vid, m_pid, this);
    connect(m_autoConnect, &AutoConnect::connected, this,
        [this](const QString &port) { emit statusMessage(tr("已自动连接仪器（%1）").arg(port)); });
    connect(m_autoConnect, &AutoConnect::failed, this,
        [this](SerialHandle::ConnectResult result, const QString &port, int openError) {
            const QString text
                = DeviceFeedback::connectFailure(result, port, openError, m_vid, m_pid, m_everConnected);
            emit statusMessage(text.split(QLatin1Char('\n')).join(QLatin1Char(' ')));
        });
}

bool DeviceController::isConnected() const
{
    return m_serial && m_serial->isOpen();
}

void DeviceController::setPortOverride(const QString &portPath)
{
    m_portPath = portPath;
    if (m_serial)
        m_serial->setPortOverride(portPath);
}

void DeviceController::setDetachedLauncher(DetachedLauncher launcher)
{
    m_detachedLauncher = std::move(launcher);
}

QString DeviceController::toggleConnection()
{
    if (m_serial->isOpen()) {
        m_autoConnect->hold();
        m_serial->disconnectDevice();
        return QString();
    }
    m_autoConnect->release();
    return connectDevice(ConnectAsked::ByUser);
}

QString DeviceController::connectDevice(ConnectAsked asked)
{
    using Result = SerialHandle::ConnectResult;
    if (m_serial->isOpen())
        return QString();
    const Result result = m_serial->connectDevice(m_vid, m_pid);
    if (result == Result::Connected)
        return QString();
    const QString text = DeviceFeedback::connectFailure(
        result, m_serial->lastPortName(), m_serial->lastOpenError(), m_vid, m_pid, m_everConnected);
    emit statusMessage(text.section(QLatin1Char('\n'), 0, 0));
    const bool notPluggedIn = result == Result::PortGone || result == Result::NoDevice;
    return asked == ConnectAsked::ByUser || !notPluggedIn ? text : QString();
}

void DeviceController::readAllRecords()
{
    m_serial->clearReaddataList();
    m_serial->readRecords(Protocol::allRecords());
}

// The range dialog opens on the outcome of the question for the stored numbers.
void DeviceController::askRecordNumbers()
{
    m_serial->clearReaddataList();
    m_rangeRequestMode = FormReadDevData::RecordMode;
    m_serial->askStoredNumbers(TransferKind::RecordNumbers);
}

void DeviceController::readAllPictures()
{
    m_serial->clearPictureState();
    m_serial->readPictures(Protocol::allPictures());
}

void DeviceController::askPictureNumbers()
{
    m_serial->clearPictureState();
    m_rangeRequestMode = FormReadDevData::PictureMode;
    m_serial->askStoredNumbers(TransferKind::PictureNumbers);
}

void DeviceController::readSettings()
{
    m_serial->readSettings();
}

void DeviceController::writeSettings(const SettingsPanel_T &panel, const QList<SettingField> &notSent)
{
    m_settingsNotSent = notSent;
    m_verifyingSettingsWrite = true;
    emit statusMessage(tr("正在写入设置..."));
    m_serial->sendSettings(panel);
}

void DeviceController::reportSettingsWrite(const QList<SettingField> &notTaken)
{
    QStringList problems;
    if (!m_settingsNotSent.isEmpty())
        problems << DeviceFeedback::settingsNotSent(m_settingsNotSent);
    if (!notTaken.isEmpty())
        problems << DeviceFeedback::settingsNotTaken(notTaken);
    if (problems.isEmpty()) {
        emit statusMessage(tr("设置已写入仪器"));
        return;
    }
    emit statusMessage(problems.join(QLatin1Char(' ')));
    emit warning(problems.join(QLatin1Char('\n')));
}

bool DeviceController::finishSettingsWrite()
{
    const bool afterWrite = m_verifyingSettingsWrite;
    m_verifyingSettingsWrite = false;
    return afterWrite;
}

QString DeviceController::takeConnectedPort()
{
    return m_autoConnect->takeConnectedPort();
}

void DeviceController::setStoredRange(int start, int end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
}

// The instrument did not report its stored numbers.
void DeviceController::clearStoredRange()
{
    m_rangeStart = 0;
    m_rangeEnd = 0xFFFF;
}

std::optional<DeviceSettings_T> DeviceController::takeSettings(const QByteArray &block)
{
    const std::optional<DeviceSettings_T> settings = parseSettingsBlock(block);
    if (!settings)
        return std::nullopt;
    m_deviceSettings.material = settings->material;
    m_deviceSettings.scaleKind = settings->scaleKind;
    m_deviceSettings.impactDevice = settings->impactDevice;
    m_deviceSettings.impactDirection = settings->impactDirection;
    m_deviceSettings.unit = settings->unit;
    m_deviceSettings.upperLimit = settings->upperLimit;
    m_deviceSettings.lowerLimit = settings->lowerLimit;
    m_impactCount = settings->impactCount;
    m_settingsRead = true;
    return settings;
}

void DeviceController::takeReceivedPictures()
{
    setPictureBuffer(m_serial->pictures(), m_serial->pictureNumbers());
}

void DeviceController::setPictureBuffer(const QList<QByteArray> &pictures, const QList<int> &numbers)
{
    m_pictures = pictures;
    m_pictureNumbers = numbers;
}

// "编号 <number>  <time>.bmp" in the data directory, the bytes as received.
// Two pictures with the same number a millisecond apart keep their own files.
// A folder that takes no files is reported once for the whole batch.
QString DeviceController::savePictureFiles(const QString &dataDir) const
{
    QDir().mkpath(dataDir);
    QString failedPath;
    QString why;
    for (int i = 0; i < m_pictures.size(); ++i) {
        QDateTime time = QDateTime::currentDateTime();
        QString path;
        do {
            path = dataDir + tr("编号 ") + QString::number(m_pictureNumbers.at(i)) + QStringLiteral("  ")
                + time.toString(QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz")) + QStringLiteral(".bmp");
            time = time.addMSecs(1);
        } while (QFile::exists(path));
        QString error;
        if (!writeFileAtomically(path, m_pictures.at(i), &error) && failedPath.isEmpty()) {
            failedPath = path; // the first failure stands for the batch
            why = error;
        }
    }
    return failedPath.isEmpty() ? QString() : writeFailureText(failedPath, why);
}

// The upgrade program needs the instrument's port, so this one lets go of it
// first (now and once the instrument restarts); a port given on the command
// line goes on to it.
bool DeviceController::startUpgradeTool(QString *program)
{
    m_autoConnect->hold();
    closePortForUpgrade();
    *program = flashtoolPath();
    QStringList arguments;
    if (!m_portPath.isEmpty())
        arguments << QStringLiteral("--port") << m_portPath;
    if (m_detachedLauncher(*program, arguments))
        return true;
    m_autoConnect->release();
    return false;
}

// Only one program can hold the port; the worker closes it on its next pass.
void DeviceController::closePortForUpgrade()
{
    if (!m_serial->isOpen())
        return;
    m_serial->disconnectDevice();
    QElapsedTimer clock;
    clock.start();
    while (m_serial->isOpen() && clock.elapsed() < kPortCloseWaitMs)
        QThread::msleep(1);
}
