// Pictures the user imports: read by their content, checked by their header
// before decoding, scaled down when larger than their use needs; and the
// scaling itself, for pictures of any shape.
#include "filebytes.h"
#include "pictureimport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Encodes the image in memory in the named format, so rows can use bytes without writing files.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Red grows with x and green with y, so scaled or misread pixels show up; at width 100 the last
// column's red is 99 * 255 / 100 = 252.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
    return image;
}

// A 24-bit BMP header for `width` x `height` followed by only `pixels`
// bytes: Qt's reader fills the rest.
QByteArray bmpHeader(qint32 width, qint32 height, const QByteArray &pixels)
{
    // Writes a 14-byte file header and a 40-byte info header, so the pixel data starts at offset
    // 54; width and height go in exactly as given.
    QByteArray bytes("BM");
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(54 + pixels.size()) << quint32(0) << quint32(54) << quint32(40) << width << height
        << quint16(1) << quint16(24) << quint32(0) << quint32(pixels.size()) << qint32(2835) << qint32(2835)
        << quint32(0) << quint32(0);
    return bytes + pixels;
}

// Limits used by most rows; going by largePictureScaledDown, the second field caps the kept
// picture at 4,000 bytes of pixels.
constexpr PictureLimits kSmallLimits { qint64(64) << 20, 4000 };

// Reads from a buffer over a copy, so the reader sees only the content, with no file name, and the
// caller's bytes are left alone.
ImportedPicture imported(const QByteArray &bytes, const PictureLimits &limits = kSmallLimits)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readImportedPicture(&buffer, limits);
}

} // namespace

class TestPictureImport : public QObject
{
    Q_OBJECT

private slots:
    void picturesKeptWhole_data();
    void picturesKeptWhole();
    void largePictureScaledDown();
    void headerTooLargeIsNotDecoded();
    void unreadable_data();
    void unreadable();
    void specialFilesAreNotRead();
    void scaledPictureOfAnyShape_data();
    void scaledPictureOfAnyShape();

private:
    // Holds the FIFO and the regular file used by specialFilesAreNotRead.
    QTemporaryDir dir;
};

void TestPictureImport::picturesKeptWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG") << encoded(gradient(30, 20), "png");
    QTest::newRow("BMP") << encoded(gradient(30, 20), "bmp");
    // The bytes reach the reader through a buffer, so no name or extension can help.
    QTest::newRow("PNG named nothing, read by content") << encoded(gradient(30, 20), "png");
}

void TestPictureImport::picturesKeptWhole()
{
    QFETCH(QByteArray, bytes);
    const ImportedPicture picture = imported(bytes);
    QCOMPARE(picture.outcome, ImportedPicture::Loaded);
    QCOMPARE(picture.originalSize, QSize(30, 20));
    // Both images are converted to RGB32 first, so the comparison covers the pixels and not the
    // format the decoder picked; PNG and BMP keep the pixels exactly.
    QCOMPARE(picture.image.convertToFormat(QImage::Format_RGB32), gradient(30, 20));

    // A JPEG is read too; its pixels are its encoder's.
    const ImportedPicture jpeg = imported(encoded(gradient(30, 20), "jpeg"));
    QCOMPARE(jpeg.outcome, ImportedPicture::Loaded);
    QCOMPARE(jpeg.image.size(), QSize(30, 20));
}

// 100 x 50 pixels take 20,000 bytes: a limit of 4,000 keeps 44 x 22 of them,
// the same shape.
void TestPictureImport::largePictureScaledDown()
{
    const ImportedPicture picture = imported(encoded(gradient(100, 50), "png"));
    QCOMPARE(picture.outcome, ImportedPicture::ScaledDown);
    QCOMPARE(picture.originalSize, QSize(100, 50));
    QCOMPARE(picture.image.size(), QSize(44, 22));
    // The right edge keeps its red: 252 at the source's last column, within 12 after scaling.
    QVERIFY(qAbs(qRed(picture.image.pixel(43, 0)) - 250) < 12);

    // Wider than a million pixels and two high: the shape Qt's smooth scaling
    // read outside its picture for.
    const ImportedPicture wide
        = imported(bmpHeader(2293762, 2, QByteArray(48, '\x40')), { qint64(64) << 20, qint64(4) << 20 });
    QCOMPARE(wide.outcome, ImportedPicture::ScaledDown);
    QCOMPARE(wide.image.size(), QSize(1048576, 1));
}

