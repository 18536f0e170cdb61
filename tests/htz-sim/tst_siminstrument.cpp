// The simulated instrument driven with request bytes; every expected frame is written out by hand.
#include "framescan.h"
#include "instrument.h"
#include "simframes.h"

#include <QtTest>

using sim::Instrument;

namespace {

// Requests here are written as hex text and passed through hexBytes. Each request the instrument
// receives is therefore exactly the bytes of its string, with no framing added.
QByteArray frameBytes(const char *hex)
{
    return hexBytes(hex);
}

// Renders each frame as upper-case hex with bytes separated by single spaces. This is the form of
// expected strings such as exampleHeader, so a failing QCOMPARE shows the whole frame byte by
// byte.
QStringList hexFrames(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out.append(QString::fromLatin1(f.toHex(' ').toUpper()));
    return out;
}

// Builds a stored record field by field. Readings are kept as the six-character text groups seen
// in the expected frames, so an unreadable reading such as "  ----" can sit beside numbers.
sim::StoredRecord record(quint16 number, const QDateTime &time, quint8 material, quint8 device,
    quint8 direction, quint8 unit, QList<QByteArray> readings, double upper, double lower)
{
    sim::StoredRecord r;
    r.number = number;
    r.time = time;
    r.material = material;
    r.impactDevice = device;
    r.impactDirection = direction;
    r.unit = unit;
    r.readings = std::move(readings);
    r.upperLimit = upper;
    r.lowerLimit = lower;
    return r;
}

// Record 1 is the worked example of a download: 2024-05-01 10:30, readings 450.0 and 452.0.
sim::InstrumentMemory threeRecords()
{
    // Holds three records numbered 1 to 3 on different days. Record 2 uses other settings and has
    // an unreadable middle reading; record 3 has a single reading.
    sim::InstrumentMemory memory;
    memory.records = {
        record(1, QDateTime(QDate(2024, 5, 1), QTime(10, 30)), 1, 1, 1, 1, { " 450.0", " 452.0" }, 960, 170),
        record(2, QDateTime(QDate(2024, 5, 2), QTime(9, 5)), 3, 2, 3, 4, { " 650.0", "  ----", " 660.0" },
            700, 600),
        record(3, QDateTime(QDate(2024, 5, 3), QTime(14, 0)), 1, 1, 1, 7, { "  1200" }, 2700, 700),
    };
    return memory;
}

sim::InstrumentMemory twoPictures()
{
    sim::InstrumentMemory memory;
    memory.pictures = { { 5, hexBytes("00010203040506070809") }, { 9, hexBytes("A0A1A2") } };
    return memory;
}

// Feeds a whole request at time 0 and returns the answer as one QByteArray per frame. A request
// that gets no answer gives an empty list.
QList<QByteArray> ask(Instrument &instrument, const char *requestFrameHex)
{
    return instrument.receive(frameBytes(requestFrameHex), 0);
}

// Request frames, each with its sum worked out by hand.
const char *const readSettingsRequest = "AABB04304E01E7";
// Each request is AA BB, a length byte, the command and data, then a two-byte big-endian sum of
// every byte before it. The length counts command, data and the two sum bytes. Here 31 01 01 plus
// the sum gives 5, and AA+BB+05+31+01+01 = 0x19D.
const char *const allRecordsRequest = "AABB05310101019D";
// This differs from allRecordsRequest only in the second data byte, so its sum is one higher (9E
// instead of 9D); the picture pair relates the same way (9F, A0).
const char *const recordNumbersRequest = "AABB05310102019E";
const char *const allPicturesRequest = "AABB05330101019F";
const char *const pictureNumbersRequest = "AABB0533010201A0";

// The length 0x16 = 22 is one command byte, 19 data bytes and two sum bytes. Data bytes 3–4, 5–6
// and 7–8 hold the first, last and current record numbers, here 1, 3 and 1.
const char *const exampleHeader
    = "AA BB 16 03 3D 00 00 00 01 00 03 00 01 18 05 01 0A 1E 01 01 01 00 01 02 0A";
const char *const exampleValues
    = "AA BB 22 04 3D 20 34 35 30 2E 30 20 34 35 32 2E 30 20 39 36 30 2E 30 20 31 37 30 2E 30 "
      "20 34 35 31 2E 30 07 43";
// The end frame shares command 0x03 with record headers but carries a single data byte.
const char *const recordsEnd = "AA BB 04 03 00 01 6C";
// With no pictures stored, both picture requests get this same frame, as emptyMemory checks.
const char *const noPictures = "AA BB 0B 33 10 FF 00 00 00 00 00 00 02 B2";
const char *const defaultSettingsData = "00 01 01 01 05 01 01 00 00 25 80 00 00 06 A4";

// Reads three big-endian 16-bit numbers from the data bytes at offsets 3, 5 and 7. For
// exampleHeader, whose data starts 3D 00 00 00 01 00 03 00 01, this gives 1, 3, 1. The frame must
// hold at least nine data bytes.
QList<int> headerNumbers(const ScannedFrame &frame)
{
    auto at16 = [&frame](int i) {
        return static_cast<quint8>(frame.data.at(i)) * 256 + static_cast<quint8>(frame.data.at(i + 1));
    };
    return { at16(3), at16(5), at16(7) }; // start, end, record
}

} // namespace

