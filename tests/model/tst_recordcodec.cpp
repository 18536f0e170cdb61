/*
 * Checks the binary codec for archives, measurements and readings in two ways: against byte
 * strings worked out by hand, and against a reference built on QDataStream. The hand-worked
 * archive and its expected bytes are built side by side by the helpers below, so encoding must
 * reproduce them exactly and decoding must give the archive back. The decoders are fed truncated,
 * padded and malformed bytes and must return false; the archive and measurement decoders must also
 * leave their output untouched. Time zones named in a file, embedded PNG pictures and the
 * pngExtent scanner that bounds them get their own cases, including inputs that could hang
 * decoding or ask for huge memory.
 */
#include "craftedfiles.h"
#include "datfile.h"
#include "modelcompare.h"
#include "pngextent.h"
#include "qtreference.h"
#include "recordcodec.h"
#include "samplerecords.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces that group fields in
// the expected byte strings are ignored.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Produces the big-endian 32-bit form used for the length prefixes spliced between hand-written
// fields; qToBigEndian overwrites all four uninitialized bytes.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// 2024-01-02 is Julian day 2460312 (0x258A98).
const QDate Day(2024, 1, 2);

// A 2 x 1 picture: a red and a half-transparent blue pixel.
QImage smallImage()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    return image;
}

// Encodes with Qt's own PNG writer. The codec is expected to store a picture as exactly these
// bytes, so the hand-worked records splice them in rather than spelling them out.
QByteArray qtPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// Builds the archive whose bytes handWorkedArchiveBytes spells out; every field set here appears
// in those bytes, so changing one means changing both. valid and dashFlag of the first reading
// stay at their defaults, which the expected bytes give as 01 and 00.
Archive_T handWorkedArchive()
{
    MeasureData_T first;
    first.value = 12.5f;
    first.time = QDateTime(Day, QTime(3, 4, 5, 6));
    first.unit = 2;
    // A null text is written as the length 0xFFFFFFFF with no characters, which differs from an
    // empty string.
    first.text = QString();

    MeasureData_T second;
    second.value = 0.0f;
    second.time = QDateTime(Day, QTime(3, 4, 6));
    second.valid = false;
    second.dashFlag = true;
    second.unit = 2;
    second.text = QStringLiteral("Er-1");

    Measurement_T measurement;
    measurement.name = QStringLiteral("M1");
    measurement.time = QDateTime(Day, QTime(10, 0));
    measurement.picture = QPixmap::fromImage(smallImage());
    measurement.readings << first << second;
    measurement.material = 1;
    measurement.scaleKind = 1;
    measurement.impactDevice = 1;
    measurement.impactDirection = 3;
    measurement.unit = 2;
    measurement.upperLimit = 68.5;
    measurement.lowerLimit = 20.0;

    Archive_T archive;
    archive.name = QStringLiteral("A");
    archive.time = QDateTime(Day, QTime(3, 4, 5, 6));
    archive.measurements << measurement;
    return archive;
}

// value 12.5 as a double, 03:04:05.006 local (11045006 ms), valid, no dash,
// unit 2, null text.
const char FirstReading[] = "4029000000000000 0000000000258a98 00a8888e 00 01 00 02 ffffffff";
// value 0, 03:04:06.000 (11046000 ms), invalid, dash, unit 2, text "Er-1".
const char SecondReading[]
    = "0000000000000000 0000000000258a98 00a88c70 00 00 01 02 00000008 0045 0072 002d 0031";

// Each reading is prefixed by its own length: 28 is 8 value + 13 date-time + 3 flag and unit bytes
// + 4 for the null text, and 36 adds the eight UTF-16 bytes of "Er-1". The picture has no length
// prefix, so the decoder must find its end by scanning the PNG.
QByteArray handWorkedMeasurement()
{
    const QByteArray png = qtPng(smallImage());
    return hex("00000004 004d 0031" // name "M1"
               "0000000000258a98 02255100 00") // 10:00:00.000 local (36000000 ms)
        + hex("00000001") + png // picture marker, PNG without length
        + hex("00000002") // two readings
        + hex("0000001c") + hex(FirstReading) // 28 bytes
        + hex("00000024") + hex(SecondReading) // 36 bytes
        + hex("01 01 01 03 02" // material, scale, device, direction, unit
              "4051200000000000" // 68.5
              "4034000000000000"); // 20.0
}

