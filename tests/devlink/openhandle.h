#pragma once

// A connection opened on a pseudo-terminal the test holds: its requests go out on the line
// (and start their transfers), and the test hands it the instrument's bytes as its worker
// would, or reads what it sent from the other end.

#include "feed.h"
#include "serialhandle.h"
#include "testpty.h"

#include <QString>

struct OpenHandle
{
    OpenHandle() { opened = handle.open(QString::fromStdString(pty.slavePath())); }

    // The frame the connection wrote for a payload, read from the line.
    QByteArray sent(int size) { return pty.read(size); }

    Pty pty;
    SerialHandle handle { QStringLiteral("link") };
    bool opened = false;
};
