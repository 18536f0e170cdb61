/*
 * Tests SerialThread against a pseudo-terminal: each test opens the slave side through
 * SerialThread, usually starts the worker, and then writes to, reads from or hangs up the master
 * side. A Receiver records every response burst and error message, so the tests can check how
 * bytes are grouped into bursts and that each failure is reported exactly once. Other tests check
 * that close requests and destruction wake a worker that is waiting, that the lock file is
 * released, that open and write failures give exact messages, and that an idle worker uses almost
 * no CPU. Tests that need signals build the Receiver before calling open(), so errors raised by
 * open() are caught too.
 */
#include "serial.h"
#include "serialthread.h"
#include "testpty.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <memory>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// A second set of timings, much shorter than the defaults, used by the flashtool rows; bursts 250
// ms apart must still arrive separately under it.
SerialThreadOptions_T flashtoolTimings()
{
    SerialThreadOptions_T options;
    options.pollStepUs = 2;
    options.passPauseUs = 2;
    options.quietChecks = 2;
    return options;
}

// Longer than the test may run: a stop or close that does not wake the worker shows as the
// test's time-out (or as its bounded wait for the port to close failing).
SerialThreadOptions_T longIdleWait()
{
    SerialThreadOptions_T options;
    options.idleWaitMs = 600000;
    return options;
}

// Only the port name is set; the rest keeps PortSettings_T's defaults, so a test that needs a
// different rate or byte size changes it afterwards.
PortSettings_T settingsFor(const Pty &pty)
{
    PortSettings_T settings;
    settings.portName = QString::fromStdString(pty.slavePath());
    return settings;
}

// The lock file for this pseudo-terminal's number; tests that end with the port still free check
// that this file is gone.
QString lockPath(const Pty &pty)
{
    return QStringLiteral("/var/lock/LCK..pts_") + QString::fromStdString(pty.number());
}

// Once the master is closed and the port let go, the pseudo-terminal's number is free,
// and a program running alongside may already hold a lock of its own under it.
bool lockedByThisProcess(const Pty &pty)
{
    QFile lock(lockPath(pty));
    // True only when the file opens and its first line is this process's pid; a missing file and a
    // lock held by another process both give false.
    return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed().toLongLong() == ::getpid();
}

// Global because a QtMessageHandler is a plain function with no context; it is filled only while
// captureDebug is installed and is cleared before each capture.
QStringList capturedDebug;

void captureDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedDebug << message;
}

} // namespace

// Connects in its constructor, so it must exist before open() is called to see the errors that
// open() raises; it keeps bursts and their stamps in arrival order.
class Receiver : public QObject
{
    Q_OBJECT

public:
    explicit Receiver(SerialThread &thread)
    {
        connect(&thread, &SerialThread::response, this, &Receiver::onResponse);
        connect(&thread, &SerialThread::error, this, &Receiver::onError);
    }

    // Joins all bursts so tests can compare the total bytes received, however the worker split
    // them.
    QByteArray all() const { return bursts.join(); }

    QList<QByteArray> bursts;
    QList<QDateTime> stamps;
    QList<QByteArray> errors;

private slots:
    void onResponse(QByteArray s, QDateTime time_raw)
    {
        bursts << s;
        stamps << time_raw;
    }
    void onError(QByteArray s) { errors << s; }
};

class TestSerialThread : public QObject
{
    Q_OBJECT

private slots:
    void burstsAreDeliveredWhenTheyComeToRest_data();
    void burstsAreDeliveredWhenTheyComeToRest();
    void longStreamIsReadInPiecesOfAtMost1024();
    void requestsWakeTheIdleWorker_data();
    void requestsWakeTheIdleWorker();
    void reopenRightAfterDisconnectStaysOpen();
    void hangUpClosesThePort();
    void openReportsFailures_data();
    void openReportsFailures();
    void writesGoOutFromTheCallingThread();
    void writeToADeviceThatStoppedReadingClosesThePort();
    void idleWorkerDoesNotSpin_data();
    void idleWorkerDoesNotSpin();
    void destructorClosesThePort_data();
    void destructorClosesThePort();
};

void TestSerialThread::burstsAreDeliveredWhenTheyComeToRest_data()
{
    QTest::addColumn<bool>("flashtool");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("expectedBursts");

    // Pieces closer than the settle time (20 checks 500 µs apart) form one answer.
    // Pieces far apart are answers of their own; the gap is wide so that a busy
    // machine (the suite runs tests in parallel) cannot merge them.
    QTest::newRow("pieces 2 ms apart") << false << 2 << 1;
    // With wide gaps each of the three pieces is its own burst, so expectedBursts equals the
    // number of pieces.
    QTest::newRow("pieces 250 ms apart") << false << 250 << 3;
    QTest::newRow("flashtool timings, 250 ms apart") << true << 250 << 3;
}

