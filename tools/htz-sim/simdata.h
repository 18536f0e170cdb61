#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace sim {

// Unit codes as the instrument numbers them; only the strength unit is special.
constexpr quint8 strengthUnit = 7;
constexpr int unitCount = 7;
constexpr int hardnessMaterialCount = 10;
constexpr int strengthMaterialCount = 9;
constexpr int impactDeviceCount = 6;
constexpr int directionCount = 5;
constexpr int displayWidth = 6; // characters of one displayed number

struct UnitRange
{
    double largest;
    double smallest;
};

// Threshold range of each unit, indexed by unit code - 1.
UnitRange unitRange(quint8 unit);
bool isValidUnit(int unit);
quint8 scaleKindOfUnit(quint8 unit);

// A number as the instrument displays it: one decimal, right-aligned in six characters.
QByteArray displayText(double value);
// Any display text fitted to six characters, right-aligned.
QByteArray fitDisplayText(const QByteArray &text);

// The measuring settings the instrument keeps. Limits are held as they travel on the wire:
// tenths for the hardness units, whole numbers for the strength unit.
struct DeviceSettings
{
    quint8 scaleKind = 1;
    quint8 material = 1;
    quint8 impactDevice = 1;
    quint8 impactDirection = 1;
    quint8 impacts = 5;
    quint8 unit = 1;
    quint32 upperLimit = 9600;
    quint32 lowerLimit = 1700;
};

quint32 limitToWire(double limit, quint8 unit);

// One stored measurement record.
struct StoredRecord
{
    quint16 number = 0;
    QDateTime time;
    quint8 material = 1;
    quint8 impactDevice = 1;
    quint8 impactDirection = 1;
    quint8 unit = 1;
    double upperLimit = 0;
    double lowerLimit = 0;
    QList<QByteArray> readings; // display texts, six characters each; non-numbers such as "  ----"
};

// Average of the numeric readings, 0 when there are none.
double averageOf(const StoredRecord &record);

// One stored screen picture: a complete BMP file, filed under a record number.
struct StoredPicture
{
    quint16 number = 0;
    QByteArray bmp;
};

struct InstrumentMemory
{
    QList<StoredRecord> records; // ascending numbers
    QList<StoredPicture> pictures; // ascending numbers
};

} // namespace sim