// The measurement sits behind a big-endian length that must equal its size exactly, as
// rejectsBytesLeftOver checks.
QByteArray handWorkedArchiveBytes()
{
    const QByteArray png = qtPng(smallImage());
    // name 8 + time 13 + marker 4 + count 4 + readings 32 + 40 + codes 5 + limits 16
    const quint32 measurementLength = 122 + png.size();
    return hex("00000002 0041" // name "A"
               "0000000000258a98 00a8888e 00" // 03:04:05.006 local
               "00000001") // one measurement
        + be32(measurementLength) + handWorkedMeasurement();
}

// Matches decodeArchive and decodeMeasurement, so expectRejected can run the same sentinel check
// against either.
template <typename Record> using Decoder = bool (*)(const QByteArray &, Record *);

} // namespace

class TestRecordCodec : public QObject
{
    Q_OBJECT

private slots:
    void encodesHandWorkedBytes();
    void decodesHandWorkedBytes();
    void floatTakesEightBytes();
    void marksAreNotStored();
    void matchesQtSerialization_data();
    void matchesQtSerialization();
    void readsTimeFormsAsQtDoes_data();
    void readsTimeFormsAsQtDoes();
    void invalidTimeZoneIsWrittenReadably();
    void zoneIdsFromFiles_data();
    void zoneIdsFromFiles();
    void zoneIdNamingDeviceDecodesPromptly();
    void roundTripOfLargerArchive();
    void rejectsEveryTruncation();
    void rejectsBytesLeftOver();
    void rejectsMalformedInput_data();
    void rejectsMalformedInput();
    void pictureEndsWhereQtsReaderStops();
    void refusesPicturesBeyondTheirData_data();
    void refusesPicturesBeyondTheirData();
    void keepsHighlyCompressedPictures();
    void pngExtentStopsAtIendAndChecksHeader();
};

// Compares hex strings so that a failure prints both encodings readably. Each level is checked
// separately, innermost first, so the first mismatch points at the smallest record that differs.
void TestRecordCodec::encodesHandWorkedBytes()
{
    const Archive_T archive = handWorkedArchive();
    const Measurement_T &measurement = archive.measurements.first();
    QCOMPARE(encodeReading(measurement.readings.at(0)).toHex(), hex(FirstReading).toHex());
    QCOMPARE(encodeReading(measurement.readings.at(1)).toHex(), hex(SecondReading).toHex());
    QCOMPARE(encodeMeasurement(measurement).toHex(), handWorkedMeasurement().toHex());
    QCOMPARE(encodeArchive(archive).toHex(), handWorkedArchiveBytes().toHex());
}

void TestRecordCodec::decodesHandWorkedBytes()
{
    Archive_T decoded;
    QVERIFY(decodeArchive(handWorkedArchiveBytes(), &decoded));
    compareArchives(decoded, handWorkedArchive());
    // Stops after a structural mismatch, since the checks below index into measurements that could
    // then be missing.
    if (QTest::currentTestFailed())
        return;
    const Measurement_T &m = decoded.measurements.first();
    // The pixmap may hand back another pixel format, so it is converted to ARGB32 before comparing
    // with the source image.
    QCOMPARE(m.picture.toImage().convertToFormat(QImage::Format_ARGB32), smallImage());
    // Statistics come out computed: only the valid 12.5 counts.
    QCOMPARE(m.readingCount, 2);
    QCOMPARE(m.maxValue, 12.5f);
    QCOMPARE(m.minValue, 12.5f);
    QCOMPARE(m.avgValue, 12.5f);
    QCOMPARE(m.spread, 0.0f);
}

