#pragma once

#include "verificationlog.h"

#include <QString>

// What the system tells of the device behind a serial port: its USB serial
// number and identifiers, maker and product text. A port that is no USB
// device (a pseudo-terminal) is known by its path alone.
InstrumentIdentity_T portIdentity(const QString &portPath);
