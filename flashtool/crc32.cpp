/*
 * Builds the 256-entry table at compile time, then updates a CRC with one table lookup per input
 * byte.
 */
#include "crc32.h"

#include <array>

namespace flashtool {

namespace {

constexpr quint32 reflectedPolynomial = 0xEDB88320u;

constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? reflectedPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> crcTable = makeTable();
// Fails the build if the table loop is changed and no longer gives the standard table.
static_assert(crcTable[1] == 0x77073096u, "CRC-32 table must be the standard one");

} // namespace

quint32 calcCrc32(quint32 crc, const void *data, quint32 len)
{
    const auto *bytes = static_cast<const quint8 *>(data);
    quint32 c = ~crc;
    for (quint32 i = 0; i < len; ++i)
        c = crcTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

} // namespace flashtool
