// Processor time of a process that holds an idle instrument connection through
// SerialThread (the main program's timings), against the same process doing nothing
// for as long. Usage: bench_serial [seconds per phase, default 10]
#include "serialthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 processCpuUs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec
        + usage.ru_stime.tv_usec;
}

// Percent of one core the whole process used while its event loop ran for ms.
double cpuPercentOver(int ms)
{
    const qint64 cpuBefore = processCpuUs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return 100.0 * double(processCpuUs() - cpuBefore) / double(wall.nsecsElapsed() / 1000);
}

// The test side holds the master; the worker opens the slave as it would the instrument.
QString openPseudoTerminal(int &master)
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master == -1 || grantpt(master) != 0 || unlockpt(master) != 0
        || ptsname_r(master, name, sizeof name) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int phaseMs = (argc > 1 ? std::atoi(argv[1]) : 10) * 1000;

    int master = -1;
    PortSettings_T settings;
    settings.portName = openPseudoTerminal(master);
    if (settings.portName.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 2;
    }

    const double baseline = cpuPercentOver(phaseMs);
    double connected = 0;
    double disconnected = 0;
    {
        SerialThreadOptions_T options;
        options.logDeletion = false;
        SerialThread thread(nullptr, options);
        if (!thread.open(settings)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(settings.portName));
            return 2;
        }
        thread.start();
        connected = cpuPercentOver(phaseMs);
        thread.requestClose();
        disconnected = cpuPercentOver(phaseMs);
    }
    close(master);

    const double cost = connected - baseline;
    std::printf("phase length                         %d s\n", phaseMs / 1000);
    std::printf("baseline, doing nothing              %.3f %% of one core\n", baseline);
    std::printf("idle open connection (SerialThread)  %.3f %% of one core\n", connected);
    std::printf("worker running, port closed          %.3f %% of one core\n", disconnected);
    std::printf("cost of the idle connection          %.3f %% of one core (target under 1 %%): %s\n", cost,
        cost < 1.0 ? "met" : "NOT met");
    return cost < 1.0 ? 0 : 1;
}
