/*
 * Drives the serial link's record path end to end: bytes fed into a SerialHandle must produce the
 * progress texts, range requests, archive and outcome signals. The link is opened through
 * OpenHandle, QSignalSpy watches the signals, and link.sent reads back what was written. Frames
 * only count after a 31 request starts a download; unrequested frames and frames after the end add
 * nothing. The decoding helpers are also checked alone: value texts against QByteArray::toFloat,
 * value groups through recordFrom, and live readings. A last check loads the English translation
 * and compares the archive name it yields.
 */
#include "openhandle.h"
#include "recordcodec.h"
#include "recorddecoder.h"
#include "testframes.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

using namespace TestFrames;

namespace {

// A full framed header for record 1 of 1..3, as the comment on the worked example test says.
const QByteArray kWorkedHeader
    = hex("AA BB 16 03 3D 00 00 00 01 00 03 00 01 18 05 01 0A 1E 01 01 01 00 01 02 0A");
// The five groups decode as readings 450 and 452, upper limit 960, lower limit 170, and a trailing
// group that becomes no reading.
const QByteArray kWorkedValues
    = hex("AA BB 22 04 3D") + QByteArray(" 450.0 452.0 960.0 170.0 451.0") + hex("07 43");
const QByteArray kEndFrame = hex("AA BB 04 03 00 01 6C");

// Header data (after the command byte) for record `number` of start..end, 2024-05-01 10:30,
// material 1, device 1, direction 1, the given unit.
QByteArray headerData(int start, int end, int number, quint8 unit = 1)
{
    // Starts with '=' and a zero word, then start, end and number as words with the high byte
    // first. Fixed fields follow, and unit comes last. For example, headerData(2, 3, 2) begins 3D
    // 00 00 00 02 00 03 00 02. The whole is 19 bytes.
    QByteArray data = hex("3D 00 00");
    for (int value : { start, end, number }) {
        data.append(char(value >> 8));
        data.append(char(value & 0xFF));
    }
    data += hex("18 05 01 0A 1E 01 01 01 00");
    data.append(char(unit));
    return data;
}

QByteArray valuesData(const QList<QByteArray> &texts)
{
    // Groups are joined with no separator, so each text must carry its own width. A five-byte
    // group changes where the next group starts.
    QByteArray data("=");
    for (const QByteArray &text : texts)
        data += text;
    return data;
}

QString describe(const MeasureData_T &reading)
{
    // For example, a valid 450.0 with text " 450.0" becomes "450|valid| 450.0". QString::number
    // drops the ".0".
    return QString::number(double(reading.value)) + QLatin1Char('|') + (reading.valid ? "valid" : "invalid")
        + QLatin1Char('|') + reading.text;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesWorkedExampleDownload();
    void parsesValueTextsLikeToFloat();
    void decodesValueGroups_data();
    void decodesValueGroups();
    void reportsProgressUntilTheLastRecord();
    void clearReaddataListStopsTheDownload();
    void unaskedFramesAddNothing();
    void ignoresShortOrForeignRecordFrames_data();
    void ignoresShortOrForeignRecordFrames();
    void decodesLiveReadings_data();
    void decodesLiveReadings();
    void followsTheEnglishTranslation();
};

void TestRecords::initTestCase()
{
    // QSignalSpy can only store the updateLiveData argument once MeasureData_T is registered.
    qRegisterMetaType<MeasureData_T>();
}

// The worked example is record 1 of 1..3: the end frame finds 2 and 3 missing, the
// connection asks for them (31 02 00 02 00 03) and the archive is whole once they came.
void TestRecords::decodesWorkedExampleDownload()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QSignalSpy numbers(&handle, &SerialHandle::updateStartEndNumber);
    QSignalSpy messages(&handle, &SerialHandle::printMsg);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    handle.clearReaddataList();
    QVERIFY(handle.send(hex("31 01 01")));
    // The three request bytes go out framed as eight bytes in all.
    QCOMPARE(link.sent(8), hex("AA BB 05 31 01 01 01 9D"));

