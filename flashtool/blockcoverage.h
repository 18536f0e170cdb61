#pragma once

#include <QtGlobal>
#include <map>

// Which bytes of the image the instrument has asked for so far. It may ask for blocks in any
// order, more than once and with any block length, so the requested spans are merged.
class BlockCoverage
{
public:
    explicit BlockCoverage(qint64 imageLength);

    // Block `number` of `length` bytes: bytes length x number up to the next block or the end.
    void add(quint16 number, quint16 length);
    qint64 covered() const { return m_covered; }
    qint64 imageLength() const { return m_imageLength; }
    bool complete() const { return m_covered == m_imageLength; }

private:
    qint64 m_imageLength;
    qint64 m_covered = 0;
    std::map<qint64, qint64> m_spans; // start -> end (exclusive), disjoint and not touching
};