void TestSerialThread::burstsAreDeliveredWhenTheyComeToRest()
{
    QFETCH(bool, flashtool);
    QFETCH(int, gapMs);
    QFETCH(int, expectedBursts);

    Pty pty;
    SerialThread thread(nullptr, flashtool ? flashtoolTimings() : SerialThreadOptions_T());
    Receiver receiver(thread);
    QVERIFY(thread.open(settingsFor(pty)));
    thread.start();

    // Three pieces of 5, 5 and 6 bytes, 16 bytes in all.
    const QByteArrayList pieces { QByteArray::fromHex("aabb053101"), QByteArray::fromHex("01019daabb"),
        QByteArray::fromHex("06304e00012a") };
    const QDateTime before = QDateTime::currentDateTime();
    for (const QByteArray &piece : pieces) {
        pty.write(piece);
        QThread::msleep(static_cast<unsigned long>(gapMs));
    }
    // The time the last piece was written, found by taking the gap slept after it off the current
    // time; with gapMs 2 this is now minus 2 ms.
    const QDateTime lastWritten = QDateTime::currentDateTime().addMSecs(-gapMs);

    QTRY_COMPARE(receiver.all(), pieces.join());
    // Waiting 50 ms after all bytes have arrived lets an extra, late burst show up in the count.
    QTest::qWait(50);
    QCOMPARE(receiver.bursts.size(), expectedBursts);
    if (expectedBursts == 1) {
        QCOMPARE(receiver.bursts.first(), pieces.join());
        // The stamp is the last check that saw bytes, so it follows the last piece.
        QVERIFY(receiver.stamps.first() >= lastWritten);
    }
    // Whatever the row, the first stamp cannot be earlier than the first write.
    QVERIFY(receiver.stamps.first() >= before);
    QVERIFY(receiver.errors.isEmpty());
}

void TestSerialThread::longStreamIsReadInPiecesOfAtMost1024()
{
    Pty pty;
    SerialThread thread;
    Receiver receiver(thread);
    QVERIFY(thread.open(settingsFor(pty)));
    thread.start();

    // 3000 bytes; i*7 is cut to a char, so the pattern repeats every 256 bytes and an out-of-order
    // piece would break the comparison.
    QByteArray stream;
    for (int i = 0; i < 3000; ++i)
        stream.append(static_cast<char>(i * 7));
    pty.write(stream);

    QTRY_COMPARE(receiver.all().size(), stream.size());
    QCOMPARE(receiver.all(), stream);
    for (const QByteArray &burst : qAsConst(receiver.bursts))
        QVERIFY2(burst.size() <= 1024, qPrintable(QString::number(burst.size())));
    // At most 1024 bytes per burst means 3000 bytes need at least three bursts; requiring exactly
    // three rules out any extra splits.
    QCOMPARE(receiver.bursts.size(), 3);
}

void TestSerialThread::requestsWakeTheIdleWorker_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::newRow("port open") << true;
    QTest::newRow("port closed") << false;
}

void TestSerialThread::requestsWakeTheIdleWorker()
{
    QFETCH(bool, portOpen);

    Pty pty;
    // A unique_ptr lets the test destroy the thread at a chosen point, while the 600000 ms idle
    // wait is still running.
    auto thread = std::make_unique<SerialThread>(nullptr, longIdleWait());
    QVERIFY(thread->open(settingsFor(pty)));
    thread->start();
    // Gives the worker time to settle into its idle wait before it is woken.
    QTest::qWait(100);
    if (!portOpen) {
        thread->requestClose();
        // The close is only seen by polling isOpen(), so the worker must wake from its long wait
        // to carry it out; the lock file must then be gone.
        QTRY_VERIFY(!thread->isOpen());
        QVERIFY(!QFile::exists(lockPath(pty)));
        QTest::qWait(100);
    }
    QVERIFY(thread->isRunning());
    // The destructor logs this line by default; reset() has to finish well before the idle wait
    // would end, so destruction must also wake the worker.
    QTest::ignoreMessage(QtDebugMsg, "SerialThread delete");
    thread.reset();
}

// A disconnect followed at once by a connect: the pending close must not hit the new port.
void TestSerialThread::reopenRightAfterDisconnectStaysOpen()
{
    Pty pty;
    SerialThread thread;
    Receiver receiver(thread);
    QVERIFY(thread.open(settingsFor(pty)));
    thread.start();
    QTest::qWait(20);

    thread.requestClose();
    // The reopen is issued at once, with no wait for the requested close to take effect.
    QVERIFY(thread.open(settingsFor(pty)));
    // 100 ms is long enough for a stale close to have run if it were going to close the new port.
    QTest::qWait(100);
    QVERIFY(thread.isOpen());
    pty.write("after reconnect");
    QTRY_COMPARE(receiver.all(), QByteArray("after reconnect"));
    QVERIFY(receiver.errors.isEmpty());
}

