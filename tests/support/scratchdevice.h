#pragma once

// Devices for tests of programs that must never replace or write one.

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The memory device `name` ("null" or "zero") as a node of its own in
// `folder` when the test runs as root, so that a program that wrongly
// replaces what a link names harms only that copy, never the system's
// /dev/null or /dev/zero. Without root, the system's device itself, which
// the user cannot replace. An empty string when neither can be had.
inline QString scratchDevice(const QString &folder, const QString &name)
{
    const unsigned minor = name == QLatin1String("zero") ? 5 : 3;
    const QString system = QStringLiteral("/dev/") + name;
    if (geteuid() != 0)
        return system;
    const QString node = QDir(folder).filePath(QStringLiteral("device-") + name);
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0
        && errno != EEXIST)
        return QString();
    return node;
}
