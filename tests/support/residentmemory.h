#pragma once

// The memory this process holds now, for tests that bound what a flood of input costs.

#include <QByteArray>
#include <QFile>

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 when /proc does not tell.
inline qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Under AddressSanitizer freed memory waits in quarantine and every allocation has
// shadow memory beside it: what the process holds then says little about the program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryIsTheProgramsOwn = false;
#else
constexpr bool kResidentMemoryIsTheProgramsOwn = true;
#endif
#else
constexpr bool kResidentMemoryIsTheProgramsOwn = true;
#endif

// Resident set size in KiB, -1 when /proc does not tell.
inline qint64 residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

// The largest resident set size so far, in KiB.
inline qint64 peakResidentKilobytes()
{
    return statusKilobytes("VmHWM:");
}

// Starts the peak over at what is resident now (Linux: "5" to clear_refs), so that a later
// peakResidentKilobytes() tells what happened since; false when the kernel does not allow it.
inline bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}