class TestSimInstrument : public QObject
{
    Q_OBJECT

private slots:
    void frameWriter_data();
    void frameWriter();
    void requestReader_data();
    void requestReader();
    void settingsRead();
    void settingsWrites_data();
    void settingsWrites();
    void allRecordsStartWithTheWorkedExample();
    void recordRangeBytes();
    void recordRanges_data();
    void recordRanges();
    void recordNumberReport();
    void emptyMemory();
    void manyReadingsGoInALongFrame();
    void allPictures();
    void pictureRanges_data();
    void pictureRanges();
    void pictureNumberReport();
    void liveReading_data();
    void liveReading();
    void screenshot();
    void ignoredRequests_data();
    void ignoredRequests();
};

void TestSimInstrument::frameWriter_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    // The length 04 counts the command, one data byte and two sum bytes. The sum is AA+BB+04+30+4E
    // = 0x1E7.
    QTest::newRow("two bytes of payload") << 0x30 << hexBytes("4E") << hexBytes("AABB04304E01E7");
    QTest::newRow("three bytes of payload") << 0x31 << hexBytes("0101") << hexBytes("AABB05310101019D");
    // 252 data bytes give a length of 1 + 252 + 2 = 255, the most one length byte holds. The sum
    // is AA+BB+FF+33 = 0x297, since the zero bytes add nothing.
    QTest::newRow("largest short frame")
        << 0x33 << QByteArray(252, '\0') << hexBytes("AABBFF33") + QByteArray(252, '\0') + hexBytes("0297");
    // One byte more needs a length of 256, so the frame switches to AA 55 with two length bytes 01
    // 00. The sum still covers the header: AA+55+01+00+33 = 0x133.
    QTest::newRow("one byte more: long frame")
        << 0x33 << QByteArray(253, '\0') << hexBytes("AA55010033") + QByteArray(253, '\0') + hexBytes("0133");
    // 300 bytes of 01 give a length of 303 = 0x012F. The sum is AA+55+01+2F+33 = 354, plus 300,
    // which is 654 = 0x28E.
    QTest::newRow("long frame") << 0x33 << QByteArray(300, '\x01')
                                << hexBytes("AA55012F33") + QByteArray(300, '\x01') + hexBytes("028E");
}

void TestSimInstrument::frameWriter()
{
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // Both sides are compared as hex so that a failure prints readable bytes.
    QCOMPARE(sim::buildFrame(static_cast<quint8>(command), data).toHex(), expected.toHex());
}

