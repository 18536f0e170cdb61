#pragma once

// A large picture that compresses as photographs of the instrument's screen
// do: blocks of 6 x 6 pixels in colours from a fixed sequence, a PNG of about
// a twelfth of a byte a pixel.

#include <QImage>
#include <QVector>

inline QImage blockPicture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = 1;
    QVector<QRgb> colours(side / 6 + 1);
    for (int y = 0; y < side; ++y) {
        if (y % 6 == 0) {
            for (QRgb &colour : colours) {
                state = state * 1664525u + 1013904223u;
                colour = qRgb(int(state >> 24), int(state >> 16) & 0xff, int(state >> 8) & 0xff);
            }
        }
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = colours.at(x / 6);
    }
    return image;
}
