/*
 * Reads user-chosen BMP, JPEG or PNG pictures within byte limits, and scales pictures of any shape
 * so that Qt's smooth scaler never meets a side over 16384 pixels. readImportedPicture checks the
 * format and the header's size before decoding, then decodes with orientation applied. When the
 * decoded picture exceeds the kept limit, sizeWithinBytes picks a smaller size of the same shape
 * and scaledPicture produces it. scaledPicture chooses between Qt's smooth scaling, a
 * nearest-pixel pass, or a nearest-pixel pass followed by smooth scaling, depending on the source
 * and target sides.
 */
#include "pictureimport.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace {

// Sizes are judged as 32-bit pixels, whatever the source's depth.
constexpr qint64 kBytesPerPixel = 4;
// Sides Qt's smooth scaling handles (checked on random sizes up to this).
constexpr int kSmoothSide = 16384;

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

int longerSide(const QSize &size)
{
    return qMax(size.width(), size.height());
}

// The size that `size` takes in `bounds` by `mode`, at least a pixel a side.
QSize fittedSize(const QSize &size, const QSize &bounds, Qt::AspectRatioMode mode)
{
    // Ignoring the shape takes the bounds as they are, widened to one pixel where a side is zero.
    if (mode == Qt::IgnoreAspectRatio)
        return bounds.expandedTo(QSize(1, 1));
    const double byWidth = double(bounds.width()) / size.width();
    const double byHeight = double(bounds.height()) / size.height();
    // KeepAspectRatio fits inside the bounds, expanding covers them: 400x100 into 200x200 gives
    // factor 0.5 (200x50) or 2 (800x200).
    const double factor = mode == Qt::KeepAspectRatio ? qMin(byWidth, byHeight) : qMax(byWidth, byHeight);
    return QSize(qMax(1, qRound(size.width() * factor)), qMax(1, qRound(size.height() * factor)));
}

// Nearest-pixel scaling done here: Qt's own fast scaling leaves the end of
// very long results empty.
QImage nearestScaled(const QImage &source, const QSize &target)
{
    const QImage image
        = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage result(target, image.format());
    if (result.isNull())
        return result;
    for (int y = 0; y < target.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(
            image.constScanLine(int(qint64(y) * image.height() / target.height())));
        auto *to = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            to[x] = from[qint64(x) * image.width() / target.width()];
    }
    return result;
}

} // namespace

QSize sizeWithinBytes(const QSize &size, qint64 maxBytes)
{
    if (pictureBytes(size) <= maxBytes)
        return size;
    // Example: 20000x10000 within 64 MiB allows 16777216 pixels, a factor of about 0.2896, giving
    // 5792x2896.
    const qint64 maxPixels = qMax<qint64>(1, maxBytes / kBytesPerPixel);
    const double factor = std::sqrt(double(maxPixels) / (double(size.width()) * size.height()));
    qint64 width = qMax<qint64>(1, qint64(size.width() * factor));
    qint64 height = qMax<qint64>(1, qint64(size.height() * factor));
    // A side held at one pixel leaves the other too long.
    if (width * height > maxPixels) {
        // The longer side is cut to what the short side leaves: 1000000x1 within 400 bytes allows
        // 100 pixels, so 100x1.
        if (width >= height)
            width = qMax<qint64>(1, maxPixels / height);
        else
            height = qMax<qint64>(1, maxPixels / width);
    }
    return QSize(int(width), int(height));
}

QImage scaledPicture(const QImage &image, const QSize &size, Qt::AspectRatioMode mode)
{
    // An empty target gives a null image rather than a zero-sided one.
    if (image.isNull() || size.isEmpty())
        return QImage();
    const QSize target = fittedSize(image.size(), size, mode);
    if (longerSide(target) > kSmoothSide)
        return nearestScaled(image, target);
    if (longerSide(image.size()) <= kSmoothSide)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The source is first brought to fit 16384 a side, but never below the target, so the smooth
    // pass only shrinks: 100000x50 to 2000x1 steps through 16384x8.
    const QSize step
        = fittedSize(image.size(), QSize(kSmoothSide, kSmoothSide), Qt::KeepAspectRatio).expandedTo(target);
    return nearestScaled(image, step).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    // Checked on the header's size before decoding, so a refused picture costs no pixel memory,
    // yet its size is still reported.
    if (pictureBytes(size) > limits.maxDecodedBytes) {
        picture.outcome = ImportedPicture::TooLarge;
        return picture;
    }
    reader.setAutoTransform(true); // a photograph stands as it was taken
    const QImage image = reader.read();
    // A failed decode keeps the header's size for the caller to report.
    if (image.isNull())
        return unreadable(reader.errorString(), size);
    // Auto-transform may swap width and height, so the decoded size replaces the header's.
    picture.originalSize = image.size(); // turned as the photograph was taken
    const QSize kept = sizeWithinBytes(image.size(), limits.maxKeptBytes);
    // The shape is already kept by sizeWithinBytes, so the exact size is scaled to.
    picture.image = kept == image.size() ? image : scaledPicture(image, kept, Qt::IgnoreAspectRatio);
    picture.outcome = kept == image.size() ? ImportedPicture::Loaded : ImportedPicture::ScaledDown;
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