void TestSimInstrument::requestReader_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("expected"); // command byte and data, hex
    QTest::addColumn<int>("badSums");

    // Each piece is fed at the time in the same position of "times", in milliseconds. Found frames
    // are listed as command plus data, and bad sums are counted over all pieces.
    QTest::newRow("two back to back") << QStringList { "AABB04304E01E7AABB05310101019D" } << QList<int> { 0 }
                                      << QStringList { "304e", "310101" } << 0;
    QStringList single;
    QList<int> singleTimes;
    // Feeds the same request one byte per call at 0, 10, …, 60 ms, so the reader must keep a
    // partial header between calls.
    for (const char *b : { "AA", "BB", "04", "30", "4E", "01", "E7" }) {
        single << b;
        singleTimes << 10 * singleTimes.size();
    }
    QTest::newRow("byte by byte") << single << singleTimes << QStringList { "304e" } << 0;
    QTest::newRow("header cut after AA")
        << QStringList { "AA", "BB04304E01E7" } << QList<int> { 0, 1 } << QStringList { "304e" } << 0;
    // Bytes outside any frame, and a lone AA followed by 22, are skipped without counting as bad
    // sums.
    QTest::newRow("garbage around") << QStringList { "0011AABB04304E01E7AA22AABB05310101019D55" }
                                    << QList<int> { 0 } << QStringList { "304e", "310101" } << 0;
    // The first frame ends in E8 instead of E7. It is dropped and counted once, and scanning
    // resumes so the valid copy after it is still found.
    QTest::newRow("wrong sum dropped, next kept")
        << QStringList { "AABB04304E01E8AABB04304E01E7" } << QList<int> { 0 } << QStringList { "304e" } << 1;
    // FF announces a 255-length frame that never completes. After the 500 ms gap before the next
    // piece it is abandoned, and both complete frames are still expected.
    QTest::newRow("stray header given up when stale")
        << QStringList { "AABBFFAABB04304E01E7", "AABB05310101019D" } << QList<int> { 0, 500 }
        << QStringList { "304e", "310101" } << 0;
    // A 90 ms gap inside one frame must not discard it, unlike the 500 ms gap above.
    QTest::newRow("slow but not stale")
        << QStringList { "AABB0430", "4E01E7" } << QList<int> { 0, 90 } << QStringList { "304e" } << 0;
    QTest::newRow("long frame, length low byte first")
        << QStringList { "AA5504003712014C" } << QList<int> { 0 } << QStringList { "3712" } << 0;
    // The cut falls between the two length bytes, so the reader must keep the first one across
    // calls.
    QTest::newRow("long frame cut in its length field")
        << QStringList { "AA5504", "003712014CAABB04304E01E7" } << QList<int> { 0, 1 }
        << QStringList { "3712", "304e" } << 0;
    // A length of 2 cannot hold a command and two sum bytes, so AA BB 02 is skipped rather than
    // waited on.
    QTest::newRow("length below three skipped")
        << QStringList { "AABB02AABB04304E01E7" } << QList<int> { 0 } << QStringList { "304e" } << 0;
}

void TestSimInstrument::requestReader()
{
    QFETCH(QStringList, pieces);
    QFETCH(QList<int>, times);
    QFETCH(QStringList, expected);
    QFETCH(int, badSums);

    // One reader serves all pieces, because partial frames carry over from one feed call to the
    // next.
    sim::RequestReader reader;
    QStringList found;
    int bad = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const auto result = reader.feed(QByteArray::fromHex(pieces.at(i).toLatin1()), times.at(i));
        for (const sim::RequestFrame &f : result.frames)
            found << QString::fromLatin1(
                QByteArray(1, static_cast<char>(f.command)).toHex() + f.data.toHex());
        bad += result.badSums;
    }
    QCOMPARE(found, expected);
    QCOMPARE(bad, badSums);
}

void TestSimInstrument::settingsRead()
{
    sim::DeviceSettings settings;
    settings.material = 3;
    settings.impactDevice = 2;
    settings.impactDirection = 3;
    settings.impacts = 10;
    settings.unit = 4;
    settings.upperLimit = 6500;
    settings.lowerLimit = 2000;
    // The memory is empty; the settings go in as the second constructor argument.
    Instrument instrument({}, settings);
    // The answer has command 0x02 and 15 data bytes (length 0x12 = 1 + 15 + 2), in the same layout
    // as defaultSettingsData.
    QCOMPARE(hexFrames(ask(instrument, readSettingsRequest)),
        QStringList { "AA BB 12 02 00 03 02 03 0A 04 01 00 00 19 64 00 00 07 D0 02 E4" });
}

