#pragma once

#include <QtGlobal>

// QDataStream stores a picture as PNG bytes without a length, and Qt's PNG
// reader stops right after the IEND chunk. pngExtent() walks the chunk
// structure to find that end without decoding anything, and refuses headers
// whose pixels could not come from the compressed data present. How much
// memory a picture may take is the business of the caller's budget
// (picturebudget.h), which the header's size and depth let it charge first.
struct PngExtent
{
    qint64 length = 0; // bytes from the signature to the end of IEND; 0 when refused
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = 0; // bits per sample
};

PngExtent pngExtent(const char *data, qint64 size);
