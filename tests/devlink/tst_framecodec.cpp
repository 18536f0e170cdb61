/*
 * Checks the frame codec and FrameSplitter without a device: the bytes buildFrame writes, the
 * verdict and log line checkFrame gives each slice, and how bursts of any size become slices that
 * parseFrame accepts or rejects. The receive helper feeds each burst to one splitter and parses
 * every slice it returns, as the connection does. Each test uses its own LogCapture and
 * FrameSplitter, so held bytes and log lines never carry from one row to the next. mixedStream and
 * mixedStreamFrames must stay in step, because the cut and chunk tests compare the frames from one
 * against the list in the other.
 */
#include "framecodec.h"
#include "framesplitter.h"
#include "logcapture.h"
#include "testframes.h"

#include <QtTest>

using namespace FrameCodec;
using namespace TestFrames;

namespace {

// Prefixes of the log lines a failed check writes, each followed by a space and the slice in
// upper-case hex (see checksSlices_data); no prefix begins another, so logKinds counts each line
// at most once, and a NoContent slice also logs kSumFailure.
const QString kHeaderFailure = QStringLiteral("收到未通过帧头检验数据");
const QString kLengthFailure = QStringLiteral("收到未通过长度检验数据");
const QString kSumFailure = QStringLiteral("收到未通过和检验数据");

// Two lower-case hex digits of the command, a colon, then the data in hex: AA BB 05 31 01 01 01 9D
// gives "31:0101", so the data holds neither header, length byte, command nor sum.
QString describe(const Frame &frame)
{
    return QString::number(frame.command, 16).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + QString::fromLatin1(frame.data.toHex());
}

// Runs bursts through a splitter and the parser the way the connection does.
QStringList receive(FrameSplitter &splitter, const QList<QByteArray> &bursts)
{
    QStringList frames;
    // Slices that parseFrame rejects leave only their log line behind, so tests see failures
    // through LogCapture, never through this list.
    for (const QByteArray &burst : bursts)
        for (const QByteArray &slice : splitter.feed(burst))
            if (const auto frame = parseFrame(slice))
                frames.append(describe(*frame));
    return frames;
}

// Keeps only the failure kind of each captured line, in log order and without the hex dump, so
// rows can name the failures they expect without spelling out bytes; lines with no known prefix
// are skipped.
QStringList logKinds(const LogCapture &log)
{
    QStringList kinds;
    for (const QString &line : log.lines()) {
        for (const QString &kind : { kHeaderFailure, kLengthFailure, kSumFailure })
            if (line.startsWith(kind))
                kinds.append(kind);
    }
    return kinds;
}

// Sum bytes AA 55: a frame whose own checksum looks like a long-frame header.
QByteArray frameEndingInHeaderPair()
{
    // A splitter that took these sum bytes for a new long header would break or hold back the
    // frame that comes after it.
    return shortFrame(0x33, hex("20") + QByteArray(168, char(0xFF)) + hex("98"));
}

QByteArray mixedStream()
{
    // Short and long frames, AA BB and AA 55 pairs inside data, a long frame with more than 255
    // data bytes and the frame whose sum looks like a header; every frame is valid, so no cut may
    // produce a log line.
    return hex("AA BB 05 31 01 01 01 9D") + shortFrame(0x33, hex("20 AA BB 07 AA 55 01 02 03"))
        + longFrame(0x33, hex("20") + QByteArray(300, char(0x5A)) + hex("AA 55 00 02"))
        + hex("AA BB 04 30 4E 01 E7") + frameEndingInHeaderPair() + shortFrame(0x03, hex("00"));
}

QStringList mixedStreamFrames()
{
    // One entry per frame of mixedStream, in the same order.
    return { "31:0101", "33:20aabb07aa55010203",
        "33:20" + QString(QByteArray(300, char(0x5A)).toHex()) + "aa550002", "30:4e",
        "33:20" + QString("ff").repeated(168) + "98", "03:00" };
}

} // namespace