void TestSimInstrument::settingsWrites_data()
{
    QTest::addColumn<QStringList>("payloads");
    QTest::addColumn<QString>("expected"); // settings data after the writes

    // Each payload is the 0x30 settings command, a code byte and value bytes. Each is wrapped into
    // a request frame before it is sent.
    QTest::newRow("strength, as the program writes it") << QStringList { "300602", "300203", "300302",
        "30040a", "300700000A8C", "3008000002BC" } << "00 03 01 02 0A 07 02 00 00 0A 8C 00 00 02 BC";
    QTest::newRow("stainless steel in HB") << QStringList { "300103", "300505", "30070000196E",
        "300800000578" } << "00 03 01 01 05 05 01 00 00 19 6E 00 00 05 78";
    QTest::newRow("unit the material does not offer is refused")
        << QStringList { "300102", "300505" } << "00 02 01 01 05 01 01 00 00 25 80 00 00 06 A4";
    QTest::newRow("material that does not offer the unit falls back to HL")
        << QStringList { "300502", "300104" } << "00 04 01 01 05 01 01 00 00 25 80 00 00 06 A4";
    // Limits written before the unit change are replaced by the new unit's range, so the written
    // 0x1000 does not survive.
    QTest::newRow("new unit starts with its full range")
        << QStringList { "300700001000", "300504" } << "00 01 01 01 05 04 01 00 00 26 20 00 00 03 3E";
    QTest::newRow("strength and back") << QStringList { "300602", "300601" } << defaultSettingsData;
    QTest::newRow("largest impact count")
        << QStringList { "300420" } << "00 01 01 01 20 01 01 00 00 25 80 00 00 06 A4";
    // Every write here is out of range or too short for its code. None may alter any settings
    // byte, so the answer must still equal defaultSettingsData.
    QTest::newRow("invalid and short writes change nothing") << QStringList { "300306", "300400", "300421",
        "3004", "300603", "30010B", "300201", "300507", "30070000", "3009" }
                                                             << defaultSettingsData;
}

void TestSimInstrument::settingsWrites()
{
    QFETCH(QStringList, payloads);
    QFETCH(QString, expected);

    Instrument instrument({});
    // No write may get an answer. The resulting state is inspected only through one settings read
    // afterwards.
    for (const QString &payload : payloads)
        QVERIFY2(instrument.receive(TestFrames::frame(QByteArray::fromHex(payload.toLatin1())), 0).isEmpty(),
            "a settings write is not answered");
    // value(0) gives an empty array when nothing is answered. The frame-count check then fails
    // instead of the code reading past the list.
    const QList<ScannedFrame> frames = scanFrames(ask(instrument, readSettingsRequest).value(0));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().command, quint8(0x02));
    QCOMPARE(QString::fromLatin1(frames.first().data.toHex(' ').toUpper()), expected);
}

void TestSimInstrument::allRecordsStartWithTheWorkedExample()
{
    Instrument instrument(threeRecords());
    const QStringList frames = hexFrames(ask(instrument, allRecordsRequest));
    // Seven frames: a header and a values frame for each of the three records, plus the end frame.
    QCOMPARE(frames.size(), 7);
    QCOMPARE(frames.at(0), QString::fromLatin1(exampleHeader));
    QCOMPARE(frames.at(1), QString::fromLatin1(exampleValues));
    QCOMPARE(frames.last(), QString::fromLatin1(recordsEnd));
    for (int i = 0; i < 3; ++i) {
        // Headers sit at positions 0, 2 and 4. Each reports the full range 1 to 3 and its own
        // number.
        const ScannedFrame header = scanFrames(QByteArray::fromHex(frames.at(2 * i).toLatin1())).value(0);
        QCOMPARE(headerNumbers(header), (QList<int> { 1, 3, i + 1 }));
    }
}

