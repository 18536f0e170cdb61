/*
 * Merges repeated downloads of one picture, each download being bytes with zero-filled holes where
 * chunks were lost. present turns an ascending hole list into the spans that are there, and
 * intersection walks two sorted span lists together. mergeAttempt uses both: when sizes match and
 * the bytes agree wherever both attempts have them, the fresh attempt fills the kept holes;
 * otherwise the fresh attempt replaces what was kept.
 */
#include "picturepieces.h"

#include <algorithm>
#include <cstring>

namespace {

using Span = PictureBytes::Span;

// The spans of [0, size) that are not holes.
QList<Span> present(const QList<Span> &holes, int size)
{
    QList<Span> spans;
    int from = 0;
    for (const Span &hole : holes) {
        // The gap before each ascending hole is a present span, so holes {2,4} in size 6 give
        // {0,2},{4,6}.
        if (hole.first > from)
            spans.append({ from, hole.first });
        from = hole.second;
    }
    if (from < size)
        spans.append({ from, size });
    return spans;
}

QList<Span> intersection(const QList<Span> &a, const QList<Span> &b)
{
    QList<Span> both;
    for (int i = 0, j = 0; i < a.size() && j < b.size();) {
        const int from = std::max(a.at(i).first, b.at(j).first);
        const int to = std::min(a.at(i).second, b.at(j).second);
        if (from < to)
            both.append({ from, to });
        (a.at(i).second < b.at(j).second) ? ++i : ++j;
    }
    return both;
}

} // namespace

void PictureBytes::skip(int size, qint64 announced)
{
    const int from = bytes.size();
    // Capped at the announced size: skipping 100 bytes at 950 of 1000 leaves a 50-byte hole.
    const int to = int(std::min<qint64>(from + qint64(size), announced));
    if (to <= from)
        return;
    holes.append({ from, to });
    bytes.append(QByteArray(to - from, '\0'));
}

void mergeAttempt(PictureBytes *kept, const PictureBytes &fresh)
{
    if (kept->isEmpty() || kept->bytes.size() != fresh.bytes.size()) {
        *kept = fresh;
        return;
    }
    const int size = fresh.bytes.size();
    const QList<Span> keptBytes = present(kept->holes, size);
    for (const Span &span : intersection(keptBytes, present(fresh.holes, size))) {
        if (std::memcmp(kept->bytes.constData() + span.first, fresh.bytes.constData() + span.first,
                size_t(span.second - span.first))
            != 0) {
            *kept = fresh;
            return;
        }
    }
    for (const Span &span : intersection(kept->holes, present(fresh.holes, size)))
        std::memcpy(kept->bytes.data() + span.first, fresh.bytes.constData() + span.first,
            size_t(span.second - span.first));
    // A byte stays a hole only where both attempts lack it.
    kept->holes = intersection(kept->holes, fresh.holes);
}
