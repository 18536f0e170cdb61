// The verification on a reference block: the decision at the tolerance's edges, the impacts
// a run takes, the list of blocks and its file.
#include "referenceblock.h"
#include "verification.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

Q_DECLARE_METATYPE(QList<float>)

namespace {

// Unit codes as unitCodeFromName maps them.
constexpr quint8 HL = 1;
constexpr quint8 HRC = 2;

// Every block gets the id "B-1"; the spread limit stays empty unless given.
ReferenceBlock_T block(double value, quint8 unit, double tolerance, std::optional<double> spread = {})
{
    ReferenceBlock_T b;
    b.id = QStringLiteral("B-1");
    b.value = value;
    b.unit = unit;
    b.tolerance = tolerance;
    b.spreadLimit = spread;
    return b;
}

// The reading keeps its unit as qint8, while the block uses quint8.
MeasureData_T reading(float value, quint8 unit)
{
    MeasureData_T r;
    r.value = value;
    r.unit = qint8(unit);
    return r;
}

// An invalid reading with a dashed text, in HL.
MeasureData_T unreadable()
{
    MeasureData_T r;
    r.valid = false;
    r.text = QStringLiteral("-----");
    r.unit = HL;
    return r;
}

QList<MeasureData_T> readings(const QList<float> &values, quint8 unit)
{
    QList<MeasureData_T> list;
    for (const float value : values)
        list.append(reading(value, unit));
    return list;
}

} // namespace

class TestVerification : public QObject
{
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void unitOfAnImpact();
    void unreadableImpactsLeftOut();
    void certificateDue_data();
    void certificateDue();
    void findingsNameTheFigures();
    void runTakesImpacts();
    void runEndsOnWrongUnit();
    void unitNames_data();
    void unitNames();
    void blocksRoundTrip();
    void unusableBlockLists_data();
    void unusableBlockLists();
    void blocksFile();
    void blocksFileThatIsNotAFile();
};

// Means, deviations and spreads worked out by hand. The edge cases are the ones where the
// readings' binary floats would tip the comparison: 60.2f + 60.4f averages to 60.3000011,
// 60.4f - 60.1f is 0.3000031.
void TestVerification::decision_data()
{
    QTest::addColumn<double>("certified");
    QTest::addColumn<quint8>("unit");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("spreadLimit"); // < 0: none
    QTest::addColumn<QList<float>>("impacts");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("deviationFails");
    QTest::addColumn<bool>("spreadFails");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("spread");

    QTest::newRow("well inside") << 450.0 << HL << 12.0 << -1.0 << QList<float> { 448, 452, 451, 449, 455 }
                                 << true << false << false << 451.0 << 1.0 << 7.0;
    QTest::newRow("mean exactly at +tolerance")
        << 450.0 << HL << 12.0 << -1.0 << QList<float> { 460, 464, 462, 461, 463 } << true << false << false
        << 462.0 << 12.0 << 4.0;
    QTest::newRow("mean exactly at -tolerance")
        << 450.0 << HL << 12.0 << -1.0 << QList<float> { 438, 438, 438, 438, 438 } << true << false << false
        << 438.0 << -12.0 << 0.0;
    // (4 × 462 + 463) / 5 = 462.2, which is 0.2 over the tolerance of 12.
    QTest::newRow("a fifth of a unit beyond")
        << 450.0 << HL << 12.0 << -1.0 << QList<float> { 462, 462, 462, 462, 463 } << false << true << false
        << 462.2 << 12.2 << 1.0;
    // The float mean lands a hair above 60.3, yet the row expects a pass, so the comparison must
    // not tip on float noise.
    QTest::newRow("tenths exactly at +tolerance")
        << 60.0 << HRC << 0.3 << -1.0 << QList<float> { 60.2f, 60.4f } << true << false << false << 60.3
        << 0.3 << 0.2;
    QTest::newRow("tenths exactly at -tolerance")
        << 60.0 << HRC << 0.3 << -1.0 << QList<float> { 59.6f, 59.8f } << true << false << false << 59.7
        << -0.3 << 0.2;
    // (59.69 + 59.70) / 2 = 59.695, a deviation of -0.305; a real excess of five thousandths must
    // still fail.
    QTest::newRow("hundredths beyond -tolerance")
        << 60.0 << HRC << 0.3 << -1.0 << QList<float> { 59.69f, 59.70f } << false << true << false << 59.695
        << -0.305 << 0.01;
    // 60.4f - 60.1f exceeds 0.3 only through float error, so the spread counts as at its limit.
    QTest::newRow("spread exactly at its limit") << 60.0 << HRC << 1.0 << 0.3 << QList<float> { 60.1f, 60.4f }
                                                 << true << false << false << 60.25 << 0.25 << 0.3;
    // 455 - 444 = 11 is over 10; the mean is 1349 / 3.
    QTest::newRow("spread over its limit") << 450.0 << HL << 12.0 << 10.0 << QList<float> { 444, 455, 450 }
                                           << false << false << true << 449.667 << -0.333 << 11.0;
    // The mean of 445 is 5 below, beyond 4.9, and the spread of 10 is over 2, so both findings are
    // set.
    QTest::newRow("both beyond") << 450.0 << HL << 4.9 << 2.0 << QList<float> { 440, 450 } << false << true
                                 << true << 445.0 << -5.0 << 10.0;
}

