#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSharedPointer>
#include <QSize>

// The picture attached to a measurement. A picture read from a file keeps its
// PNG bytes and is decoded only when its pixels are needed (shown, put in a
// report or workbook, saved as an image): listing or exporting the readings
// of a file with large pictures costs the file's size, not the pixels'. It is
// written back as the very bytes it was read from. A picture made from pixels
// (imported, downloaded) is encoded once, the first time it is written.
// Copies share the bytes and the decoded pixels; neither is ever changed.
class MeasurementPicture
{
public:
    MeasurementPicture() = default;
    // Implicit, so that a QPixmap can be assigned as before; a null pixmap
    // gives no picture.
    MeasurementPicture(const QPixmap &pixmap);
    // PNG bytes whose header says `size`, decoded later.
    static MeasurementPicture fromPng(const QByteArray &png, const QSize &size);

    bool isNull() const { return !d; }
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }

    // The pixels, decoded on the first call and kept for the next; null when
    // there is no picture or its bytes do not decode.
    QImage toImage() const;
    QPixmap pixmap() const;
    operator QPixmap() const { return pixmap(); }
    // The PNG bytes to store; empty for no picture or one that cannot be encoded.
    QByteArray png() const;
    // The same for a picture and its copies, different for any other; 0 for no picture.
    quint64 cacheKey() const;

private:
    struct Data;
    QSharedPointer<Data> d;
};
