#pragma once

#include <QtGlobal>

// QDataStream stores a picture as PNG bytes without a length, and Qt's PNG
// reader stops right after the IEND chunk. pngExtent() walks the chunk
// structure to find that end without decoding anything, and refuses headers
// whose pixels could not come from the compressed data present, so that a
// few bytes can never make the decoder allocate a huge image.
struct PngExtent
{
    qint64 length = 0; // bytes from the signature to the end of IEND; 0 when refused
    quint32 width = 0;
    quint32 height = 0;
};

constexpr quint32 MaxPngSide = 16384;

PngExtent pngExtent(const char *data, qint64 size);