void TestPictureImport::headerTooLargeIsNotDecoded()
{
    // 20000 x 20000 claimed by a PNG of 117 bytes: decoding would take 1.6 GB.
    const QByteArray png
        = QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452 00004e20 00004e20 0800000000 c61b19e5"
                              "0000000c49444154 789c6360a00c000000400001 b7347cef 0000000049454e44ae426082");
    // The 1 GiB decode limit lies below what this picture needs, so the outcome is TooLarge, with
    // the size taken from the header alone and no image.
    const ImportedPicture picture = imported(png, { qint64(1) << 30, 4000 });
    QCOMPARE(picture.outcome, ImportedPicture::TooLarge);
    QCOMPARE(picture.originalSize, QSize(20000, 20000));
    QVERIFY(picture.image.isNull());
}

void TestPictureImport::unreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("not a picture");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("GIF") << QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
    // A valid PNG cut off after 40 bytes.
    QTest::newRow("PNG cut short") << encoded(gradient(30, 20), "png").left(40);
}

void TestPictureImport::unreadable()
{
    QFETCH(QByteArray, bytes);
    const ImportedPicture picture = imported(bytes);
    QCOMPARE(picture.outcome, ImportedPicture::Unreadable);
    QVERIFY(picture.image.isNull());
    // Each row must also leave a non-empty error message.
    QVERIFY(!picture.error.isEmpty());
}

// A FIFO would block the reader until someone writes to it.
void TestPictureImport::specialFilesAreNotRead()
{
    const QString fifo = dir.filePath("picture.png");
    // mkfifo returns 0 on success; the FIFO is named .png, so its name alone would let it through.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(readImportedPicture(fifo, kMeasurementPictureLimits).outcome, ImportedPicture::Unreadable);
    const QString png = dir.filePath("real.png");
    // A regular file in the same folder still loads, so the refusal above comes from the file
    // type.
    QVERIFY(writeFileBytes(png, encoded(gradient(3, 2), "png")));
    QCOMPARE(readImportedPicture(png, kMeasurementPictureLimits).outcome, ImportedPicture::Loaded);
}

void TestPictureImport::scaledPictureOfAnyShape_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("bounds");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("result");

    QTest::newRow("into a label") << QSize(200, 100) << QSize(240, 120) << int(Qt::KeepAspectRatio)
                                  << QSize(240, 120);
    // 17000 x 40 scaled by 240 / 17000 gives 240 x 0.56, and the height is kept at 1, not 0.
    QTest::newRow("panorama into a label")
        << QSize(17000, 40) << QSize(240, 120) << int(Qt::KeepAspectRatio) << QSize(240, 1);
    QTest::newRow("two million wide into a label")
        << QSize(2000000, 2) << QSize(240, 120) << int(Qt::KeepAspectRatio) << QSize(240, 1);
    QTest::newRow("to a megapixel row")
        << QSize(2293762, 2) << QSize(1048576, 1) << int(Qt::IgnoreAspectRatio) << QSize(1048576, 1);
    // 3 x 1500000 brought down to 1000 high gives a width of 0.002, kept at 1.
    QTest::newRow("tall to a thousand")
        << QSize(3, 1500000) << QSize(1000, 1000) << int(Qt::KeepAspectRatio) << QSize(1, 1000);
    // A bound of zero width gives an empty image, and the pixel check below is skipped.
    QTest::newRow("empty bounds") << QSize(20, 20) << QSize(0, 10) << int(Qt::KeepAspectRatio) << QSize(0, 0);
}

void TestPictureImport::scaledPictureOfAnyShape()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, bounds);
    QFETCH(int, mode);
    QFETCH(QSize, result);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    const QImage scaled = scaledPicture(image, bounds, Qt::AspectRatioMode(mode));
    QCOMPARE(scaled.size(), result);
    if (!result.isEmpty())
        QCOMPARE(scaled.pixel(result.width() - 1, result.height() - 1), qRgb(10, 200, 30));
}

QTEST_MAIN(TestPictureImport)
#include "tst_pictureimport.moc"
