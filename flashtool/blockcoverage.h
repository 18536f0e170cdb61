#pragma once

#include <QtGlobal>
#include <map>

namespace flashtool {

// Which bytes of the image have gone out in answer to the instrument's block requests. It may
// ask for blocks in any order, more than once and with any block length, so the spans are merged.
class BlockCoverage
{
public:
    explicit BlockCoverage(qint64 imageLength = 0);

    // Block `number` of `length` bytes: bytes length x number up to the next block or the end.
    // True when it added bytes not covered before.
    bool add(quint16 number, quint16 length);
    qint64 covered() const { return coveredBytes; }
    qint64 imageLength() const { return length; }
    bool complete() const { return coveredBytes == length; }

private:
    qint64 length;
    qint64 coveredBytes = 0;
    std::map<qint64, qint64> spans; // start -> end (exclusive), disjoint and not touching
};

} // namespace flashtool
