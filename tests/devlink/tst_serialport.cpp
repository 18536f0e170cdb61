#include "linespeed.h"
#include "serial.h"
#include "testpty.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Whether a lock file was still there, and whether the port already said it was closed,
// when a handle on the watched device was closed. The test is linked with
// -Wl,--wrap=close, so every close() of the port layer passes here.
struct CloseWatch
{
    std::atomic<dev_t> device { 0 };
    std::string lockPath;
    const serial::Serial *port = nullptr;
    std::atomic<int> closes { 0 };
    std::atomic<int> closesWithLock { 0 };
    std::atomic<int> closesAfterClosedReported { 0 };
};
CloseWatch closeWatch;

extern "C" int __real_close(int fd);
extern "C" int __wrap_close(int fd)
{
    struct stat info = {};
    const dev_t watched = closeWatch.device;
    if (watched != 0 && ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == watched) {
        ++closeWatch.closes;
        if (::access(closeWatch.lockPath.c_str(), F_OK) == 0)
            ++closeWatch.closesWithLock;
        if (closeWatch.port && !closeWatch.port->isOpen())
            ++closeWatch.closesAfterClosedReported;
    }
    return __real_close(fd);
}

namespace {

// Termios ioctls on a master act on its slave, so the test sees what the port set.
termios2 slaveSettings(const Pty &pty)
{
    termios2 tio {};
    if (::ioctl(pty.masterFd(), TCGETS2, &tio) != 0)
        throw std::runtime_error("TCGETS2 failed");
    return tio;
}

QString lockPath(const Pty &pty)
{
    return QStringLiteral("/var/lock/LCK..pts_") + QString::fromStdString(pty.number());
}

// Once the master is closed and the port let go, the pseudo-terminal's number is free,
// and a program running alongside may already hold a lock of its own under it.
bool lockedByThisProcess(const QString &path)
{
    QFile lock(path);
    return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == ::getpid();
}

// QSerialPortInfo::isBusy() of Qt 5.15: first line, newline chopped, a live PID.
bool qtSeesBusy(const QString &path)
{
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray pidLine = reader.readLine();
    pidLine.chop(1);
    if (pidLine.isEmpty())
        return false;
    const qint64 pid = pidLine.toLongLong();
    return !(pid && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH);
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int exclusiveFlagSeenByNewOpen(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd == -1)
        return errno == EBUSY ? 1 : -1;
    int exclusive = -1;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive;
}

// The PID ten characters wide, then the program (this test) for QSerialPort's check.
QByteArray ownLockContent()
{
    return QStringLiteral("%1\ntst_serialport\n").arg(::getpid(), 10).toLatin1();
}

pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

template <typename Exception>
QString failureOf(const std::function<void()> &operation, int *errorNumber = nullptr)
{
    try {
        operation();
    } catch (const Exception &e) {
        if constexpr (std::is_same_v<Exception, serial::IOException>) {
            if (errorNumber)
                *errorNumber = e.getErrorNumber();
        }
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no exception>");
}

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void exchangesEveryByteValueAt256000();
    void bareNameOpensUnderDev();
    void lineSettingsReachTheDriver_data();
    void lineSettingsReachTheDriver();
    void invalidLineSettingsAreRefused_data();
    void invalidLineSettingsAreRefused();
    void openFailures_data();
    void openFailures();
    void misuseIsReported();
    void portIsHeldExclusively();
    void staleLockIsTakenOver();
    void hangUpIsReported_data();
    void hangUpIsReported();
    void lockIsReleasedBeforeTheHandleCloses();
    void saysClosedOnlyOnceTheHandleIsClosed();
    void waitReadableReturnsOnInputWakeUpAndTimeOut();
    void writeGivesUpWhenTheDeviceStopsReading_data();
    void writeGivesUpWhenTheDeviceStopsReading();
    void secondWriterWaitsNoLongerThanItsOwnLimit();
};

void TestSerialPort::exchangesEveryByteValueAt256000()
{
    Pty pty;
    serial::Serial port(pty.slavePath(), 256000);
    QVERIFY(port.isOpen());

    const termios2 tio = slaveSettings(pty);
    QCOMPARE(tio.c_ospeed, 256000u);
    QCOMPARE(tio.c_ispeed, 256000u);
    // Raw: no echo, no line editing, no signals, no newline translation either way.
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    QCOMPARE(tio.c_oflag & OPOST, 0u);
    QCOMPARE(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);

    const QByteArray bytes = allByteValues();
    QCOMPARE(port.write(bytes.toStdString()), size_t(256));
    QCOMPARE(pty.read(256), bytes);

    pty.write(bytes);
    QTRY_COMPARE(port.available(), size_t(256));
    QCOMPARE(QByteArray::fromStdString(port.read(256)), bytes);
    QCOMPARE(port.available(), size_t(0));
    QCOMPARE(port.read(10), std::string());
}

void TestSerialPort::bareNameOpensUnderDev()
{
    Pty pty;
    serial::Serial port("pts/" + pty.number());
    QVERIFY(port.isOpen());
    port.write("ping");
    QCOMPARE(pty.read(4), QByteArray("ping"));
}

void TestSerialPort::lineSettingsReachTheDriver_data()
{
    QTest::addColumn<uint>("baudrate");
    QTest::addColumn<int>("stopbits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flowcontrol");
    QTest::addColumn<uint>("controlSet");
    QTest::addColumn<uint>("inputSet");

    // A pseudo-terminal forces 8 data bits and clears PARENB, so those are not checked here;
    // the flags that tell the modes apart survive.
    QTest::newRow("256000 1 stop none none") << 256000u << 1 << 0 << 0 << 0u << 0u;
    QTest::newRow("9600 2 stop odd software")
        << 9600u << 2 << 1 << 1 << uint(CSTOPB | PARODD) << uint(IXON | IXOFF);
    QTest::newRow("115200 1.5 stop mark hardware")
        << 115200u << 3 << 3 << 2 << uint(CSTOPB | PARODD | CMSPAR | CRTSCTS) << 0u;
    QTest::newRow("3000000 1 stop space none") << 3000000u << 1 << 4 << 0 << uint(CMSPAR) << 0u;
    QTest::newRow("12345 1 stop even hardware") << 12345u << 1 << 2 << 2 << uint(CRTSCTS) << 0u;
}

void TestSerialPort::lineSettingsReachTheDriver()
{
    QFETCH(uint, baudrate);
    QFETCH(int, stopbits);
    QFETCH(int, parity);
    QFETCH(int, flowcontrol);
    QFETCH(uint, controlSet);
    QFETCH(uint, inputSet);

    Pty pty;
    // Set while open: every setter re-applies the line settings at once.
    serial::Serial port(pty.slavePath());
    port.setBaudrate(baudrate);
    port.setStopbits(static_cast<serial::StopBits>(stopbits));
    port.setParity(static_cast<serial::Parity>(parity));
    port.setFlowcontrol(static_cast<serial::FlowControl>(flowcontrol));

    const termios2 tio = slaveSettings(pty);
    QCOMPARE(tio.c_ospeed, baudrate);
    QCOMPARE(tio.c_ispeed, baudrate);
    const tcflag_t controlMask = CSTOPB | PARODD | CMSPAR | CRTSCTS;
    QCOMPARE(tio.c_cflag & controlMask, controlSet);
    QCOMPARE(tio.c_iflag & tcflag_t(IXON | IXOFF | IXANY), inputSet);
    QVERIFY(tio.c_cflag & CLOCAL);
    QVERIFY(tio.c_cflag & CREAD);
}

void TestSerialPort::invalidLineSettingsAreRefused_data()
{
    QTest::addColumn<int>("bytesize");
    QTest::addColumn<int>("stopbits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("expected");

    QTest::newRow("9 data bits") << 9 << 1 << 0 << "invalid char len";
    QTest::newRow("4 data bits") << 4 << 1 << 0 << "invalid char len";
    QTest::newRow("stop bits 0") << 8 << 0 << 0 << "invalid stop bit";
    QTest::newRow("parity 5") << 8 << 1 << 5 << "invalid parity";
}

void TestSerialPort::invalidLineSettingsAreRefused()
{
    QFETCH(int, bytesize);
    QFETCH(int, stopbits);
    QFETCH(int, parity);
    QFETCH(QString, expected);

    Pty pty;
    serial::Serial port;
    port.setPort(pty.slavePath());
    port.setBytesize(static_cast<serial::ByteSize>(bytesize));
    port.setStopbits(static_cast<serial::StopBits>(stopbits));
    port.setParity(static_cast<serial::Parity>(parity));
    QCOMPARE(failureOf<std::invalid_argument>([&] { port.open(); }), expected);
    QVERIFY(!port.isOpen());

    // The refused open left nothing held behind.
    QVERIFY(!QFile::exists(lockPath(pty)));
    serial::Serial other(pty.slavePath());
    QVERIFY(other.isOpen());
}

void TestSerialPort::openFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("errorNumber");

    QTest::newRow("missing device by path")
        << "/dev/ttyNOPE"
        << "IO Exception: Specified port, /dev/ttyNOPE, does not exist." << ENOENT;
    QTest::newRow("missing device by name")
        << "ttyNOPE"
        << "IO Exception: Specified port, ttyNOPE, does not exist." << ENOENT;
    QTest::newRow("not a terminal")
        << "/dev/null"
        << "IO Exception: Unknown error opening the serial port: 25 (Inappropriate ioctl for device)"
        << ENOTTY;
    QTest::newRow("a directory") << "/dev/pts"
                                 << "IO Exception: Unknown error opening the serial port: 21 (Is a directory)"
                                 << EISDIR;
}

void TestSerialPort::openFailures()
{
    QFETCH(QString, port);
    QFETCH(QString, expected);
    QFETCH(int, errorNumber);

    serial::Serial serialPort;
    serialPort.setPort(port.toStdString());
    int reported = 0;
    QCOMPARE(failureOf<serial::IOException>([&] { serialPort.open(); }, &reported), expected);
    QCOMPARE(reported, errorNumber);
    QVERIFY(!serialPort.isOpen());
    QVERIFY(!QFile::exists(QStringLiteral("/var/lock/LCK..null")));
}

void TestSerialPort::misuseIsReported()
{
    serial::Serial port;
    QCOMPARE(
        failureOf<std::invalid_argument>([&] { port.open(); }), QStringLiteral("Empty port is invalid."));
    QCOMPARE(failureOf<serial::PortNotOpenedException>([&] { port.read(1); }),
        QStringLiteral("PortNotOpenedException Serial::read failed."));
    QCOMPARE(failureOf<serial::PortNotOpenedException>([&] { port.write("x"); }),
        QStringLiteral("PortNotOpenedException Serial::write failed."));
    QCOMPARE(port.available(), size_t(0));

    Pty pty;
    port.setPort(pty.slavePath());
    port.open();
    QCOMPARE(failureOf<serial::SerialException>([&] { port.open(); }),
        QStringLiteral("SerialException Serial port already open. failed."));
    QVERIFY(port.isOpen());
    port.write("still usable");
    QCOMPARE(pty.read(12), QByteArray("still usable"));
}

void TestSerialPort::portIsHeldExclusively()
{
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("needs a writable /var/lock");
    Pty pty;
    const QString lock = lockPath(pty);
    const QString path = QString::fromStdString(pty.slavePath());
    auto port = std::make_unique<serial::Serial>(pty.slavePath());

    int reported = 0;
    QCOMPARE(failureOf<serial::IOException>([&] { serial::Serial second(pty.slavePath()); }, &reported),
        QStringLiteral("IO Exception: Unknown error opening the serial port: 16 (Device or resource busy)"));
    QCOMPARE(reported, EBUSY);
    QCOMPARE(fileContent(lock), ownLockContent());
    QVERIFY(qtSeesBusy(lock));
    QCOMPARE(exclusiveFlagSeenByNewOpen(pty.slavePath()), 1);
    QSerialPort qtPort(path);
    QVERIFY(!qtPort.open(QIODevice::ReadWrite));

    port->close();
    QVERIFY(!QFile::exists(lock));
    QCOMPARE(exclusiveFlagSeenByNewOpen(pty.slavePath()), 0);

    // And the other way round: a port QSerialPort holds is busy for us.
    QVERIFY2(qtPort.open(QIODevice::ReadWrite), qPrintable(qtPort.errorString()));
    QCOMPARE(failureOf<serial::IOException>([&] { port->open(); }, &reported),
        QStringLiteral("IO Exception: Unknown error opening the serial port: 16 (Device or resource busy)"));
    qtPort.close();
    port->open();
    QVERIFY(port->isOpen());

    // Destroying the object closes the port and releases it.
    port.reset();
    QVERIFY(!QFile::exists(lock));
    serial::Serial again(pty.slavePath());
    QVERIFY(again.isOpen());
}

void TestSerialPort::staleLockIsTakenOver()
{
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("needs a writable /var/lock");
    Pty pty;
    const QString lock = lockPath(pty);
    {
        QFile stale(lock);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QStringLiteral("%1\n").arg(deadPid(), 10).toLatin1());
    }
    QVERIFY(!qtSeesBusy(lock));

