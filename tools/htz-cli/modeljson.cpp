/*
 * Turns the archive model into JSON: archives hold measurements, and each measurement holds its
 * readings, its statistics and its picture's size. Every float goes through shortestFloatText, so
 * the JSON shows the float's shortest digits and not those of its double widening. Non-finite
 * floats and invalid times become null.
 */
#include "modeljson.h"

#include <QJsonArray>
#include <charconv>
#include <cmath>

QString shortestFloatText(float value)
{
    char digits[32];
    // std::to_chars without a format writes the shortest text that reads back as the same float:
    // 12.3f gives "12.3". 32 bytes hold any float's text.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, int(result.ptr - digits));
}

QJsonValue floatToJson(float value)
{
    // JSON has no NaN or infinity, so these become null instead of an invalid number.
    if (!std::isfinite(value))
        return QJsonValue(QJsonValue::Null);
    // As a double holding the float's shortest decimal: the JSON writer then
    // prints that double's own shortest form, which is the same digits.
    return QJsonValue(shortestFloatText(value).toDouble());
}

static QJsonValue timeToJson(const QDateTime &time)
{
    if (!time.isValid())
        return QJsonValue(QJsonValue::Null);
    return time.toString(Qt::ISODateWithMs);
}

QJsonObject readingToJson(const MeasureData_T &reading)
{
    return QJsonObject {
        { QStringLiteral("value"), floatToJson(reading.value) },
        { QStringLiteral("time"), timeToJson(reading.time) },
        { QStringLiteral("valid"), reading.hasNumber() }, // inf or NaN marked valid counts as unreadable
        { QStringLiteral("dashFlag"), reading.dashFlag },
        { QStringLiteral("unit"), int(reading.unit) },
        { QStringLiteral("text"), reading.text },
    };
}

// From the PNG header: the pixels are not decoded for this.
static QJsonValue pictureToJson(const MeasurementPicture &picture)
{
    // A missing picture is null as a whole, not an object with zero sizes.
    if (picture.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonObject { { QStringLiteral("width"), picture.width() },
        { QStringLiteral("height"), picture.height() } };
}

static QJsonObject statisticsToJson(const Measurement_T &m)
{
    // The statistics are narrowed to float so that they print with the same shortest float digits
    // as the readings.
    return QJsonObject {
        { QStringLiteral("maxValue"), floatToJson(float(m.maxValue)) },
        { QStringLiteral("minValue"), floatToJson(float(m.minValue)) },
        { QStringLiteral("avgValue"), floatToJson(float(m.avgValue)) },
        { QStringLiteral("spread"), floatToJson(float(m.spread)) },
        { QStringLiteral("readingCount"), m.readingCount },
    };
}

QJsonObject measurementToJson(const Measurement_T &measurement)
{
    // Works on a copy because updateStatistics() changes the measurement, and the one passed in is
    // const. The statistics written are the ones refreshed here, not those that came stored.
    Measurement_T m = measurement;
    m.updateStatistics();
    QJsonArray readings;
    for (const MeasureData_T &reading : qAsConst(m.readings))
        readings.append(readingToJson(reading));
    return QJsonObject {
        { QStringLiteral("name"), m.name },
        { QStringLiteral("time"), timeToJson(m.time) },
        { QStringLiteral("picture"), pictureToJson(m.picture) },
        { QStringLiteral("material"), m.material },
        { QStringLiteral("scaleKind"), m.scaleKind },
        { QStringLiteral("impactDevice"), m.impactDevice },
        { QStringLiteral("impactDirection"), m.impactDirection },
        { QStringLiteral("unit"), m.unit },
        { QStringLiteral("upperLimit"), m.upperLimit },
        { QStringLiteral("lowerLimit"), m.lowerLimit },
        { QStringLiteral("statistics"), statisticsToJson(m) },
        { QStringLiteral("readings"), readings },
    };
}

QJsonObject archiveToJson(const Archive_T &archive)
{
    QJsonArray measurements;
    // Measurements keep their order in the archive, and readings keep theirs in the measurement.
    for (const Measurement_T &measurement : archive.measurements)
        measurements.append(measurementToJson(measurement));
    return QJsonObject {
        { QStringLiteral("name"), archive.name },
        { QStringLiteral("time"), timeToJson(archive.time) },
        { QStringLiteral("measurements"), measurements },
    };
}
