/*
 * Sizes the decoded picture memory a file may claim from its length, and keeps a balance that a
 * file's decoders, on any thread, draw down before decoding.
 */
#include "picturebudget.h"

#include <limits>

namespace {

constexpr qint64 kDefaultFloor = qint64(512) * 1024 * 1024;
// Files below 8 MiB get the floor; a 16 MiB file may claim 1 GiB.
constexpr qint64 kBytesPerEncodedByte = 64;

std::atomic<qint64> floorBytes { kDefaultFloor };

} // namespace

qint64 decodedPictureBytes(quint32 width, quint32 height, int bitDepth)
{
    const quint64 pixels = quint64(width) * height; // below 2^64: both sides are 32-bit
    const quint64 bytesPerPixel = bitDepth == 16 ? 8 : 4;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max());
    // Saturates rather than overflowing, so an absurd header is charged the largest amount.
    return pixels > limit / bytesPerPixel ? std::numeric_limits<qint64>::max()
                                          : qint64(pixels * bytesPerPixel);
}

qint64 pictureMemoryBudget(qint64 encodedSize)
{
    const qint64 proportional = encodedSize > std::numeric_limits<qint64>::max() / kBytesPerEncodedByte
        ? std::numeric_limits<qint64>::max()
        : encodedSize * kBytesPerEncodedByte;
    return qMax(floorBytes.load(), proportional);
}

qint64 pictureMemoryFloor()
{
    return floorBytes.load();
}

void setPictureMemoryFloor(qint64 bytes)
{
    floorBytes.store(bytes);
}

bool PictureBudget::charge(qint64 bytes)
{
    qint64 left = m_left.load();
    // A failed compare_exchange reloads `left`, so the check reruns on the balance another thread
    // left.
    do {
        if (bytes > left) {
            m_exceeded.store(true);
            return false;
        }
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}
