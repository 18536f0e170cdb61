/*
 * Checks a BMP's headers before anything decodes it. The result stays NotBmp until the signature,
 * header size, dimensions, plane count and the pairing of depth with compression are all accepted.
 * It then turns TooLarge or Truncated if a check fails, and None only if every check passes.
 * Width, height and depth are filled in even when TooLarge or Truncated is returned.
 */
#include "bmpcheck.h"

#include <QtEndian>
#include <cstdlib>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

qint32 s32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// RLE8 needs 8 bits, RLE4 needs 4 and bit fields 16 or 32; any other compression value is refused.
bool isKnownLayout(int bitsPerPixel, quint32 compression)
{
    switch (compression) {
    case Rgb:
        return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16
            || bitsPerPixel == 24 || bitsPerPixel == 32;
    case Rle8:
        return bitsPerPixel == 8;
    case Rle4:
        return bitsPerPixel == 4;
    case BitFields:
        return bitsPerPixel == 16 || bitsPerPixel == 32;
    default:
        return false;
    }
}

} // namespace

BmpCheck_T checkBmp(const QByteArray &bytes)
{
    BmpCheck_T check;
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || !bytes.startsWith("BM")
        || u32(bytes, kFileHeaderSize) < quint32(kInfoHeaderSize))
        return check;
    const qint32 width = s32(bytes, 18);
    const qint32 height = s32(bytes, 22);
    const int bitsPerPixel = u16(bytes, 28);
    const quint32 compression = u32(bytes, 30);
    // A negative height marks rows stored top-down; INT32_MIN is refused because its absolute
    // value does not fit in an int.
    if (width <= 0 || height == 0 || height == INT32_MIN || u16(bytes, 26) != 1
        || !isKnownLayout(bitsPerPixel, compression))
        return check;
    check.width = width;
    check.height = std::abs(height);
    check.bitsPerPixel = bitsPerPixel;

    // Both sides fit 31 bits, so their product fits 62; times 4 it might not.
    const qint64 pixels = qint64(check.width) * check.height;
    // The limit counts 4-byte pixels: 64 MiB / 4 = 16,777,216 pixels, so 16000 x 16000 is refused
    // while 320 x 240 passes.
    if (pixels > kLargestDecodedPicture / 4) {
        check.problem = BmpProblem::TooLarge;
        return check;
    }
    // Compressed rows have no fixed size; their decoded size is all that can be checked.
    const qint64 dataAt = u32(bytes, 10);
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes.
    const qint64 rowBytes = (qint64(check.width) * bitsPerPixel + 31) / 32 * 4;
    const bool fixedRows = compression == Rgb || compression == BitFields;
    if (dataAt > bytes.size() || (fixedRows && dataAt + rowBytes * check.height > bytes.size())) {
        check.problem = BmpProblem::Truncated;
        return check;
    }
    check.problem = BmpProblem::None;
    return check;
}
