#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Pictures the user brings in from files: a measurement's picture, the
// report's logo. They are checked before they enter the model, so that
// whatever is saved with them reads back: the header's size is checked
// before anything is decoded, and a picture larger than its use needs is
// scaled down while it is read.

struct PictureLimits
{
    qint64 maxDecodedBytes; // larger pictures are refused before decoding (32 bits a pixel)
    qint64 maxKeptBytes; // larger pictures are scaled down to about this size, keeping their shape
};

// A measurement's picture: a panorama or a photograph of tens of megapixels
// is kept, anything up to a quarter of a gigapixel is scaled down to 16
// megapixels, anything larger is refused.
constexpr PictureLimits kMeasurementPictureLimits { qint64(1) << 30, qint64(64) << 20 };

struct ImportedPicture
{
    enum Outcome { Loaded, ScaledDown, Unreadable, TooLarge };

    Outcome outcome = Unreadable;
    QImage image; // null unless Loaded or ScaledDown
    QSize originalSize; // the picture's own, when its header could be read
    QString error; // the image reader's reason when Unreadable
};

// Reads a BMP, JPEG or PNG picture (known by its content, not its name).
ImportedPicture readImportedPicture(QIODevice *device, const PictureLimits &limits);
ImportedPicture readImportedPicture(const QString &path, const PictureLimits &limits);

// The size `size` takes when scaled down, keeping its shape, to at most
// `maxBytes` of 32-bit pixels; unchanged when it fits.
QSize sizeWithinBytes(const QSize &size, qint64 maxBytes);

// `image` scaled as QImage::scaled() does with smooth transformation, never
// to less than one pixel a side, for pictures of any shape. Qt 5.15's smooth
// scaling reads outside its source when a side of the source or of the
// result is very long (a million pixels): such a picture is first brought to
// sides of at most 16384 pixels by taking the nearest pixels, and a result
// with longer sides is made that way alone.
QImage scaledPicture(const QImage &image, const QSize &size, Qt::AspectRatioMode mode);
