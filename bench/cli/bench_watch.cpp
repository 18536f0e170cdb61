// htz-cli watch while nothing happens and when the instrument comes:
// - idle: the processor time the waiting process takes over 31 s after its first look, as a
//   share of one core, both watching a named port and looking for the instrument's USB
//   identifiers (the port list), beside the cost of one port list taken afresh and one
//   taken through the cache.
//   Target: under 0.2 % of one core.
// - plug-in: from the simulator's port appearing (its --link made) to watch's "connected on"
//   line, after which the first request goes out at once. Target: under 1.5 s; the look
//   for the port runs once a second.

#include "portpoll.h"
#include "programprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr double IdleTargetPercent = 0.2;
constexpr double PlugInTargetSeconds = 1.5;
// Longer than the cache's forced refresh (30 s), so one refresh is in the figure.
constexpr int IdleSeconds = 31;
constexpr int WarmUpSeconds = 2;
constexpr int PlugIns = 5;

// User and system time of a process, in clock ticks.
long long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name in brackets: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Waits for a line of the watch process containing text; exits the benchmark after 20 s.
void waitForLine(QProcess &watch, const char *text)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        while (watch.canReadLine()) {
            if (watch.readLine().contains(text))
                return;
        }
        watch.waitForReadyRead(10);
    }
    std::fprintf(stderr, "no \"%s\" from htz-cli watch\n", text);
    std::exit(1);
}

void startWatch(QProcess &watch, const QStringList &arguments)
{
    watch.setProcessEnvironment(commandLineEnvironment());
    watch.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), QStringList { QStringLiteral("watch") } + arguments);
    waitForLine(watch, "waiting");
}

double idlePercent(const QStringList &arguments)
{
    QProcess watch;
    startWatch(watch, arguments);
    // The first look lists the ports afresh (some 10 ms, once); what counts is the waiting after.
    QThread::sleep(WarmUpSeconds);
    const long long before = cpuTicks(watch.processId());
    QThread::sleep(IdleSeconds);
    const long long after = cpuTicks(watch.processId());
    watch.terminate();
    watch.waitForFinished(5000);
    return 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / IdleSeconds;
}

// Microseconds per call.
template <typename Call> double microseconds(int calls, Call call)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        call();
    return double(timer.nsecsElapsed()) / 1e3 / calls;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyHTZ"));
    const QString records = dir.filePath(QStringLiteral("records"));

    const double listed = microseconds(20, [] { systemSerialPorts(); });
    PortListCache cache(&systemSerialPorts, &systemPortsStamp);
    const double cached = microseconds(2000, [&cache] { cache.ports(); });
    std::printf("port list: %.0f us taken afresh, %.1f us through the cache (%.0fx less)\n", listed, cached,
        listed / cached);
    const double namedPort = idlePercent({ "--dir", records, "--port", link });
    const double usbIds = idlePercent({ "--dir", dir.filePath(QStringLiteral("usb")) });
    std::printf("watch idle over %d s: %.3f %% of one core on a named port, %.3f %% looking for the USB "
                "identifiers (target < %.1f %%)\n",
        IdleSeconds, namedPort, usbIds, IdleTargetPercent);

    QProcess watch;
    startWatch(watch, { "--dir", records, "--port", link });
    QList<double> seconds;
    for (int i = 0; i < PlugIns; ++i) {
        // A different moment of the once-a-second look each time.
        QThread::msleep(1000 + 197 * i);
        QElapsedTimer timer;
        timer.start();
        SimulatorProcess simulator(QStringLiteral(HTZ_BIN_DIR "/htz-sim"),
            { QStringLiteral("--records"), QStringLiteral("3"), QStringLiteral("--link"), link });
        waitForLine(watch, "connected on");
        seconds << double(timer.nsecsElapsed()) / 1e9;
        waitForLine(watch, i == 0 ? "downloaded" : "nothing new");
    }
    watch.terminate();
    watch.waitForFinished(5000);
    std::printf("plug-in to download: median %.2f s, longest %.2f s over %d plug-ins, the look every 1.00 s "
                "(target < %.1f s)\n",
        median(seconds), *std::max_element(seconds.begin(), seconds.end()), PlugIns, PlugInTargetSeconds);
    const bool met = std::max(namedPort, usbIds) < IdleTargetPercent
        && *std::max_element(seconds.begin(), seconds.end()) < PlugInTargetSeconds;
    return met ? 0 : 1;
}
