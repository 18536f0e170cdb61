#pragma once

#include <QString>

class QFile;

// The programs read their settings and write their files only as regular
// files. A FIFO named config.ini blocks open() for ever, a device never ends,
// and a settings file linking to /dev/zero must not be replaced by a file
// when the program runs as root. Links are followed: what counts is the
// file they name.

// Opens `path` read-only when it is a regular file, without blocking on a
// FIFO; false with *error saying why otherwise.
bool openRegularFile(QFile *file, const QString &path, QString *error = nullptr);

// True when nothing is at `path` (a new file may be written there) or it is
// a regular file; false for a folder, a device, a FIFO or a socket.
bool isRegularFileOrAbsent(const QString &path);

// The reason a write or a read was refused, said after the file's name.
QString notRegularFileText();