void TestSerialThread::hangUpClosesThePort()
{
    Pty pty;
    SerialThread thread;
    Receiver receiver(thread);
    QVERIFY(thread.open(settingsFor(pty)));
    thread.start();
    pty.write("before");
    QTRY_COMPARE(receiver.all(), QByteArray("before"));

    // Closing the master is a hang-up; the error below shows that the status check then fails with
    // errno 5.
    pty.closeMaster();
    QTRY_VERIFY(!thread.isOpen());
    QTRY_COMPARE(receiver.errors.size(), 1);
    QCOMPARE(QString::fromUtf8(receiver.errors.first()),
        QStringLiteral("IO异常IO Exception: Error while checking status of the serial port: 5 "
                       "(Input/output error)"));
    // Only the "before" data was delivered; the hang-up adds no burst.
    QCOMPARE(receiver.bursts.size(), 1);
    // Checks the pid rather than whether the file exists, because the freed pseudo-terminal number
    // may already be locked by another process.
    QVERIFY(!lockedByThisProcess(pty));
    QTest::qWait(50);
    // After another 50 ms there is still one error, so the closed port is not reported again on
    // each later pass.
    QCOMPARE(receiver.errors.size(), 1);
}

// One value per way an open can fail, chosen by the rows of openReportsFailures_data.
enum class OpenCase { Missing, Busy, BadDataBits, EmptyName, AlreadyOpen };
Q_DECLARE_METATYPE(OpenCase)

void TestSerialThread::openReportsFailures_data()
{
    QTest::addColumn<OpenCase>("openCase");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing device") << OpenCase::Missing
                                    << "IO异常IO Exception: Specified port, /dev/ttyNOPE, does not exist.";
    QTest::newRow("held by another program")
        << OpenCase::Busy
        << "IO异常IO Exception: Unknown error opening the serial port: 16 (Device or resource busy)";
    QTest::newRow("9 data bits") << OpenCase::BadDataBits << "无效的参数invalid char len";
    QTest::newRow("empty name") << OpenCase::EmptyName << "无效的参数Empty port is invalid.";
    QTest::newRow("already open") << OpenCase::AlreadyOpen
                                  << "COM口异常SerialException Serial port already open. failed.";
}

void TestSerialThread::openReportsFailures()
{
    QFETCH(OpenCase, openCase);
    QFETCH(QString, expected);

    Pty pty;
    std::unique_ptr<serial::Serial> otherProgram;
    SerialThread thread;
    Receiver receiver(thread);
    PortSettings_T settings = settingsFor(pty);
    switch (openCase) {
    case OpenCase::Missing:
        settings.portName = QStringLiteral("/dev/ttyNOPE");
        break;
    case OpenCase::Busy:
        // A separate serial::Serial keeps the slave open, so SerialThread's open finds the device
        // busy.
        otherProgram = std::make_unique<serial::Serial>(pty.slavePath());
        break;
    case OpenCase::BadDataBits:
        settings.bytesize = 9;
        break;
    case OpenCase::EmptyName:
        settings.portName.clear();
        break;
    case OpenCase::AlreadyOpen:
        // The first open succeeds, so the shared open() below is the second open of the same port.
        QVERIFY(thread.open(settings));
        break;
    }
    QVERIFY(!thread.open(settings));
    // Each failed open emits exactly one error signal.
    QCOMPARE(receiver.errors.size(), 1);
    QCOMPARE(QString::fromUtf8(receiver.errors.first()), expected);
}

void TestSerialThread::writesGoOutFromTheCallingThread()
{
    Pty pty;
    SerialThread thread;
    Receiver receiver(thread);
    // Writing before open returns 0 and emits the write error text alone, with no detail appended.
    QCOMPARE(thread.write("not yet open"), 0);
    QCOMPARE(receiver.errors, QList<QByteArray> { QStringLiteral("写入异常").toUtf8() });

    QVERIFY(thread.open(settingsFor(pty)));
    const QByteArray frame = QByteArray::fromHex("aabb05310101019d");
    // The write runs in the calling thread: start() was never called, yet all 8 bytes reach the
    // master and no new error is added.
    QCOMPARE(thread.write(frame), 8);
    QCOMPARE(pty.read(8), frame);
    QCOMPARE(receiver.errors.size(), 1);
}

