#pragma once

#include "portdiscovery.h"

// A port as the port scan lists the instrument's: with its USB identifiers, 5656:1001.
inline SerialPortEntry_T instrumentPort(const QString &name)
{
    SerialPortEntry_T entry;
    entry.portName = name;
    entry.hasIdentifiers = true;
    entry.vendorId = 0x5656;
    entry.productId = 0x1001;
    return entry;
}
