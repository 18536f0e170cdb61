#pragma once

// Hostile .dat files, built byte by byte: what a file could claim that this
// program's writer never writes.

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QtEndian>

namespace Crafted {

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray qtString(const QString &text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_12);
    stream << text;
    return bytes;
}

// A .dat file of one archive named "A", created at `time` (a QDateTime's
// bytes), holding the given measurement records.
inline QByteArray datFile(const QByteArray &time, const QByteArray &measurement = QByteArray())
{
    QByteArray archive = QByteArray::fromHex("00000002 0041") + time;
    archive += measurement.isEmpty() ? be32(0) : be32(1) + be32(quint32(measurement.size())) + measurement;
    return be32(1) + be32(quint32(archive.size())) + archive;
}

const QByteArray LocalTime = QByteArray::fromHex("0000000000258a98 00a8888e 00"); // 2024-01-02 03:04:05.006

// The archive's time in the zone "../../../../../dev/ptmx": Qt once opened
// that path to read the zone, and blocked for ever.
inline QByteArray ptmxZoneDat()
{
    return datFile(QByteArray::fromHex("0000000000258a98 00a8888e 03") + qtString("../../../../../dev/ptmx"));
}

// A PNG chunk; the CRC is left zero: nothing checks it before decoding.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    return be32(quint32(data.size())) + QByteArray(type) + data + be32(0);
}

// A measurement whose picture is the given PNG bytes, after Qt's marker.
inline QByteArray measurementWithPng(const QByteArray &png)
{
    return QByteArray::fromHex("00000000") + LocalTime + be32(1) + png
        + QByteArray::fromHex("00000000 0102030405 4051200000000000 4034000000000000");
}

// 270 KB claiming a grey picture of 16384 x 16384 pixels (1 GiB once shown,
// the size a phone could not take): as many compressed bytes as such a
// picture needs at least, so the PNG's own structure does not give it away.
inline QByteArray pictureBombDat()
{
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a")
        + pngChunk("IHDR", be32(16384) + be32(16384) + QByteArray::fromHex("0800000000"))
        + pngChunk("IDAT", QByteArray(270000, '\0')) + pngChunk("IEND", QByteArray());
    return datFile(LocalTime, measurementWithPng(png));
}

} // namespace Crafted
