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

// An uncompressed 8-bit BMP file: pixels are colour indices, top row first, width bytes per row.
QByteArray encodeIndexedBmp(
    int width, int height, const QByteArray &pixels, const QVector<QRgb> &colours, ColourTableOrder order);

} // namespace sim
