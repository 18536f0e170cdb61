#pragma once

#include "measurement.h"
#include "portdiscovery.h"
#include "serialhandle.h"
#include "settingsmessages.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AutoConnect;

// The instrument as the main window drives it, without widgets: the
// connection and its automatic reconnection, the requests that start the
// exchanges (records, stored numbers, settings, pictures), what the
// instrument last reported (its settings, its stored number range, the
// pictures read), the check of a settings write, and handing the port to the
// firmware upgrade tool.
//
// What the user should learn comes out as text: statusMessage() for the
// status line, warning() for a box that waits its turn, and returned texts
// for a box the window shows at once through the prompt interface.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    // Starts a program that outlives this one (the firmware upgrade tool); tests replace it.
    using DetachedLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
    enum class ConnectAsked { ByUser, AtStart };

    // `iniFile` holds the USB identifiers that find the instrument.
    explicit DeviceController(const QString &iniFile, QObject *parent = nullptr);

    // The connection to the instrument; created by createConnection().
    void createConnection(const QString &portName);
    SerialHandle *serial() const { return m_serial; }
    bool isConnected() const;
    // A serial device named on the command line, used instead of the USB search.
    void setPortOverride(const QString &portPath);
    QString portOverride() const { return m_portPath; }
    void setDetachedLauncher(DetachedLauncher launcher);

    // Connects unless connected; the first line of a failure goes to the
    // status line. Returns the text for a box, empty when none is due: at
    // start an instrument that is not plugged in yet gets none, it is
    // connected by itself once it is.
    QString connectDevice(ConnectAsked asked);
    // "连接" / "断开连接": a disconnect asked for is not undone by the
    // automatic connection. Returns the text for a box, as connectDevice().
    QString toggleConnection();

    // The requests; the window has checked the connection.
    void readAllRecords();
    void askRecordNumbers();
    void readAllPictures();
    void askPictureNumbers();
    void readSettings();
    // `notSent` names what the panel could not send; it is reported with
    // what the instrument did not take when the read-back comes.
    void writeSettings(const SettingsPanel_T &panel, const QList<SettingField> &notSent);
    // At the settings outcome: whether it answered a write (the check ends).
    bool finishSettingsWrite();
    // The port the automatic connection opened since the last call, if any.
    QString takeConnectedPort();

    // The stored numbers the instrument reported, for the range dialog.
    void setStoredRange(int start, int end);
    void clearStoredRange();
    int rangeStart() const { return m_rangeStart; }
    int rangeEnd() const { return m_rangeEnd; }
    char rangeRequestMode() const { return m_rangeRequestMode; }

    // Keeps a settings block the instrument sent; nothing for a malformed one.
    std::optional<DeviceSettings_T> takeSettings(const QByteArray &block);
    // The settings last read (codes and limits only); defaults before any were.
    const Measurement_T &deviceSettings() const { return m_deviceSettings; }
    bool settingsRead() const { return m_settingsRead; }
    int impactCount() const { return m_impactCount; }

    // Pictures read from the instrument: BMP bytes and their numbers, in the same order.
    void takeReceivedPictures();
    void setPictureBuffer(const QList<QByteArray> &pictures, const QList<int> &numbers);
    const QList<QByteArray> &pictures() const { return m_pictures; }
    const QList<int> &pictureNumbers() const { return m_pictureNumbers; }
    // Writes the pictures into `dataDir`; returns what went wrong, empty when all were written.
    QString savePictureFiles(const QString &dataDir) const;

    // Lets go of the port and starts the upgrade tool. False when it could
    // not be started (`program` says which): the port is taken back.
    bool startUpgradeTool(QString *program);

signals:
    void statusMessage(const QString &text);
    void warning(const QString &text);

private:
    void startAutoConnect();
    void reportSettingsWrite(const QList<SettingField> &notTaken);
    void closePortForUpgrade();

    QString m_iniFile;
    SerialHandle *m_serial = nullptr;
    AutoConnect *m_autoConnect = nullptr; // connects when the instrument is plugged in
    int m_vid = DeviceIds_T::kDefaultVendorId;
    int m_pid = DeviceIds_T::kDefaultProductId;
    QString m_portPath;
    DetachedLauncher m_detachedLauncher;
    bool m_everConnected = false; // the instrument was connected in this run

    bool m_verifyingSettingsWrite = false;
    QList<SettingField> m_settingsNotSent; // by the write being checked
    char m_rangeRequestMode = 0;
    int m_rangeStart = 0;
    int m_rangeEnd = 0xFFFF;

    Measurement_T m_deviceSettings;
    bool m_settingsRead = false; // settings have come from the instrument
    int m_impactCount = 5; // the instrument's impacts per measurement, as last read

    QList<QByteArray> m_pictures;
    QList<int> m_pictureNumbers;
};
