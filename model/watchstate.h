#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

// What htz-cli's watch mode remembers in the folder it downloads into: the last record it
// downloaded whole, so that each plug-in fetches only the records above it. The record's
// time and count of readings tell whether the instrument still holds that same record
// under that number, or has started its numbers again (its memory was cleared). The file
// is a small JSON object a user can read:
//   {"last_record": 57, "last_record_time": "2024-05-01T10:30:00", "last_record_readings": 5}
struct WatchState_T
{
    int lastNumber = -1; // -1: nothing downloaded yet
    QDateTime lastTime; // the instrument's local time of that record
    int lastReadings = 0;

    bool hasRecord() const { return lastNumber >= 0; }
};

QByteArray encodeWatchState(const WatchState_T &state);
// Empty for anything that is not such an object with a record number of 0 to 65535 (a
// time that does not parse leaves lastTime invalid).
std::optional<WatchState_T> decodeWatchState(const QByteArray &bytes);
