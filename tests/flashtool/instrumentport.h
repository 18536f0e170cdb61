#pragma once

#include "portscan.h"

// A port as the port scan lists the instrument's: with its USB identifiers, 5656:1001.
inline flashtool::PortEntry instrumentPort(const QString &name)
{
    flashtool::PortEntry entry;
    entry.name = name;
    entry.hasIdentifiers = true;
    entry.vid = 0x5656;
    entry.pid = 0x1001;
    return entry;
}