void TestVerification::decision()
{
    QFETCH(double, certified);
    QFETCH(quint8, unit);
    QFETCH(double, tolerance);
    QFETCH(double, spreadLimit);
    QFETCH(QList<float>, impacts);
    const ReferenceBlock_T b = block(
        certified, unit, tolerance, spreadLimit < 0 ? std::nullopt : std::optional<double>(spreadLimit));

    // A fixed date, with no due date on the block, so the certificate plays no part.
    const VerificationOutcome_T outcome = evaluateVerification(b, readings(impacts, unit), QDate(2026, 6, 1));

    QTEST(outcome.passed(), "passes");
    QTEST(outcome.deviationBeyondTolerance, "deviationFails");
    QTEST(outcome.spreadOverLimit, "spreadFails");
    QCOMPARE(outcome.impactCount, impacts.size());
    QFETCH(double, mean);
    QFETCH(double, deviation);
    QFETCH(double, spread);
    // Figures are compared within 0.001 because the means come from float readings; the message
    // prints the exact value on failure.
    QVERIFY2(qAbs(outcome.mean - mean) < 0.001, qPrintable(QString::number(outcome.mean, 'g', 10)));
    QVERIFY2(
        qAbs(outcome.deviation - deviation) < 0.001, qPrintable(QString::number(outcome.deviation, 'g', 10)));
    QVERIFY2(qAbs(outcome.spread - spread) < 0.001, qPrintable(QString::number(outcome.spread, 'g', 10)));
    // The result text follows passed() alone.
    QCOMPARE(
        verificationResultText(outcome), outcome.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
}

void TestVerification::unitOfAnImpact()
{
    QList<MeasureData_T> impacts = readings({ 450, 451, 449 }, HL);
    impacts.append(reading(450, HRC)); // the instrument was switched to HRC in between
    const VerificationOutcome_T outcome
        = evaluateVerification(block(450, HL, 12), impacts, QDate(2026, 6, 1));
    // One impact in another unit fails the verification by itself, without being counted as a
    // deviation.
    QVERIFY(outcome.unitMismatch);
    QVERIFY(!outcome.passed());
    QVERIFY(!outcome.deviationBeyondTolerance);
}

void TestVerification::unreadableImpactsLeftOut()
{
    QList<MeasureData_T> impacts = readings({ 450, 452 }, HL);
    impacts.insert(1, unreadable());
    const VerificationOutcome_T outcome
        = evaluateVerification(block(450, HL, 12), impacts, QDate(2026, 6, 1));
    // The unreadable impact is skipped: two counted, with mean (450 + 452) / 2.
    QCOMPARE(outcome.impactCount, 2);
    QCOMPARE(outcome.mean, 451.0);
    QVERIFY(outcome.passed());

    const VerificationOutcome_T none
        = evaluateVerification(block(450, HL, 12), { unreadable() }, QDate(2026, 6, 1));
    // With nothing readable there is no mean to judge, so noImpacts is set and the verification
    // fails.
    QVERIFY(none.noImpacts);
    QVERIFY(!none.passed());
}

void TestVerification::certificateDue_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("pastDue");

    QTest::newRow("no due date") << QDate() << QDate(2026, 6, 1) << false;
    // Due on the day itself is not past due, and a null date never is.
    QTest::newRow("due today") << QDate(2026, 6, 1) << QDate(2026, 6, 1) << false;
    QTest::newRow("due yesterday") << QDate(2026, 5, 31) << QDate(2026, 6, 1) << true;
    QTest::newRow("due next year") << QDate(2027, 6, 1) << QDate(2026, 6, 1) << false;
}

