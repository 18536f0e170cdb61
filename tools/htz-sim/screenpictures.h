#pragma once

#include "simdata.h"

#include <QByteArray>

namespace sim {

// The screen the instrument files with a record: number, date, average, settings and a bar per
// reading against the limits. A complete 8-bit BMP with an ordinary colour table.
QByteArray recordScreenPicture(const StoredRecord &record);

// The live screen as the screenshot function dumps it (colour table in the dump's own order).
QByteArray liveScreenDump(
    const DeviceSettings &settings, const QByteArray &lastReading, const QDateTime &now);

// Pictures for the records with the given numbers; numbers without a record get a screen of
// made-up readings drawn from the seed.
QList<StoredPicture> generatePictures(quint32 seed, int count, const QList<StoredRecord> &records);

} // namespace sim
