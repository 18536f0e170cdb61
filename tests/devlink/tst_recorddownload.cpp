// The record download as a state machine, frame by frame: which records count, what is
// asked for again, and how it ends. Each record's values carry readings of its own
// (record n: n.1, n.2, ...), so a reading that lands in another record shows.
#include "recorddownload.h"

#include <QtTest>

Q_DECLARE_METATYPE(TransferResult)
Q_DECLARE_METATYPE(InterruptCause)

namespace {

// Packs value into two bytes, high byte first, the form the header uses for start, end and record
// number. For example, 260 gives 0x01 0x04. Only the low 16 bits of value are kept.
QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// Header data of record `number` in start..end, taken 2024-05-01 10:30, unit HL.
RecordHeader_T header(int start, int end, int number)
{
    // After the '=' marker and a zero word come the three numbers. The fixed tail is the same for
    // every record, so only start, end and number tell headers apart.
    QByteArray data("=");
    data += word(0) + word(start) + word(end) + word(number);
    data += QByteArray::fromHex("1805010a1e0101010001");
    return parseRecordHeader(data);
}

// Record n holds n % 3 + 1 readings n.1, n.2, ..., then the limits and the unused field.
QByteArray values(int number)
{
    // Record 5 has 5 % 3 + 1 = 3 readings: "   5.1", "   5.2" and "   5.3", each right-justified
    // to six characters. Record 3 has only "   3.1". The three trailing groups give an upper limit
    // of 960 in every record.
    QByteArray data("=");
    for (int i = 1; i <= number % 3 + 1; ++i)
        data += QByteArray::number(number + i / 10.0, 'f', 1).rightJustified(6, ' ');
    return data + " 960.0 170.0   0.0";
}

QStringList readingsOf(int number)
{
    // Produces the same readings as values(number) without the padding, so they can be compared
    // with trimmed reading texts.
    QStringList texts;
    for (int i = 1; i <= number % 3 + 1; ++i)
        texts << QString::number(number + i / 10.0, 'f', 1);
    return texts;
}

QString hexOf(const QByteArray &bytes)
{
    // Gives space-separated hex, the same form as the expected askedAgain strings such as "31 02
    // 00 02 00 02".
    return QString::fromLatin1(bytes.toHex(' '));
}

// Runs a script: "H5" header of record 5, "V5" its values, "E" end frame, "D" a damaged
// frame, "S" a stall while frames came, "s" a stall in silence, "X" the port closed,
// "C" the program closed it. Returns the requests sent again, in order.
QStringList play(RecordDownload &download, const QString &script, int start, int end, int *finishes)
{
    // A token's number is whatever follows its first letter, and a bare letter reads as 0. Only
    // acceptEnd and stalled return a Step. Headers, values and damage report nothing here.
    QStringList requests;
    // Appends the step's requests in the order they were sent and counts one finish if the step
    // ended the download.
    const auto take = [&](const RecordDownload::Step &step) {
        for (const QByteArray &request : step.requests)
            requests << hexOf(request);
        *finishes += step.finished ? 1 : 0;
    };
    // interrupt returns nothing, so a finish counts only when the download ran before the call and
    // has stopped after it. Interrupting a download that has already ended adds nothing.
    const auto interrupt = [&](InterruptCause cause) {
        const bool running = download.isRunning();
        download.interrupt(cause);
        *finishes += running && !download.isRunning() ? 1 : 0;
    };
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int number = token.mid(1).toInt();
        // Letters outside the script alphabet match no case and are skipped.
        switch (token.at(0).toLatin1()) {
        case 'H':
            // Every header in one script claims the row's start..end range. For example, H9 in a
            // 1..3 run carries a number outside its own range.
            download.acceptHeader(header(start, end, number));
            break;
        case 'V':
            download.acceptValues(values(number));
            break;
        case 'E':
            take(download.acceptEnd());
            break;
        case 'D':
            download.noteDamage();
            break;
        case 'S':
            take(download.stalled(true));
            break;
        case 's':
            take(download.stalled(false));
            break;
        case 'X':
            interrupt(InterruptCause::Disconnected);
            break;
        case 'C':
            interrupt(InterruptCause::Cancelled);
            break;
        }
    }
    return requests;
}

} // namespace

class TestRecordDownload : public QObject
{
    Q_OBJECT

private slots:
    void endsAsTheFramesSay_data();
    void endsAsTheFramesSay();
    void answersNothingOutstanding();
    void namesTheArchiveAfterItsFirstNumber();
};

