// flashtool's two speed figures, each next to a baseline from the same run:
//  - reply latency: from the last byte of a block request written on the
//    instrument's end of a pseudo-terminal to the first byte of the reply,
//    during an upgrade, against a bare C responder thread on the same kind of
//    pty (the floor the kernel and the scheduler set), the two taking turns;
//    target: p99 within 3 times the responder's p99;
//  - idle CPU: the flashtool program connected to a pty and left alone for
//    10 s, against an idle Qt window process; target under 1 % of one core.
// A whole upgrade at the link's rate is bench_flashupgrade.
#include "flashserialhandle.h"
#include "ptyinstrument.h"
#include "testframes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int latencyRounds = 2000;
constexpr int latencyTurn = 100;
constexpr quint16 blockLength = 256;
constexpr int replySize = 266;
constexpr int idleSeconds = 10;
constexpr double latencyTargetRatio = 3.0;

QByteArray blockRequest(quint16 number)
{
    return TestFrames::frame(QByteArray::fromHex("3731") + char(number & 0xFF) + char(number >> 8)
        + char(blockLength & 0xFF) + char(blockLength >> 8));
}

qint64 nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

Percentiles percentilesUs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    auto at = [&ns](double q) { return ns[size_t(q * double(ns.size() - 1))] / 1000.0; };
    return { at(0.50), at(0.99), ns.back() / 1000.0 };
}

// Writes each request, waits for the first byte back, then reads the rest.
bool measureRoundTrips(int master, int first, int count, std::vector<qint64> &samples)
{
    char buffer[4096];
    for (int i = first; i < first + count; ++i) {
        const QByteArray request = blockRequest(quint16(i % 1024));
        if (::write(master, request.constData(), size_t(request.size())) != request.size())
            return false;
        const qint64 sent = nowNs();
        pollfd p { master, POLLIN, 0 };
        if (poll(&p, 1, 2000) <= 0)
            return false;
        samples.push_back(nowNs() - sent);
        int got = 0;
        while (got < replySize) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                got += int(n);
            else
                poll(&p, 1, 100);
        }
    }
    return true;
}

// The floor: a thread blocked in poll() on the port answers each request at once.
class BareResponder
{
public:
    BareResponder()
        : slave(::open(qPrintable(pty.portPath()), O_RDWR | O_NOCTTY))
        , thread([this] { answer(); })
    { }
    ~BareResponder()
    {
        stop = true;
        thread.join();
        ::close(slave);
    }
    int master() const { return pty.masterFd(); }

private:
    void answer()
    {
        const QByteArray reply(replySize, '\x5A');
        char buffer[64];
        int pending = 0;
        while (!stop) {
            pollfd p { slave, POLLIN, 0 };
            if (poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(slave, buffer, sizeof buffer);
            pending += int(std::max<ssize_t>(n, 0));
            if (pending >= 11) {
                pending -= 11;
                if (::write(slave, reply.constData(), size_t(reply.size())) != reply.size())
                    break;
            }
        }
    }

    PtyInstrument pty;
    int slave;
    std::atomic<bool> stop { false };
    std::thread thread;
};

struct Latencies
{
    std::vector<qint64> baseline;
    std::vector<qint64> flashtool;
};

// Both answer the same requests in turns of latencyTurn, so that whatever else the machine
// does weighs on both alike.
Latencies measureLatencies()
{
    Latencies measured;
    BareResponder bare;
    PtyInstrument pty;
    flashtool::SerialHandle handle(QStringLiteral("port_name_1"));
    handle.setFirmwareData(QByteArray(256 * 1024, '\x11'));
    if (!handle.openPort(pty.portPath(), 256000))
        return measured;
    // As in the window, the upgrade starts a while after the port opened, once the connection
    // has stopped watching it every 2 ms.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!handle.startUpgrade(0, 20240717))
        return measured;
    pty.nextFrame(1000); // the upgrade request
    std::atomic<bool> done { false };
    std::thread instrument([&] {
        for (int first = 0; first < latencyRounds; first += latencyTurn) {
            if (!measureRoundTrips(bare.master(), first, latencyTurn, measured.baseline)
                || !measureRoundTrips(pty.masterFd(), first, latencyTurn, measured.flashtool))
                break;
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    instrument.join();
    return measured;
}

// CPU seconds a process has used so far, summed over its threads from the
// scheduler's own nanosecond count (utime and stime in /proc/PID/stat count
// whole 10 ms ticks: a tenth of the 1 % target over 10 s).
double cpuSeconds(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double seconds = 0;
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            seconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// Percent of one core the process uses while idle over idleSeconds.
double idleCpuPercent(QProcess &process, PtyInstrument *pty)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) {
        if (pty)
            pty->drain(100, false);
        else
            QThread::msleep(100);
    }
    const double before = cpuSeconds(process.processId());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < idleSeconds * 1000) {
        if (pty)
            pty->drain(200, false);
        else
            QThread::msleep(200);
    }
    const double used = cpuSeconds(process.processId()) - before;
    const double percent = 100.0 * used / (clock.elapsed() / 1000.0);
    process.kill();
    process.waitForFinished(3000);
    return percent;
}

bool startIdle(QProcess &process, const QString &program, const QStringList &args, const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    return process.waitForStarted(5000);
}

// Other work on the machine shows in the tail of both latency figures.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

int runIdleBaselineWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(330, 195);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--idle-baseline") == 0)
        return runIdleBaselineWindow(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("load average before: %s\n", loadAverage().constData());
    const Latencies measured = measureLatencies();
    if (measured.flashtool.size() != size_t(latencyRounds)
        || measured.baseline.size() != size_t(latencyRounds)) {
        std::printf("answered %zu (responder) and %zu (flashtool) of %d block requests\n",
            measured.baseline.size(), measured.flashtool.size(), latencyRounds);
        return 1;
    }
    const Percentiles floor = percentilesUs(measured.baseline);
    const Percentiles reply = percentilesUs(measured.flashtool);
    std::printf("block reply latency over a pty, %d requests of 256 bytes each, in turns of %d (µs):\n",
        latencyRounds, latencyTurn);
    std::printf("  baseline responder  p50 %8.1f  p99 %8.1f  max %8.1f\n", floor.p50, floor.p99, floor.max);
    const double ratio = reply.p99 / floor.p99;
    std::printf(
        "  flashtool           p50 %8.1f  p99 %8.1f  max %8.1f   (p99 %.2fx baseline; target <= %.0fx) %s\n",
        reply.p50, reply.p99, reply.max, ratio, latencyTargetRatio,
        ratio <= latencyTargetRatio ? "OK" : "MISSED");

    QTemporaryDir dir;
    QProcess baseline;
    if (!startIdle(baseline, QCoreApplication::applicationFilePath(), { "--idle-baseline" }, dir.path()))
        return 1;
    const double baselineCpu = idleCpuPercent(baseline, nullptr);

    PtyInstrument pty;
    QProcess flashtool;
    if (!startIdle(
            flashtool, QStringLiteral(HTZ_BIN_DIR "/flashtool"), { "--port", pty.portPath() }, dir.path()))
        return 1;
    const double flashtoolCpu = idleCpuPercent(flashtool, &pty);
    std::printf("idle CPU over %d s, percent of one core:\n", idleSeconds);
    std::printf("  baseline idle Qt window      %6.2f %%\n", baselineCpu);
    std::printf("  flashtool, connected, idle   %6.2f %%   (target < 1 %%)\n", flashtoolCpu);
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}
