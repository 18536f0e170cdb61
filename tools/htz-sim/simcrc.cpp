/*
 * Computes the standard reflected CRC-32 with a 256-entry table, one byte per step, from a
 * register that starts at all ones and is inverted at the end.
 */
#include "simcrc.h"

#include <array>

namespace sim {

namespace {
constexpr quint32 reflectedPolynomial = 0xEDB88320;

std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table {};
    for (quint32 index = 0; index < table.size(); ++index) {
        quint32 value = index;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ reflectedPolynomial : value >> 1;
        table[index] = value;
    }
    return table;
}
} // namespace

quint32 imageCrc32(const QByteArray &bytes)
{
    // Built once, on the first call.
    static const std::array<quint32, 256> table = makeTable();
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes)
        crc = table[(crc ^ static_cast<quint8>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace sim
