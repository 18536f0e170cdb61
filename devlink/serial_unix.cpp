#include "serial_unix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

// <asm/termbits.h> clashes with <termios.h>; glibc's TCGETS2/TCSETS2 refer to this layout.
struct termios2
{
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};

namespace serial {

namespace {

// 256000 has no B-constant: BOTHER takes the rate from c_ispeed/c_ospeed.
constexpr tcflag_t kBaudOther = 0010000;
constexpr int kInputBaudShift = 16;

const char kReadError[] = "Error while reading from the serial port: ";
const char kWriteError[] = "Error while writing to the serial port: ";
const char kStatusError[] = "Error while checking status of the serial port: ";

std::string describe(int errorNumber)
{
    return std::to_string(errorNumber) + " (" + std::system_category().message(errorNumber) + ")";
}

IOException systemError(const char *prefix, int errorNumber)
{
    return IOException(prefix + describe(errorNumber), errorNumber);
}

IOException openError(int errorNumber)
{
    return systemError("Unknown error opening the serial port: ", errorNumber);
}

} // namespace

std::string devicePath(const std::string &port)
{
    const bool isPath
        = port.compare(0, 1, "/") == 0 || port.compare(0, 2, "./") == 0 || port.compare(0, 3, "../") == 0;
    return isPath ? port : "/dev/" + port;
}

namespace {

tcflag_t charSizeFlag(ByteSize bytesize)
{
    switch (bytesize) {
    case FiveBits:
        return CS5;
    case SixBits:
        return CS6;
    case SevenBits:
        return CS7;
    case EightBits:
        return CS8;
    }
    throw std::invalid_argument("invalid char len");
}

// Linux has no 1.5 stop bits; a UART sends 1.5 for 5-bit words when asked for two.
tcflag_t stopBitsFlag(StopBits stopbits)
{
    switch (stopbits) {
    case StopBitsOne:
        return 0;
    case StopBitsTwo:
    case StopBitsOnePointFive:
        return CSTOPB;
    }
    throw std::invalid_argument("invalid stop bit");
}

tcflag_t parityFlags(Parity parity)
{
    switch (parity) {
    case ParityNone:
        return 0;
    case ParityOdd:
        return PARENB | PARODD;
    case ParityEven:
        return PARENB;
    case ParityMark:
        return PARENB | CMSPAR | PARODD;
    case ParitySpace:
        return PARENB | CMSPAR;
    }
    throw std::invalid_argument("invalid parity");
}

void makeRaw(termios2 &tio)
{
    tio.c_iflag
        &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CREAD | CLOCAL;
    // With VMIN 1 a non-blocking read of an empty queue fails with EAGAIN, so 0 means hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

void setFlowControl(termios2 &tio, FlowControl flowcontrol)
{
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flowcontrol == FlowControlSoftware) {
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = 0x11;
        tio.c_cc[VSTOP] = 0x13;
    } else if (flowcontrol == FlowControlHardware) {
        tio.c_cflag |= CRTSCTS;
    }
}

template <typename Mutex> class LockHolder
{
public:
    LockHolder(Mutex &mutex, const char *claimError)
        : mutex(mutex)
    {
        try {
            mutex.lock();
        } catch (const std::system_error &e) {
            throw IOException(claimError, e.code().value());
        }
    }
    ~LockHolder() { mutex.unlock(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    Mutex &mutex;
};

using Clock = std::chrono::steady_clock;

// A write that cannot finish in its time: the device does not take what is sent.
IOException writeTimedOut(std::chrono::milliseconds limit)
{
    return IOException(std::string(kWriteError) + "timed out after " + std::to_string(limit.count())
            + " ms (the other side is not reading)",
        ETIMEDOUT);
}

// Bits a character takes on the line: start bit, data bits, parity bit, stop bits.
uint32_t bitsPerCharacter(ByteSize bytesize, Parity parity, StopBits stopbits)
{
    return 1 + static_cast<uint32_t>(bytesize) + (parity == ParityNone ? 0 : 1)
        + (stopbits == StopBitsOne ? 1 : 2);
}

} // namespace

// Both locks, for the operations that replace the handle. A waiting waitReadable()
// holds the read lock, so it is woken first.
class Serial::SerialImpl::ExclusiveSection
{
public:
    explicit ExclusiveSection(SerialImpl &impl)
        : gate(impl.exclusiveGate)
    {
        impl.wakeUp();
        reader.emplace(impl.readLock, "Error claiming read mutex.");
        // Bounded: a writer holds it at most its write time limit.
        writer.emplace(impl.writeLock, "Error claiming write mutex.");
        // No one waits now; the wake-up must not cut the next wait short.
        impl.drainWakeUp();
    }

private:
    std::lock_guard<std::mutex> gate;
    std::optional<LockHolder<std::mutex>> reader;
    std::optional<LockHolder<std::timed_mutex>> writer;
};

Serial::SerialImpl::SerialImpl(const std::string &port, uint32_t baudrate, Timeout timeout, ByteSize bytesize,
    Parity parity, StopBits stopbits, FlowControl flowcontrol)
    : port(port)
    , timeout(timeout)
    , baudrate(baudrate)
    , parity(parity)
    , bytesize(bytesize)
    , stopbits(stopbits)
    , flowcontrol(flowcontrol)
    , wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (wakeFd == -1)
        throw systemError("Error creating the wake-up event: ", errno);
}

Serial::SerialImpl::~SerialImpl()
{
    try {
        close();
    } catch (const std::exception &) {
        // The handle is released even when close() reports an error.
    }
    ::close(wakeFd);
}

void Serial::SerialImpl::open()
{
    ExclusiveSection section(*this);
    openUnlocked();
}

void Serial::SerialImpl::openUnlocked()
{
    if (port.empty())
        throw std::invalid_argument("Empty port is invalid.");
    if (is_open)
        throw SerialException("Serial port already open.");
    const std::string path = devicePath(port);
    const int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle == -1) {
        if (errno == ENOENT)
            throw IOException("Specified port, " + port + ", does not exist.", ENOENT);
        throw openError(errno);
    }
    fd = handle;
    try {
        claimExclusively(path);
        applySettings();
    } catch (...) {
        releasePort(false);
        throw;
    }
    // A pseudo-terminal keeps what nobody read between two opens, and so may a USB adapter:
    // bytes of an earlier exchange must not answer the first request of this one.
    ::tcflush(fd, TCIFLUSH);
    is_open = true;
}

// TIOCEXCL alone does not stop root, flock does; the lock file is what other programs
// (QSerialPortInfo::isBusy, minicom) look at. All three are refused as "busy".
void Serial::SerialImpl::claimExclusively(const std::string &devicePath)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == -1)
        throw openError(errno == EWOULDBLOCK ? EBUSY : errno);
    if (!uucpLock.acquire(devicePath))
        throw openError(EBUSY);
    if (::ioctl(fd, TIOCEXCL) == -1)
        throw openError(errno);
    exclusiveFlagSet = true;
}