// Each row gives the start request in hex, the range the headers claim, the script, the requests
// expected to be sent again, and the outcome. Received and expected counts are derived from
// records and missing.
void TestRecordDownload::endsAsTheFramesSay_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("askedAgain");
    QTest::addColumn<TransferResult>("result");
    QTest::addColumn<InterruptCause>("cause");
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QList<int>>("repeated");

    const auto complete = TransferResult::Complete;
    const auto incomplete = TransferResult::Incomplete;
    const auto interrupted = TransferResult::Interrupted;
    const auto none = InterruptCause::None;
    // This is the request for all records, which is sent again unchanged when no header at all
    // arrives.
    const QString all = QStringLiteral("310101");
    const QList<int> nothing;

    QTest::newRow("clean download") << all << 1 << 3 << "H1 V1 H2 V2 H3 V3 E" << QStringList() << complete
                                    << none << QList<int> { 1, 2, 3 } << nothing << nothing;
    // A header lost on the line: its values frame must not join record 1.
    QTest::newRow("header lost") << all << 1 << 3 << "H1 V1 D V2 H3 V3 E H2 V2 E"
                                 << QStringList { "31 02 00 02 00 02" } << complete << none
                                 << QList<int> { 1, 2, 3 } << nothing << nothing;
    // D stands where V2 belongs, so record 2 has a header but no values and is asked for again
    // alone as 2..2.
    QTest::newRow("values frame lost")
        << all << 1 << 3 << "H1 V1 H2 D H3 V3 E H2 V2 E" << QStringList { "31 02 00 02 00 02" } << complete
        << none << QList<int> { 1, 2, 3 } << nothing << nothing;
    // V2 and V3 follow V1 with no header of their own and are not counted. The run 2..3 then goes
    // out as one request.
    QTest::newRow("values frames without fresh headers")
        << all << 1 << 4 << "H1 V1 V2 V3 H4 V4 E H2 V2 H3 V3 E" << QStringList { "31 02 00 02 00 03" }
        << complete << none << QList<int> { 1, 2, 3, 4 } << nothing << nothing;
    QTest::newRow("record sent twice")
        << all << 1 << 3 << "H1 V1 H2 V2 H2 V2 H3 V3 E" << QStringList() << complete << none
        << QList<int> { 1, 2, 3 } << nothing << QList<int> { 2 };
    // The first E and the next two each send 2..2 again. The fourth E gives up with Incomplete and
    // 2 missing, after three requests.
    QTest::newRow("still missing after three rounds")
        << all << 1 << 3 << "H1 V1 H3 V3 E D E D E D E"
        << QStringList { "31 02 00 02 00 02", "31 02 00 02 00 02", "31 02 00 02 00 02" } << incomplete << none
        << QList<int> { 1, 3 } << QList<int> { 2 } << nothing;
    // The missing numbers 2, 3 and 5, 6 form two runs, each asked for as its own range. Each
    // answer is closed by its own end frame.
    QTest::newRow("a run asked for in pieces")
        << all << 1 << 7 << "H1 V1 H4 V4 H7 V7 E H2 V2 H3 V3 E H5 V5 H6 V6 E"
        << QStringList { "31 02 00 02 00 03", "31 02 00 05 00 06" } << complete << none
        << QList<int> { 1, 2, 3, 4, 5, 6, 7 } << nothing << nothing;
    // The instrument answers a round's requests in order: they go out together.
    QTest::newRow("a round's requests go out together")
        << all << 1 << 7 << "H1 V1 H4 V4 H7 V7 E X"
        << QStringList { "31 02 00 02 00 03", "31 02 00 05 00 06" } << interrupted
        << InterruptCause::Disconnected << QList<int> { 1, 4, 7 } << QList<int> { 2, 3, 5, 6 } << nothing;
    // The next answer's header shows that the end frame before it was lost.
    QTest::newRow("end frame of a run lost, the next answer begins")
        << all << 1 << 7 << "H1 V1 H4 V4 H7 V7 E H2 V2 H3 V3 H5 V5 H6 V6 E"
        << QStringList { "31 02 00 02 00 03", "31 02 00 05 00 06" } << complete << none
        << QList<int> { 1, 2, 3, 4, 5, 6, 7 } << nothing << nothing;
    // Record 2 is not stored, record 4 was damaged; the end frame of the answer for 2 comes twice
    // and the request for 4 is lost. The second end frame is no proof that 4 is not stored: a
    // run answered empty while another answer was on its way is asked for again alone.
    QTest::newRow("an empty answer behind another request proves nothing")
        << all << 1 << 5 << "H1 V1 H3 V3 D H5 V5 E E E E E H4 V4 E"
        << QStringList { "31 02 00 02 00 02", "31 02 00 04 00 04", "31 02 00 02 00 02", "31 02 00 04 00 04",
               "31 02 00 04 00 04" }
        << complete << none << QList<int> { 1, 3, 4, 5 } << nothing << nothing;
    // The instrument skips 3. An empty answer to 3..3 brings one more request, and a second empty
    // answer ends the download Complete. Number 3 is then neither received nor missing, so
    // expected is 3.
    QTest::newRow("gap in the instrument's numbers")
        << all << 1 << 4 << "H1 V1 H2 V2 H4 V4 E E E"
        << QStringList { "31 02 00 03 00 03", "31 02 00 03 00 03" } << complete << none
        << QList<int> { 1, 2, 4 } << nothing << nothing;
    // The second end frame comes after record 2 was asked for: it is no empty answer.
    QTest::newRow("end frame sent twice, then the record asked for")
        << all << 1 << 3 << "H1 V1 H3 V3 E E H2 V2 E"
        << QStringList { "31 02 00 02 00 02", "31 02 00 02 00 02" } << complete << none
        << QList<int> { 1, 2, 3 } << nothing << nothing;
    // A stall after frames arrived takes the place of the lost end frame. All numbers in 1..2 are
    // present, so the download finishes Complete without a request.
    QTest::newRow("end frame lost, frames came")
        << all << 1 << 2 << "H1 V1 H2 V2 S" << QStringList() << complete << none << QList<int> { 1, 2 }
        << nothing << nothing;
    QTest::newRow("end frame lost after all, silence")
        << all << 1 << 2 << "H1 V1 H2 V2 s" << QStringList() << complete << none << QList<int> { 1, 2 }
        << nothing << nothing;
    // A stall in silence with records still outstanding ends the download at once with Stalled,
    // sending nothing.
    QTest::newRow("instrument falls silent")
        << all << 1 << 3 << "H1 V1 s" << QStringList() << interrupted << InterruptCause::Stalled
        << QList<int> { 1 } << QList<int> { 2, 3 } << nothing;
    // E sends 2..3 and S sends it again without anything new arriving. The silent stall then stops
    // the download.
    QTest::newRow("no progress while asking again")
        << all << 1 << 3 << "H1 V1 E S s" << QStringList { "31 02 00 02 00 03", "31 02 00 02 00 03" }
        << interrupted << InterruptCause::Stalled << QList<int> { 1 } << QList<int> { 2, 3 } << nothing;
    // Repeated V1 frames keep the line busy but add no record. Each of the first three S sends
    // 2..3 again, and the fourth S stops the download as Stalled.
    QTest::newRow("endless values frames after one header")
        << all << 1 << 3 << "H1 V1 V1 V1 S V1 V1 S V1 S V1 S"
        << QStringList { "31 02 00 02 00 03", "31 02 00 02 00 03", "31 02 00 02 00 03" } << interrupted
        << InterruptCause::Stalled << QList<int> { 1 } << QList<int> { 2, 3 } << nothing;
    QTest::newRow("port closed") << all << 1 << 5 << "H1 V1 H2 V2 X" << QStringList() << interrupted
                                 << InterruptCause::Disconnected << QList<int> { 1, 2 }
                                 << QList<int> { 3, 4, 5 } << nothing;
    // Here every number in 1..2 has arrived before the port closes, so only the end frame was
    // outstanding. The result is Complete with no cause, unlike the row above where 3..5 were
    // still due.
    QTest::newRow("port closed when only the end frame was due")
        << all << 1 << 2 << "H1 V1 H2 V2 X" << QStringList() << complete << none << QList<int> { 1, 2 }
        << nothing << nothing;
    QTest::newRow("disconnected by the user")
        << all << 1 << 3 << "H1 V1 C" << QStringList() << interrupted << InterruptCause::Cancelled
        << QList<int> { 1 } << QList<int> { 2, 3 } << nothing;
    // No header arrives, so the lone end frame finishes Complete with nothing expected.
    QTest::newRow("nothing stored") << all << 0 << 0 << "E" << QStringList() << complete << none << nothing
                                    << nothing << nothing;
    // Without any header the range is unknown, so the whole request goes out again instead of a 31
    // 02 range request.
    QTest::newRow("every header lost: the whole request again")
        << all << 1 << 2 << "D V1 D V2 E H1 V1 H2 V2 E" << QStringList { "31 01 01" } << complete << none
        << QList<int> { 1, 2 } << nothing << nothing;
    // H9 claims 1..3 but carries number 9. It is dropped together with its values, so V9 does not
    // reach any record.
    QTest::newRow("header outside its own range")
        << all << 1 << 3 << "H1 V1 H9 V9 H2 V2 H3 V3 E" << QStringList() << complete << none
        << QList<int> { 1, 2, 3 } << nothing << nothing;
    // The end word in the request differs from the 5..7 that the headers claim. The download
    // finishes on the headers' range.
    QTest::newRow("range request") << "3102000500ff" << 5 << 7 << "H5 V5 H6 V6 H7 V7 E" << QStringList()
                                   << complete << none << QList<int> { 5, 6, 7 } << nothing << nothing;
    // Record 8 lies outside both the request and the headers' range and is left out of the
    // archive.
    QTest::newRow("record outside the range asked for")
        << "310200050007" << 5 << 7 << "H5 V5 H8 V8 H6 V6 H7 V7 E" << QStringList() << complete << none
        << QList<int> { 5, 6, 7 } << nothing << nothing;
}