    feed(handle, kWorkedHeader);
    // The header alone reports the range 1..3 once, before any values arrive.
    QCOMPARE(numbers.count(), 1);
    QCOMPARE(numbers.at(0), (QVariantList { 1, 3 }));

    feed(handle, kWorkedValues);
    // The progress text for 1/3 comes only when the values frame completes record 1.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("正在读取第1/3条数据"));

    feed(handle, kEndFrame);
    // Records 2 and 3 are missing, so instead of publishing the archive the link sends the range
    // request 2..3 as eleven framed bytes.
    QCOMPARE(archives.count(), 0);
    QCOMPARE(link.sent(11), hex("AA BB 08 31 02 00 02 00 03 01 A5"));
    const QByteArray values = valuesData({ " 500.0", " 960.0", " 170.0", "   0.0" });
    // Both missing records come in one feed, closed by an end frame.
    feed(handle,
        shortFrame(0x03, headerData(2, 3, 2)) + shortFrame(0x04, values)
            + shortFrame(0x03, headerData(2, 3, 3)) + shortFrame(0x04, values) + kEndFrame);
    // Record 2 gets a progress text. Record 3 is the last of the range and gets a text of five
    // spaces instead.
    QCOMPARE(messages.count(), 3);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("正在读取第2/3条数据"));
    QCOMPARE(messages.at(2).at(0).toString(), QStringLiteral("     "));
    QCOMPARE(archives.count(), 1);
    QCOMPARE(outcomes.count(), 1);
    const auto outcome = outcomes.at(0).at(0).value<TransferOutcome_T>();
    QVERIFY(outcome.isComplete());
    QCOMPARE(outcome.received, 3);

    Archive_T archive(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.at(0).at(0).toByteArray(), &archive));
    const QDateTime recordTime(QDate(2024, 5, 1), QTime(10, 30, 0));
    QCOMPARE(archive.name, QStringLiteral("从设备上传2024-05-01"));
    QCOMPARE(archive.time, recordTime);
    QCOMPARE(archive.measurements.size(), 3);
    const Measurement_T &record = archive.measurements.first();
    QCOMPARE(record.name, QStringLiteral("1"));
    QCOMPARE(record.time, recordTime);
    QCOMPARE(QList<int>({ record.material, record.scaleKind, record.impactDevice, record.impactDirection,
                 record.unit }),
        QList<int>({ 1, 1, 1, 1, 1 }));
    QCOMPARE(record.upperLimit, 960.0);
    QCOMPARE(record.lowerLimit, 170.0);
    // Only two of the five groups are readings, because the last three are upper limit, lower
    // limit and an unused group.
    QCOMPARE(record.readings.size(), 2);
    QCOMPARE(describe(record.readings.at(0)), QStringLiteral("450|valid| 450.0"));
    QCOMPARE(describe(record.readings.at(1)), QStringLiteral("452|valid| 452.0"));
    for (const MeasureData_T &reading : record.readings) {
        QCOMPARE(reading.time, recordTime);
        QCOMPARE(int(reading.unit), 1);
        QVERIFY(!reading.dashFlag);
    }
    QCOMPARE(archive.measurements.at(1).name, QStringLiteral("2"));
    // Records 2 and 3 used four groups each, so each holds one reading.
    QCOMPARE(archive.measurements.at(2).readings.size(), 1);
}

