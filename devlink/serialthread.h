#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstddef>

namespace serial {
class Serial;
}

// What the port is opened with; the numbers are the enum values of serial::Serial.
struct PortSettings_T
{
    QString portName;
    int baudrate = 256000;
    int bytesize = 8;
    int parity = 0;
    int stopbits = 1;
    int flowcontrol = 0;
};

// How the worker gathers a burst, chosen by its owner. The defaults keep multi-frame
// answers together (a burst ends after 20 unchanged checks 500 µs apart); a firmware
// upload wants every request at once: it reads each burst as it comes (no quiet checks)
// and does not pause after it.
struct SerialThreadOptions_T
{
    unsigned pollStepUs = 500; // sleep between two queue checks while a burst arrives
    unsigned passPauseUs = 50; // sleep after every pass that found input (0: none)
    unsigned quietChecks = 20; // consecutive unchanged checks that end a burst
    unsigned idleWaitMs = 500; // longest wait for input while idle; input and requests end it at once
    bool logDeletion = true; // write "SerialThread delete" to the debug log when destroyed
    bool stampBursts = true; // give each burst the local time it came (a few µs each)
};

// Owns the serial port and watches it from its own thread: waits until a burst of
// input has come to rest, reads it and hands it over through the queued response
// signal. Writes do not pass through the thread: write() runs in the caller's thread.
class SerialThread : public QThread
{
    Q_OBJECT

public:
    static constexpr size_t kBurstLimit = 1024;

    explicit SerialThread(QObject *parent = nullptr, const SerialThreadOptions_T &options = {});
    // Stops and joins the thread, then closes the port.
    ~SerialThread() override;

    // Opens (or reopens) the port; on failure emits error with the reason and returns false.
    // The owner starts the thread after the first successful open.
    bool open(PortSettings_T settings);
    // The errno behind the last failed open (EACCES: no permission on the device), 0 when
    // the failure had none or the open succeeded.
    int lastOpenError() const { return openErrorNumber; }
    bool isOpen() const;
    // Writes from the calling thread; returns the bytes written, or 0 after a failure
    // (error then carries "写入异常", with the system's reason when there is one).
    // A write the device does not take within the port's write time limit fails with
    // ETIMEDOUT, and the thread then closes the port: part of a frame is on the line and
    // the device has stopped reading. Other failures leave the port open. errorNumber, when
    // given, receives the errno behind a failure (0 for none).
    int write(const QByteArray &data, int *errorNumber = nullptr);
    // The thread closes the port at once (on its next pass).
    void requestClose();

signals:
    void response(QByteArray s, QDateTime time_raw);
    void error(QByteArray s);

protected:
    void run() override;

private:
    QByteArray openPort(const PortSettings_T &settings);
    void performCloseRequest();
    void requestCloseFromLoop();
    bool waitForInput();
    bool queuedCount(size_t &count, QDateTime &timeRaw);
    size_t settledCount(QDateTime &timeRaw);
    void readBurst(size_t count, const QDateTime &timeRaw);
    void statusFailed(const QByteArray &text);

    const SerialThreadOptions_T options;
    QMutex lock; // guards the two flags against a racing open()
    std::atomic<bool> stopFlag { false };
    std::atomic<bool> closeRequest { false };
    int openErrorNumber = 0; // written and read by the thread that calls open()
    serial::Serial *port;
};