// Past due is a warning: the verification passes or fails on its figures alone.
void TestVerification::certificateDue()
{
    QFETCH(QDate, due);
    QFETCH(QDate, today);
    ReferenceBlock_T b = block(450, HL, 12);
    b.due = due;
    const VerificationOutcome_T outcome = evaluateVerification(b, readings({ 450, 451 }, HL), today);
    QTEST(outcome.certificatePastDue, "pastDue");
    QVERIFY(outcome.passed());
}

void TestVerification::findingsNameTheFigures()
{
    ReferenceBlock_T b = block(60, HRC, 0.3, 0.1);
    b.due = QDate(2026, 1, 31);
    // The mean of 60.4 gives +0.40 against 0.3 and the spread 0.2 against 0.1, and the certificate
    // expired the day before. The findings come in that order, with the deviation shown to two
    // decimals.
    const VerificationOutcome_T outcome
        = evaluateVerification(b, readings({ 60.3f, 60.5f }, HRC), QDate(2026, 2, 1));
    QCOMPARE(verificationFindings(outcome, b),
        QStringList({ QStringLiteral("偏差 +0.40 HRC 超出允差 ±0.3 HRC"),
            QStringLiteral("离散 0.2 HRC 超过限值 0.1 HRC"),
            QStringLiteral("警告：标准块证书已于 2026-01-31 到期") }));
}

void TestVerification::runTakesImpacts()
{
    VerificationRun run(block(450, HL, 12), 3);
    QCOMPARE(run.take(reading(450, HL)), VerificationRun::Taken::Impact);
    // The unreadable reading is reported but does not count toward the three impacts.
    QCOMPARE(run.take(unreadable()), VerificationRun::Taken::Unreadable);
    QCOMPARE(run.take(reading(451, HL)), VerificationRun::Taken::Impact);
    QVERIFY(!run.isComplete());
    QCOMPARE(run.take(reading(452, HL)), VerificationRun::Taken::Complete);
    QVERIFY(run.isComplete());
    // Once the run is complete, a further reading is answered with Complete and not stored: three
    // impacts remain, the last still 452.
    QCOMPARE(run.take(reading(999, HL)), VerificationRun::Taken::Complete);
    QCOMPARE(run.impacts().size(), 3);
    QCOMPARE(run.impacts().last().value, 452.0f);
}

void TestVerification::runEndsOnWrongUnit()
{
    VerificationRun run(block(450, HL, 12), 5);
    run.take(reading(450, HL));
    // A reading in another unit ends the run at once, though only one of five impacts was taken.
    QCOMPARE(run.take(reading(45, HRC)), VerificationRun::Taken::WrongUnit);
    QVERIFY(run.isComplete());
    QVERIFY(run.hasWrongUnit());
    // The run's own block and impacts are enough for the evaluation to report the mismatch.
    QVERIFY(evaluateVerification(run.block(), run.impacts(), QDate(2026, 6, 1)).unitMismatch);
}

void TestVerification::unitNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint8>("code");
    QTest::newRow("HL") << "HL" << quint8(1);
    // Names match regardless of case, "sb" is taken for σb, and unknown or empty names give 0.
    QTest::newRow("hrc lower case") << "hrc" << quint8(2);
    QTest::newRow("HRB") << "HRB" << quint8(3);
    QTest::newRow("HV") << "HV" << quint8(4);
    QTest::newRow("HB") << "HB" << quint8(5);
    QTest::newRow("HS") << "HS" << quint8(6);
    QTest::newRow("sigma b") << "σb" << quint8(7);
    QTest::newRow("sb for sigma b") << "sb" << quint8(7);
    QTest::newRow("unknown") << "HRA" << quint8(0);
    QTest::newRow("empty") << "" << quint8(0);
}

void TestVerification::unitNames()
{
    QFETCH(QString, name);
    QTEST(unitCodeFromName(name), "code");
}