void TestRecords::parsesValueTextsLikeToFloat()
{
    // The hand-picked texts cover signs, exponents, malformed numbers, nan, inf and texts that use
    // all six characters.
    QList<QByteArray> texts { "  .5", "   5.", "  -0.0", " +12.5", "  1e3", " 1.2.3", "  12 3", "   nan",
        "   inf", " - 5.0", "   -  ", "  0x1A", "000450", "999999", "-99999", "0.0001" };
    // Every seventh tenth from 0.0 up to 9999.9 is added right-justified. Negatives with two
    // decimals are added left-justified, and some of those run to seven characters.
    for (int tenths = 0; tenths < 100000; tenths += 7) {
        texts.append(QByteArray::number(tenths / 10.0, 'f', 1).rightJustified(6, ' '));
        texts.append(QByteArray::number(-tenths / 100.0, 'f', 2).leftJustified(6, ' '));
    }
    for (const QByteArray &text : qAsConst(texts)) {
        // For example, tenths 99995 gives "-999.95", which has seven characters and is skipped.
        if (text.size() > 6)
            continue;
        bool ok = false;
        const float expected = text.toFloat(&ok);
        const ValueText_T decoded = decodeValueText(text.constData(), text.size());
        // A text is valid exactly when toFloat accepts it and the result is finite, so "nan" and
        // "inf" must come out invalid.
        const bool finite = ok && qIsFinite(expected);
        QVERIFY2(decoded.valid == finite, text.constData());
        if (finite)
            QVERIFY2(memcmp(&decoded.value, &expected, sizeof expected) == 0, text.constData());
        QCOMPARE(decoded.text, QString::fromLatin1(text));
    }
}

void TestRecords::decodesValueGroups_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");

    // With four groups, the first is the one reading and the others are upper limit, lower limit
    // and unused. With two groups, both are readings and the limits stay 0.
    QTest::newRow("four groups") << valuesData({ " 500.0", " 960.0", " 170.0", "   0.0" })
                                 << QStringList { "500|valid| 500.0" } << 960.0 << 170.0;
    QTest::newRow("two groups, no limits")
        << valuesData({ " 500.0", " 501.5" }) << QStringList { "500|valid| 500.0", "501.5|valid| 501.5" }
        << 0.0 << 0.0;
    QTest::newRow("identical texts stay two readings")
        << valuesData({ " 450.0", " 450.0", " 960.0", " 170.0", "   0.0" })
        << QStringList { "450|valid| 450.0", "450|valid| 450.0" } << 960.0 << 170.0;
    QTest::newRow("dashes are an invalid reading")
        << valuesData({ " -----", " 451.0", " 960.0", " 170.0", "   0.0" })
        << QStringList { "0|invalid| -----", "451|valid| 451.0" } << 960.0 << 170.0;
    // '\x01' and '~' fall outside ' '..'}' and are dropped. The first group becomes " 12.5". The
    // second becomes "13.5}", which is no number and stays an invalid reading.
    QTest::newRow("bytes outside space..} dropped")
        << valuesData({ QByteArray("\x01 12.5"), QByteArray("~13.5}") })
        << QStringList { "12.5|valid| 12.5", "0|invalid|13.5}" } << 0.0 << 0.0;
    // "  1.5" is only five bytes, yet it still decodes as a reading with its text as given.
    QTest::newRow("last group one byte short")
        << valuesData({ " 450.0", "  1.5" }) << QStringList { "450|valid| 450.0", "1.5|valid|  1.5" } << 0.0
        << 0.0;
}

void TestRecords::decodesValueGroups()
{
    QFETCH(QByteArray, values);
    QFETCH(QStringList, readings);
    QFETCH(double, upper);
    QFETCH(double, lower);

    const Measurement_T record = recordFrom(parseRecordHeader(headerData(1, 1, 1)), values);
    QStringList decoded;
    for (const MeasureData_T &reading : record.readings)
        decoded.append(describe(reading));
    QCOMPARE(decoded, readings);
    QCOMPARE(record.upperLimit, upper);
    QCOMPARE(record.lowerLimit, lower);
}

