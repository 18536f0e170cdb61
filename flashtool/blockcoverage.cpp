#include "blockcoverage.h"

BlockCoverage::BlockCoverage(qint64 imageLength)
    : m_imageLength(imageLength)
{ }

void BlockCoverage::add(quint16 number, quint16 length)
{
    qint64 start = qint64(number) * length;
    qint64 end = qMin(start + length, m_imageLength);
    if (start >= end)
        return;
    // Swallow every span that overlaps or touches [start, end).
    auto it = m_spans.upper_bound(start);
    if (it != m_spans.begin() && std::prev(it)->second >= start)
        --it;
    while (it != m_spans.end() && it->first <= end) {
        start = qMin(start, it->first);
        end = qMax(end, it->second);
        m_covered -= it->second - it->first;
        it = m_spans.erase(it);
    }
    m_spans.emplace(start, end);
    m_covered += end - start;
}
