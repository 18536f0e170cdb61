#include "feed.h"
#include "logcapture.h"
#include "picturereceiver.h"
#include "serialhandle.h"
#include "testframes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace TestFrames;

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

QByteArray pictureHeader(quint8 state, int number, quint32 size)
{
    QByteArray data = hex("10");
    data.append(char(state));
    data.append(char(number >> 8));
    data.append(char(number & 0xFF));
    return shortFrame(0x33, data + bigEndian32(size));
}

QByteArray pictureChunk(const QByteArray &bytes)
{
    return bytes.size() > 250 ? longFrame(0x33, hex("20") + bytes) : shortFrame(0x33, hex("20") + bytes);
}

QByteArray screenshotHeader(quint8 state, const QByteArray &name, quint32 size)
{
    QByteArray field = name.left(20);
    field.append(QByteArray(20 - field.size(), '\0'));
    QByteArray data = hex("10");
    data.append(char(state));
    return shortFrame(0x32, data + field + bigEndian32(size));
}

QByteArray screenshotChunk(const QByteArray &bytes)
{
    return shortFrame(0x32, hex("20") + bytes);
}

// Every signal of the picture transfer, in the order they came.
class PictureSignals
{
public:
    explicit PictureSignals(SerialHandle &handle)
    {
        QObject::connect(&handle, &SerialHandle::updatePic, [this](int arg, const QString &s) {
            events.append(QStringLiteral("pic %1 '%2'").arg(arg).arg(s));
        });
        QObject::connect(&handle, &SerialHandle::updatePicPercent,
            [this](int arg) { events.append(QStringLiteral("percent %1").arg(arg)); });
        QObject::connect(&handle, &SerialHandle::printMsg,
            [this](const QString &s) { events.append(QStringLiteral("msg '%1'").arg(s)); });
        QObject::connect(&handle, &SerialHandle::infoMessage,
            [this](const QString &s) { events.append(QStringLiteral("info '%1'").arg(s)); });
    }
    QStringList events;
};

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void receivesThreeStoredPictures();
    void endHeaderWithEmptyBufferAddsNoPicture();
    void reportsNoPicturesOnly();
    void reportsChunkProgress();
    void computesProgressIn64Bits_data();
    void computesProgressIn64Bits();
    void logsShortPictureHeader();
    void receivesScreenshotBesideStoredPictures();
    void clearPictureStateEmptiesLists();
    void repairsScreenshotColourTable_data();
    void repairsScreenshotColourTable();
};

void TestPictures::receivesThreeStoredPictures()
{
    SerialHandle handle(QStringLiteral("link"));
    PictureSignals spy(handle);
    const QByteArray five = pattern(300, 1);
    const QByteArray six = pattern(40, 2);
    const QByteArray nine = pattern(120, 3);

    feed(handle, pictureHeader(1, 5, 0) + pictureHeader(2, 5, 300) + pictureChunk(five.left(200)));
    feed(handle, pictureChunk(five.mid(200)));
    feed(handle, pictureHeader(1, 6, 0) + pictureHeader(2, 6, 40) + pictureChunk(six));
    feed(handle,
        pictureHeader(1, 7, 0) + pictureHeader(1, 8, 0) + pictureHeader(2, 9, 120) + pictureChunk(nine));
    feed(handle, pictureHeader(3, 9, 0));

    QCOMPARE(handle.pictureNumbers(), (QList<int> { 5, 6, 9 }));
    QCOMPARE(handle.pictures(), (QList<QByteArray> { five, six, nine }));
    const QStringList expected { "msg '正在检索编号5 的图片'", "percent 1", "msg '正在读取编号5 的图片'",
        "percent 66", "percent 100", "msg '正在检索编号6 的图片'", "percent 1", "msg '正在读取编号6 的图片'",
        "percent 100", "msg '正在检索编号7 的图片'", "msg '正在检索编号8 的图片'", "percent 1",
        "msg '正在读取编号9 的图片'", "percent 100", "pic 2 ''", "percent 100", "msg '     '" };
    QCOMPARE(spy.events, expected);
}

void TestPictures::endHeaderWithEmptyBufferAddsNoPicture()
{
    SerialHandle handle(QStringLiteral("link"));
    feed(handle, pictureHeader(2, 5, 10) + pictureChunk(pattern(10, 4)) + pictureHeader(2, 6, 0));
    feed(handle, pictureHeader(3, 6, 0));
    QCOMPARE(handle.pictureNumbers(), (QList<int> { 5, 6 }));
    QCOMPARE(handle.pictures(), (QList<QByteArray> { pattern(10, 4) }));
}

void TestPictures::reportsNoPicturesOnly()
{
    SerialHandle handle(QStringLiteral("link"));
    feed(handle, pictureHeader(2, 5, 10) + pictureChunk(pattern(10, 4)));
    PictureSignals spy(handle);
    feed(handle, pictureHeader(0xFF, 0, 0));
    QCOMPARE(spy.events, QStringList { "info '设备上没有图片！'" });
    QCOMPARE(handle.pictureNumbers(), QList<int> { 5 });
    QCOMPARE(handle.pictures(), QList<QByteArray>());
}