void Serial::SerialImpl::applySettings()
{
    termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) == -1)
        throw IOException("Error getting the serial port state.", errno);
    const tcflag_t lineFlags = charSizeFlag(bytesize) | stopBitsFlag(stopbits) | parityFlags(parity);
    makeRaw(tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CBAUD | CIBAUD);
    tio.c_cflag |= lineFlags | kBaudOther | (kBaudOther << kInputBaudShift);
    tio.c_ispeed = baudrate;
    tio.c_ospeed = baudrate;
    setFlowControl(tio, flowcontrol);
    if (::ioctl(fd, TCSETS2, &tio) == -1) {
        const int errorNumber = errno;
        releasePort(false);
        is_open = false;
        throw IOException("Error setting serial port settings.", errorNumber);
    }
}

void Serial::SerialImpl::reapplySettings()
{
    if (!is_open)
        return;
    ExclusiveSection section(*this);
    if (is_open)
        applySettings();
}

void Serial::SerialImpl::close()
{
    ExclusiveSection section(*this);
    closeUnlocked();
}

void Serial::SerialImpl::closeUnlocked()
{
    if (!is_open)
        return;
    // isOpen() turns false only once the handle and its flock are gone: whoever waits
    // for that (the main window, before it starts flashtool) lets the next program open
    // the port straight away. It turns false even when closing reports an error.
    struct ClearWhenDone
    {
        std::atomic<bool> &flag;
        ~ClearWhenDone() { flag = false; }
    } clearOpen { is_open };
    releasePort(true);
}

void Serial::SerialImpl::releasePort(bool reportCloseError)
{
    if (fd == -1)
        return;
    // On a pseudo-terminal the exclusive flag would outlive this handle. It belongs to the
    // tty, so a refused open (busy port) must leave the holder's flag alone.
    if (exclusiveFlagSet)
        ::ioctl(fd, TIOCNXCL);
    exclusiveFlagSet = false;
    // The lock file goes first. Once the handle is closed, a hung-up pseudo-terminal's
    // number is free for the next one, and whoever opens that must not find this lock.
    uucpLock.release();
    const int result = ::close(fd);
    const int errorNumber = errno;
    fd = -1;
    if (result == -1 && errorNumber != EINTR && reportCloseError)
        throw systemError("Error while closing serial port: ", errorNumber);
}

// After the line hangs up (USB unplug, pseudo-terminal master closed) the tty reports
// POLLHUP/POLLERR and its reads return 0 for ever.
void Serial::SerialImpl::throwIfHungUp(const char *prefix)
{
    pollfd entry { fd, POLLIN, 0 };
    if (::poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw systemError(prefix, EIO);
}

size_t Serial::SerialImpl::available()
{
    if (!is_open)
        return 0;
    LockHolder<std::mutex> reader(readLock, "Error claiming read mutex.");
    if (!is_open)
        return 0;
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) == -1)
        throw systemError(kStatusError, errno);
    if (count == 0)
        throwIfHungUp(kStatusError);
    return static_cast<size_t>(count);
}

