#pragma once

#include "simdata.h"

#include <QByteArray>
#include <QSize>

namespace sim {

const QSize screenPictureSize(320, 240);

// The screen the instrument files with a record: number, date, average, settings and a bar per
// reading against the limits. A complete 8-bit BMP with an ordinary colour table, the screen
// stretched (nearest dot) to size when that differs from the screen's own 320 x 240.
QByteArray recordScreenPicture(const StoredRecord &record, const QSize &size = screenPictureSize);

// The live screen as the screenshot function dumps it (colour table in the dump's own order).
QByteArray liveScreenDump(
    const DeviceSettings &settings, const QByteArray &lastReading, const QDateTime &now);

// Pictures for the records with the given numbers; numbers without a record get a screen of
// made-up readings drawn from the seed.
QList<StoredPicture> generatePictures(
    quint32 seed, int count, const QList<StoredRecord> &records, const QSize &size = screenPictureSize);

} // namespace sim
