#pragma once

// What a BMP file from the instrument announces about itself, checked against its bytes
// before anything decodes it: a few kilobytes may claim 16000 x 16000 pixels, which a
// decoder would allocate in full.

#include <QByteArray>

// Decoded pictures are held as 32-bit pixels; beyond this a picture is refused. The
// instrument's screen (320 x 240) needs 300 KB.
constexpr qint64 kLargestDecodedPicture = 64 * 1024 * 1024;

enum class BmpProblem {
    None,
    NotBmp, // no BMP file header and information header, or a kind of BMP no decoder takes
    Truncated, // the pixel rows announced do not fit in the bytes
    TooLarge, // decoded, it would pass kLargestDecodedPicture
};

struct BmpCheck_T
{
    BmpProblem problem = BmpProblem::NotBmp;
    int width = 0;
    int height = 0; // rows, whichever way they are stored
    int bitsPerPixel = 0;

    bool isOk() const { return problem == BmpProblem::None; }
};

BmpCheck_T checkBmp(const QByteArray &bytes);
