#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace flashtool {

// What a chosen firmware file turns into: the bytes exactly as stored (nothing
// inside the file is interpreted), their CRC-32, the date-based version and the
// lines the window shows about it.
struct FirmwareImage
{
    QByteArray data;
    quint32 crc = 0;
    // Only known when the file exists; otherwise the window keeps the old value.
    std::optional<quint32> version;
    QStringList infoLines;
};

// yyyyMMdd as a number, e.g. 17 July 2024 -> 20240717.
quint32 versionFromDate(const QDate &date);

// Reads the whole file at once. A file that cannot be opened and an empty file
// both give empty data, which counts as no image.
FirmwareImage loadFirmwareImage(const QString &path);

} // namespace flashtool
