/*
 * Turns a WatchState_T into indented JSON and back. The record keys are written only when the
 * state holds a record. Decoding rejects text that is not a JSON object, and rejects a record
 * number or readings count that is not a whole number in range. An object without "last_record"
 * decodes as a state with nothing downloaded yet.
 */
#include "watchstate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

namespace {

const QString kLastRecord = QStringLiteral("last_record");
const QString kLastTime = QStringLiteral("last_record_time");
const QString kLastReadings = QStringLiteral("last_record_readings");
constexpr int kLargestNumber = 0xFFFF;
constexpr int kMostReadings = 1 << 20;

// A whole number from first to last; -1 for anything else.
int wholeNumber(const QJsonValue &value, int first, int last)
{
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // Checks the range, then wholeness: 57.0 passes, while 57.5 and 70000 both give -1.
    if (!(number >= first && number <= last) || std::floor(number) != number)
        return -1;
    return int(number);
}

} // namespace

QByteArray encodeWatchState(const WatchState_T &state)
{
    QJsonObject object;
    if (state.hasRecord()) {
        object.insert(kLastRecord, state.lastNumber);
        object.insert(kLastTime, state.lastTime.toString(Qt::ISODate));
        object.insert(kLastReadings, state.lastReadings);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<WatchState_T> decodeWatchState(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    WatchState_T state;
    if (!object.contains(kLastRecord))
        return state;
    // A missing key reads as a non-number, so it gives -1 and fails the state just as a bad value
    // does.
    state.lastNumber = wholeNumber(object.value(kLastRecord), 0, kLargestNumber);
    state.lastReadings = wholeNumber(object.value(kLastReadings), 0, kMostReadings);
    if (state.lastNumber < 0 || state.lastReadings < 0)
        return std::nullopt;
    // A missing or unparsable time is not an error; lastTime is left invalid.
    state.lastTime = QDateTime::fromString(object.value(kLastTime).toString(), Qt::ISODate);
    return state;
}