// Qt Test runs each slot once per row of the table that the _data slot of the same name builds.
class TestFrameCodec : public QObject
{
    Q_OBJECT

private slots:
    void buildsRequestFrames_data();
    void buildsRequestFrames();
    void checksSlices_data();
    void checksSlices();
    void splitsAndParsesBursts_data();
    void splitsAndParsesBursts();
    void releasesRealFramesBehindFalseHeaders_data();
    void releasesRealFramesBehindFalseHeaders();
    void deliversFrameCutAtAnyPositionOnceWhole();
    void deliversFramesCutIntoThreeAnywhere();
    void deliversChunkedStreamOnceWhole_data();
    void deliversChunkedStreamOnceWhole();
    void heldTailStaysBoundedAndResynchronises();
    void resetForgetsHeldTail();
};

void TestFrameCodec::buildsRequestFrames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // In each row the length byte is the payload size plus two, and the frame ends with the sum of
    // every byte before it, high byte first: AA+BB+04+30+4E = 0x1E7 gives 01 E7.
    QTest::newRow("read settings") << hex("30 4E") << hex("AA BB 04 30 4E 01 E7");
    QTest::newRow("read all records") << hex("31 01 01") << hex("AA BB 05 31 01 01 01 9D");
    QTest::newRow("record range 10..20")
        << hex("31 02 00 0A 00 14") << hex("AA BB 08 31 02 00 0A 00 14 01 BE");
    QTest::newRow("upper limit 650.0") << hex("30 07 00 00 19 64") << hex("AA BB 08 30 07 00 00 19 64 02 21");
    // 254 payload bytes: the length byte wraps to 0.
    QTest::newRow("length byte modulo 256")
        << QByteArray(254, '\0') << hex("AA BB 00") + QByteArray(254, '\0') + hex("01 65");
}

void TestFrameCodec::buildsRequestFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(buildFrame(payload).toHex(), frame.toHex());
}

void TestFrameCodec::checksSlices_data()
{
    QTest::addColumn<QByteArray>("slice");
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("short ok") << hex("AA BB 04 30 4E 01 E7") << int(FrameCheck::Ok) << QString();
    // A long frame has the AA 55 pair and a two-byte length, 00 05 for three payload bytes plus
    // the sum, and its sum 0x137 counts the header pair as well.
    QTest::newRow("long ok") << hex("AA 55 00 05 31 01 01 01 37") << int(FrameCheck::Ok) << QString();
    QTest::newRow("bad header") << hex("AA CC 04 30 4E 01 E7") << int(FrameCheck::BadHeader)
                                << kHeaderFailure + " AACC04304E01E7";
    QTest::newRow("short too short") << hex("AA BB 04 30") << int(FrameCheck::BadLength)
                                     << kLengthFailure + " AABB0430";
    // Length 05 promises eight bytes but the slice has seven, and that mismatch alone makes the
    // verdict BadLength.
    QTest::newRow("short announces more")
        << hex("AA BB 05 30 4E 01 E8") << int(FrameCheck::BadLength) << kLengthFailure + " AABB05304E01E8";
    QTest::newRow("long length disagrees") << hex("AA 55 00 06 31 01 01 01 37") << int(FrameCheck::BadLength)
                                           << kLengthFailure
            + " AA55000631010101"
              "37";
    QTest::newRow("last byte changed")
        << hex("AA BB 04 30 4E 01 E8") << int(FrameCheck::BadSum) << kSumFailure + " AABB04304E01E8";
    // The sum 0x198 is right, yet a frame with a command byte and no data is NoContent, and it
    // writes the sum-failure line.
    QTest::newRow("command byte only")
        << hex("AA BB 03 30 01 98") << int(FrameCheck::NoContent) << kSumFailure + " AABB03300198";
    QTest::newRow("long command byte only") << hex("AA 55 00 03 30 01 32") << int(FrameCheck::NoContent)
                                            << kSumFailure
            + " AA5500033001"
              "32";
}

void TestFrameCodec::checksSlices()
{
    QFETCH(QByteArray, slice);
    QFETCH(int, check);
    QFETCH(QString, logLine);
    LogCapture log;
    // The verdict and parseFrame must agree: only an Ok slice yields a frame, and the log holds
    // exactly the expected line, or no line for Ok.
    QCOMPARE(int(checkFrame(slice)), check);
    const auto frame = parseFrame(slice);
    QCOMPARE(frame.has_value(), check == int(FrameCheck::Ok));
    QCOMPARE(log.lines(), logLine.isEmpty() ? QStringList() : QStringList { logLine });
}

