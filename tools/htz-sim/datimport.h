#pragma once

#include "simdata.h"

#include <QList>
#include <QStringList>

struct Archive_T;

namespace sim {

// The instrument's memory filled from archives: every measurement becomes a stored record, every
// attached picture a stored BMP under that record's number. A measurement whose name is a record
// number (as downloaded ones are) keeps it; the others get free numbers after the highest.
// Measurements that find no number below 65536 are left out and named in *skipped.
InstrumentMemory memoryFromArchives(const QList<Archive_T> &archives, QStringList *skipped = nullptr);

// Reads a .dat file into the memory; false with a reason when the file cannot be used.
bool memoryFromDatFile(const QString &path, InstrumentMemory *memory, QString *error, QStringList *skipped);

} // namespace sim
