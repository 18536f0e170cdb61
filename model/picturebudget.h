#pragma once

#include <QtGlobal>
#include <atomic>

// Pictures are what makes a record expensive to open: a few hundred bytes of
// PNG can claim gigabytes of pixels. Each decoder charges every picture's
// decoded size to a budget for the whole file or record before it decodes
// the picture, and refuses the file once the budget is spent, so that memory
// stays bounded whatever a file claims. The writer charges the same amounts,
// so that every file it writes reads back.

// Memory a picture takes once decoded and shown: 32 bits a pixel, 64 for a
// PNG of 16-bit samples (Qt keeps those at 16 bits a channel).
qint64 decodedPictureBytes(quint32 width, quint32 height, int bitDepth);

// The decoded picture memory a file or record of `encodedSize` bytes may
// claim: a generous floor (pictures of a few hundred megapixels), and for
// larger files 64 times their size, which photographs and screen pictures
// stay far below.
qint64 pictureMemoryBudget(qint64 encodedSize);

// The floor of pictureMemoryBudget(); tests and fuzz targets lower it to
// reach the limit with small pictures.
qint64 pictureMemoryFloor();
void setPictureMemoryFloor(qint64 bytes);

// What the decoders of one file charge, possibly from two threads.
class PictureBudget
{
public:
    explicit PictureBudget(qint64 bytes)
        : m_left(bytes)
    { }

    // False, and exceeded() from then on, when the picture does not fit.
    bool charge(qint64 bytes);
    bool exceeded() const { return m_exceeded.load(); }

private:
    std::atomic<qint64> m_left;
    std::atomic<bool> m_exceeded { false };
};