void TestSimInstrument::recordRangeBytes()
{
    // Record 2 holds an unreadable reading: it travels as shown and stays out of the average.
    Instrument instrument(threeRecords());
    // Command 31 02 with first number 0002 and last 0003, both big-endian. Records 2 and 3 come
    // back as two frames each, followed by the end frame.
    const QStringList frames = hexFrames(instrument.receive(hexBytes("AABB0831020002000301A5"), 0));
    QCOMPARE(frames.size(), 5);
    // This header reports 2 and 3 as first and last, not the 1 and 3 of a full download.
    QCOMPARE(frames.at(0),
        QStringLiteral("AA BB 16 03 3D 00 00 00 02 00 03 00 02 18 05 02 09 05 03 02 03 00 04 01 FB"));
    // The length 0x28 = 40 leaves 37 data bytes: a leading byte and six groups of six characters.
    // The unreadable reading takes a group like the others.
    QCOMPARE(frames.at(1),
        QStringLiteral("AA BB 28 04 3D 20 36 35 30 2E 30 20 20 2D 2D 2D 2D 20 36 36 30 2E 30 20 37 30 "
                       "30 2E 30 20 36 30 30 2E 30 20 36 35 35 2E 30 08 3C"));
    QCOMPARE(frames.last(), QString::fromLatin1(recordsEnd));
}

void TestSimInstrument::recordRanges_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("numbers");

    // The payload is 31 02 followed by the first and last number, each two bytes big-endian.
    QTest::newRow("2 to 3") << hexBytes("310200020003") << QList<int> { 2, 3 };
    // Bounds in either order give the same records.
    QTest::newRow("start above end") << hexBytes("310200030002") << QList<int> { 2, 3 };
    // No record 0 exists, so the header reports 1 as its first number. The reported range is that
    // of the records actually sent.
    QTest::newRow("0 to 2") << hexBytes("310200000002") << QList<int> { 1, 2 };
    QTest::newRow("one record") << hexBytes("310200030003") << QList<int> { 3 };
    QTest::newRow("10 to 20, none stored") << hexBytes("3102000A0014") << QList<int> {};
}

void TestSimInstrument::recordRanges()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, numbers);

    Instrument instrument(threeRecords());
    QByteArray stream;
    for (const QByteArray &f : instrument.receive(TestFrames::frame(payload), 0))
        stream += f;
    const QList<ScannedFrame> frames = scanFrames(stream);
    // Two frames per record plus the end frame; an empty range gives the end frame alone.
    QCOMPARE(frames.size(), 2 * numbers.size() + 1);
    for (int i = 0; i < numbers.size(); ++i) {
        QCOMPARE(frames.at(2 * i).command, quint8(0x03));
        QCOMPARE(
            headerNumbers(frames.at(2 * i)), (QList<int> { numbers.first(), numbers.last(), numbers.at(i) }));
        QCOMPARE(frames.at(2 * i + 1).command, quint8(0x04));
    }
    QCOMPARE(frames.last().raw, hexBytes(recordsEnd));
}

void TestSimInstrument::recordNumberReport()
{
    Instrument instrument(threeRecords());
    // The number report is a single record header, identical to the first header of a full
    // download.
    QCOMPARE(hexFrames(ask(instrument, recordNumbersRequest)), QStringList { exampleHeader });
}

void TestSimInstrument::emptyMemory()
{
    Instrument instrument({});
    QCOMPARE(hexFrames(ask(instrument, allRecordsRequest)), QStringList { recordsEnd });
    const QList<QByteArray> report = ask(instrument, recordNumbersRequest);
    QCOMPARE(report.size(), 1);
    // With no records the header still comes, with all three numbers zero.
    QCOMPARE(headerNumbers(scanFrames(report.first()).value(0)), (QList<int> { 0, 0, 0 }));
    QCOMPARE(hexFrames(ask(instrument, allPicturesRequest)), QStringList { noPictures });
    QCOMPARE(hexFrames(ask(instrument, pictureNumbersRequest)), QStringList { noPictures });
}

