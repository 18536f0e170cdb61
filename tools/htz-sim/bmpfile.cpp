/*
 * Builds uncompressed 8-bit indexed BMP files in memory for the simulator, and can rewrite the
 * size a finished file claims. encodeIndexedBmp writes the 14-byte file header, the 40-byte
 * information header, a 256-entry colour table in the chosen byte order, then the rows bottom-up,
 * each padded to a multiple of four bytes. withClaimedSize patches only the width and height
 * fields of such a file, leaving the pixel data as it was.
 */
#include "bmpfile.h"

#include <QtEndian>

namespace sim {

namespace {
void appendLE16(QByteArray *bytes, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    bytes->append(reinterpret_cast<const char *>(&le), sizeof le);
}

void appendLE32(QByteArray *bytes, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    bytes->append(reinterpret_cast<const char *>(&le), sizeof le);
}

int rowStride(int width)
{
    // Rounds up to a multiple of four, as BMP rows require: width 10 gives 13 / 4 * 4 = 12.
    return (width + 3) / 4 * 4;
}

void appendColourTable(QByteArray *bytes, const QVector<QRgb> &colours, ColourTableOrder order)
{
    for (int i = 0; i < bmpColourCount; ++i) {
        // Entries past the given colours are black; colours past the 256th are never written.
        const QRgb c = i < colours.size() ? colours.at(i) : qRgb(0, 0, 0);
        const char r = static_cast<char>(qRed(c)), g = static_cast<char>(qGreen(c)),
                   b = static_cast<char>(qBlue(c));
        const char standard[4] = { b, g, r, '\0' };
        const char screenDump[4] = { r, b, g, '\0' };
        bytes->append(order == ColourTableOrder::Standard ? standard : screenDump, 4);
    }
}
} // namespace

QByteArray withClaimedSize(QByteArray bmp, qint32 width, qint32 height)
{
    // A file shorter than both headers comes back unchanged, so the writes below stay inside it.
    if (bmp.size() < bmpHeaderSize)
        return bmp;
    for (int i = 0; i < 4; ++i) {
        // Width sits at offset 18 and height at 22 (14 + 4, 14 + 8), written low byte first; a
        // negative value keeps its two's complement bits.
        bmp[18 + i] = static_cast<char>((quint32(width) >> (8 * i)) & 0xFF);
        bmp[22 + i] = static_cast<char>((quint32(height) >> (8 * i)) & 0xFF);
    }
    return bmp;
}

QByteArray encodeIndexedBmp(
    int width, int height, const QByteArray &pixels, const QVector<QRgb> &colours, ColourTableOrder order)
{
    const int stride = rowStride(width);
    // 54 header bytes plus 256 * 4 table bytes: pixels start at 1078.
    const quint32 pixelOffset = bmpHeaderSize + bmpColourCount * 4;
    const quint32 imageSize = static_cast<quint32>(stride * height);
    QByteArray bmp;
    bmp.reserve(static_cast<int>(pixelOffset + imageSize));
    bmp.append("BM");
    appendLE32(&bmp, pixelOffset + imageSize);
    appendLE32(&bmp, 0);
    appendLE32(&bmp, pixelOffset);
    appendLE32(&bmp, 40);
    appendLE32(&bmp, static_cast<quint32>(width));
    appendLE32(&bmp, static_cast<quint32>(height)); // positive: rows stored bottom-up
    appendLE16(&bmp, 1);
    appendLE16(&bmp, 8);
    appendLE32(&bmp, 0); // no compression
    appendLE32(&bmp, imageSize);
    appendLE32(&bmp, 2835); // 72 dpi
    appendLE32(&bmp, 2835);
    appendLE32(&bmp, bmpColourCount);
    appendLE32(&bmp, 0);
    appendColourTable(&bmp, colours, order);
    const QByteArray padding(stride - width, '\0');
    // A positive height means the last row comes first; row y of the input starts at y * width.
    // For example, width 3 and height 2 give a stride of 4, one padding byte per row and a file of
    // 1078 + 8 = 1086 bytes.
    for (int y = height - 1; y >= 0; --y) {
        bmp.append(pixels.mid(y * width, width));
        bmp.append(padding);
    }
    return bmp;
}

} // namespace sim
