#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// The serial port through which both programs reach the instrument. Every failure is
// reported by an exception (one of the three classes below, or std::invalid_argument).
namespace serial {

enum ByteSize { FiveBits = 5, SixBits = 6, SevenBits = 7, EightBits = 8 };
enum Parity { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityMark = 3, ParitySpace = 4 };
enum StopBits { StopBitsOne = 1, StopBitsTwo = 2, StopBitsOnePointFive = 3 };
enum FlowControl { FlowControlNone = 0, FlowControlSoftware = 1, FlowControlHardware = 2 };

// Milliseconds. The read fields are stored and handed back as set. A write may take
// writeTimeoutConstant + writeTimeoutMultiplier x its byte count; with both 0 (what the
// programs use) the port sets the limit itself: a second plus twice the time the bytes
// take on the line. A write never waits without bound.
struct Timeout
{
    uint32_t interByteTimeout = 0;
    uint32_t readTimeoutConstant = 0;
    uint32_t readTimeoutMultiplier = 0;
    uint32_t writeTimeoutConstant = 0;
    uint32_t writeTimeoutMultiplier = 0;
};

class Serial
{
public:
    // Opens at once when port is not empty.
    explicit Serial(const std::string &port = std::string(), uint32_t baudrate = 9600,
        Timeout timeout = Timeout(), ByteSize bytesize = EightBits, Parity parity = ParityNone,
        StopBits stopbits = StopBitsOne, FlowControl flowcontrol = FlowControlNone);
    virtual ~Serial();

    Serial(const Serial &) = delete;
    Serial &operator=(const Serial &) = delete;

    // A bare name such as "ttyACM0" means "/dev/ttyACM0"; a path is used as given.
    // The port is held exclusively until close().
    void open();
    void close();
    bool isOpen() const;

    // Bytes waiting in the input queue; 0 while closed.
    size_t available();
    // Returns up to size of the bytes waiting now (possibly none); does not wait for more.
    std::string read(size_t size = 1);
    // Writes all bytes, waiting for room in the output queue (and for another writer) at
    // most the write time limit (Timeout); past it, throws IOException with ETIMEDOUT.
    // Bytes already handed to the driver by then stay sent.
    size_t write(const std::string &data);

    // Waits up to timeoutMs for input without using the processor. True when bytes are
    // waiting; false on time-out or wakeUp(). While closed it only waits for wakeUp().
    bool waitReadable(int timeoutMs);
    // Ends a waitReadable() in another thread at once (or the next one, if none waits).
    void wakeUp();

    void setPort(const std::string &port);
    std::string getPort() const;
    void setBaudrate(uint32_t baudrate);
    uint32_t getBaudrate() const;
    void setBytesize(ByteSize bytesize);
    void setParity(Parity parity);
    void setStopbits(StopBits stopbits);
    void setFlowcontrol(FlowControl flowcontrol);
    void setTimeout(const Timeout &timeout);
    Timeout getTimeout() const;

private:
    class SerialImpl;
    SerialImpl *pimpl;
};

class SerialException : public std::exception
{
public:
    explicit SerialException(const std::string &description);
    const char *what() const noexcept override;

private:
    std::string text;
};

class IOException : public std::exception
{
public:
    // errorNumber is the errno behind the failure, 0 when there is none.
    explicit IOException(const std::string &description, int errorNumber = 0);
    const char *what() const noexcept override;
    int getErrorNumber() const noexcept;

private:
    std::string text;
    int errorNumber;
};

class PortNotOpenedException : public std::exception
{
public:
    explicit PortNotOpenedException(const std::string &description);
    const char *what() const noexcept override;

private:
    std::string text;
};

// The device a port name opens: a bare name as the system lists it lives in /dev
// ("ttyACM0", "pts/3"); a path is taken as it is.
std::string devicePath(const std::string &port);

} // namespace serial
