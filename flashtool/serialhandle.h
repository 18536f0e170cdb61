#pragma once

#include "frameassembler.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QThread>
#include <cstdint>

class QTimer;
class SerialThread;

namespace flashtool {

// flashtool's connection to the instrument: opens and closes the port through
// the worker thread, frames and writes requests, answers the instrument's
// block requests from its own copy of the image and reports the port state
// every 2 ms. Its own namespace keeps it apart from the main program's
// connection object of the same name. Derives from QThread only to be a
// QObject; it is never started and lives in the GUI thread. The port state is
// reported on every tick of the status timer (2 ms while it may change).
class SerialHandle : public QThread
{
    Q_OBJECT

public:
    // The name becomes the object name (the window passes "port_name_1").
    SerialHandle(const QString &name, QObject *parent = nullptr);

    // 8 data bits, no parity, one stop bit, no flow control. Starts the worker
    // after the first successful open.
    bool openPort(const QString &portName, int baudRate);
    // The worker closes the port on its next pass; the next status tick shows it.
    void closePort();
    // False, and nothing written, while the port is closed.
    bool sendFrame(const QByteArray &payload);
    void setFirmwareData(const QByteArray &data);
    bool isPortOpen() const;

signals:
    void updateCOMInfo(int arg);
    void updatePicPercent(int arg);
    void deviceInfo(uint16_t type, uint16_t code, QString info);

public slots:
    void handleRead_RX(QByteArray s, QDateTime time_raw);
    void handleErrorinfo(QByteArray s);
    void handleTimeOut_RX();
    // Writes s as it is, without framing.
    void handleWrite_Rx(QByteArray s);

private:
    void splitFrames(const QByteArray &s);
    void parseFrame(const QByteArray &frame);
    void answerBlockRequest(quint16 number, quint16 length);
    void watchStateClosely();

    SerialThread *worker;
    QTimer *statusTimer;
    bool reportedOpen = false;
    int steadyTicks = 0;
    QByteArray firmwareData;
    FrameAssembler assembler;
};

} // namespace flashtool
