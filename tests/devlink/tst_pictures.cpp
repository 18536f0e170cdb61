// Stored-picture transfers and screenshots: only pictures that arrive whole (the bytes their
// header announced, and a BMP header that fits them) are handed on; the others are asked
// for again, then reported.
#include "bmpcheck.h"
#include "logcapture.h"
#include "openhandle.h"
#include "picturereceiver.h"
#include "screenshotexchange.h"
#include "testframes.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using namespace TestFrames;

Q_DECLARE_METATYPE(TransferResult)
Q_DECLARE_METATYPE(BmpProblem)

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Data of a stored-picture header (after the command byte).
QByteArray headerData(quint8 state, int number, quint32 size)
{
    return hex("10") + char(state) + word(number) + bigEndian32(size);
}

QByteArray chunkData(const QByteArray &bytes)
{
    return hex("20") + bytes;
}

QByteArray screenshotHeader(quint8 state, const QByteArray &name, quint32 size)
{
    QByteArray field = name.left(20);
    field.append(QByteArray(20 - field.size(), '\0'));
    return shortFrame(0x32, hex("10") + char(state) + field + bigEndian32(size));
}

// A real BMP file of the given size and depth, filled with one colour per seed.
QByteArray bmp(int width, int height, int seed, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 40 % 360, 200, 200));
    image = image.convertToFormat(format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The same file claiming other dimensions in its information header.
QByteArray claiming(QByteArray file, qint32 width, qint32 height)
{
    qToLittleEndian(width, file.data() + 18);
    qToLittleEndian(height, file.data() + 22);
    return file;
}

// Picture `number` as the instrument sends it: searching, follows, then chunks of 200.
QList<QByteArray> pictureData(int number, const QByteArray &file)
{
    QList<QByteArray> data { headerData(1, number, 0), headerData(2, number, quint32(file.size())) };
    for (int at = 0; at < file.size(); at += 200)
        data.append(chunkData(file.mid(at, 200)));
    return data;
}

const QByteArray kFive = bmp(20, 10, 5);
const QByteArray kSix = bmp(4, 3, 6);
const QByteArray kNine = bmp(9, 9, 9, QImage::Format_Indexed8);
const QByteArray kEnd = headerData(3, 0, 0);

struct Played
{
    QStringList requests;
    int finishes = 0;
};

// "P5" picture 5 whole, "P5-" picture 5 with its last chunk lost, "P5+" with one chunk too
// many, "P5d2" with its chunk 2 (from 0) damaged on the line, "F5" picture 5 with its picture
// header lost (searched, then chunks), "U5" with both headers lost, "E" end header, "N" no
// pictures, "D" a damaged frame, "S"/"s" a stall with and without frames, "X" the port closed.
// A short frame around response data: header, length, command, data, sum.
constexpr int kFrameOverhead = 6;

Played play(PictureDownload &download, const QString &script, const QMap<int, QByteArray> &files)
{
    Played played;
    const auto take = [&played](const PictureEvents_T &events) {
        if (!events.request.isEmpty())
            played.requests << QString::fromLatin1(events.request.toHex(' '));
        played.finishes += events.finished ? 1 : 0;
    };
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int number = token.mid(1).section(QRegularExpression("[-+d]"), 0, 0).toInt();
        QList<QByteArray> data = pictureData(number, files.value(number));
        const QByteArray damaged; // stands for a frame that failed its checks
        int damagedSize = -1; // the size of that frame
        switch (token.at(0).toLatin1()) {
        case 'P':
            if (token.endsWith('-'))
                data.removeLast();
            if (token.endsWith('+'))
                data.append(chunkData("xyz"));
            if (token.contains('d')) {
                QByteArray &chunk = data[2 + token.section('d', 1).toInt()];
                damagedSize = chunk.size() + kFrameOverhead;
                chunk = damaged;
            }
            break;
        case 'F':
            data.removeAt(1);
            break;
        case 'U':
            data = data.mid(2);
            break;
        case 'E':
            data = { kEnd };
            break;
        case 'N':
            data = { headerData(0xFF, 0, 0) };
            break;
        case 'D':
            download.noteDamage({});
            continue;
        case 'S':
        case 's':
            take(download.stalled(token == "S"));
            continue;
        case 'X':
            take(download.interrupt(InterruptCause::Disconnected));
            continue;
        }
        for (const QByteArray &frame : data) {
            if (frame.isEmpty())
                download.noteDamage(FrameCodec::Damage { damagedSize });
            else
                take(download.accept(frame));
        }
    }
    return played;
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
        QObject::connect(&handle, &SerialHandle::transferFinished, [this](const TransferOutcome_T &outcome) {
            events.append(QStringLiteral("finished %1 of %2").arg(outcome.received).arg(outcome.expected));
        });
        QObject::connect(&handle, &SerialHandle::screenshotFailed,
            [this](int problem) { events.append(QStringLiteral("screenshot failed %1").arg(problem)); });
    }
    QStringList events;
};

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsAStoredPictureTransfer();
    void endsAsTheFramesSay_data();
    void endsAsTheFramesSay();
    void attemptsThatDisagreeAreNotJoined();
    void screenshotThatStopsIsGivenUp();
    void interruptedTransferSaysWhereItStopped_data();
    void interruptedTransferSaysWhereItStopped();
    void keepsNoMoreThanAnnounced();
    void answersNothingOutstanding();
    void receivesScreenshotBesideStoredPictures();
    void refusesScreenshotsThatAreNotWhole_data();
    void refusesScreenshotsThatAreNotWhole();
    void checksBmpHeadersBeforeDecoding_data();
    void checksBmpHeadersBeforeDecoding();
    void computesProgressIn64Bits_data();
    void computesProgressIn64Bits();
    void logsShortPictureHeader();
    void repairsScreenshotColourTable_data();
    void repairsScreenshotColourTable();
};