void TestRecords::reportsProgressUntilTheLastRecord()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QSignalSpy messages(&handle, &SerialHandle::printMsg);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    // Sending the range request is enough to start the download; no clearReaddataList is needed.
    QVERIFY(handle.send(hex("31 02 00 02 00 03")));

    // A range download 2..3 of strength records: record 3 is the last one.
    const QByteArray values = valuesData({ " 800.0", "2700.0", " 700.0", "   0.0" });
    // Headers with unit 7 give scaleKind 2 in the archive, as checked below.
    feed(handle, shortFrame(0x03, headerData(2, 3, 2, 7)) + shortFrame(0x04, values));
    feed(handle, shortFrame(0x03, headerData(2, 3, 3, 7)) + shortFrame(0x04, values) + kEndFrame);

    QStringList texts;
    for (const QVariantList &signal : messages)
        texts.append(signal.at(0).toString());
    // Record 3 is the last of 2..3, so it gets the blank text instead of a progress text of its
    // own.
    QCOMPARE(texts, (QStringList { "正在读取第2/3条数据", "     " }));
    QCOMPARE(archives.count(), 1);
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.at(0).at(0).toByteArray(), &archive));
    QCOMPARE(archive.name, QStringLiteral("从设备上传2024-05-01"));
    QCOMPARE(archive.measurements.size(), 2);
    QCOMPARE(archive.measurements.at(1).name, QStringLiteral("3"));
    QCOMPARE(int(archive.measurements.at(1).scaleKind), 2);
    QCOMPARE(int(archive.measurements.at(1).unit), 7);
    QCOMPARE(archive.measurements.at(1).upperLimit, 2700.0);
}

// What was gathered before goes; an end frame that follows answers nothing.
void TestRecords::clearReaddataListStopsTheDownload()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    QVERIFY(handle.send(hex("31 01 01")));
    feed(handle, shortFrame(0x03, headerData(1, 2, 1)) + kWorkedValues);
    // Clearing mid-download stops it, so the end frame that follows finishes nothing.
    handle.clearReaddataList();
    QVERIFY(!handle.isTransferRunning());
    feed(handle, kEndFrame);
    QCOMPARE(archives.count() + outcomes.count(), 0);

    QVERIFY(handle.send(hex("31 01 01")));
    // A fresh request starts over. Only record 2 from this feed reaches the archive, and record 1
    // from before is gone.
    feed(handle, shortFrame(0x03, headerData(2, 2, 2)) + kWorkedValues + kEndFrame);
    QCOMPARE(archives.count(), 1);
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.at(0).at(0).toByteArray(), &archive));
    QCOMPARE(archive.measurements.size(), 1);
    QCOMPARE(archive.measurements.at(0).name, QStringLiteral("2"));
}

// Records the instrument pushes without a request, and an end frame sent twice, are logged
// and dropped: no archive appears, none twice.
void TestRecords::unaskedFramesAddNothing()
{
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QSignalSpy messages(&handle, &SerialHandle::printMsg);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    const QByteArray record = shortFrame(0x03, headerData(1, 1, 1)) + kWorkedValues;
    // No request was sent, so these frames yield no progress text, archive or outcome.
    feed(handle, record + kEndFrame);
    QCOMPARE(messages.count() + archives.count() + outcomes.count(), 0);

    QVERIFY(handle.send(hex("31 01 01")));
    // The second end frame and the whole later feed arrive after the download ended and are
    // dropped.
    feed(handle, record + kEndFrame + kEndFrame);
    feed(handle, record + kEndFrame);
    QCOMPARE(archives.count(), 1);
    QCOMPARE(outcomes.count(), 1);
}

void TestRecords::ignoresShortOrForeignRecordFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    // A full header is 19 bytes, so this frame is one byte short.
    QTest::newRow("header of 18 bytes") << shortFrame(0x03, headerData(1, 3, 1).left(18));
    QTest::newRow("header without marker") << shortFrame(0x03, QByteArray("+") + headerData(1, 3, 1).mid(1));
    QTest::newRow("values of 6 bytes") << shortFrame(0x04, QByteArray("= 450."));
    QTest::newRow("values without marker") << shortFrame(0x04, QByteArray("+ 450.0"));
    // A live frame is eleven bytes ('=', six characters, three more and a letter), so ten is one
    // short.
    QTest::newRow("live reading of 10 bytes") << shortFrame(0x01, QByteArray("= 450.0ABC"));
    // Of the commands, only 0x01, 0x03 and 0x04 are exercised elsewhere in these tests.
    QTest::newRow("unknown command") << shortFrame(0x05, QByteArray("= 450.0ABCD"));
}

