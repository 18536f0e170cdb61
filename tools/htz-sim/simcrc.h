#pragma once

#include <QByteArray>

namespace sim {

// CRC-32/ISO-HDLC (the Ethernet CRC), the check the boot loader runs over a received image.
// Written here rather than borrowed from flashtool, so a fault there cannot pass unnoticed.
quint32 imageCrc32(const QByteArray &bytes);

} // namespace sim