void TestPictures::initTestCase()
{
    qRegisterMetaType<TransferOutcome_T>();
}

// Through the connection: the signals of a transfer of pictures 5 and 6, in their order.
void TestPictures::reportsAStoredPictureTransfer()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    PictureSignals spy(handle);
    QVERIFY(handle.send(hex("33 01 01")));
    QByteArray frames;
    for (const QByteArray &data : pictureData(5, kFive) + pictureData(6, kSix))
        frames += shortFrame(0x33, data);
    feed(handle, frames.left(500));
    feed(handle, frames.mid(500) + shortFrame(0x33, kEnd));

    QCOMPARE(handle.pictureNumbers(), (QList<int> { 5, 6 }));
    QCOMPARE(handle.pictures(), (QList<QByteArray> { kFive, kSix }));
    QStringList expected { "msg '正在检索编号5 的图片'", "percent 1",
        "msg '正在读取编号5 的图片（第 1 张）'" };
    for (int at = 200; at < kFive.size(); at += 200)
        expected << QStringLiteral("percent %1").arg(at * 100 / kFive.size());
    expected << "percent 100"
             << "msg '正在检索编号6 的图片'"
             << "percent 1"
             << "msg '正在读取编号6 的图片（第 2 张）'"
             << "percent 100"
             << "pic 2 ''"
             << "percent 100"
             << "msg '     '"
             << "finished 2 of 2";
    QCOMPARE(spy.events, expected);
}