void TestFrameCodec::splitsAndParsesBursts_data()
{
    QTest::addColumn<QList<QByteArray>>("bursts");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<int>("held"); // bytes kept for the next burst

    const QByteArray first = hex("AA BB 05 31 01 01 01 9D");
    const QByteArray second = hex("AA BB 04 30 4E 01 E7");
    // inner carries AA BB inside its data, so the splitter must go by the length byte and not cut
    // at that pair.
    const QByteArray inner = shortFrame(0x33, hex("20 01 AA BB 02 03"));

    QTest::newRow("two frames in one burst")
        << QList<QByteArray> { first + second } << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    QTest::newRow("header pair inside data")
        << QList<QByteArray> { inner } << QStringList { "33:2001aabb0203" } << QStringList() << 0;
    // The stray 00 is taken into the first frame's slice, which then fails the length check, so
    // the first frame is lost and only the second comes through.
    QTest::newRow("garbage byte between frames")
        << QList<QByteArray> { first + hex("00") + second } << QStringList { "30:4e" }
        << QStringList { kLengthFailure } << 0;
    QTest::newRow("burst of four bytes")
        << QList<QByteArray> { hex("AA BB 04 30") } << QStringList() << QStringList() << 4;
    QTest::newRow("changed last byte") << QList<QByteArray> { hex("AA BB 04 30 4E 01 E8") } << QStringList()
                                       << QStringList { kSumFailure } << 0;
    QTest::newRow("command byte only") << QList<QByteArray> { hex("AA BB 03 30 01 98") } << QStringList()
                                       << QStringList { kSumFailure } << 0;
    QTest::newRow("long frame dispatched like a short one")
        << QList<QByteArray> { hex("AA 55 00 05 31 01 01 01 37") + second }
        << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    // 00 04 announces eight bytes, the burst holds nine, and the whole slice fails on length with
    // nothing held.
    QTest::newRow("long frame announcing less than it holds")
        << QList<QByteArray> { hex("AA 55 00 04 31 01 01 01 37") } << QStringList()
        << QStringList { kLengthFailure } << 0;
    QTest::newRow("leading garbage dropped silently")
        << QList<QByteArray> { hex("01 02 03") + second } << QStringList { "30:4e" } << QStringList() << 0;
    QTest::newRow("sum bytes that look like a header")
        << QList<QByteArray> { frameEndingInHeaderPair() + second }
        << QStringList { "33:20" + QString("ff").repeated(168) + "98", "30:4e" } << QStringList() << 0;

    QTest::newRow("frame split inside its data")
        << QList<QByteArray> { first + hex("AA BB 04 30"), hex("4E 01 E7") }
        << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    QTest::newRow("frame split after its first byte")
        << QList<QByteArray> { first + hex("AA"), hex("BB 04 30 4E 01 E7") }
        << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    QTest::newRow("frame split after its length byte")
        << QList<QByteArray> { first + hex("AA BB 04"), hex("30 4E 01 E7") }
        << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    QTest::newRow("frame split over three bursts")
        << QList<QByteArray> { hex("AA BB 08 30 07"), hex("00 00"), hex("19 64 02 21") }
        << QStringList { "30:0700001964" } << QStringList() << 0;
    QTest::newRow("fresh burst of four bytes after a complete frame")
        << QList<QByteArray> { first, hex("30 4E 01 E7") } << QStringList { "31:0101" } << QStringList() << 0;
    // The held candidate announces 13 bytes, but a real header pair arrives after seven; the
    // candidate fails the length check there and the real frame still passes.
    QTest::newRow("held candidate cut short by a real frame")
        << QList<QByteArray> { first + hex("AA BB 0A 33 20"), hex("01 02") + second }
        << QStringList { "31:0101", "30:4e" } << QStringList { kLengthFailure } << 0;
    // Here the held candidate reaches its nine announced bytes, 03 04 stand where the sum belongs
    // and fail it, and the next frame starts right after.
    QTest::newRow("held candidate completes with a bad sum")
        << QList<QByteArray> { first + hex("AA BB 06 33 20"), hex("01 02 03 04") + second }
        << QStringList { "31:0101", "30:4e" } << QStringList { kSumFailure } << 0;
    QTest::newRow("fresh bursts of one and two bytes begin a frame")
        << QList<QByteArray> { hex("AA"), hex("BB 04"), hex("30 4E"), hex("01"), hex("E7") }
        << QStringList { "30:4e" } << QStringList() << 0;
    // A trailing AA is held as a possible header start and dropped without a log line when the
    // next burst does not begin with BB.
    QTest::newRow("a lone 0xAA ends a burst, no frame follows")
        << QList<QByteArray> { first + hex("AA"), hex("12 34 56") + second }
        << QStringList { "31:0101", "30:4e" } << QStringList() << 0;
    // AA 55 FF FF announces far more than ever arrives, and the next burst's frames must not wait
    // inside that candidate.
    QTest::newRow("false long header followed by real frames")
        << QList<QByteArray> { first + hex("AA 55 FF FF 00"), second + inner }
        << QStringList { "31:0101", "30:4e", "33:2001aabb0203" } << QStringList { kLengthFailure } << 0;
}