    serial::Serial port(pty.slavePath());
    QVERIFY(port.isOpen());
    QCOMPARE(fileContent(lock), ownLockContent());
    port.close();
    QVERIFY(!QFile::exists(lock));
}

enum class PortOperation { Available, Read, Write, WaitReadable };
Q_DECLARE_METATYPE(PortOperation)

void TestSerialPort::hangUpIsReported_data()
{
    QTest::addColumn<PortOperation>("operation");
    QTest::addColumn<QString>("expected");

    const QString status
        = "IO Exception: Error while checking status of the serial port: 5 (Input/output error)";
    QTest::newRow("available") << PortOperation::Available << status;
    QTest::newRow("waitReadable") << PortOperation::WaitReadable << status;
    QTest::newRow("read") << PortOperation::Read
                          << "IO Exception: Error while reading from the serial port: 5 (Input/output error)";
    QTest::newRow("write") << PortOperation::Write
                           << "IO Exception: Error while writing to the serial port: 5 (Input/output error)";
}

void TestSerialPort::hangUpIsReported()
{
    QFETCH(PortOperation, operation);
    QFETCH(QString, expected);

    Pty pty;
    const QString lock = lockPath(pty);
    serial::Serial port(pty.slavePath());
    pty.closeMaster();

    const auto run = [&] {
        switch (operation) {
        case PortOperation::Available:
            port.available();
            break;
        case PortOperation::Read:
            port.read(16);
            break;
        case PortOperation::Write:
            port.write("x");
            break;
        case PortOperation::WaitReadable:
            port.waitReadable(2000);
            break;
        }
    };
    int reported = 0;
    QCOMPARE(failureOf<serial::IOException>(run, &reported), expected);
    QCOMPARE(reported, EIO);

    port.close();
    QVERIFY(!port.isOpen());
    QVERIFY(!lockedByThisProcess(lock));
}