// Every row must finish exactly once and leave nothing running. Each archived record must hold its
// own readings, so values attached to the wrong header fail the readings comparison.
void TestRecordDownload::endsAsTheFramesSay()
{
    QFETCH(QString, request);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, script);
    QFETCH(QStringList, askedAgain);
    QFETCH(TransferResult, result);
    QFETCH(InterruptCause, cause);
    QFETCH(QList<int>, records);
    QFETCH(QList<int>, missing);
    QFETCH(QList<int>, repeated);

    RecordDownload download;
    download.start(QByteArray::fromHex(request.toLatin1()));
    int finishes = 0;
    QCOMPARE(play(download, script, start, end, &finishes), askedAgain);
    QCOMPARE(finishes, 1);
    QVERIFY(!download.isRunning());

    const TransferOutcome_T &outcome = download.outcome();
    QCOMPARE(outcome.kind, TransferKind::Records);
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.cause, cause);
    QCOMPARE(outcome.received, records.size());
    QCOMPARE(outcome.missing, missing);
    QCOMPARE(outcome.repeated, repeated);
    // Expected is received plus missing. A repeated record counts once, and a number the
    // instrument skips does not count at all.
    QCOMPARE(outcome.expected, records.size() + missing.size());

    const Archive_T archive = download.archive();
    QList<int> names;
    for (const Measurement_T &record : archive.measurements) {
        // Records are named by their number as text, which makes it possible to recover the number
        // here.
        names << record.name.toInt();
        QStringList texts;
        for (const MeasureData_T &reading : record.readings)
            texts << reading.text.trimmed();
        QCOMPARE(texts, readingsOf(record.name.toInt()));
        QCOMPARE(record.upperLimit, 960.0);
    }
    QCOMPARE(names, records);
}

