#include "measurementpicture.h"

#include <QAtomicInteger>
#include <QBitmap>
#include <QBuffer>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>

namespace {

QAtomicInteger<quint64> lastKey;

} // namespace

struct MeasurementPicture::Data
{
    const quint64 key = ++lastKey;
    QSize size;
    // Both filled on demand from the other, under the lock: the recovery
    // file encodes on its own thread while the window shows the picture.
    mutable QMutex lock;
    mutable QByteArray png;
    mutable QImage image;
    mutable bool decodeTried = false;
};

MeasurementPicture::MeasurementPicture(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    d = QSharedPointer<Data>::create();
    d->size = pixmap.size();
    d->image = pixmap.toImage();
    d->decodeTried = true;
}

MeasurementPicture MeasurementPicture::fromPng(const QByteArray &png, const QSize &size)
{
    MeasurementPicture picture;
    if (png.isEmpty())
        return picture;
    picture.d = QSharedPointer<Data>::create();
    picture.d->size = size;
    picture.d->png = png;
    return picture;
}

// 0 x 0 for no picture, as a null QPixmap says.
QSize MeasurementPicture::size() const
{
    return d ? d->size : QSize(0, 0);
}

QImage MeasurementPicture::toImage() const
{
    if (!d)
        return QImage();
    QMutexLocker locked(&d->lock);
    if (!d->decodeTried) {
        d->decodeTried = true;
        d->image = QImage::fromData(d->png, "png");
    }
    return d->image;
}

// As QDataStream makes it: a one-bit image becomes a QBitmap.
QPixmap MeasurementPicture::pixmap() const
{
    const QImage image = toImage();
    if (image.isNull())
        return QPixmap();
    if (image.depth() == 1)
        return QBitmap::fromImage(image);
    return QPixmap::fromImage(image);
}

QByteArray MeasurementPicture::png() const
{
    if (!d)
        return QByteArray();
    QMutexLocker locked(&d->lock);
    if (d->png.isEmpty() && !d->image.isNull()) {
        QBuffer buffer(&d->png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "png").write(d->image))
            d->png.clear();
    }
    return d->png;
}

quint64 MeasurementPicture::cacheKey() const
{
    return d ? d->key : 0;
}
