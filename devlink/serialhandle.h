#pragma once

#include "framesplitter.h"
#include "measuredata.h"
#include "pictureexchange.h"
#include "portdiscovery.h"
#include "portpoll.h"
#include "protocol.h"
#include "recordexchange.h"
#include "screenshotexchange.h"
#include "settingsmessages.h"
#include "shortexchanges.h"
#include "transferoutcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <optional>

class QTimer;
class SerialThread;

// The main program's connection to the instrument. Lives in the GUI thread, owns the
// link worker, builds and sends request frames, turns every received frame into a
// typed signal, and reports every 20 ms whether the port is open.
//
// Every exchange (records, pictures, the stored numbers, the settings read and write, the
// screenshot) is an
// object of its own with its state, deadlines and outcome: this connection only starts it,
// routes each received frame to the exchange that owns it, passes the clock in, sends what
// the exchange asks for and emits what it reports. Each ends in transferFinished whatever
// happens (complete, incomplete with what is missing, damaged, interrupted by a closed port
// or by a stall).
class SerialHandle : public QObject
{
    Q_OBJECT

public:
    enum class ConnectResult {
        Connected,
        NoDevice, // no port with the instrument's identifiers
        Busy, // another program holds the instrument's port
        NoPermission, // the user may not open the port
        PortGone, // the port named does not exist (any more)
        OpenFailed, // any other reason; lastOpenError() has the errno
    };

    // A transfer that makes no progress for this long ends (a frame that adds nothing new
    // is no progress). Frames of a download follow each other within milliseconds on the
    // 256000-baud line (a record is some 100 bytes, 4 ms on the wire, and the worker hands
    // a burst over 10 ms after its last byte); three seconds are a hundred times that and
    // leave room for an instrument that pauses to read its memory between records.
    static constexpr int kStallMs = 3000;

    explicit SerialHandle(const QString &name, QObject *parent = nullptr);
    ~SerialHandle() override;

    // Opens at 256000 baud, 8N1, no flow control; starts the worker on the first success.
    bool open(const QString &portName);
    // The errno behind the last failed open, 0 when it had none (EACCES: the user may
    // not use the device).
    int lastOpenError() const;
    // The port the last connectDevice() tried, empty when none matched.
    QString lastPortName() const { return m_lastPort; }
    bool isOpen() const;
    // Frames the payload and writes it; false when the port is closed or the write failed.
    // A request for records, pictures, the stored numbers or the settings starts its exchange
    // (the same as the calls below).
    bool send(const QByteArray &payload);

    // The exchanges; false when the port is closed.
    bool readRecords(const QByteArray &request); // 31 01 01 or 31 02 first last
    bool readPictures(const QByteArray &request); // 33 01 01 or 33 02 first last
    bool askStoredNumbers(TransferKind kind); // RecordNumbers or PictureNumbers
    bool readSettings();
    // The worker closes the port on its next pass; a transfer running ends as cancelled.
    void disconnectDevice();

    // Opens the first matching port and asks for the settings (30 4E).
    ConnectResult connectDevice(int vendorId, int productId);
    QStringList matchingPorts(int vendorId, int productId) const;
    // The same, looked up cheaply enough to ask once a second: the system's list is taken
    // again only when its device folders changed (a replaced listing at every call), and
    // a port given on the command line counts only while its device exists.
    QStringList presentPorts(int vendorId, int productId);
    // Replaces the system port listing (tests, other platforms).
    void setPortLister(SerialPortLister lister);
    // A port given on the command line (e.g. the simulator's pseudo-terminal, which no
    // listing shows) is the one matching port while set.
    void setPortOverride(const QString &portName);
    QString portOverride() const { return m_portOverride; }

    // The stall time of every transfer (htz-cli's --timeout).
    void setStallTimeout(int ms);
    int stallTimeout() const { return m_records.stallMs(); }
    // A download or picture transfer is running.
    bool isTransferRunning() const;

    // Sends the panel's settings as single-setting commands, each logged with its label,
    // then reads them back: settingsWriteChecked tells which the instrument did not take.
    bool sendSettings(const SettingsPanel_T &panel);

    // Stops a download and empties what it gathered.
    void clearReaddataList();
    // Stops a picture transfer and empties its pictures.
    void clearPictureState();

    const QByteArray &screenshotBuffer() const { return m_screenshot.bytes(); }
    const QString &screenshotName() const { return m_screenshot.name(); }
    // The pictures of the last transfer that arrived whole, with their numbers.
    QList<int> pictureNumbers() const { return m_pictures.pictureNumbers(); }
    QList<QByteArray> pictures() const { return m_pictures.pictures(); }
    // The settings of the last complete settings exchange.
    std::optional<DeviceSettings_T> lastSettings() const { return m_settings.settings(); }

signals:
    void updateCOMInfo(int arg);
    void updateLiveData(MeasureData_T data);
    void Errorinfo(QByteArray s);
    void updateSetting(QByteArray s);
    void updatePic(int arg, QString s);
    void updatePicPercent(int arg);
    void readFromDev(QByteArray s);
    void printMsg(QString s);
    void updateStartEndNumber(int start, int end);
    void transferStarted(TransferKind kind);
    void transferFinished(TransferOutcome_T outcome);
    // A screenshot the instrument sent could not be taken (ScreenshotReceiver::Problem).
    void screenshotFailed(int problem);
    // The settings read back after a write, against what was written.
    void settingsWriteChecked(QList<SettingField> notTaken);
    // The port closed without being asked to: the instrument went away.
    void connectionLost();

private slots:
    void handleRead_RX(QByteArray s, QDateTime time_raw);
    void handleErrorinfo(QByteArray s);
    void handleTimeOut_RX();
    void handleWrite_Rx(QByteArray s);

private:
    bool writeFrame(const QByteArray &payload);
    bool startExchange(Exchange &exchange);
    QList<Exchange *> exchanges();
    void dispatch(const QByteArray &slice, const FrameCodec::Frame &frame, qint64 now);
    Exchange *ownerOf(const FrameCodec::Frame &frame);
    void damaged(qint64 now, const FrameCodec::Damage &damage);
    void apply(Exchange &exchange, const ExchangeStep_T &step);
    void finished(Exchange &exchange);
    void portClosed();

    SerialThread *m_thread;
    QString m_name;
    QTimer *m_timer;
    FrameSplitter m_splitter;
    SerialPortLister m_portLister;
    PortListCache m_portCache;
    QString m_portOverride;
    QString m_lastPort;
    bool m_wasOpen = false;
    bool m_closeRequested = false;
    QElapsedTimer m_clock; // the exchanges' time

    RecordExchange m_records;
    PictureExchange m_pictures;
    StoredNumbersExchange m_recordNumbers { TransferKind::RecordNumbers };
    StoredNumbersExchange m_pictureNumbers { TransferKind::PictureNumbers };
    SettingsExchange m_settings;
    ScreenshotExchange m_screenshot;
};