void TestRecordCodec::floatTakesEightBytes()
{
    MeasureData_T reading;
    reading.value = 12.5f;
    const QByteArray bytes = encodeReading(reading);
    // 12.5f widened to a double is 0x4029000000000000: the float field is stored in eight bytes,
    // not four.
    QCOMPARE(bytes.left(8).toHex(), QByteArray("4029000000000000"));
    // 8 value + 13 date-time (8 day, 4 ms, 1 spec) + 3 for valid, dash and unit + 4 for the null
    // text.
    QCOMPARE(bytes.size(), 8 + 13 + 3 + 4);
}

void TestRecordCodec::marksAreNotStored()
{
    MeasureData_T reading;
    reading.marked = true;
    MeasureData_T unmarked = reading;
    unmarked.marked = false;
    // Flipping marked changes no byte of the encoding, and decoding gives it back as false.
    QCOMPARE(encodeReading(reading), encodeReading(unmarked));

    Measurement_T measurement;
    measurement.readings << reading;
    Measurement_T decoded;
    QVERIFY(decodeMeasurement(encodeMeasurement(measurement), &decoded));
    QVERIFY(!decoded.readings.first().marked);
}

void TestRecordCodec::matchesQtSerialization_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("measurements");
    QTest::addColumn<int>("readings");

    // The first two rows cover an empty measurement list and measurements without readings; seeds
    // 10 to 21 give twelve random archives of 4 measurements with 9 readings each.
    QTest::newRow("empty archive") << 1u << 0 << 0;
    QTest::newRow("empty measurements") << 2u << 3 << 0;
    for (quint32 seed = 10; seed < 22; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 4 << 9;
}

void TestRecordCodec::matchesQtSerialization()
{
    QFETCH(quint32, seed);
    QFETCH(int, measurements);
    QFETCH(int, readings);

    const Archive_T archive = Samples::archive(seed, measurements, readings);
    const QByteArray reference = QtReference::encodeArchive(archive);
    // The whole archive, and then every measurement and reading on its own, must match the
    // QDataStream reference byte for byte.
    QCOMPARE(encodeArchive(archive).toHex(), reference.toHex());
    for (const Measurement_T &m : archive.measurements) {
        QCOMPARE(encodeMeasurement(m), QtReference::encodeMeasurement(m));
        for (const MeasureData_T &r : m.readings)
            QCOMPARE(encodeReading(r), QtReference::encodeReading(r));
    }

    Archive_T ours;
    Archive_T qts;
    // Both decoders read the reference bytes. Ours must agree with Qt's first and only then with
    // the encoded archive, so a round-trip difference is told apart from a difference from Qt.
    QVERIFY(decodeArchive(reference, &ours));
    QVERIFY(QtReference::decodeArchive(reference, &qts));
    compareArchives(ours, qts);
    if (QTest::currentTestFailed())
        return;
    compareArchives(ours, archive);
}