void TestFrameCodec::splitsAndParsesBursts()
{
    QFETCH(QList<QByteArray>, bursts);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, logs);
    QFETCH(int, held);
    LogCapture log;
    FrameSplitter splitter;
    QCOMPARE(receive(splitter, bursts), frames);
    QCOMPARE(logKinds(log), logs);
    // heldBytes is what the splitter keeps after the last burst; only the four-byte row ends above
    // zero.
    QCOMPARE(splitter.heldBytes(), held);
}

void TestFrameCodec::releasesRealFramesBehindFalseHeaders_data()
{
    QTest::addColumn<QByteArray>("before"); // the burst that ends in the false header
    QTest::addColumn<QByteArray>("burst"); // the next one: its frames must come out with it
    QTest::addColumn<QStringList>("frames");

    const QByteArray first = hex("AA BB 05 31 01 01 01 9D");
    const QByteArray second = hex("AA BB 04 30 4E 01 E7");
    const QByteArray end = hex("AA BB 04 03 00 01 6C");
    // AA BB 40 needs 67 bytes; the next burst brings 14, and its two frames must still come out of
    // that same receive.
    QTest::newRow("short false header, then the last frames of an exchange")
        << first + hex("AA BB 40") << second + end << QStringList { "30:4e", "03:00" };
    QTest::newRow("long false header, then one frame")
        << first + hex("AA 55 7F 00 33") << end << QStringList { "03:00" };
    QTest::newRow("a 0xAA 0xBB pair alone ends the burst")
        << first + hex("AA BB") << hex("FF") + second << QStringList { "30:4e" };
    // A flipped length byte makes a frame announce more than it holds.
    QTest::newRow("length byte flipped inside one burst")
        << QByteArray() << hex("AA BB 85 30 4E 01 E7") + second + end << QStringList { "30:4e", "03:00" };
    // Length 0x10 takes the next two frames in as data; they must still come out of this burst.
    QTest::newRow("frame with a bad sum announcing the next ones as its data")
        << QByteArray() << hex("AA BB 10 33 20 01 02") + second + end << QStringList { "30:4e", "03:00" };
}

// The false header must not hold back the frames behind it until yet another burst comes:
// the last frames of an exchange (an end frame, a settings block) would be lost for good.
void TestFrameCodec::releasesRealFramesBehindFalseHeaders()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, burst);
    QFETCH(QStringList, frames);
    LogCapture log;
    FrameSplitter splitter;
    receive(splitter, { before });
    QCOMPARE(receive(splitter, { burst }), frames);
    QCOMPARE(splitter.heldBytes(), 0);
}

