#pragma once

#include <QtGlobal>

namespace flashtool {

// CRC-32/ISO-HDLC (the Ethernet CRC). The running value is complemented on
// entry and exit, so a start value of 0 gives the standard CRC and passing
// one call's result into the next continues it over the concatenated bytes.
quint32 calcCrc32(quint32 crc, const void *data, quint32 len);

} // namespace flashtool
