#include "precisetimer.h"

#include <QSocketNotifier>
#include <cstdint>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

namespace sim {

namespace {
constexpr qint64 nsPerSecond = 1000000000;
// The event loop wakes a few hundred microseconds late on a busy or virtual
// machine, and at the link's rate every late wake-up adds to the transfer.
// The timer fires this much before the moment and the rest is waited out
// on the clock.
constexpr qint64 earlyWakeNs = 300000;
} // namespace

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * nsPerSecond + now.tv_nsec;
}

PreciseTimer::PreciseTimer(QObject *parent)
    : QObject(parent)
    , fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd < 0)
        qFatal("htz-sim: timerfd_create failed");
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PreciseTimer::expired);
}

PreciseTimer::~PreciseTimer()
{
    delete notifier;
    ::close(fd);
}

void PreciseTimer::startAfterNs(qint64 ns)
{
    deadlineNs = monotonicNs() + ns;
    // A zero it_value would disarm the timer instead of firing it.
    arm(qMax<qint64>(ns - earlyWakeNs, 1));
    active = true;
}

void PreciseTimer::stop()
{
    arm(0);
    active = false;
}

void PreciseTimer::arm(qint64 ns)
{
    itimerspec when {};
    when.it_value.tv_sec = static_cast<time_t>(ns / nsPerSecond);
    when.it_value.tv_nsec = static_cast<long>(ns % nsPerSecond);
    timerfd_settime(fd, 0, &when, nullptr);
}

void PreciseTimer::expired()
{
    std::uint64_t expirations = 0;
    // Nothing to read when stop() or a new start came after the expiry woke the loop.
    if (::read(fd, &expirations, sizeof expirations) != sizeof expirations || !active)
        return;
    active = false;
    while (monotonicNs() < deadlineNs) { }
    emit timeout();
}

} // namespace sim
