#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The bytes of one stored picture as they arrive over several attempts. A chunk damaged on
// the line leaves a hole of the picture's chunk size where it belonged; asked for again, the
// picture fills its holes from the new attempt, but only when that attempt came to the
// announced size and both agree on every byte both have, which shows the chunks fell at
// the same places. A picture holding anything else is never taken for whole.
struct PictureBytes
{
    using Span = QPair<int, int>; // first byte, byte after the last

    QByteArray bytes; // as received, zeros in the holes
    QList<Span> holes; // ascending

    bool isEmpty() const { return bytes.isEmpty(); }
    // A chunk was lost here: `size` bytes (at most up to `announced`) stay a hole.
    void skip(int size, qint64 announced);
};

// Fills the holes of `kept` from `fresh` (both of the announced size). When they disagree
// where both have bytes, `kept` becomes `fresh`.
void mergeAttempt(PictureBytes *kept, const PictureBytes &fresh);