// Frames that come while no download runs, or after it ended, change nothing.
void TestRecordDownload::answersNothingOutstanding()
{
    // Before start, a header is refused, values are Ignored and an end frame finishes nothing.
    RecordDownload download;
    QVERIFY(!download.acceptHeader(header(1, 1, 1)));
    QCOMPARE(download.acceptValues(values(1)), RecordDownload::Values::Ignored);
    QVERIFY(!download.acceptEnd().finished);

    download.start(QByteArray::fromHex("310101"));
    int finishes = 0;
    play(download, "H1 V1 E", 1, 1, &finishes);
    QCOMPARE(finishes, 1);
    // These frames come after the first run ended, so finishes stays 1 and the outcome and archive
    // keep the single record.
    play(download, "E H1 V1 E S", 1, 1, &finishes);
    QCOMPARE(finishes, 1);
    QCOMPARE(download.outcome().received, 1);
    QCOMPARE(download.archive().measurements.size(), 1);
}

void TestRecordDownload::namesTheArchiveAfterItsFirstNumber()
{
    // The archive takes its name and time from the record headers, which all carry the same fixed
    // time here.
    RecordDownload whole;
    whole.start(QByteArray::fromHex("310101"));
    int finishes = 0;
    play(whole, "H1 V1 H2 V2 E", 1, 2, &finishes);
    QCOMPARE(whole.archive().name, QStringLiteral("从设备上传2024-05-01"));
    QCOMPARE(whole.archive().time, QDateTime(QDate(2024, 5, 1), QTime(10, 30)));

    RecordDownload cut;
    cut.start(QByteArray::fromHex("310101"));
    // D takes the place of record 1's values, so only record 2 is stored. X with 3 still
    // outstanding interrupts the download, and the name gains the marked suffix.
    play(cut, "H1 D H2 V2 X", 1, 3, &finishes);
    QCOMPARE(cut.archive().name, QStringLiteral("从设备上传2024-05-01（不完整）"));
    QCOMPARE(cut.archive().measurements.size(), 1);
}

QTEST_GUILESS_MAIN(TestRecordDownload)
#include "tst_recorddownload.moc"
