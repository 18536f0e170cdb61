#pragma once

#include "archive.h"

#include <QList>

class PictureBudget;

// Decodes the .dat layout (a count, then length-prefixed archive records)
// held in [begin, end): all or nothing, exactly to the end. A large list is
// split in two halves by size and the second half is decoded on a worker
// thread, which about halves the time a big file takes to load on two
// cores; its pictures become QPixmaps on the calling thread. Both halves
// charge their pictures to the one budget.
bool decodeArchiveList(const char *begin, const char *end, QList<Archive_T> *archives, PictureBudget *budget);
