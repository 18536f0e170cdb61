#pragma once

#include <QByteArray>
#include <QRgb>
#include <QVector>

namespace sim {

// Colour table order of a BMP file. The instrument's screen dump stores each entry as red, blue,
// green; its stored pictures use the ordinary blue, green, red.
enum class ColourTableOrder { Standard, ScreenDump };

constexpr int bmpHeaderSize = 14 + 40;
constexpr int bmpColourCount = 256;

// Side a fault may claim for a BMP file of a few kilobytes.
constexpr int hugeBmpSide = 16000;

// The file with other dimensions in its information header, nothing else changed.
QByteArray withClaimedSize(QByteArray bmp, qint32 width, qint32 height);

// An uncompressed 8-bit BMP file: pixels are colour indices, top row first, width bytes per row.
QByteArray encodeIndexedBmp(
    int width, int height, const QByteArray &pixels, const QVector<QRgb> &colours, ColourTableOrder order);

} // namespace sim