// With a download running, so that nothing but the frame's own shortness keeps it out.
void TestRecords::ignoresShortOrForeignRecordFrames()
{
    QFETCH(QByteArray, frame);
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QVERIFY(handle.send(hex("31 01 01")));
    QSignalSpy numbers(&handle, &SerialHandle::updateStartEndNumber);
    QSignalSpy messages(&handle, &SerialHandle::printMsg);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy live(&handle, &SerialHandle::updateLiveData);
    feed(handle, frame);
    QCOMPARE(numbers.count() + messages.count() + archives.count() + live.count(), 0);
    // The header 1..1 and its values still make the record.
    feed(handle, shortFrame(0x03, headerData(1, 1, 1)) + kWorkedValues + kEndFrame);
    QCOMPARE(archives.count(), 1);
}

void TestRecords::decodesLiveReadings_data()
{
    QTest::addColumn<QByteArray>("valueText");
    QTest::addColumn<char>("unitLetter");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("dashFlag");
    QTest::addColumn<int>("unit");

    // The unit letter gives the unit counting from 'A' as 1, so 'B' gives 2 and 'G' gives 7. A
    // valid live reading carries an empty text.
    QTest::newRow("number") << QByteArray("  12.5") << 'A' << "12.5|valid|" << false << 1;
    // The dash flag is set for this text. The trailing NUL does not appear in the reading text.
    QTest::newRow("five dashes") << QByteArray("-----\0", 6) << 'B' << "0|invalid|-----" << true << 2;
    QTest::newRow("dash not third") << QByteArray("  H-LO") << 'G' << "0|invalid|  H-LO" << false << 7;
    // The leading NUL bytes are left out of the text, leaving "-a-" without the dash flag.
    QTest::newRow("only three characters")
        << QByteArray("\0\0\0-a-", 6) << 'A' << "0|invalid|-a-" << false << 1;
}

void TestRecords::decodesLiveReadings()
{
    QFETCH(QByteArray, valueText);
    QFETCH(char, unitLetter);
    QFETCH(QString, reading);
    QFETCH(bool, dashFlag);
    QFETCH(int, unit);

    // No port is opened here: the frame goes straight into a bare SerialHandle, and live readings
    // need no running download.
    SerialHandle handle(QStringLiteral("link"));
    QSignalSpy live(&handle, &SerialHandle::updateLiveData);
    const QDateTime before = QDateTime::currentDateTime();
    feed(handle, shortFrame(0x01, QByteArray("=") + valueText + "xyz" + unitLetter));
    QCOMPARE(live.count(), 1);
    const auto decoded = live.at(0).at(0).value<MeasureData_T>();
    QCOMPARE(describe(decoded), reading);
    QCOMPARE(decoded.dashFlag, dashFlag);
    QCOMPARE(int(decoded.unit), unit);
    // The reading's time may lag the time taken before feeding by up to one second.
    QVERIFY(decoded.time >= before.addSecs(-1));
}

// The window finds downloaded archives by their translated name, so the link must
// use the texts the English translation file really holds.
void TestRecords::followsTheEnglishTranslation()
{
    QTranslator english;
    // The translation file must load, or the names compared below would stay untranslated.
    QVERIFY(english.load(QStringLiteral(HTZ_BIN_DIR "/EN.qm")));
    QCoreApplication::installTranslator(&english);
    OpenHandle link;
    QVERIFY(link.opened);
    SerialHandle &handle = link.handle;
    QSignalSpy messages(&handle, &SerialHandle::printMsg);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QVERIFY(handle.send(hex("31 01 01")));
    feed(handle, kWorkedHeader);
    feed(handle, kWorkedValues);
    // Closing the link after record 1 of 1..3 publishes the partial archive. QTRY_COMPARE runs the
    // event loop until that archive arrives.
    handle.disconnectDevice();
    QTRY_COMPARE(archives.count(), 1);
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(archives.count(), 1);
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.at(0).at(0).toByteArray(), &archive));
    QCOMPARE(archive.name, QStringLiteral("Uploaded from device 2024-05-01 (incomplete)"));
    // The progress text must also come from the translation and not be the untranslated text.
    QVERIFY(!messages.at(0).at(0).toString().contains(QStringLiteral("正在读取")));
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