void TestRecordCodec::readsTimeFormsAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Day 0x258A98 at 11045006 ms; each row appends the spec byte: 0 local, 1 UTC, 2 an offset in
    // seconds, 3 a zone.
    const QByteArray date = hex("0000000000258a98 00a8888e");
    QTest::newRow("local") << date + hex("00");
    QTest::newRow("UTC") << date + hex("01");
    // 0xE10 is 3600 seconds.
    QTest::newRow("offset +1 h") << date + hex("02 00000e10");
    QTest::newRow("offset 0 becomes UTC") << date + hex("02 00000000");
    QTest::newRow("null") << hex("8000000000000000 ffffffff 00");
    QTest::newRow("date without time") << hex("0000000000258a98 ffffffff 00");
    QTest::newRow("time without date") << hex("8000000000000000 00a8888e 01");
    // The largest qint64 as a Julian day, beyond any date QDate can hold.
    QTest::newRow("day out of range") << hex("7fffffffffffffff 00000000 00");
    // 0x05265C00 is 86400000 ms, a full day, one millisecond past the last valid time of day.
    QTest::newRow("time past midnight") << hex("0000000000258a98 05265c00 00");

    // Appends spec 3 and a zone written with QDataStream at version 5.12. A single string is the
    // zone id. With five strings, the first is the marker of a custom offset zone and the rest
    // interleave with the two numbers, the offset in seconds coming first.
    auto zone = [&](const QStringList &strings, const QList<qint32> &numbers) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_5_12);
        s << strings.at(0);
        if (strings.size() > 1)
            s << strings.at(1) << numbers.at(0) << strings.at(2) << strings.at(3) << numbers.at(1)
              << strings.at(4);
        return date + hex("03") + bytes;
    };
    QTest::newRow("IANA zone") << zone({ "Europe/Berlin" }, {});
    QTest::newRow("unknown zone") << zone({ "Nowhere/Atlantis" }, {});
    QTest::newRow("empty zone id") << zone({ "" }, {});
    // -10800 s is UTC-3.
    QTest::newRow("custom zone") << zone({ "OffsetFromUtc", "Lab/Floor", "Lab", "LT", "c" }, { -10800, 44 });
    QTest::newRow("offset zone with a system id")
        << zone({ "OffsetFromUtc", "Asia/Shanghai", "n", "a", "" }, { 3600, 0 });
    QTest::newRow("offset zone UTC+02") << zone({ "OffsetFromUtc", "UTC+02", "", "", "" }, { 7200, 0 });
}

void TestRecordCodec::readsTimeFormsAsQtDoes()
{
    QFETCH(QByteArray, bytes);

    // Wrapped in a reading so the public decoder can be used.
    const QByteArray reading = hex("3ff0000000000000") + bytes + hex("01 00 00 ffffffff");
    // The wrapper puts 1.0 as a double before the time, and valid 1, dash 0, unit 0 and a null
    // text after it.
    MeasureData_T ours;
    MeasureData_T qts;
    QVERIFY(decodeReading(reading, &ours));
    QVERIFY(QtReference::decodeReading(reading, &qts));
    // Only the time is compared; the wrapper's other fields are the same for both decoders.
    compareDateTimes(ours.time, qts.time);
}

void TestRecordCodec::invalidTimeZoneIsWrittenReadably()
{
    // QDataStream itself crashes on this one.
    MeasureData_T reading;
    // A default-constructed QTimeZone is invalid. The round trip must keep the TimeZone spec and
    // the date, with the zone still invalid.
    reading.time = QDateTime(Day, QTime(3, 4), QTimeZone());
    MeasureData_T decoded;
    QVERIFY(decodeReading(encodeReading(reading), &decoded));
    QCOMPARE(decoded.time.timeSpec(), Qt::TimeZone);
    QVERIFY(!decoded.time.timeZone().isValid());
    QCOMPARE(decoded.time.date(), Day);
}

// Reading bytes "1.0" at 2024-01-02 03:04:05.006 in the zone named `id`.
static QByteArray readingInZone(const QString &id)
{
    // Spec 3 with just an id string, wrapped in the same reading fields as in
    // readsTimeFormsAsQtDoes.
    return hex("3ff0000000000000 0000000000258a98 00a8888e 03") + Crafted::qtString(id)
        + hex("01 00 00 ffffffff");
}

void TestRecordCodec::zoneIdsFromFiles_data()
{
    // Rows marked valid must resolve to the system zone of that id. Every other row must decode to
    // an invalid zone instead of failing: paths that climb out of the database, an absolute path,
    // a folder, a dot component, a trailing space, or a rule with no file.
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zone") << "Europe/Berlin" << true;
    QTest::newRow("link name") << "US/Eastern" << true;
    QTest::newRow("link with a plus") << "Etc/GMT+5" << true;
    QTest::newRow("link into the same folder") << "Asia/Chongqing" << true;
    QTest::newRow("unknown") << "Nowhere/Atlantis" << false;
    QTest::newRow("climbing out") << "../../../../../dev/ptmx" << false;
    QTest::newRow("dot component") << "Europe/./Berlin" << false;
    QTest::newRow("absolute path") << "/usr/share/zoneinfo/Europe/Berlin" << false;
    QTest::newRow("a folder of the database") << "Europe" << false;
    QTest::newRow("space") << "Europe/Berlin " << false;
    QTest::newRow("POSIX rule, no file") << "ABC-3" << false;
}