void TestPictures::endsAsTheFramesSay_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("askedAgain");
    QTest::addColumn<TransferResult>("result");
    QTest::addColumn<QList<int>>("whole");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QList<int>>("refused");

    const QString all = QStringLiteral("330101");
    const auto complete = TransferResult::Complete;
    const QList<int> none;
    QTest::newRow("clean transfer") << all << "P5 P6 P9 E" << QStringList() << complete
                                    << QList<int> { 5, 6, 9 } << none << none;
    QTest::newRow("chunk lost") << all << "P5 P6- P9 E P6 E" << QStringList { "33 02 00 06 00 06" }
                                << complete << QList<int> { 5, 6, 9 } << none << none;
    // Bytes past the announced size may be the next picture's, whose headers were lost.
    QTest::newRow("more bytes than announced: everything again")
        << all << "P5+ P6 E P5 P6 E" << QStringList { "33 01 01" } << complete << QList<int> { 5, 6 } << none
        << none;
    // Its number comes from the header that said it was searched for.
    // Damaged in the first round, its picture header lost in the second, whole in the third:
    // received, and not asked for a fourth time.
    QTest::newRow("whole in the third round")
        << all << "P5d2 E F5 E P5 E" << QStringList { "33 02 00 05 00 05", "33 02 00 05 00 05" } << complete
        << QList<int> { 5 } << none << none;
    QTest::newRow("picture header lost") << all << "P5 F6 P9 E P6 E" << QStringList { "33 02 00 06 00 06" }
                                         << complete << QList<int> { 5, 9, 6 } << none << none;
    QTest::newRow("both headers lost: everything again, kept once")
        << all << "P5 U6 E P5 P6 E" << QStringList { "33 01 01" } << complete << QList<int> { 5, 6 } << none
        << none;
    QTest::newRow("neighbours asked for together")
        << all << "P5- P6- P9 E P5 P6 E" << QStringList { "33 02 00 05 00 06" } << complete
        << QList<int> { 5, 6, 9 } << none << none;
    // The second attempt loses another chunk: together the two make the picture whole.
    QTest::newRow("chunks damaged in two attempts")
        << all << "P5d1 P6 E P5d3 E" << QStringList { "33 02 00 05 00 05" } << complete << QList<int> { 5, 6 }
        << none << none;
    // The chunk size is known from the first attempt, so even the first chunk leaves its hole.
    // The last chunk's damage may have taken the next picture's headers with it: every picture
    // is asked for again.
    QTest::newRow("last chunk damaged, then the first")
        << all << "P5d3 E P5d0 E" << QStringList { "33 01 01" } << complete << QList<int> { 5 } << none
        << none;
    QTest::newRow("last chunk damaged when asked again, then the first")
        << all << "P5d1 E P5d3 E" << QStringList { "33 02 00 05 00 05" } << complete << QList<int> { 5 }
        << none << none;
    QTest::newRow("the same chunk damaged every time")
        << all << "P5d2 E P5d2 E P5d2 E P5d2 E"
        << QStringList { "33 02 00 05 00 05", "33 02 00 05 00 05", "33 02 00 05 00 05" }
        << TransferResult::Incomplete << none << QList<int> { 5 } << none;
    QTest::newRow("still short after three rounds")
        << all << "P5 P6- E P6- E P6- E P6- E"
        << QStringList { "33 02 00 06 00 06", "33 02 00 06 00 06", "33 02 00 06 00 06" }
        << TransferResult::Incomplete << QList<int> { 5 } << QList<int> { 6 } << none;
    QTest::newRow("header claims 16000 x 16000 pixels")
        << all << "P5 P7 E" << QStringList() << complete << QList<int> { 5 } << none << QList<int> { 7 };
    QTest::newRow("no pictures") << all << "N" << QStringList() << complete << none << none << none;
    // Without the end header nobody knows whether more pictures follow: every one is asked for
    // again, and the one already whole is not taken twice.
    QTest::newRow("end header lost, frames came")
        << all << "P5 S P5 E" << QStringList { "33 01 01" } << complete << QList<int> { 5 } << none << none;
    // The first answer's opening frames were all damaged, then the instrument paused past the
    // stall time: the rest of that answer, beginning with the search for picture 6, comes in
    // answer to the request sent after the stall. It cannot end the transfer, picture 5 is
    // not in it; the answer after it has every picture.
    QTest::newRow("rest of the earlier answer after a stall, first picture never seen")
        << all << "D D S P6 P9 E P5 P6 P9 E" << QStringList { "33 01 01", "33 01 01" } << complete
        << QList<int> { 6, 9, 5 } << none << none;
    // The first picture seen once, an answer after a stall beginning with its search is whole.
    QTest::newRow("whole answer after a stall, first picture known")
        << all << "P5 P6- S P5 P6 E" << QStringList { "33 01 01" } << complete << QList<int> { 5, 6 } << none
        << none;
    QTest::newRow("instrument falls silent")
        << all << "P5 P6- s" << QStringList() << TransferResult::Interrupted << QList<int> { 5 }
        << QList<int> { 6 } << none;
    QTest::newRow("port closed") << all << "P5 P6- X" << QStringList() << TransferResult::Interrupted
                                 << QList<int> { 5 } << QList<int> { 6 } << none;
    QTest::newRow("range request") << "330200050006"
                                   << "P5 P6 E" << QStringList() << complete << QList<int> { 5, 6 } << none
                                   << none;
    QTest::newRow("picture outside the range asked for")
        << "330200050006"
        << "P5 P8 P6 E" << QStringList() << complete << QList<int> { 5, 6 } << none << none;
}