void TestFrameCodec::deliversFrameCutAtAnyPositionOnceWhole()
{
    const QByteArray stream = mixedStream();
    // Every split point, each on a fresh splitter and log so that a failure names its cut.
    for (int cut = 1; cut < stream.size(); ++cut) {
        LogCapture log;
        FrameSplitter splitter;
        const QStringList frames = receive(splitter, { stream.left(cut), stream.mid(cut) });
        QVERIFY2(frames == mixedStreamFrames(), qPrintable(QString("cut at %1").arg(cut)));
        // The message lists any lines that were logged.
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
    }
}

// Bursts of any size, down to single bytes, between two cuts anywhere in a short exchange.
void TestFrameCodec::deliversFramesCutIntoThreeAnywhere()
{
    // Kept short because every pair of cuts is tried, so the run time grows with the square of its
    // length.
    const QByteArray stream = hex("AA BB 05 31 01 01 01 9D") + shortFrame(0x33, hex("20 AA BB 07 AA 55 01"))
        + hex("AA BB 04 03 00 01 6C");
    const QStringList expected { "31:0101", "33:20aabb07aa5501", "03:00" };
    for (int first = 1; first < stream.size(); ++first) {
        for (int second = first + 1; second < stream.size(); ++second) {
            LogCapture log;
            FrameSplitter splitter;
            const QStringList frames = receive(
                splitter, { stream.left(first), stream.mid(first, second - first), stream.mid(second) });
            QVERIFY2(frames == expected, qPrintable(QString("cuts at %1 and %2").arg(first).arg(second)));
            QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        }
    }
}

void TestFrameCodec::deliversChunkedStreamOnceWhole_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("single bytes") << 1;
    QTest::newRow("3-byte pieces") << 3;
    QTest::newRow("5-byte pieces") << 5;
    QTest::newRow("7-byte pieces") << 7;
    QTest::newRow("113-byte pieces") << 113;
    QTest::newRow("1024-byte bursts") << 1024;
}

void TestFrameCodec::deliversChunkedStreamOnceWhole()
{
    QFETCH(int, chunk);
    QByteArray stream;
    QStringList expected;
    // Forty copies make a stream long enough that 1024-byte bursts cut it at many different frame
    // offsets.
    for (int i = 0; i < 40; ++i) {
        stream += mixedStream();
        expected += mixedStreamFrames();
    }
    QList<QByteArray> bursts;
    for (int at = 0; at < stream.size(); at += chunk)
        bursts.append(stream.mid(at, chunk));

    LogCapture log;
    FrameSplitter splitter;
    QCOMPARE(receive(splitter, bursts), expected);
    QCOMPARE(log.lines(), QStringList());
}

void TestFrameCodec::heldTailStaysBoundedAndResynchronises()
{
    LogCapture log;
    FrameSplitter splitter;
    QCOMPARE(receive(splitter, { hex("AA 55 FF FF 00") }), QStringList());
    const QByteArray filler(1024, char(0x11));
    int largest = 0;
    // 70 bursts of 1024 bytes, 71680 in all, are more than the false header announces, so the
    // candidate must finally be judged: exactly one sum failure is expected, and the held tail
    // must stay below kMaxFrameSize throughout.
    for (int i = 0; i < 70; ++i) {
        QCOMPARE(receive(splitter, { filler }), QStringList());
        largest = qMax(largest, splitter.heldBytes());
    }
    QVERIFY(largest < kMaxFrameSize);
    QCOMPARE(logKinds(log), QStringList { kSumFailure });

    // After the false header has been given up, frames come through again.
    QCOMPARE(receive(splitter, { hex("AA BB 04 30 4E 01 E7") }), QStringList { "30:4e" });
}

void TestFrameCodec::resetForgetsHeldTail()
{
    LogCapture log;
    FrameSplitter splitter;
    // AA BB 08 announces eleven bytes, so these six are held.
    QVERIFY(splitter.feed(hex("AA BB 08 30 07 00")).isEmpty());
    QVERIFY(splitter.heldBytes() > 0);
    splitter.reset();
    QCOMPARE(splitter.heldBytes(), 0);
    // The rest of the old frame is garbage now; the next frame in the same burst still passes.
    QCOMPARE(receive(splitter, { hex("00 19 64 02 21 AA BB 04 30 4E 01 E7") }), QStringList { "30:4e" });
    QCOMPARE(log.lines(), QStringList());
}

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