void TestSerialThread::writeToADeviceThatStoppedReadingClosesThePort()
{
    Pty pty;
    SerialThread thread;
    Receiver receiver(thread);
    PortSettings_T settings = settingsFor(pty);
    // 64 KB of 10-bit characters take 164 ms at this rate: the limit is 1328 ms.
    settings.baudrate = 4000000;
    QVERIFY(thread.open(settings));
    thread.start();

    int errorNumber = -1;
    // The master never reads, so the 64 KB cannot drain; the write returns 0 and sets errorNumber
    // to ETIMEDOUT.
    QCOMPARE(thread.write(QByteArray(64 * 1024, 'x'), &errorNumber), 0);
    QCOMPARE(errorNumber, ETIMEDOUT);
    QTRY_COMPARE(receiver.errors.size(), 1);
    QCOMPARE(QString::fromUtf8(receiver.errors.first()),
        QStringLiteral("写入异常IO Exception: Error while writing to the serial port: timed out after "
                       "1328 ms (the other side is not reading)"));
    // A write time-out closes the port and releases this process's lock.
    QTRY_VERIFY(!thread.isOpen());
    QVERIFY(!lockedByThisProcess(pty));

    // A write that goes out reports no error number.
    QVERIFY(thread.open(settingsFor(pty)));
    // Reads back up to 64 KB that the earlier write left in the pseudo-terminal, so the next write
    // has room.
    pty.read(64 * 1024, 200);
    QCOMPARE(thread.write("ok", &errorNumber), 2);
    // A successful write sets errorNumber back to 0, replacing the earlier ETIMEDOUT.
    QCOMPARE(errorNumber, 0);
}

void TestSerialThread::idleWorkerDoesNotSpin_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::newRow("connected") << true;
    QTest::newRow("disconnected") << false;
}

void TestSerialThread::idleWorkerDoesNotSpin()
{
    QFETCH(bool, portOpen);

    Pty pty;
    SerialThread thread;
    std::atomic<bool> haveHandle { false };
    pthread_t worker {};
    // The direct connection runs the lambda in the worker thread itself, so pthread_self() gives
    // the worker's handle; the flag is atomic because the worker sets it and the test thread reads
    // it.
    connect(
        &thread, &QThread::started, &thread,
        [&] {
            worker = pthread_self();
            haveHandle = true;
        },
        Qt::DirectConnection);
    QVERIFY(thread.open(settingsFor(pty)));
    thread.start();
    if (!portOpen)
        thread.requestClose();
    QTRY_VERIFY(haveHandle);
    // Waits until the port has reached the state for this row, so the measurement covers only idle
    // time.
    QTRY_COMPARE(thread.isOpen(), portOpen);

    clockid_t cpuClock;
    // Gives the CPU-time clock of the worker thread alone.
    QCOMPARE(pthread_getcpuclockid(worker, &cpuClock), 0);
    const auto cpuNs = [cpuClock] {
        timespec now {};
        clock_gettime(cpuClock, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    const qint64 cpuBefore = cpuNs();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    // CPU time divided by wall time; for example, 30 ms of CPU over 1000 ms is 0.03, which passes,
    // while anything from 5% of a core upward fails.
    const double share = double(cpuNs() - cpuBefore) / double(wall.nsecsElapsed());
    QVERIFY2(share < 0.05, qPrintable(QStringLiteral("worker used %1% of a core").arg(share * 100)));
}

void TestSerialThread::destructorClosesThePort_data()
{
    QTest::addColumn<bool>("logDeletion");
    QTest::newRow("main program") << true;
    QTest::newRow("flashtool") << false;
}

void TestSerialThread::destructorClosesThePort()
{
    QFETCH(bool, logDeletion);

    Pty pty;
    SerialThreadOptions_T options;
    // Controls whether the destructor emits its debug line.
    options.logDeletion = logDeletion;
    auto thread = std::make_unique<SerialThread>(nullptr, options);
    QVERIFY(thread->open(settingsFor(pty)));
    thread->start();
    QTest::qWait(20);

    capturedDebug.clear();
    // The handler is swapped in only around reset(), so only the destructor's messages are
    // captured, and the previous handler is restored straight after.
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    thread.reset();
    qInstallMessageHandler(previous);

    QCOMPARE(capturedDebug, logDeletion ? QStringList { "SerialThread delete" } : QStringList());
    QVERIFY(!QFile::exists(lockPath(pty)));
    // A new serial::Serial can open the slave, so the destructor released the device itself and
    // not just the lock file.
    serial::Serial again(pty.slavePath());
    QVERIFY(again.isOpen());
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSerialThread)
#include "tst_serialthread.moc"
