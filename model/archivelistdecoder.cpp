#include "archivelistdecoder.h"

#include "recordstreams.h"

#include <QThread>
#include <memory>

namespace {

// Below this a file loads in a few milliseconds and a thread would hardly pay.
constexpr qint64 ParallelFromSize = 1024 * 1024;

struct Split
{
    int total = 0;
    int firstHalf = 0; // archives before `middle`
    const char *middle = nullptr;
};

// Finds the archive boundary nearest past the middle of the bytes. False for
// fewer than two archives or a malformed frame, which the plain decoder then
// refuses in the usual way.
bool findSplit(const char *begin, const char *end, Split *split)
{
    DecodeContext context;
    RecordReader reader(begin, end, &context);
    split->total = reader.getCount(RecordStreams::BlockPrefix + RecordStreams::MinArchiveSize);
    if (!reader.ok() || split->total < 2)
        return false;
    const char *half = begin + (end - begin) / 2;
    split->firstHalf = 0;
    while (split->firstHalf < split->total - 1 && reader.position() < half) {
        reader.getBlock();
        ++split->firstHalf;
    }
    split->middle = reader.position();
    return reader.ok() && split->firstHalf > 0;
}

bool decodeBlocks(
    const char *begin, const char *end, int count, QList<Archive_T> *archives, DecodeContext *context)
{
    RecordReader reader(begin, end, context);
    return RecordStreams::readArchiveBlocks(reader, count, archives) && reader.atEnd();
}

bool decodeSerially(const char *begin, const char *end, QList<Archive_T> *archives, PictureBudget *budget)
{
    DecodeContext context;
    context.pictureBudget = budget;
    RecordReader reader(begin, end, &context);
    QList<Archive_T> decoded;
    if (!RecordStreams::readArchiveList(reader, &decoded) || !reader.atEnd())
        return false;
    archives->swap(decoded);
    return true;
}

} // namespace

bool decodeArchiveList(const char *begin, const char *end, QList<Archive_T> *archives, PictureBudget *budget)
{
    Split split;
    if (end - begin < ParallelFromSize || QThread::idealThreadCount() < 2 || !findSplit(begin, end, &split))
        return decodeSerially(begin, end, archives, budget);

    QList<Archive_T> second;
    bool secondDecoded = false;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        DecodeContext context;
        context.pictureBudget = budget;
        secondDecoded = decodeBlocks(split.middle, end, split.total - split.firstHalf, &second, &context);
    }));
    worker->start();
    QList<Archive_T> first;
    DecodeContext context;
    context.pictureBudget = budget;
    const bool firstDecoded = decodeBlocks(begin + 4, split.middle, split.firstHalf, &first, &context);
    worker->wait();
    if (!firstDecoded || !secondDecoded)
        return false;
    first += second;
    archives->swap(first);
    return true;
}