void TestVerification::blocksRoundTrip()
{
    ReferenceBlock_T first = block(450, HL, 12, 15);
    first.due = QDate(2027, 3, 31);
    ReferenceBlock_T second = block(62.3, HRC, 1.5);
    // An id with a space and non-ASCII characters must survive the file.
    second.id = QStringLiteral("HRC 块 7");
    const std::optional<QList<ReferenceBlock_T>> back
        = decodeReferenceBlocks(encodeReferenceBlocks({ first, second }));
    QVERIFY(back);
    QCOMPARE(back->size(), 2);
    QCOMPARE(back->at(0).id, first.id);
    QCOMPARE(back->at(0).value, 450.0);
    QCOMPARE(back->at(0).unit, HL);
    QCOMPARE(back->at(0).tolerance, 12.0);
    QCOMPARE(back->at(0).spreadLimit, std::optional<double>(15));
    QCOMPARE(back->at(0).due, QDate(2027, 3, 31));
    QCOMPARE(back->at(1).id, second.id);
    // Compared exactly: 62.3 must come back as the same double.
    QCOMPARE(back->at(1).value, 62.3);
    QCOMPARE(back->at(1).unit, HRC);
    // An absent spread limit and an unset due date stay absent after the round trip.
    QVERIFY(!back->at(1).spreadLimit);
    QVERIFY(back->at(1).due.isNull());
}

void TestVerification::unusableBlockLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row has one fault, and that fault alone makes the whole list undecodable.
    QTest::newRow("not JSON") << QByteArray("blocks: B1");
    QTest::newRow("no list") << QByteArray(R"({"block": []})");
    QTest::newRow("unknown unit") << QByteArray(
        R"({"blocks": [{"id": "B", "value": 450, "unit": "HRA", "tolerance": 5}]})");
    QTest::newRow("no identifier") << QByteArray(
        R"({"blocks": [{"id": "", "value": 450, "unit": "HL", "tolerance": 5}]})");
    QTest::newRow("zero tolerance") << QByteArray(
        R"({"blocks": [{"id": "B", "value": 450, "unit": "HL", "tolerance": 0}]})");
    // The value must be a JSON number, not a string holding one.
    QTest::newRow("value as text") << QByteArray(
        R"({"blocks": [{"id": "B", "value": "450", "unit": "HL", "tolerance": 5}]})");
    QTest::newRow("bad due date") << QByteArray(
        R"({"blocks": [{"id": "B", "value": 450, "unit": "HL", "tolerance": 5, "due": "31.3.2027"}]})");
    QTest::newRow("negative spread") << QByteArray(
        R"({"blocks": [{"id": "B", "value": 450, "unit": "HL", "tolerance": 5, "spread_limit": -1}]})");
}

void TestVerification::unusableBlockLists()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!decodeReferenceBlocks(bytes));
}

void TestVerification::blocksFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference-blocks.json"));
    QList<ReferenceBlock_T> blocks;
    QString error;
    // A missing file has its own result, apart from Unusable, and leaves the list empty.
    QCOMPARE(readReferenceBlocks(path, &blocks, &error), BlocksFileResult::Missing);
    QVERIFY(blocks.isEmpty());

    blocks = withReferenceBlock(blocks, block(450, HL, 12));
    ReferenceBlock_T hrcBlock = block(60, HRC, 1);
    hrcBlock.id = QStringLiteral("B-2");
    // The third block reuses the id "B-1", so withReferenceBlock replaces the first block instead
    // of adding one.
    blocks = withReferenceBlock(withReferenceBlock(blocks, hrcBlock), block(455, HL, 10));
    QVERIFY2(writeReferenceBlocks(path, blocks, &error), qPrintable(error));

    QList<ReferenceBlock_T> read;
    QCOMPARE(readReferenceBlocks(path, &read, &error), BlocksFileResult::Read);
    QCOMPARE(read.size(), 2); // the block of the same identifier was replaced, not added
    // The replacing block takes the old one's place at the front.
    QCOMPARE(read.at(0).value, 455.0);
    QCOMPARE(findReferenceBlock(read, QStringLiteral("B-1"))->tolerance, 10.0);
    QCOMPARE(findReferenceBlock(read, QStringLiteral("B-2"))->unit, HRC);
    QVERIFY(!findReferenceBlock(read, QStringLiteral("B-3")));
    // Hidden entries are listed too, so no temporary or backup file may be left beside the list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "reference-blocks.json" });
}

// A FIFO in the list's place must neither block the read nor be taken for a list.
void TestVerification::blocksFileThatIsNotAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference-blocks.json"));
    // Opening a FIFO for reading waits for a writer, so the reader must notice it is not a regular
    // file before reading it.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QList<ReferenceBlock_T> blocks;
    QString error;
    QCOMPARE(readReferenceBlocks(path, &blocks, &error), BlocksFileResult::Unusable);
    // The error message names the offending path.
    QVERIFY(error.contains(path));
}

QTEST_GUILESS_MAIN(TestVerification)
#include "tst_verification.moc"
