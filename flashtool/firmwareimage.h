#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace flashtool {

// What a file's bytes look like. The instrument stores whatever it is sent, so a text file
// (an Intel HEX file is text) becomes broken firmware; the bytes are sent as they are all the
// same, once the user has been warned.
enum class ImageContent { Binary, IntelHex, Text };

// Text: only printable characters, tabs and line ends, as ASCII or UTF-8. Intel HEX: text
// whose every line is a record, a colon and hex digits.
ImageContent classifyImage(const QByteArray &data);

// What a chosen firmware file turns into: the bytes exactly as stored (nothing
// inside the file is interpreted), their CRC-32, the date-based version and the
// lines the window shows about it.
struct FirmwareImage
{
    QByteArray data;
    ImageContent content = ImageContent::Binary;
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
