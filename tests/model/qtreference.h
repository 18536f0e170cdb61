/*
 * Encodes and decodes readings, measurements, archives and lists of archives with QDataStream.
 * Each nested record is written into its own byte array first, so the outer stream carries a list
 * of byte arrays. Every stream passes through prepare, so writer and reader use one stream
 * version. Decoders fill the record they are given and report success only if every level, nested
 * ones included, read without error and used all of its bytes.
 */
#pragma once

// The record formats written and read the plain way, with Qt's own
// QDataStream (version 18) and a stream per nested record: an independent
// reference for the fast codec.

#include "archive.h"

#include <QDataStream>

namespace QtReference {

inline QDataStream &prepare(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_5_12);
    return stream;
}

inline QByteArray encodeReading(const MeasureData_T &r)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s) << r.value << r.time << r.valid << r.dashFlag << r.unit << r.text;
    return bytes;
}

inline QByteArray encodeMeasurement(const Measurement_T &m)
{
    QList<QByteArray> readings;
    for (const MeasureData_T &r : m.readings)
        readings << encodeReading(r);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The field order here must match decodeMeasurement's reads exactly; the readings list sits
    // between picture and material.
    prepare(s) << m.name << m.time << m.picture << readings << m.material << m.scaleKind << m.impactDevice
               << m.impactDirection << m.unit << m.upperLimit << m.lowerLimit;
    return bytes;
}

inline QByteArray encodeArchive(const Archive_T &a)
{
    QList<QByteArray> measurements;
    for (const Measurement_T &m : a.measurements)
        measurements << encodeMeasurement(m);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s) << a.name << a.time << measurements;
    return bytes;
}

inline QByteArray encodeDatFile(const QList<Archive_T> &archives)
{
    QList<QByteArray> records;
    for (const Archive_T &a : archives)
        records << encodeArchive(a);
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    prepare(s) << records;
    return bytes;
}

// Readers return whether the stream ended cleanly at the end of the bytes.
inline bool decodeReading(const QByteArray &bytes, MeasureData_T *r)
{
    QDataStream s(bytes);
    prepare(s) >> r->value >> r->time >> r->valid >> r->dashFlag >> r->unit >> r->text;
    // Trailing bytes after the last field make the decode fail, as does any stream error.
    return s.status() == QDataStream::Ok && s.atEnd();
}

inline bool decodeMeasurement(const QByteArray &bytes, Measurement_T *m)
{
    QList<QByteArray> readings;
    QPixmap picture;
    QDataStream s(bytes);
    prepare(s) >> m->name >> m->time >> picture >> readings >> m->material >> m->scaleKind
        >> m->impactDevice >> m->impactDirection >> m->unit >> m->upperLimit >> m->lowerLimit;
    m->picture = picture;
    bool ok = s.status() == QDataStream::Ok && s.atEnd();
    for (const QByteArray &element : readings) {
        MeasureData_T r;
        // decodeReading is called before ok is tested, so every element is decoded and appended
        // even after a failure; the result is false if any one failed.
        ok = decodeReading(element, &r) && ok;
        m->readings << r;
    }
    return ok;
}

inline bool decodeArchive(const QByteArray &bytes, Archive_T *a)
{
    QList<QByteArray> measurements;
    QDataStream s(bytes);
    prepare(s) >> a->name >> a->time >> measurements;
    bool ok = s.status() == QDataStream::Ok && s.atEnd();
    for (const QByteArray &element : measurements) {
        Measurement_T m;
        ok = decodeMeasurement(element, &m) && ok;
        a->measurements << m;
    }
    return ok;
}

} // namespace QtReference
