#include "pngextent.h"

#include <QtEndian>
#include <cstring>

namespace {

const char Signature[8] = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
constexpr qint64 ChunkOverhead = 12; // length, type, CRC
constexpr quint32 MaxChunkLength = 0x7FFFFFFF;
// Deflate cannot expand data by more than 1032 times (a 258-byte match in two bits).
constexpr quint64 MaxInflateRatio = 1032;
constexpr quint64 InflateSlack = 1024;
constexpr quint32 MaxPngSide = 0x7FFFFFFF; // the format's own limit

// Bits per pixel for a valid colour type and bit depth, else 0.
int bitsPerPixel(quint8 colourType, quint8 bitDepth)
{
    const bool depth8or16 = bitDepth == 8 || bitDepth == 16;
    switch (colourType) {
    case 0: // grey
        return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || depth8or16) ? bitDepth : 0;
    case 2: // RGB
        return depth8or16 ? 3 * bitDepth : 0;
    case 3: // palette
        return (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8) ? bitDepth : 0;
    case 4: // grey and alpha
        return depth8or16 ? 2 * bitDepth : 0;
    case 6: // RGBA
        return depth8or16 ? 4 * bitDepth : 0;
    default:
        return 0;
    }
}

bool isType(const char *chunk, const char *type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

} // namespace

PngExtent pngExtent(const char *data, qint64 size)
{
    PngExtent extent;
    if (size < qint64(sizeof Signature) || std::memcmp(data, Signature, sizeof Signature) != 0)
        return extent;
    unsigned __int128 rawBytes = 0; // up to 2^31 rows of up to 2^34 bytes
    quint64 compressedBytes = 0;
    qint64 pos = sizeof Signature;
    bool first = true;
    for (;;) {
        if (size - pos < ChunkOverhead)
            return PngExtent();
        const char *chunk = data + pos;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        if (length > MaxChunkLength || qint64(length) > size - pos - ChunkOverhead)
            return PngExtent();
        if (first) {
            if (!isType(chunk, "IHDR") || length != 13)
                return PngExtent();
            extent.width = qFromBigEndian<quint32>(chunk + 8);
            extent.height = qFromBigEndian<quint32>(chunk + 12);
            extent.bitDepth = quint8(chunk[16]);
            const int bits = bitsPerPixel(quint8(chunk[17]), quint8(chunk[16]));
            if (extent.width == 0 || extent.height == 0 || extent.width > MaxPngSide
                || extent.height > MaxPngSide || bits == 0)
                return PngExtent();
            // Filter byte plus packed pixels per row; interlacing only adds to it.
            rawBytes = (unsigned __int128)extent.height * (1 + (quint64(extent.width) * bits + 7) / 8);
            first = false;
        } else if (isType(chunk, "IDAT")) {
            compressedBytes += length;
        }
        pos += ChunkOverhead + length;
        if (isType(chunk, "IEND"))
            break;
    }
    if (rawBytes > (unsigned __int128)compressedBytes * MaxInflateRatio + InflateSlack)
        return PngExtent();
    extent.length = pos;
    return extent;
}