void TestSimInstrument::manyReadingsGoInALongFrame()
{
    // 40 readings and three closing groups: 259 data bytes, more than a short frame holds.
    sim::InstrumentMemory memory;
    QList<QByteArray> readings;
    for (int i = 0; i < 40; ++i)
        readings.append(" 500.0");
    memory.records = { record(1, QDateTime(QDate(2024, 5, 1), QTime(8, 0)), 1, 1, 1, 1, readings, 960, 170) };
    Instrument instrument(memory);
    const QList<QByteArray> frames = ask(instrument, allRecordsRequest);
    // The answer is a header, one values frame and the end frame.
    QCOMPARE(frames.size(), 3);
    // AA 55 marks the long form. The length 01 06 is 262: one command byte, 259 data bytes and two
    // sum bytes. 04 is the values command.
    QCOMPARE(frames.at(1).left(6).toHex(), QByteArray("aa550106043d"));
    // 266 = 5 header bytes (AA 55, two length bytes, command) + 259 data bytes + 2 sum bytes.
    QCOMPARE(frames.at(1).size(), 266);
    QVERIFY(scanFrames(frames.at(1)).value(0).sumOk);
}

void TestSimInstrument::allPictures()
{
    Instrument instrument(twoPictures());
    // Chunks hold at most four picture bytes, so picture 5's ten bytes go out as 4, 4 and 2.
    instrument.setPictureChunkSize(4);
    // Each picture gets a 0x10 frame with state 01, then a 0x10 frame with state 02 carrying its
    // number and size (0A for picture 5, 03 for picture 9), then 0x20 data frames. One state 03
    // frame follows the last picture.
    QCOMPARE(hexFrames(ask(instrument, allPicturesRequest)),
        (QStringList {
            "AA BB 0B 33 10 01 00 05 00 00 00 00 01 B9",
            "AA BB 0B 33 10 02 00 05 00 00 00 0A 01 C4",
            "AA BB 08 33 20 00 01 02 03 01 C6",
            "AA BB 08 33 20 04 05 06 07 01 D6",
            "AA BB 06 33 20 08 09 01 CF",
            "AA BB 0B 33 10 01 00 09 00 00 00 00 01 BD",
            "AA BB 0B 33 10 02 00 09 00 00 00 03 01 C1",
            "AA BB 07 33 20 A0 A1 A2 03 A2",
            "AA BB 0B 33 10 03 00 09 00 00 00 00 01 BF",
        }));
}

void TestSimInstrument::pictureRanges_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("numbers"); // pictures announced with state 2

    // Only picture 9 lies within 6 to 9.
    QTest::newRow("6 to 9") << hexBytes("330200060009") << QList<int> { 9 };
    // The reversed bounds 9 to 0 still form a range and take in both pictures.
    QTest::newRow("start above end") << hexBytes("330200090000") << QList<int> { 5, 9 };
    QTest::newRow("nothing in range") << hexBytes("3302000A0014") << QList<int> {};
}

void TestSimInstrument::pictureRanges()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, numbers);

    Instrument instrument(twoPictures());
    QList<int> announced;
    QList<int> states;
    QByteArray stream;
    for (const QByteArray &f : instrument.receive(TestFrames::frame(payload), 0))
        stream += f;
    for (const ScannedFrame &f : scanFrames(stream)) {
        QCOMPARE(f.command, quint8(0x33));
        // Only 0x10 status frames are examined; 0x20 frames carry picture bytes.
        if (f.data.at(0) != 0x10)
            continue;
        states << static_cast<quint8>(f.data.at(1));
        if (f.data.at(1) == 2)
            announced << static_cast<quint8>(f.data.at(3));
    }
    QCOMPARE(announced, numbers);
    // The last state is 03 when pictures were sent, and FF (as in noPictures) when none was.
    QCOMPARE(states.last(), numbers.isEmpty() ? 0xFF : 3);
}