std::string Serial::SerialImpl::read(size_t size)
{
    if (!is_open)
        throw PortNotOpenedException("Serial::read");
    LockHolder<std::mutex> reader(readLock, "Error claiming read mutex.");
    if (!is_open)
        throw PortNotOpenedException("Serial::read");
    if (size == 0)
        return std::string();
    std::string buffer(size, '\0');
    ssize_t got;
    do {
        got = ::read(fd, &buffer[0], size);
    } while (got == -1 && errno == EINTR);
    if (got == -1 && errno == EAGAIN)
        return std::string();
    if (got == -1)
        throw systemError(kReadError, errno);
    if (got == 0)
        throw systemError(kReadError, EIO);
    buffer.resize(static_cast<size_t>(got));
    return buffer;
}

size_t Serial::SerialImpl::write(const std::string &data)
{
    if (!is_open)
        throw PortNotOpenedException("Serial::write");
    const std::chrono::milliseconds limit = writeTimeLimit(data.size());
    const Clock::time_point deadline = Clock::now() + limit;
    // Another writer stuck on a device that does not read holds this lock up to its own
    // limit; the GUI thread writes too and must not wait longer than this write may take.
    std::unique_lock<std::timed_mutex> writer(writeLock, std::defer_lock);
    if (!writer.try_lock_until(deadline))
        throw writeTimedOut(limit);
    if (!is_open)
        throw PortNotOpenedException("Serial::write");
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written >= 0)
            done += static_cast<size_t>(written);
        else if (errno == EAGAIN)
            waitWritable(deadline, limit);
        else if (errno != EINTR)
            throw systemError(kWriteError, errno);
    }
    return done;
}

std::chrono::milliseconds Serial::SerialImpl::writeTimeLimit(size_t bytes) const
{
    if (timeout.writeTimeoutConstant != 0 || timeout.writeTimeoutMultiplier != 0)
        return std::chrono::milliseconds(
            timeout.writeTimeoutConstant + uint64_t(timeout.writeTimeoutMultiplier) * bytes);
    // A device that reads at the line's rate takes the bytes in half the limit; one that
    // has stopped reading lets a writer go after a second.
    const uint64_t bits = uint64_t(bytes) * bitsPerCharacter(bytesize, parity, stopbits);
    const uint64_t lineMs = (bits * 1000 + baudrate - 1) / std::max<uint32_t>(baudrate, 1);
    return std::chrono::milliseconds(1000 + 2 * lineMs);
}

// A hung-up line wakes poll and the next write fails with EIO.
void Serial::SerialImpl::waitWritable(Clock::time_point deadline, std::chrono::milliseconds limit)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        throw writeTimedOut(limit);
    pollfd entry { fd, POLLOUT, 0 };
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready == -1 && errno != EINTR)
        throw systemError(kWriteError, errno);
    if (ready == 1 && (entry.revents & POLLNVAL))
        throw systemError(kWriteError, EBADF);
}

bool Serial::SerialImpl::waitReadable(int timeoutMs)
{
    std::unique_lock<std::mutex> gate(exclusiveGate);
    LockHolder<std::mutex> reader(readLock, "Error claiming read mutex.");
    gate.unlock();
    pollfd entries[2] = { { wakeFd, POLLIN, 0 }, { fd, POLLIN, 0 } };
    const nfds_t count = is_open ? 2 : 1;
    if (::poll(entries, count, timeoutMs) == -1) {
        if (errno == EINTR)
            return false;
        throw systemError(kStatusError, errno);
    }
    if (entries[0].revents & POLLIN)
        drainWakeUp();
    if (count == 1)
        return false;
    if (entries[1].revents & (POLLHUP | POLLERR | POLLNVAL))
        throw systemError(kStatusError, EIO);
    return (entries[1].revents & POLLIN) != 0;
}

void Serial::SerialImpl::wakeUp()
{
    ::eventfd_write(wakeFd, 1);
}

void Serial::SerialImpl::drainWakeUp()
{
    eventfd_t count;
    ::eventfd_read(wakeFd, &count);
}

void Serial::SerialImpl::setPort(const std::string &newPort)
{
    ExclusiveSection section(*this);
    const bool wasOpen = is_open;
    closeUnlocked();
    port = newPort;
    if (wasOpen)
        openUnlocked();
}

void Serial::SerialImpl::setBaudrate(uint32_t value)
{
    baudrate = value;
    reapplySettings();
}

void Serial::SerialImpl::setBytesize(ByteSize value)
{
    bytesize = value;
    reapplySettings();
}

void Serial::SerialImpl::setParity(Parity value)
{
    parity = value;
    reapplySettings();
}

void Serial::SerialImpl::setStopbits(StopBits value)
{
    stopbits = value;
    reapplySettings();
}

void Serial::SerialImpl::setFlowcontrol(FlowControl value)
{
    flowcontrol = value;
    reapplySettings();
}

void Serial::SerialImpl::setTimeout(const Timeout &value)
{
    timeout = value;
    reapplySettings();
}

} // namespace serial