void TestPictures::endsAsTheFramesSay()
{
    QFETCH(QString, request);
    QFETCH(QString, script);
    QFETCH(QStringList, askedAgain);
    QFETCH(TransferResult, result);
    QFETCH(QList<int>, whole);
    QFETCH(QList<int>, missing);
    QFETCH(QList<int>, refused);

    const QMap<int, QByteArray> files { { 5, kFive }, { 6, kSix }, { 7, claiming(kSix, 16000, 16000) },
        { 8, kNine }, { 9, kNine } };
    PictureDownload download;
    download.start(QByteArray::fromHex(request.toLatin1()));
    const Played played = play(download, script, files);
    QCOMPARE(played.requests, askedAgain);
    QCOMPARE(played.finishes, 1);
    const TransferOutcome_T &outcome = download.outcome();
    QCOMPARE(outcome.kind, TransferKind::Pictures);
    QCOMPARE(outcome.result, result);
    QCOMPARE(download.pictureNumbers(), whole);
    QCOMPARE(outcome.received, whole.size());
    QCOMPARE(outcome.missing, missing);
    QCOMPARE(outcome.refused, refused);
    QCOMPARE(download.pictures().size(), whole.size());
    for (int i = 0; i < whole.size(); ++i)
        QCOMPARE(download.pictures().at(i), files.value(whole.at(i)));
}

// A screenshot that stops coming is given up once no byte came for the stall time, not before;
// one that ended whole is not touched.
void TestPictures::screenshotThatStopsIsGivenUp()
{
    const QByteArray screen = bmp(10, 10, 3);
    const auto frame = [](const QByteArray &bytes) { return *FrameCodec::parseFrame(bytes); };
    const FrameCodec::Frame start = frame(screenshotHeader(1, "s.bmp", quint32(screen.size())));
    const FrameCodec::Frame end = frame(screenshotHeader(2, "s.bmp", quint32(screen.size())));
    const auto chunk = [](const QByteArray &bytes) { return FrameCodec::Frame { 0x32, chunkData(bytes) }; };
    QVERIFY(ScreenshotExchange::isStart(start));
    QVERIFY(!ScreenshotExchange::isStart(end));

    ScreenshotExchange cutOff;
    cutOff.setStallMs(3000);
    cutOff.start(0);
    cutOff.frame(start, 0);
    cutOff.frame(chunk(screen.left(100)), 1000);
    QVERIFY(!cutOff.tick(3999).finished);
    QVERIFY(cutOff.tick(4000).finished);
    QCOMPARE(cutOff.outcome().result, TransferResult::Interrupted);
    QCOMPARE(cutOff.outcome().cause, InterruptCause::Stalled);
    QCOMPARE(cutOff.problem(), ScreenshotReceiver::Problem::Short);
    QVERIFY(cutOff.bytes().isEmpty());
    QCOMPARE(cutOff.deadline(), kNoDeadline);

    ScreenshotExchange whole;
    whole.setStallMs(3000);
    whole.start(0);
    whole.frame(start, 0);
    QCOMPARE(whole.frame(chunk(screen), 10).percent, 100);
    const ExchangeStep_T ended = whole.frame(end, 20);
    QVERIFY(ended.finished);
    QVERIFY(whole.outcome().isComplete());
    QCOMPARE(whole.problem(), ScreenshotReceiver::Problem::None);
    QVERIFY(!whole.tick(9000).finished);
    QCOMPARE(whole.bytes(), screen);
}

