/*
 * Merges requested blocks into disjoint, non-touching spans and keeps a running total of covered
 * bytes, so completeness needs no walk over the map.
 */
#include "blockcoverage.h"

namespace flashtool {

BlockCoverage::BlockCoverage(qint64 imageLength)
    : length(imageLength)
{ }

bool BlockCoverage::add(quint16 number, quint16 blockLength)
{
    qint64 start = qint64(number) * blockLength;
    // Clipped to the image: block 3 of 512 bytes in a 1600-byte image covers 1536 to 1600, and
    // block 4 starts past the end and adds nothing.
    qint64 end = qMin(start + blockLength, length);
    if (start >= end)
        return false;
    const qint64 before = coveredBytes;
    // Swallow every span that overlaps or touches [start, end).
    auto it = spans.upper_bound(start);
    if (it != spans.begin() && std::prev(it)->second >= start)
        --it;
    while (it != spans.end() && it->first <= end) {
        start = qMin(start, it->first);
        end = qMax(end, it->second);
        coveredBytes -= it->second - it->first;
        it = spans.erase(it);
    }
    spans.emplace(start, end);
    coveredBytes += end - start;
    return coveredBytes > before;
}

} // namespace flashtool