// A zone id from a file names a zone of the system's database, or none.
void TestRecordCodec::zoneIdsFromFiles()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    // Valid rows depend on the host's zone files under /usr/share/zoneinfo, so a missing file
    // skips the row instead of failing it.
    if (valid && !QFileInfo("/usr/share/zoneinfo/" + id).exists())
        QSKIP("the system's zone database lacks this zone");
    MeasureData_T reading;
    // Decoding succeeds either way: an id that does not resolve gives an invalid zone, not a
    // rejected record.
    QVERIFY(decodeReading(readingInZone(id), &reading));
    QCOMPARE(reading.time.timeSpec(), Qt::TimeZone);
    QCOMPARE(reading.time.timeZone().isValid(), valid);
    if (valid) {
        // The id must come back as written, so a link name is not replaced by the zone it links
        // to.
        QCOMPARE(QString::fromUtf8(reading.time.timeZone().id()), id);
        QCOMPARE(reading.time.time(), QTime(3, 4, 5, 6));
    }
}

// The crafted file that froze the window: a record naming /dev/ptmx as its
// zone. Decoded on a thread of its own, so that a hang fails the test
// instead of stopping it; the zone comes out invalid, the rest as stored.
void TestRecordCodec::zoneIdNamingDeviceDecodesPromptly()
{
    const QByteArray dat = Crafted::ptmxZoneDat();
    // The result and flag live on the heap and are captured as pointers, so a thread still running
    // after the timeout writes into memory that outlives this function's frame.
    auto *decoded = new QList<Archive_T>;
    auto *ok = new bool(false);
    QThread *thread = QThread::create([=] { *ok = decodeDatFile(dat, decoded); });
    thread->start();
    if (!thread->wait(20000))
        QFAIL("decoding still blocked after 20 s"); // thread and its data are left behind
    // Reached only when wait returned true, so the thread has finished and may be deleted.
    delete thread;
    QVERIFY(*ok);
    QCOMPARE(decoded->size(), 1);
    QCOMPARE(decoded->at(0).name, QStringLiteral("A"));
    // The zone naming the device resolves to an invalid zone, while the archive's name decodes as
    // stored.
    QVERIFY(!decoded->at(0).time.timeZone().isValid());
    delete decoded;
    delete ok;
}

void TestRecordCodec::roundTripOfLargerArchive()
{
    // Seed 77 with 30 measurements of 150 readings each.
    const Archive_T archive = Samples::archive(77, 30, 150);
    const QByteArray bytes = encodeArchive(archive);
    Archive_T decoded;
    QVERIFY(decodeArchive(bytes, &decoded));
    compareArchives(decoded, archive);
    if (QTest::currentTestFailed())
        return;
    for (int i = 0; i < archive.measurements.size(); ++i) {
        Measurement_T expected = archive.measurements.at(i);
        // Decoding computes statistics, so the expected copy gets them computed the same way
        // before comparing.
        expected.updateStatistics();
        const Measurement_T &actual = decoded.measurements.at(i);
        QCOMPARE(actual.readingCount, expected.readingCount);
        // memcmp demands identical bits, stricter than QCOMPARE's fuzzy float comparison, so any
        // change in how the figures are summed shows up.
        QVERIFY(std::memcmp(&actual.maxValue, &expected.maxValue, sizeof(float)) == 0);
        QVERIFY(std::memcmp(&actual.avgValue, &expected.avgValue, sizeof(float)) == 0);
    }
}

// Fails if the decoder accepts the bytes, printing them in hex. It also fails if the decoder wrote
// into the record before giving up; the name set here marks a record that was not touched.
template <typename Record> static void expectRejected(const QByteArray &bytes, Decoder<Record> decode)
{
    Record sentinel(Qt::Uninitialized);
    sentinel.name = QStringLiteral("untouched");
    QVERIFY2(!decode(bytes, &sentinel), qPrintable(bytes.toHex()));
    QCOMPARE(sentinel.name, QStringLiteral("untouched"));
}

