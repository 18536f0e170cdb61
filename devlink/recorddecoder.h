#pragma once

// The messages of a record download (header 0x03 '=', values 0x04 '=') and live readings
// (0x01) as the instrument sends them; the response data starts with p[0].

#include "measuredata.h"
#include "measurement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One six-byte value text: bytes outside space..'}' are dropped, the rest parsed.
struct ValueText_T
{
    float value = 0.0f;
    QString text; // the kept characters
    bool valid = false;
};
ValueText_T decodeValueText(const char *bytes, int count);

// A live reading (needs at least 11 data bytes): p[1..6] the value, p[10] the unit letter.
MeasureData_T decodeLiveReading(const QByteArray &data);

// Record header, at least 19 data bytes with p[0] '='.
struct RecordHeader_T
{
    quint16 unused = 0;
    quint16 startNumber = 0;
    quint16 endNumber = 0;
    quint16 recordNumber = 0;
    QDateTime time;
    quint8 material = 0;
    quint8 impactDevice = 0;
    quint8 impactDirection = 0;
    quint8 unit = 0;
};

RecordHeader_T parseRecordHeader(const QByteArray &data);

// One record from its header and its values frame (at least 7 data bytes with p[0] '='):
// the readings, then the upper limit, the lower limit and a field that is not used.
Measurement_T recordFrom(const RecordHeader_T &header, const QByteArray &values);