// Unplugged, the port is closed after its line hung up; that close frees the
// pseudo-terminal's number (a USB port's name likewise) for the next device. A lock still
// there at that moment would make the next port of that name look busy.
void TestSerialPort::lockIsReleasedBeforeTheHandleCloses()
{
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("needs a writable /var/lock");
    Pty pty;
    struct stat slave = {};
    QCOMPARE(::stat(pty.slavePath().c_str(), &slave), 0);
    serial::Serial port(pty.slavePath());
    closeWatch.lockPath = lockPath(pty).toStdString();
    QVERIFY(QFile::exists(QString::fromStdString(closeWatch.lockPath)));
    closeWatch.closes = 0;
    closeWatch.closesWithLock = 0;
    closeWatch.device = slave.st_rdev;

    pty.closeMaster();
    port.close();
    closeWatch.device = 0;

    QCOMPARE(closeWatch.closes.load(), 1);
    QCOMPARE(closeWatch.closesWithLock.load(), 0);
}

// The main window closes the port, waits until it says so, then starts flashtool, which
// opens the same port at once. Had the port said "closed" before its handle (and the
// handle's flock) was gone, flashtool would sometimes have found it busy.
void TestSerialPort::saysClosedOnlyOnceTheHandleIsClosed()
{
    Pty pty;
    struct stat slave = {};
    QCOMPARE(::stat(pty.slavePath().c_str(), &slave), 0);
    serial::Serial port(pty.slavePath());
    closeWatch.port = &port;
    closeWatch.closes = 0;
    closeWatch.closesAfterClosedReported = 0;
    closeWatch.device = slave.st_rdev;

    port.close();
    closeWatch.device = 0;
    closeWatch.port = nullptr;

    QCOMPARE(closeWatch.closes.load(), 1);
    QCOMPARE(closeWatch.closesAfterClosedReported.load(), 0);
    QVERIFY(!port.isOpen());
    serial::Serial next(pty.slavePath());
    QVERIFY(next.isOpen());
}