void TestRecordCodec::rejectsEveryTruncation()
{
    const QByteArray archive = handWorkedArchiveBytes();
    // Every proper prefix, from empty to one byte short, must be refused. The loop stops at the
    // first failure so one fault does not report hundreds of rows.
    for (int length = 0; length < archive.size(); ++length) {
        expectRejected<Archive_T>(archive.left(length), decodeArchive);
        if (QTest::currentTestFailed())
            return;
    }
    const QByteArray measurement = handWorkedMeasurement();
    for (int length = 0; length < measurement.size(); ++length) {
        expectRejected<Measurement_T>(measurement.left(length), decodeMeasurement);
        if (QTest::currentTestFailed())
            return;
    }
    const QByteArray reading = hex(SecondReading);
    MeasureData_T out;
    for (int length = 0; length < reading.size(); ++length)
        QVERIFY(!decodeReading(reading.left(length), &out));
}

void TestRecordCodec::rejectsBytesLeftOver()
{
    // One trailing zero byte after a complete record must make each level fail.
    expectRejected<Archive_T>(handWorkedArchiveBytes() + '\0', decodeArchive);
    expectRejected<Measurement_T>(handWorkedMeasurement() + '\0', decodeMeasurement);
    MeasureData_T out;
    QVERIFY(!decodeReading(hex(FirstReading) + '\0', &out));
    // A nested reading one byte longer than its record.
    QByteArray measurement = handWorkedMeasurement();
    const int at = measurement.indexOf(hex("0000001c") + hex(FirstReading));
    QVERIFY(at > 0);
    // The reading's length now claims 29 bytes and a zero byte follows its 28, so the reading has
    // one byte left over inside framing that is otherwise consistent.
    measurement.replace(at, 4 + 28, hex("0000001d") + hex(FirstReading) + '\0');
    expectRejected<Measurement_T>(measurement, decodeMeasurement);
}

void TestRecordCodec::rejectsMalformedInput_data()
{
    QTest::addColumn<QByteArray>("archive");

    // Name "A" and the hand-worked time, 19 bytes; each row adds a count and its elements.
    const QByteArray head = hex("00000002 0041 0000000000258a98 00a8888e 00");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Hello, this is not an archive at all.");
    // A top-level count of 1 and a 23-byte archive (the 19-byte head plus an empty measurement
    // count) must not pass for an archive itself.
    QTest::newRow("a .dat file") << hex("00000001") + be32(23) + head + hex("00000000");
    // Three bytes cannot hold UTF-16 characters, which take two bytes each.
    QTest::newRow("odd string length")
        << hex("00000003 004100") + hex("0000000000258a98 00a8888e 00 00000000");
    // The name claims 0x7FFFFFFE bytes with only two present.
    QTest::newRow("string longer than input") << hex("7ffffffe 0041");
    // Spec 4 lies outside the forms 0 to 3 of readsTimeFormsAsQtDoes_data.
    QTest::newRow("timespec byte 4") << hex("00000002 0041 0000000000258a98 00a8888e 04 00000000");
    QTest::newRow("count 0x7FFFFFFF, no data") << head + hex("7fffffff");
    QTest::newRow("count 2^32-1") << head + hex("ffffffff 00000000 00000000");
    QTest::newRow("element length 0x7FFFFFFF") << head + hex("00000001 7fffffff 00000000 0000");
    // An element length of 0xFFFFFFFF or 0 cannot hold a measurement.
    QTest::newRow("null element") << head + hex("00000001 ffffffff");
    QTest::newRow("empty element") << head + hex("00000001 00000000");

    // An empty, not null, name of length 0, then the hand-worked time.
    const QByteArray measurementHead = hex("00000000 0000000000258a98 00a8888e 00");
    // Zero readings, five code bytes and two zero doubles for the limits.
    const QByteArray tail = hex("00000000 0000000000 0000000000000000 0000000000000000");
    // Makes the measurement the single element of an archive, with its exact length.
    auto wrap = [&](const QByteArray &measurement) {
        return head + hex("00000001") + be32(measurement.size()) + measurement;
    };
    // Marker 2 is neither 0 nor the PNG marker 1.
    QTest::newRow("picture marker 2") << wrap(measurementHead + hex("00000002") + tail);
    QTest::newRow("picture not PNG") << wrap(measurementHead + hex("00000001") + QByteArray(40, 'x') + tail);
    // The count claims 0x7FFFFFFF readings with only 30 bytes behind it.
    QTest::newRow("readings count 0x7FFFFFFF")
        << wrap(measurementHead + hex("00000000 7fffffff") + QByteArray(30, '\0'));
}

