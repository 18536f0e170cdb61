// The embedded pictures the main program loads by name: present, of the size its buttons
// and labels are laid out for, with an @2x variant that matches, and in colours that show
// on the background they are made for.

#include <QImage>
#include <QtTest>

enum class Ink {
    Light, // white glyph for the dark title bar, orange checked buttons and coloured tiles
    Dark, // grey glyph for white and light grey panels
    Artwork, // a picture of its own (logo, placeholder)
};

Q_DECLARE_METATYPE(Ink)

namespace {

const QString kFolder = QStringLiteral(":/resource/RQ518C/");
// Mean difference allowed between a picture and its @2x variant scaled down.
const double kSameDrawingLimit = 3; // matching drawings differ by under 0.5

QString doubleSizeName(const QString &name)
{
    QString result = name;
    return result.insert(result.lastIndexOf('.'), "@2x");
}

QImage load(const QString &name)
{
    return QImage(kFolder + name).convertToFormat(QImage::Format_ARGB32);
}

int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Lightness range of every visible pixel, including the anti-aliased edges.
QPair<int, int> lightnessRange(const QImage &image)
{
    int lowest = 255, highest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            lowest = qMin(lowest, c.lightness());
            highest = qMax(highest, c.lightness());
        }
    }
    return { lowest, highest };
}

// Mean difference per channel of two images of one size, compared premultiplied, 0..255.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 sum = 0;
    for (int y = 0; y < pa.height(); ++y) {
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
            sum += qAbs(qAlpha(p) - qAlpha(q)) + qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (4.0 * pa.width() * pa.height());
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void comparisonTellsIconsApart();
    void placeholderIsOpaqueWhite();
};

void TestPictures::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("hasDoubleSize");
    QTest::addColumn<Ink>("ink");

    const QSize icon(24, 24);
    const QSize badge(48, 48);
    QTest::newRow("logo") << "ZEPlogo.png" << QSize(104, 40) << true << Ink::Artwork;
    QTest::newRow("app icon") << "htz710.png" << QSize(256, 256) << false << Ink::Artwork;
    QTest::newRow("no picture") << "im_sjqs.png" << QSize(320, 240) << true << Ink::Artwork;
    for (const char *name : { "im_zdz.png", "im_zxz.png", "im_pjz.png", "im_dev.png" })
        QTest::newRow(name) << name << badge << true << Ink::Light;
    for (const char *name :
        { "ic_sx.png", "ic_fd.png", "ic_gb.png", "ic_sj_02.png", "ic_zft_02.png", "ic_zxt_02.png" })
        QTest::newRow(name) << name << icon << true << Ink::Light;
    for (const char *name :
        { "ic_xj.png", "ic_cmm.png", "ic_yd.png", "ic_sc_01.png", "ic_crzp.png", "ic_sc_02.png",
            "ic_sj_01.png", "ic_zft_01.png", "ic_zxt_01.png", "ic_xyb.png", "ic_xx.png", "ic_xs.png" })
        QTest::newRow(name) << name << icon << true << Ink::Dark;
}

void TestPictures::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, hasDoubleSize);
    QFETCH(Ink, ink);

    const QImage image = load(name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), size);
    QVERIFY(inkedPixels(image) > size.width() * size.height() / 50);

    if (hasDoubleSize) {
        const QImage big = load(doubleSizeName(name));
        QVERIFY2(!big.isNull(), qPrintable(doubleSizeName(name)));
        QCOMPARE(big.size(), size * 2);
        // A stale or swapped @2x file would show another picture on high-DPI screens.
        const QImage reduced = big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = meanDifference(image, reduced);
        QVERIFY2(difference < kSameDrawingLimit, qPrintable(QString("@2x differs by %1").arg(difference)));
    }

    if (ink == Ink::Artwork)
        return;
    // Icons sit on the button's own background: their corners must be clear.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
    const QPair<int, int> range = lightnessRange(image);
    if (ink == Ink::Light)
        QVERIFY2(range.first >= 230, qPrintable(QString("darkest visible pixel %1").arg(range.first)));
    else
        QVERIFY2(range.second <= 128, qPrintable(QString("lightest visible pixel %1").arg(range.second)));
}

// The check that an @2x file shows the same drawing must tell two different icons apart.
void TestPictures::comparisonTellsIconsApart()
{
    const QImage minimise = load("ic_sx.png");
    const QImage close = load(doubleSizeName("ic_gb.png"))
                             .scaled(minimise.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(meanDifference(minimise, close) > 2 * kSameDrawingLimit);
}

// The placeholder fills the picture label as a picture of its own, light grey on white.
void TestPictures::placeholderIsOpaqueWhite()
{
    const QImage image = load("im_sjqs.png");
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(image.width() - 1, image.height() - 1), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(image.width() / 2, 0), qRgb(255, 255, 255));
    const QPair<int, int> range = lightnessRange(image);
    QVERIFY(range.first >= 180);
    QVERIFY(range.first < 255);
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