void TestSerialPort::waitReadableReturnsOnInputWakeUpAndTimeOut()
{
    // The waits are longer than this test may run: a wait that only its time-out ends
    // shows as the test's time-out.
    constexpr int longerThanTheTest = 600000;
    Pty pty;
    serial::Serial port(pty.slavePath());

    std::thread writer([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.write("A");
    });
    QVERIFY(port.waitReadable(longerThanTheTest));
    writer.join();
    QCOMPARE(port.read(1), std::string("A"));

    for (bool open : { true, false }) {
        if (!open)
            port.close();
        std::atomic<bool> wokenUp { false };
        std::thread waker([&port, &wokenUp] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            wokenUp = true;
            port.wakeUp();
        });
        QVERIFY(!port.waitReadable(longerThanTheTest));
        waker.join();
        QVERIFY2(wokenUp, open ? "open port" : "closed port");
    }

    // Nothing comes: the wait ends by its time-out, with nothing to read.
    port.open();
    QVERIFY(!port.waitReadable(100));
}

// More than a pseudo-terminal holds (about 20 KB): the write can only finish if the
// other side reads.
constexpr int moreThanTheLineHolds = 256 * 1024;

// Drains the master after a while, so that a write without a time limit ends and the
// test fails instead of hanging.
class LateReader
{
public:
    explicit LateReader(Pty &pty)
        : thread([this, &pty] {
            for (int waited = 0; waited < 8000 && !stop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!stop)
                pty.read(moreThanTheLineHolds, 100);
        })
    { }
    ~LateReader()
    {
        stop = true;
        thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

void TestSerialPort::writeGivesUpWhenTheDeviceStopsReading_data()
{
    QTest::addColumn<quint32>("baudrate");
    QTest::addColumn<quint32>("writeTimeoutConstant");
    QTest::addColumn<qint64>("limitMs");
    QTest::newRow("limit set by the caller") << quint32(256000) << quint32(300) << qint64(300);
    // 262144 characters of 10 bits at 4,000,000 baud: 656 ms on the line, twice that plus a second.
    QTest::newRow("the port's own limit") << quint32(4000000) << quint32(0) << qint64(1000 + 2 * 656);
}

void TestSerialPort::writeGivesUpWhenTheDeviceStopsReading()
{
    QFETCH(quint32, baudrate);
    QFETCH(quint32, writeTimeoutConstant);
    QFETCH(qint64, limitMs);
    Pty pty;
    serial::Timeout timeout;
    timeout.writeTimeoutConstant = writeTimeoutConstant;
    serial::Serial port(pty.slavePath(), baudrate, timeout);
    LateReader lateReader(pty);

    // The reader starts long after the limit: a write without one would finish then.
    int reported = 0;
    const QString failure = failureOf<serial::IOException>(
        [&] { port.write(std::string(moreThanTheLineHolds, 'x')); }, &reported);
    QCOMPARE(failure,
        QStringLiteral("IO Exception: Error while writing to the serial port: timed out after %1 ms "
                       "(the other side is not reading)")
            .arg(limitMs));
    QCOMPARE(reported, ETIMEDOUT);
    // The port is still usable once the device reads again.
    QVERIFY(port.isOpen());
    QVERIFY(!pty.read(moreThanTheLineHolds, 300).isEmpty());
    port.write("again");
    QVERIFY(pty.read(5, 2000).endsWith("again"));
}

// The worker thread is stuck writing to a device that stopped reading; the GUI thread's own
// small write must not wait behind it for longer than its own limit.
void TestSerialPort::secondWriterWaitsNoLongerThanItsOwnLimit()
{
    Pty pty;
    serial::Timeout timeout;
    timeout.writeTimeoutConstant = 600;
    serial::Serial port(pty.slavePath(), 256000, timeout);
    LateReader lateReader(pty);
    std::atomic<bool> firstGaveUp { false };
    std::thread first([&] {
        try {
            port.write(std::string(moreThanTheLineHolds, 'x'));
        } catch (const serial::IOException &) {
            firstGaveUp = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Timed out, not written: it gave up before the late reader made room, which a write
    // waiting behind the first one without a limit of its own would have lived to see.
    int reported = 0;
    failureOf<serial::IOException>([&] { port.write("poll"); }, &reported);
    first.join();
    QVERIFY(firstGaveUp);
    QCOMPARE(reported, ETIMEDOUT);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
