#pragma once

#include "frameassembler.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <cstdint>

class QTimer;
class SerialThread;

namespace flashtool {

// What one received burst means for the window, in order: a block request
// already answered (with its progress value) or a notification.
struct LinkEvent_T
{
    bool blockAnswered = false;
    int percent = 0;
    quint16 type = 0;
    quint16 code = 0;
    QString info;
};

// flashtool's connection to the instrument: opens and closes the port through
// the worker thread, frames and writes requests, answers the instrument's
// block requests from its own copy of the image and reports the port state.
// Its own namespace keeps it apart from the main program's connection object
// of the same name. Derives from QThread only to be a QObject; it is never
// started and lives in the GUI thread, where all its signals are emitted.
//
// Block requests are answered in the worker thread, in the same pass that
// read them: a hop to the GUI thread first would put a second thread wake-up
// between each request and its reply. The rest of the burst's meaning follows
// to the GUI thread as LinkEvent_T values.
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
    // The next reports come every 2 ms again, for a window action that relies
    // on the next report (the disconnected state gives disabled buttons back).
    void watchStateClosely();

signals:
    void updateCOMInfo(int arg);
    void updatePicPercent(int arg);
    void deviceInfo(uint16_t type, uint16_t code, QString info);

public slots:
    // A burst handed over in the GUI thread: answered and reported at once.
    void handleRead_RX(QByteArray s, QDateTime time_raw);
    void handleErrorinfo(QByteArray s);
    void handleTimeOut_RX();
    // Writes s as it is, without framing.
    void handleWrite_Rx(QByteArray s);

private:
    void takeBurstInWorker(const QByteArray &s);
    // Answers the block requests in s and returns what else it means; any thread.
    QVector<LinkEvent_T> splitFrames(const QByteArray &s);
    void parseFrame(const QByteArray &frame, QVector<LinkEvent_T> &events);
    void answerBlockRequest(quint16 number, quint16 length, QVector<LinkEvent_T> &events);
    void report(const QVector<LinkEvent_T> &events);

    SerialThread *worker;
    QTimer *statusTimer;
    bool reportedOpen = false;
    QElapsedTimer sinceWatchStarted;
    QMutex receiveLock; // the image copy and the assembler, shared by both threads
    QByteArray firmwareData;
    FrameAssembler assembler;
};

} // namespace flashtool
