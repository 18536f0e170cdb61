// Drives what flashtool takes from outside besides frames with arbitrary bytes. The first
// input byte picks the mode:
//  even: the rest is an image file, which is classified as binary, Intel HEX or text;
//  odd:  the rest is a series of block requests (number and length, two bytes each, low
//        byte first) against an image of 1 to 4096 bytes, whose sent bytes are counted.
// The classification must agree with a plain reading of the bytes, and the count with a map
// of every byte sent.
#include "blockcoverage.h"
#include "firmwareimage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace flashtool;

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

bool hasControlByte(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F)
            return true;
    }
    return false;
}

void classify(const QByteArray &image)
{
    const ImageContent content = classifyImage(image);
    if (image.isEmpty() || hasControlByte(image))
        require(content == ImageContent::Binary);
    if (content == ImageContent::IntelHex) {
        for (const QByteArray &line : image.split('\n'))
            require(line.trimmed().isEmpty() || line.startsWith(':'));
    }
}

quint16 le16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

void cover(const QByteArray &input)
{
    if (input.size() < 2)
        return;
    const qint64 length = 1 + le16(input, 0) % 4096;
    BlockCoverage coverage(length);
    std::vector<bool> sent(size_t(length), false);
    qint64 expected = 0;
    for (int at = 2; at + 4 <= input.size(); at += 4) {
        const quint16 number = le16(input, at);
        const quint16 blockLength = le16(input, at + 2);
        const qint64 begin = qint64(number) * blockLength;
        bool added = false;
        for (qint64 i = begin; i < qMin(begin + blockLength, length); ++i) {
            if (!sent[size_t(i)]) {
                sent[size_t(i)] = true;
                ++expected;
                added = true;
            }
        }
        require(coverage.add(number, blockLength) == added);
        require(coverage.covered() == expected);
        require(coverage.complete() == (expected == length));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1)
        cover(input);
    else
        classify(input);
    return 0;
}