// Cut off before the end header, a transfer cannot know whether more pictures follow: it says
// after which picture it stopped. One that saw its end knows.
void TestPictures::interruptedTransferSaysWhereItStopped_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("moreMayFollow");
    QTest::addColumn<int>("stoppedAfter");
    QTest::addColumn<QList<int>>("missing");
    const QString all = QStringLiteral("330101");
    QTest::newRow("all, after two pictures") << all << "P5 P6 P9- X" << true << 9 << QList<int> { 9 };
    QTest::newRow("all, before the first") << all << "X" << true << -1 << QList<int>();
    QTest::newRow("range, after the first") << "330200050009"
                                            << "P5 P6- X" << true << 6 << QList<int> { 6 };
    QTest::newRow("the end came, a picture was short")
        << all << "P5 P6- E s" << false << -1 << QList<int> { 6 };
}

void TestPictures::interruptedTransferSaysWhereItStopped()
{
    QFETCH(QString, request);
    QFETCH(QString, script);
    QFETCH(bool, moreMayFollow);
    QFETCH(int, stoppedAfter);
    QFETCH(QList<int>, missing);
    const QMap<int, QByteArray> files { { 5, kFive }, { 6, kSix }, { 9, kNine } };
    PictureDownload download;
    download.start(QByteArray::fromHex(request.toLatin1()));
    play(download, script, files);
    QVERIFY(!download.isRunning());
    QCOMPARE(download.outcome().result, TransferResult::Interrupted);
    QCOMPARE(download.outcome().moreMayFollow, moreMayFollow);
    QCOMPARE(download.outcome().stoppedAfter, stoppedAfter);
    QCOMPARE(download.outcome().missing, missing);
}

// Asked again, the instrument sends other bytes under the number (the picture was replaced):
// the two attempts are not joined, the later one counts.
void TestPictures::attemptsThatDisagreeAreNotJoined()
{
    const QByteArray other = bmp(20, 10, 55);
    QCOMPARE(other.size(), kFive.size());
    PictureDownload download;
    download.start(hex("33 01 01"));
    const auto attempt = [&download](const QByteArray &file, int damagedChunk) {
        QList<QByteArray> data = pictureData(5, file);
        PictureEvents_T last;
        for (int i = 0; i < data.size(); ++i) {
            if (i == 2 + damagedChunk)
                download.noteDamage(FrameCodec::Damage { data.at(i).size() + kFrameOverhead });
            else
                last = download.accept(data.at(i));
        }
        return download.accept(kEnd);
    };
    QCOMPARE(attempt(kFive, 1).request, hex("33 02 00 05 00 05"));
    QCOMPARE(attempt(other, 3).request, hex("33 02 00 05 00 05"));
    QVERIFY(attempt(other, 99).finished);
    QCOMPARE(download.pictures(), QList<QByteArray> { other });
}