void TestRecordCodec::rejectsMalformedInput()
{
    QFETCH(QByteArray, archive);
    expectRejected<Archive_T>(archive, decodeArchive);
}

// A chunk with its CRC (PNG's CRC-32 over type and data).
static QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The CRC covers type and data but not the length prefix: reflected polynomial 0xEDB88320, all
    // ones to start, and the result inverted.
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (unsigned char byte : typed) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for set bits, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(data.size()) + typed + be32(~crc);
}

static QByteArray measurementWithPng(const QByteArray &png)
{
    // An empty name, marker 1 and the given PNG, then zero readings, code bytes 01 to 05 and the
    // limits 68.5 and 20.0. These known bytes after the picture show whether the decoder found its
    // end.
    return hex("00000000 0000000000258a98 00a8888e 00 00000001") + png
        + hex("00000000 0102030405 4051200000000000 4034000000000000");
}

void TestRecordCodec::pictureEndsWhereQtsReaderStops()
{
    // An ancillary chunk between the image data and IEND must be stepped over.
    QByteArray png = qtPng(smallImage());
    // IEND is the last 12 bytes: length, type and CRC.
    const int iend = png.size() - 12;
    QCOMPARE(png.mid(iend + 4, 4), QByteArray("IEND"));
    png.insert(iend, pngChunk("tEXt", QByteArray("Comment\0late", 12)));

    const QByteArray bytes = measurementWithPng(png);
    Measurement_T ours;
    Measurement_T qts;
    QVERIFY(QtReference::decodeMeasurement(bytes, &qts));
    QVERIFY(decodeMeasurement(bytes, &ours));
    compareMeasurements(ours, qts);
    // Direction is the fourth code byte and the lower limit the last double; both come out right
    // only if the picture ended where Qt's reader stopped.
    QCOMPARE(ours.impactDirection, quint8(4));
    QCOMPARE(ours.lowerLimit, 20.0);
}

void TestRecordCodec::refusesPicturesBeyondTheirData_data()
{
    QTest::addColumn<QByteArray>("png");

    // Every chunk built here has a correct CRC and reuses the small IDAT of a 2 x 1 image, so only
    // the header's claim or the chunk order is at fault.
    const QByteArray valid = qtPng(smallImage());
    const QByteArray signature = valid.left(8);
    const QByteArray iend = pngChunk("IEND", QByteArray());
    // Width, height, bit depth and colour type, then zero bytes for compression, filter and
    // interlace.
    auto ihdr = [](quint32 width, quint32 height, char depth, char colour) {
        return pngChunk("IHDR",
            be32(width) + be32(height) + QByteArray(1, depth) + QByteArray(1, colour) + hex("000000"));
    };
    // Runs from the length field of the first IDAT up to the start of IEND.
    const QByteArray idat
        = valid.mid(valid.indexOf("IDAT") - 4, valid.size() - 12 - (valid.indexOf("IDAT") - 4));

    // 16385 pixels of four 8-bit channels need far more raw data than the 2 x 1 image's IDAT
    // inflates to.
    QTest::newRow("wider than its data") << signature + ihdr(16385, 1, 8, 6) + idat + iend;
    QTest::newRow("taller than its data") << signature + ihdr(1, 20000, 8, 6) + idat + iend;
    QTest::newRow("wider than the format allows") << signature + ihdr(0x80000000u, 1, 8, 6) + idat + iend;
    QTest::newRow("zero width") << signature + ihdr(0, 1, 8, 6) + idat + iend;
    QTest::newRow("16384 square from a few bytes") << signature + ihdr(16384, 16384, 8, 6) + idat + iend;
    // PNG defines no colour type 5.
    QTest::newRow("bad colour type") << signature + ihdr(2, 1, 8, 5) + idat + iend;
    QTest::newRow("no IEND") << valid.left(valid.size() - 12);
    QTest::newRow("IHDR not first") << signature + idat + ihdr(2, 1, 8, 6) + iend;
    // The chunk claims 0x7FFFFFFF bytes, and nothing follows its type.
    QTest::newRow("chunk length 0x7FFFFFFF") << signature + ihdr(2, 1, 8, 6) + hex("7fffffff") + "IDAT";
    QTest::newRow("signature only") << signature;
}