void TestSimInstrument::pictureNumberReport()
{
    // The picture numbers come back the way record numbers do, in a record header.
    sim::InstrumentMemory memory = threeRecords();
    memory.pictures = twoPictures().pictures;
    Instrument instrument(memory);
    const QList<QByteArray> frames = ask(instrument, pictureNumbersRequest);
    QCOMPARE(frames.size(), 1);
    const ScannedFrame header = scanFrames(frames.first()).value(0);
    QCOMPARE(header.command, quint8(0x03));
    // 19 data bytes, the size of a record header. The numbers are the pictures' (first 5, last 9,
    // current 5) even though records are stored as well.
    QCOMPARE(header.data.size(), 19);
    QCOMPARE(headerNumbers(header), (QList<int> { 5, 9, 5 }));
}

void TestSimInstrument::liveReading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("HL") << QByteArray("345.6") << 1 << "AA BB 0E 01 3D 20 33 34 35 2E 36 20 20 20 41 03 72";
    QTest::newRow("strength") << QByteArray("2700") << 7
                              << "AA BB 0E 01 3D 20 20 32 37 30 30 20 20 20 47 03 61";
}

void TestSimInstrument::liveReading()
{
    QFETCH(QByteArray, text);
    QFETCH(int, unit);
    QFETCH(QString, expected);

    sim::DeviceSettings settings;
    // Only the unit is set. The text passes through fitDisplayText before it goes into a frame of
    // length 0x0E, that is 11 data bytes.
    settings.unit = static_cast<quint8>(unit);
    Instrument instrument({}, settings);
    QCOMPARE(hexFrames(instrument.liveReading(sim::fitDisplayText(text))), QStringList { expected });
}

void TestSimInstrument::screenshot()
{
    Instrument instrument({});
    // With chunks of four, the five image bytes go out as 4 and 1.
    instrument.setPictureChunkSize(4);
    // The name field is 20 bytes long: the file name followed by zero bytes.
    const QString name = "53 43 52 45 45 4E 30 31 2E 42 4D 50 00 00 00 00 00 00 00 00";
    // Screenshot frames use command 0x32 with the same 10 and 20 layout as pictures. The start
    // frame (10 01) and end frame (10 02) both carry the name and the four-byte size, here 5.
    QCOMPARE(hexFrames(instrument.screenshot("SCREEN01.BMP", hexBytes("1122334455"))),
        (QStringList {
            "AA BB 1D 32 10 01 " + name + " 00 00 00 05 04 F8",
            "AA BB 08 32 20 11 22 33 44 02 69",
            "AA BB 05 32 20 55 02 11",
            "AA BB 1D 32 10 02 " + name + " 00 00 00 05 04 F9",
        }));
}

void TestSimInstrument::ignoredRequests_data()
{
    QTest::addColumn<QByteArray>("payload");

    // Each payload arrives as a valid frame but names no request the instrument serves, or stops
    // before its fields.
    QTest::newRow("firmware block outside an upgrade") << hexBytes("3730000031");
    QTest::newRow("firmware command byte only") << hexBytes("37");
    QTest::newRow("unknown record request") << hexBytes("3109");
    QTest::newRow("record range without numbers") << hexBytes("310200");
    QTest::newRow("unknown picture request") << hexBytes("330103");
    QTest::newRow("unknown settings code") << hexBytes("304F");
    QTest::newRow("command byte only") << hexBytes("31");
}

void TestSimInstrument::ignoredRequests()
{
    QFETCH(QByteArray, payload);

    Instrument instrument(threeRecords());
    QStringList log;
    instrument.setLogSink([&log](const QString &line) { log << line; });
    // An ignored request gets no answer but logs a line containing "ignored". The record-number
    // report afterwards shows that memory is unchanged.
    QVERIFY(instrument.receive(TestFrames::frame(payload), 0).isEmpty());
    QVERIFY2(!log.filter("ignored").isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(hexFrames(ask(instrument, recordNumbersRequest)), QStringList { exampleHeader });
}

QTEST_GUILESS_MAIN(TestSimInstrument)
#include "tst_siminstrument.moc"
