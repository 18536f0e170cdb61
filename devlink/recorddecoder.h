#pragma once

// The record download (header 0x03 '=', values 0x04 '=', end 0x03 00) and live readings
// (0x01) as the instrument sends them; the response data starts with p[0].

#include "archive.h"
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

// Gathers one download into an archive: each header/values pair adds a measurement.
class RecordDecoder
{
public:
    RecordDecoder();

    // Empties the archive being filled and the record being decoded.
    void clear();

    // Record header, at least 19 data bytes with p[0] '='.
    const RecordHeader_T &acceptHeader(const QByteArray &data);
    // Record values, at least 7 data bytes with p[0] '='; returns the progress text,
    // empty for the last record of the range.
    QString acceptValues(const QByteArray &data);
    // The archive gathered so far, serialised.
    QByteArray serialisedArchive() const;

    const Archive_T &archive() const { return m_archive; }

private:
    Archive_T m_archive;
    Measurement_T m_current;
    RecordHeader_T m_header;
};