void TestPictures::reportsChunkProgress()
{
    SerialHandle handle(QStringLiteral("link"));
    feed(handle, pictureHeader(2, 1, 40000) + pictureChunk(pattern(4000, 5)));
    PictureSignals spy(handle);
    feed(handle, pictureChunk(pattern(6000, 6)));
    QCOMPARE(spy.events, QStringList { "percent 25" });
}

void TestPictures::computesProgressIn64Bits_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<int>("percent");
    QTest::newRow("quarter") << qint64(10000) << qint64(40000) << 25;
    QTest::newRow("x100 past 32 bits") << qint64(30000000) << qint64(40000000) << 75;
    QTest::newRow("largest announced size") << qint64(0x7FFFFFFF) << qint64(0xFFFFFFFF) << 49;
    QTest::newRow("nothing announced") << qint64(500) << qint64(0) << 0;
}

void TestPictures::computesProgressIn64Bits()
{
    QFETCH(qint64, received);
    QFETCH(qint64, announced);
    QFETCH(int, percent);
    QCOMPARE(progressPercent(received, announced), percent);
}

void TestPictures::logsShortPictureHeader()
{
    SerialHandle handle(QStringLiteral("link"));
    PictureSignals spy(handle);
    LogCapture log;
    const QByteArray frame = shortFrame(0x33, hex("10 02 00 05 00 00 01"));
    feed(handle, frame);
    QCOMPARE(log.lines(), QStringList { QStringLiteral("收到未通过和检验数据 ") + frame.toHex().toUpper() });
    QCOMPARE(spy.events, QStringList());
    QCOMPARE(handle.pictureNumbers(), QList<int>());
}

void TestPictures::receivesScreenshotBesideStoredPictures()
{
    SerialHandle handle(QStringLiteral("link"));
    feed(handle, pictureHeader(2, 5, 20) + pictureChunk(pattern(8, 7)));
    PictureSignals spy(handle);
    const QByteArray screen = pattern(400, 8);
    feed(handle, screenshotHeader(1, "screen01.bmp", 400) + screenshotChunk(screen.left(100)));
    feed(handle, screenshotChunk(screen.mid(100, 200)) + screenshotChunk(screen.mid(300)));
    feed(handle, screenshotHeader(2, "screen01.bmp", 400));
    feed(handle, pictureChunk(pattern(12, 9)) + pictureHeader(3, 5, 0));

    QCOMPARE(handle.screenshotBuffer(), screen);
    QCOMPARE(handle.screenshotName(), QStringLiteral("screen01.bmp"));
    QCOMPARE(handle.pictures(), QList<QByteArray> { pattern(8, 7) + pattern(12, 9) });
    const QStringList expected { "percent 1", "percent 25", "percent 75", "percent 100", "pic 1 ''",
        "percent 100", "percent 100", "pic 2 'screen01.bmp'", "percent 100", "msg '     '" };
    QCOMPARE(spy.events, expected);
}

void TestPictures::clearPictureStateEmptiesLists()
{
    SerialHandle handle(QStringLiteral("link"));
    feed(handle,
        pictureHeader(2, 5, 10) + pictureChunk(pattern(10, 4)) + pictureHeader(2, 6, 10)
            + pictureChunk(pattern(4, 1)));
    handle.clearPictureState();
    feed(handle, pictureHeader(3, 6, 0));
    QCOMPARE(handle.pictureNumbers(), QList<int>());
    QCOMPARE(handle.pictures(), QList<QByteArray>());
}

void TestPictures::repairsScreenshotColourTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("repaired");
    QTest::newRow("smallest full image") << 4151 << true;
    QTest::newRow("one byte short") << 4150 << false;
}

void TestPictures::repairsScreenshotColourTable()
{
    QFETCH(int, size);
    QFETCH(bool, repaired);
    QByteArray bmp = pattern(size, 0);
    const QByteArray entry = hex("10 20 30 00");
    bmp.replace(54, 4, entry);
    bmp.replace(54 + 255 * 4, 4, hex("01 02 03 04"));

    LogCapture log;
    const QByteArray result = repairScreenshotColours(bmp);
    QCOMPARE(result.size(), bmp.size());
    if (!repaired) {
        QCOMPARE(result, bmp);
        QCOMPARE(log.lines(), QStringList { QStringLiteral("pic 文件结构异常") });
        return;
    }
    QCOMPARE(result.mid(54, 4).toHex(), QByteArray("20301000"));
    QCOMPARE(result.mid(54 + 255 * 4, 4).toHex(), QByteArray("02030104"));
    // Headers before the table and pixels after it stay as they were.
    QCOMPARE(result.left(54), bmp.left(54));
    QCOMPARE(result.mid(54 + 1024), bmp.mid(54 + 1024));
    QCOMPARE(log.lines(), QStringList());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
