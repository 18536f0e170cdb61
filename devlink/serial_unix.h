#pragma once

#include "serial.h"
#include "uucplock.h"

#include <atomic>
#include <chrono>
#include <mutex>

// The Linux port: a tty opened non-blocking, held exclusively (TIOCEXCL, flock and the
// UUCP lock file), line settings through termios2 so that any rate such as 256000 works.
class serial::Serial::SerialImpl
{
public:
    SerialImpl(const std::string &port, uint32_t baudrate, Timeout timeout, ByteSize bytesize, Parity parity,
        StopBits stopbits, FlowControl flowcontrol);
    ~SerialImpl();

    void open();
    void close();
    bool isOpen() const { return is_open; }
    size_t available();
    std::string read(size_t size);
    size_t write(const std::string &data);
    bool waitReadable(int timeoutMs);
    void wakeUp();

    void setPort(const std::string &newPort);
    std::string getPort() const { return port; }
    void setBaudrate(uint32_t value);
    uint32_t getBaudrate() const { return baudrate; }
    void setBytesize(ByteSize value);
    void setParity(Parity value);
    void setStopbits(StopBits value);
    void setFlowcontrol(FlowControl value);
    void setTimeout(const Timeout &value);
    Timeout getTimeout() const { return timeout; }

private:
    class ExclusiveSection;

    void openUnlocked();
    void closeUnlocked();
    void claimExclusively(const std::string &devicePath);
    void applySettings();
    void reapplySettings();
    void releasePort(bool reportCloseError);
    std::chrono::milliseconds writeTimeLimit(size_t bytes) const;
    void waitWritable(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds limit);
    void throwIfHungUp(const char *prefix);
    void drainWakeUp();

    std::string port;
    std::atomic<int> fd { -1 };
    std::atomic<bool> is_open { false };
    bool exclusiveFlagSet = false;
    Timeout timeout;
    uint32_t baudrate;
    Parity parity;
    ByteSize bytesize;
    StopBits stopbits;
    FlowControl flowcontrol;
    std::mutex readLock;
    // Timed: a writer waits for another one no longer than its own time limit.
    std::timed_mutex writeLock;
    // Taken first by open, close and setPort, so a waitReadable() in the worker cannot
    // grab the read lock back before they get it.
    std::mutex exclusiveGate;
    int wakeFd;
    UucpLock uucpLock;
};