// An endless stream of chunks for one picture neither grows it nor makes it whole.
void TestPictures::keepsNoMoreThanAnnounced()
{
    PictureDownload download;
    download.start(hex("33 01 01"));
    download.accept(headerData(2, 5, 100));
    const QByteArray chunk = chunkData(QByteArray(240, 'x'));
    int progress = 0;
    for (int i = 0; i < 20000; ++i)
        progress += download.accept(chunk).progress ? 1 : 0;
    QCOMPARE(progress, 0);
    const PictureEvents_T end = download.accept(kEnd);
    QCOMPARE(end.request, hex("33 01 01"));
    QVERIFY(download.pictures().isEmpty());
}

void TestPictures::answersNothingOutstanding()
{
    PictureDownload idle;
    for (const QByteArray &data : pictureData(5, kFive) + QList<QByteArray> { kEnd, headerData(0xFF, 0, 0) })
        QVERIFY(idle.accept(data).ignored);

    PictureDownload download;
    download.start(hex("33 01 01"));
    QCOMPARE(play(download, "P5 E E P6 E N", { { 5, kFive }, { 6, kSix } }).finishes, 1);
    QCOMPARE(download.pictureNumbers(), QList<int> { 5 });
}

void TestPictures::receivesScreenshotBesideStoredPictures()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QVERIFY(handle.send(hex("33 01 01")));
    feed(handle,
        shortFrame(0x33, headerData(2, 5, quint32(kSix.size())))
            + shortFrame(0x33, chunkData(kSix.left(20))));
    PictureSignals spy(handle);
    const QByteArray screen = bmp(10, 10, 3);
    feed(handle,
        screenshotHeader(1, "screen01.bmp", quint32(screen.size()))
            + shortFrame(0x32, chunkData(screen.left(100))));
    feed(handle,
        shortFrame(0x32, chunkData(screen.mid(100, 200))) + shortFrame(0x32, chunkData(screen.mid(300))));
    feed(handle, screenshotHeader(2, "screen01.bmp", quint32(screen.size())));
    feed(handle, shortFrame(0x33, chunkData(kSix.mid(20))) + shortFrame(0x33, kEnd));

    QCOMPARE(handle.screenshotBuffer(), screen);
    QCOMPARE(handle.screenshotName(), QStringLiteral("screen01.bmp"));
    QCOMPARE(handle.pictures(), QList<QByteArray> { kSix });
    const QStringList expected { "percent 1", QStringLiteral("percent %1").arg(100 * 100 / screen.size()),
        QStringLiteral("percent %1").arg(300 * 100 / screen.size()), "percent 100", "pic 1 ''", "percent 100",
        "percent 100", "pic 2 'screen01.bmp'", "percent 100", "msg '     '", "finished 1 of 1" };
    QCOMPARE(spy.events, expected);
}

void TestPictures::refusesScreenshotsThatAreNotWhole_data()
{
    QTest::addColumn<QByteArray>("announced"); // what the header's size and the chunks make
    QTest::addColumn<int>("announcedSize");
    QTest::addColumn<int>("problem");
    // 64 x 64 at 8 bits, as the instrument's pictures: 1,078 header and colour bytes, 4,096 pixel bytes.
    QImage indexed(64, 64, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    indexed.fill(7);
    QByteArray screen;
    QBuffer buffer(&screen);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "BMP");
    QTest::newRow("a chunk lost") << screen.left(4974) << screen.size()
                                  << int(ScreenshotReceiver::Problem::Short);
    QTest::newRow("more than announced") << screen << 4974 << int(ScreenshotReceiver::Problem::Long);
    QTest::newRow("16000 x 16000 pixels claimed")
        << claiming(screen, 16000, 16000) << screen.size() << int(ScreenshotReceiver::Problem::TooLarge);
    QTest::newRow("no BMP file") << QByteArray(5174, 'x') << 5174
                                 << int(ScreenshotReceiver::Problem::NotPicture);
    QTest::newRow("size past any screen")
        << screen << 0x7FFFFFFF << int(ScreenshotReceiver::Problem::TooLarge);
}

