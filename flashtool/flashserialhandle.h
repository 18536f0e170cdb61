#pragma once

#include "frameassembler.h"
#include "portdiscovery.h"
#include "serialthread.h"
#include "upgradeexchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <cstdint>
#include <optional>

class QTimer;

namespace flashtool {

// What a burst meant for the window, in order: a notification or the end of the upgrade.
// Progress is not among them: the GUI thread fetches it (reportProgress).
struct LinkEvent_T
{
    enum Kind { Notice, UpgradeEnded };
    Kind kind = Notice;
    quint16 type = 0; // Notice
    quint16 code = 0;
    QString info;
    UpgradeOutcome outcome; // UpgradeEnded
};

// flashtool's connection to the instrument: opens and closes the port through
// the worker thread, frames and writes requests, and reports the port state.
// During an upgrade it routes every received frame to the upgrade exchange,
// writes what the exchange asks for, passes the clock in, and reopens the port
// when the restarted instrument comes back. Its own namespace
// keeps it apart from the main program's connection object of the same name.
// Derives from QThread only to be a QObject; it is never started and lives in
// the GUI thread, where all its signals are emitted.
//
// Block requests are answered in the worker thread, in the same pass that
// read them: a hop to the GUI thread first would put a second thread wake-up
// between each request and its reply. Notifications follow to the GUI thread
// as LinkEvent_T values; the progress of the answered requests is fetched by
// the GUI thread 20 times a second (and before any notification), so the
// requests themselves wake nothing but the worker. No lock is held while
// writing, so a write that waits for an instrument that does not read never
// stalls the GUI thread beyond its own writes.
class SerialHandle : public QThread
{
    Q_OBJECT

public:
    // The name becomes the object name (the window passes "port_name_1").
    SerialHandle(const QString &name, QObject *parent = nullptr);
    // Stops the worker before the members it uses go away.
    ~SerialHandle() override;

    // 8 data bits, no parity, one stop bit, no flow control. Starts the worker
    // after the first successful open.
    bool openPort(const QString &portName, int baudRate);
    // The worker closes the port on its next pass; the next status tick shows it.
    void closePort();
    // False, and nothing written, while the port is closed. Any thread.
    bool sendFrame(const QByteArray &payload);
    void setFirmwareData(const QByteArray &data);
    bool isPortOpen() const;
    // The errno behind the last failed open (EBUSY: another program holds the port), 0 for none.
    int lastOpenError() const { return worker->lastOpenError(); }
    // The next reports come every 2 ms again, for a window action that relies
    // on the next report (the disconnected state gives disabled buttons back).
    void watchStateClosely();

    // Sends the upgrade request for the image held (its length, with this CRC and version) and
    // answers the block requests until the upgrade ends; upgradeEnded says how. False, and
    // nothing sent, while the port is closed or no image is held.
    bool startUpgrade(quint32 crc, quint32 version);
    bool upgradeRunning() const;
    UpgradeExchange::Phase upgradePhase() const;
    // The firmware version the instrument told last (its 0x13 message); empty before any.
    QString firmwareVersionTold() const;
    // Where the instrument's port is looked for when it comes back after its restart: the path
    // it had, else the first free port with these USB identifiers.
    void setReturnSearch(int vid, int pid, const SerialPortLister &lister);
    // Ends a running upgrade as interrupted by the user; upgradeEnded follows.
    void stopUpgrade();
    // For the next startUpgrade.
    void setUpgradeTimings(const UpgradeTimings &timings) { upgradeTimings = timings; }

signals:
    void updateCOMInfo(int arg);
    // The share of the image sent, in percent, once block requests have been answered.
    void updatePicPercent(int arg);
    void upgradeProgress(qint64 sentBytes, qint64 imageLength);
    void deviceInfo(uint16_t type, uint16_t code, QString info);
    void upgradeEnded(flashtool::UpgradeOutcome outcome);

public slots:
    // A burst handed over in the GUI thread: answered and reported at once.
    void handleRead_RX(QByteArray s, QDateTime time_raw);
    void handleErrorinfo(QByteArray s);
    void handleTimeOut_RX();
    // Writes s as it is, without framing.
    void handleWrite_Rx(QByteArray s);

private:
    void takeBurstInWorker(const QByteArray &s);
    // Answers the block requests in s and returns what it meant; any thread.
    QVector<LinkEvent_T> splitFrames(const QByteArray &s);
    void parseFrame(const QByteArray &frame, QVector<LinkEvent_T> &events);
    // Writes what the exchange asks for and tells it how each write went; any thread, without
    // the lock. The outcome, if that ended the upgrade, goes into events.
    void sendForExchange(QVector<LinkEvent_T> &events);
    WriteFailure failureOf(int errorNumber) const;
    // Under the lock: the outcome, if the upgrade has ended, as an event.
    void collectOutcome(QVector<LinkEvent_T> &events);
    void checkUpgrade();
    // While the upgrade waits for the restarted instrument: its port is open again.
    bool portCameBack(qint64 nowMs);
    bool reopenReturnedPort();
    // Emits the progress of the requests answered since the last report, if any.
    void reportProgress();
    // Reports events from the GUI thread's event loop, after what the worker sent before.
    void post(const QVector<LinkEvent_T> &events);
    void report(const QVector<LinkEvent_T> &events);

    SerialThread *worker;
    QTimer *statusTimer;
    QTimer *upgradeWatch;
    bool reportedOpen = false;
    QElapsedTimer sinceWatchStarted;
    QElapsedTimer clock; // the upgrade's time, read from both threads
    UpgradeTimings upgradeTimings;
    PortSettings_T openedPort; // the last port opened, looked for again after a restart
    int returnVid = DeviceIds_T::kDefaultVendorId;
    int returnPid = DeviceIds_T::kDefaultProductId;
    SerialPortLister returnPorts = systemSerialPorts;
    qint64 nextReopenMs = 0;
    // The image copy, the assembler and the upgrade, shared by both threads. Never held while
    // writing to the port.
    mutable QMutex stateLock;
    QByteArray firmwareData;
    FrameAssembler assembler;
    UpgradeExchange exchange;
    QString versionTold;
    int answeredSinceReport = 0;
};

} // namespace flashtool