void TestRecordCodec::refusesPicturesBeyondTheirData()
{
    QFETCH(QByteArray, png);
    expectRejected<Measurement_T>(measurementWithPng(png), decodeMeasurement);
}

void TestRecordCodec::keepsHighlyCompressedPictures()
{
    // One colour compresses close to deflate's limit; it must still load.
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(Qt::white);
    Measurement_T measurement;
    measurement.picture = QPixmap::fromImage(image);
    const QByteArray bytes = encodeMeasurement(measurement);
    // The encoded measurement stays under 20000 bytes for 3000000 pixels, so a limit on expansion
    // tighter than deflate allows would refuse it.
    QVERIFY(bytes.size() < 20000);
    Measurement_T decoded;
    QVERIFY(decodeMeasurement(bytes, &decoded));
    QCOMPARE(decoded.picture.size(), QSize(2000, 1500));
    // The last pixel shows the whole image was decoded, not just its start.
    QCOMPARE(decoded.picture.toImage().pixel(1999, 1499), qRgb(255, 255, 255));
}

void TestRecordCodec::pngExtentStopsAtIendAndChecksHeader()
{
    const QByteArray png = qtPng(smallImage());
    const QByteArray followed = png + hex("00000000 0102030405");
    PngExtent extent = pngExtent(followed.constData(), followed.size());
    // The bytes after IEND are not counted: the extent ends with IEND's CRC.
    QCOMPARE(extent.length, qint64(png.size()));
    QCOMPARE(extent.width, 2u);
    QCOMPARE(extent.height, 1u);

    // Qt's writer stores this image at 8 bits per channel.
    QCOMPARE(extent.bitDepth, 8);

    // The same data under a header claiming 16384 x 16384 pixels: refused
    // before any decoder could reserve a gigabyte for it.
    QByteArray huge = png;
    // Offset 8 skips the signature; the 25 bytes are the IHDR chunk: 4 length, 4 type, 13 data and
    // 4 CRC.
    huge.replace(8, 25, pngChunk("IHDR", be32(16384) + be32(16384) + hex("08 06 00 00 00")));
    // A length of 0 is how pngExtent refuses.
    QCOMPARE(pngExtent(huge.constData(), huge.size()).length, qint64(0));

    // Sides past 16384 are fine when the data can hold them (17000 x 1
    // pixels of one bit are 2126 bytes raw); whether the memory a picture
    // takes is allowed is the budget's business.
    QByteArray wide = png;
    wide.replace(8, 25, pngChunk("IHDR", be32(17000) + be32(1) + hex("01 00 00 00 00")));
    extent = pngExtent(wide.constData(), wide.size());
    QCOMPARE(extent.length, qint64(png.size()));
    QCOMPARE(extent.width, 17000u);
    QCOMPARE(extent.bitDepth, 1);

    // One byte short cuts into IEND's CRC, so there is no extent.
    QCOMPARE(pngExtent(png.constData(), png.size() - 1).length, qint64(0));
}

QTEST_MAIN(TestRecordCodec)
#include "tst_recordcodec.moc"
