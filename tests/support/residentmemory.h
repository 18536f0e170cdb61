#pragma once

// The memory this process holds now, for tests that bound what a flood of input costs.

#include <QByteArray>
#include <QFile>

// Resident set size in KiB, -1 when /proc does not tell.
inline qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
