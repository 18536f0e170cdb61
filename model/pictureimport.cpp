#include "pictureimport.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace {

constexpr qint64 kBytesPerPixel = 4;

qint64 pictureBytes(const QSize &size)
{
    return qint64(size.width()) * size.height() * kBytesPerPixel;
}

ImportedPicture unreadable(const QString &why, const QSize &size = QSize())
{
    ImportedPicture picture;
    picture.outcome = ImportedPicture::Unreadable;
    picture.error = why;
    picture.originalSize = size;
    return picture;
}

} // namespace

QSize sizeWithinBytes(const QSize &size, qint64 maxBytes)
{
    if (pictureBytes(size) <= maxBytes)
        return size;
    const qint64 maxPixels = qMax<qint64>(1, maxBytes / kBytesPerPixel);
    const double factor = std::sqrt(double(maxPixels) / (double(size.width()) * size.height()));
    qint64 width = qMax<qint64>(1, qint64(size.width() * factor));
    qint64 height = qMax<qint64>(1, qint64(size.height() * factor));
    // A side held at one pixel leaves the other too long.
    if (width * height > maxPixels) {
        if (width >= height)
            width = qMax<qint64>(1, maxPixels / height);
        else
            height = qMax<qint64>(1, maxPixels / width);
    }
    return QSize(int(width), int(height));
}

ImportedPicture readImportedPicture(QIODevice *device, const PictureLimits &limits)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // Only what the file dialogs offer: other image plugins add nothing a user needs.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "bmp")
        return unreadable(
            reader.canRead() ? QStringLiteral("not a BMP, JPEG or PNG picture") : reader.errorString());
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return unreadable(reader.errorString());
    ImportedPicture picture;
    picture.originalSize = size;
    if (pictureBytes(size) > limits.maxDecodedBytes) {
        picture.outcome = ImportedPicture::TooLarge;
        return picture;
    }
    const QSize kept = sizeWithinBytes(size, limits.maxKeptBytes);
    if (kept != size)
        reader.setScaledSize(kept);
    reader.setAutoTransform(true); // a photograph stands as it was taken
    picture.image = reader.read();
    if (picture.image.isNull())
        return unreadable(reader.errorString(), size);
    picture.outcome = kept == size ? ImportedPicture::Loaded : ImportedPicture::ScaledDown;
    return picture;
}

ImportedPicture readImportedPicture(const QString &path, const PictureLimits &limits)
{
    // A device or a FIFO would block.
    if (!QFileInfo(path).isFile())
        return unreadable(QStringLiteral("not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    return readImportedPicture(&file, limits);
}