void TestPictures::refusesScreenshotsThatAreNotWhole()
{
    QFETCH(QByteArray, announced);
    QFETCH(int, announcedSize);
    QFETCH(int, problem);
    OpenHandle link;
    SerialHandle &handle = link.handle;
    QSignalSpy finished(&handle, &SerialHandle::updatePic);
    QSignalSpy failed(&handle, &SerialHandle::screenshotFailed);
    feed(handle, screenshotHeader(1, "screen.bmp", quint32(announcedSize)));
    for (int at = 0; at < announced.size(); at += 200)
        feed(handle, shortFrame(0x32, chunkData(announced.mid(at, 200))));
    feed(handle, screenshotHeader(2, "screen.bmp", quint32(announcedSize)));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), problem);
    QVERIFY(handle.screenshotBuffer().size() <= 5174);
}

void TestPictures::checksBmpHeadersBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<BmpProblem>("problem");
    QTest::addColumn<QSize>("size");
    const QByteArray rgb = bmp(20, 10, 1);
    QTest::newRow("32 bits") << rgb << BmpProblem::None << QSize(20, 10);
    QTest::newRow("24 bits") << bmp(7, 5, 1, QImage::Format_RGB888) << BmpProblem::None << QSize(7, 5);
    QTest::newRow("8 bits with colour table")
        << bmp(9, 4, 1, QImage::Format_Indexed8) << BmpProblem::None << QSize(9, 4);
    QTest::newRow("rows stored top down") << claiming(rgb, 20, -10) << BmpProblem::None << QSize(20, 10);
    QTest::newRow("last pixel row cut off")
        << rgb.left(rgb.size() - 1) << BmpProblem::Truncated << QSize(20, 10);
    QTest::newRow("16000 x 16000 in a few bytes")
        << claiming(rgb, 16000, 16000) << BmpProblem::TooLarge << QSize(16000, 16000);
    QTest::newRow("just over 64 MB decoded")
        << claiming(rgb, 4097, 4096) << BmpProblem::TooLarge << QSize(4097, 4096);
    QTest::newRow("both sides near 2^31")
        << claiming(rgb, 0x7FFFFFFF, -0x7FFFFFFF) << BmpProblem::TooLarge << QSize(0x7FFFFFFF, 0x7FFFFFFF);
    QTest::newRow("no width") << claiming(rgb, 0, 10) << BmpProblem::NotBmp << QSize();
    QTest::newRow("not BM") << QByteArray("XM") + rgb.mid(2) << BmpProblem::NotBmp << QSize();
    QTest::newRow("headers cut") << rgb.left(53) << BmpProblem::NotBmp << QSize();
}

void TestPictures::checksBmpHeadersBeforeDecoding()
{
    QFETCH(QByteArray, file);
    QFETCH(BmpProblem, problem);
    QFETCH(QSize, size);
    const BmpCheck_T check = checkBmp(file);
    QCOMPARE(check.problem, problem);
    if (size.isValid())
        QCOMPARE(QSize(check.width, check.height), size);
    // What passes decodes to what the header said.
    if (check.isOk())
        QCOMPARE(QImage::fromData(file, "BMP").size(), size);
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
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QVERIFY(handle.send(hex("33 01 01")));
    PictureSignals spy(handle);
    LogCapture log;
    const QByteArray frame = shortFrame(0x33, hex("10 02 00 05 00 00 01"));
    feed(handle, frame);
    QCOMPARE(log.lines(), QStringList { QStringLiteral("收到未通过和检验数据 ") + frame.toHex().toUpper() });
    QCOMPARE(spy.events, QStringList());
    QCOMPARE(handle.pictureNumbers(), QList<int>());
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
    QByteArray bmp(size, '\0');
    for (int i = 0; i < size; ++i)
        bmp[i] = char(i * 7);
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
