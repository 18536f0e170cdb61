/*
 * Checks the measurement model: the defaults of a reading, a measurement and an archive, the
 * statistics a measurement derives from its readings, how a reading's value is shown, which
 * reading units a measurement accepts, the measurement made for a live reading, and the summary
 * texts. Most slots are fed by data tables whose rows build readings with the helpers reading(),
 * sent() or withReadingUnits() and then compare what the model's methods return. The statistics
 * tests set the readings first and then call updateStatistics(), which has to run before any
 * derived field is read.
 */
#include "archive.h"

#include <QtTest>
#include <limits>

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void statistics_data();
    void statistics();
    void statisticsSumInDouble_data();
    void statisticsSumInDouble();
    void statisticsAtTheReadingsResolution_data();
    void statisticsAtTheReadingsResolution();
    void valueText_data();
    void valueText();
    void acceptsReadingUnit_data();
    void acceptsReadingUnit();
    void acceptsReadingUnitFollowsAddedAndRemovedReadings();
    void measurementForLiveReading();
    void measurementSummary();
    void summaryOfUnsetCodesAndStrengthUnit();
    void archiveSummary();
};

// Reading the clock before and after building the three objects bounds the time each one stamps
// itself with when it is constructed.
void TestMeasurement::defaults()
{
    const QDateTime before = QDateTime::currentDateTime();
    const MeasureData_T reading;
    const Measurement_T measurement;
    const Archive_T archive;
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(reading.value, 0.0f);
    // A new reading counts as valid, so a default reading enters the statistics unless it is
    // marked otherwise.
    QVERIFY(reading.valid);
    QVERIFY(!reading.dashFlag);
    QVERIFY(!reading.marked);
    QCOMPARE(reading.unit, qint8(0));
    QVERIFY(reading.text.isEmpty());
    QVERIFY(reading.time >= before && reading.time <= after);
    QCOMPARE(reading.time.timeSpec(), Qt::LocalTime);

    QCOMPARE(measurement.name, QString("新建测量"));
    QVERIFY(measurement.time >= before && measurement.time <= after);
    QVERIFY(measurement.picture.isNull());
    QVERIFY(measurement.readings.isEmpty());
    // The five codes are expected to add up to 0 on a new measurement.
    QCOMPARE(measurement.material + measurement.scaleKind + measurement.impactDevice
            + measurement.impactDirection + measurement.unit,
        0);
    QCOMPARE(measurement.upperLimit, 0.0);
    QCOMPARE(measurement.lowerLimit, 0.0);
    QCOMPARE(measurement.readingCount, 0);

    QCOMPARE(archive.name, QString("新建档案"));
    QVERIFY(archive.time >= before && archive.time <= after);
    QVERIFY(archive.measurements.isEmpty());
}

// Builds a reading with only its value and validity set; its text stays empty and its unit 0, so
// valueText() shows either the number or "---".
static MeasureData_T reading(float value, bool valid = true)
{
    MeasureData_T r;
    r.value = value;
    r.valid = valid;
    return r;
}

// One row's expected statistics, in the brace order the rows use: max, min, average, spread, then
// the two counts.
struct Expected
{
    float maxValue, minValue, avgValue, spread;
    // Every reading of the measurement, valid or not.
    int count;
    int numbers; // readings that entered the statistics
};
Q_DECLARE_METATYPE(Expected)

void TestMeasurement::statistics_data()
{
    QTest::addColumn<QList<MeasureData_T>>("readings");
    QTest::addColumn<Expected>("expected");

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("no readings") << QList<MeasureData_T> {} << Expected { 0, 0, 0, 0, 0, 0 };
    QTest::newRow("only invalid") << QList<MeasureData_T> { reading(50, false), reading(-3, false) }
                                  << Expected { 0, 0, 0, 0, 2, 0 };
    QTest::newRow("one valid") << QList<MeasureData_T> { reading(42.5f) }
                               << Expected { 42.5f, 42.5f, 42.5f, 0, 1, 1 };
    // Only 10, 20 and 30 enter: max 30, min 10, average 60 / 3 = 20, spread 30 - 10 = 20, while
    // the count of 5 still includes the two invalid readings.
    QTest::newRow("invalid ignored") << QList<MeasureData_T> { reading(1000, false), reading(10), reading(20),
        reading(-1000, false), reading(30) }
                                     << Expected { 30, 10, 20, 20, 5, 3 };
    // Starting from the first valid value, not from 0: all-negative and all-positive series.
    QTest::newRow("all negative") << QList<MeasureData_T> { reading(-5), reading(-2), reading(-8) }
                                  << Expected { -2, -8, -5, 6, 3, 3 };
    // The invalid 1 must not seed the minimum: 700 and 750 give average 725 and spread 50, and the
    // count stays 3.
    QTest::newRow("first invalid then large") << QList<MeasureData_T> { reading(1, false), reading(700),
        reading(750) } << Expected { 750, 700, 725, 50, 3, 2 };
    // A .dat file can hold infinities and NaN marked valid: they count as unreadable.
    QTest::newRow("non-finite ignored") << QList<MeasureData_T> { reading(inf), reading(400), reading(nan),
        reading(-inf), reading(500), reading(-nan) }
                                        << Expected { 500, 400, 450, 100, 6, 2 };
    // No finite valid value is left, so every figure falls back to 0 as with no readings, while
    // the count stays 2.
    QTest::newRow("only non-finite") << QList<MeasureData_T> { reading(nan), reading(inf) }
                                     << Expected { 0, 0, 0, 0, 2, 0 };
}

void TestMeasurement::statistics()
{
    QFETCH(QList<MeasureData_T>, readings);
    QFETCH(Expected, expected);

    Measurement_T measurement;
    measurement.readings = readings;
    // Preset to 99 so that rows expecting 0 show updateStatistics() writing every figure even when
    // nothing enters, rather than leaving the defaults in place.
    measurement.maxValue = measurement.minValue = measurement.avgValue = measurement.spread = 99;
    measurement.updateStatistics();
    QCOMPARE(measurement.maxValue, expected.maxValue);
    QCOMPARE(measurement.minValue, expected.minValue);
    QCOMPARE(measurement.avgValue, expected.avgValue);
    QCOMPARE(measurement.spread, expected.spread);
    QCOMPARE(measurement.readingCount, expected.count);
    QCOMPARE(measurement.numberCount, expected.numbers);
}

void TestMeasurement::statisticsSumInDouble_data()
{
    QTest::addColumn<QList<MeasureData_T>>("readings");
    QTest::addColumn<double>("average");
    // A float sum of these averages 512.08: past 2^24 each 512.5 added is rounded.
    QTest::newRow("100,000 readings of 512.5") << QVector<MeasureData_T>(100000, reading(512.5f)).toList()
                                              << 512.5;
    // 16777216 + 1 is 16777216 in float: nine 1s would vanish from the sum.
    QList<MeasureData_T> large { reading(16777216.0f) };
    // Nine 1s after 2^24: the exact sum 16777225 over 10 readings gives 1677722.5.
    for (int i = 0; i < 9; ++i)
        large << reading(1.0f);
    QTest::newRow("2^24 and nine 1s") << large << 1677722.5;
}

void TestMeasurement::statisticsSumInDouble()
{
    QFETCH(QList<MeasureData_T>, readings);
    QFETCH(double, average);
    Measurement_T measurement;
    measurement.readings = readings;
    measurement.updateStatistics();
    QCOMPARE(measurement.avgValue, average);
    // Also compared as text with one decimal, the form in which a drifting sum would show.
    QCOMPARE(QString::number(measurement.avgValue, 'f', 1), QString::number(average, 'f', 1));
}

// Readings as the instrument sends them: text with fixed decimals, the value
// parsed from it. An empty text stands for a live reading kept without its text.
static MeasureData_T sent(const QString &text, float value = 0)
{
    MeasureData_T r;
    r.text = text;
    // A given text wins over value: it is trimmed and parsed, so " 46.4" becomes 46.4f; value is
    // used only when the text is empty.
    r.value = text.isEmpty() ? value : text.trimmed().toFloat();
    return r;
}

void TestMeasurement::statisticsAtTheReadingsResolution_data()
{
    QTest::addColumn<QList<MeasureData_T>>("readings");
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<QString>("rangeText");
    // 46.5f - 46.3f is 0.2000008 in float: "0.200001" at six digits.
    QTest::newRow("HRC, one decimal") << QList<MeasureData_T> { sent(" 46.4"), sent(" 46.3"), sent(" 46.5") }
                                      << "46.5" << "46.3" << "0.2";
    // Without texts, the range must still come out as "0.2", the same as in the row with texts.
    QTest::newRow("live, without text")
        << QList<MeasureData_T> { sent({}, 46.4f), sent({}, 46.3f), sent({}, 46.5f) } << "46.5" << "46.3"
        << "0.2";
    // 46.40 and 46.35 give a range of 0.05 at two decimals; 'g' drops trailing zeros, so the max
    // prints as "46.4".
    QTest::newRow("two decimals") << QList<MeasureData_T> { sent("46.40"), sent("46.35") } << "46.4" << "46.35"
                                  << "0.05";
    // Texts ending in ".0" mixed with a bare integer still give whole-number figures: max 452, min
    // 450, range 2.
    QTest::newRow("HL, whole numbers") << QList<MeasureData_T> { sent(" 450.0"), sent(" 452.0"), sent("  451") }
                                       << "452" << "450" << "2";
    QTest::newRow("tenths below one") << QList<MeasureData_T> { sent("0.3"), sent("0.1") } << "0.3" << "0.1"
                                      << "0.2";
    // The invalid reading has no text and value 0; it must neither pull the minimum to 0 nor
    // change the resolution.
    QTest::newRow("unreadable text ignored")
        << QList<MeasureData_T> { sent("19.9"), sent("19.7"), reading(0, false) } << "19.9" << "19.7" << "0.2";
}

// The figures are printed as the tiles and the report print them ('g', 6 digits).
void TestMeasurement::statisticsAtTheReadingsResolution()
{
    QFETCH(QList<MeasureData_T>, readings);
    QFETCH(QString, maxText);
    QFETCH(QString, minText);
    QFETCH(QString, rangeText);
    Measurement_T measurement;
    measurement.readings = readings;
    measurement.updateStatistics();
    QCOMPARE(QString::number(measurement.maxValue, 'g', 6), maxText);
    QCOMPARE(QString::number(measurement.minValue, 'g', 6), minText);
    QCOMPARE(QString::number(measurement.spread, 'g', 6), rangeText);
    // Also at full precision: no digit of float noise left to show anywhere.
    QCOMPARE(QString::number(measurement.spread, 'g', 17), QString::number(rangeText.toDouble(), 'g', 17));
}

void TestMeasurement::valueText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const float inf = std::numeric_limits<float>::infinity();
    // Six significant digits round 512.34567 to 512.346 and drop the zeros of 600.
    QTest::newRow("number, 6 digits") << 512.34567f << true << QString() << "512.346";
    QTest::newRow("whole number") << 600.0f << true << QString() << "600";
    // An invalid reading that has text shows that text unchanged, leading spaces included.
    QTest::newRow("unreadable impact") << 0.0f << false << " -----"
                                       << " -----";
    QTest::newRow("invalid without text") << 0.0f << false << QString() << "---";
    // A non-finite value without text shows "---", like an invalid reading.
    QTest::newRow("infinity") << inf << true << QString() << "---";
    QTest::newRow("minus infinity") << -inf << true << QString() << "---";
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << true << QString() << "---";
    // Text wins over a non-finite value as well.
    QTest::newRow("NaN with text") << std::numeric_limits<float>::quiet_NaN() << true << "E1"
                                   << "E1";
}

void TestMeasurement::valueText()
{
    QFETCH(float, value);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MeasureData_T r = reading(value, valid);
    r.text = text;
    QCOMPARE(r.valueText(), shown);
    // hasNumber() is expected to be true exactly when the shown text is the six-digit number; for
    // infinity QString::number gives "inf", not "---", so the expectation is false.
    QCOMPARE(r.hasNumber(), shown == QString::number(value, 'g', 6));
}

// Builds a measurement with the given unit code that holds one valid reading of 500 for each entry
// in units, each reading carrying that unit code.
static Measurement_T withReadingUnits(quint8 measurementUnit, const QList<qint8> &units)
{
    Measurement_T m;
    m.unit = measurementUnit;
    for (qint8 unit : units) {
        MeasureData_T r = reading(500);
        r.unit = unit;
        m.readings.append(r);
    }
    return m;
}

void TestMeasurement::acceptsReadingUnit_data()
{
    QTest::addColumn<Measurement_T>("measurement");
    QTest::addColumn<int>("readingUnit");
    QTest::addColumn<bool>("accepted");
    // An empty measurement with unit 0 takes any first unit.
    QTest::newRow("new measurement, empty") << withReadingUnits(0, {}) << 1 << true;
    QTest::newRow("readings of the same unit") << withReadingUnits(0, { 1, 1, 1 }) << 1 << true;
    QTest::newRow("HV record, HL reading") << withReadingUnits(4, { 4, 4, 4, 4, 4, 4 }) << 1 << false;
    QTest::newRow("HV record, HV reading") << withReadingUnits(4, { 4, 4 }) << 4 << true;
    QTest::newRow("new measurement holding HB") << withReadingUnits(0, { 5 }) << 1 << false;
    // Even with no readings, the measurement's own nonzero unit decides: unit 4 refuses 1.
    QTest::newRow("empty HV record, HL reading") << withReadingUnits(4, {}) << 1 << false;
    // Readings that already have two units accept neither unit, not even one of their own.
    QTest::newRow("mixed already") << withReadingUnits(0, { 1, 4 }) << 1 << false;
    QTest::newRow("strength") << withReadingUnits(7, { 7 }) << 7 << true;
}

void TestMeasurement::acceptsReadingUnit()
{
    QFETCH(Measurement_T, measurement);
    QFETCH(int, readingUnit);
    QFETCH(bool, accepted);
    QCOMPARE(measurement.acceptsReadingUnit(quint8(readingUnit)), accepted);
}

// The answer follows the readings as they come and go between two questions:
// what was learned of the earlier readings is kept, not stale.
void TestMeasurement::acceptsReadingUnitFollowsAddedAndRemovedReadings()
{
    // Asked once for {1, 1} first, so any answer kept from that question has to be refreshed by
    // the changes below.
    Measurement_T m = withReadingUnits(0, { 1, 1 });
    QVERIFY(m.acceptsReadingUnit(1));
    m.readings.append(withReadingUnits(0, { 4 }).readings);
    QVERIFY(!m.acceptsReadingUnit(1));
    // Holding units 1 and 4 now, the measurement fits neither.
    QVERIFY(!m.acceptsReadingUnit(4));
    // The HV reading deleted from the table: HL readings alone again.
    m.readings.removeLast();
    QVERIFY(m.acceptsReadingUnit(1));
    m.readings.clear();
    // Emptied, with unit 0, the measurement takes any unit again.
    QVERIFY(m.acceptsReadingUnit(4));
    m.readings.append(withReadingUnits(0, { 4, 4 }).readings);
    QVERIFY(m.acceptsReadingUnit(4));
    QVERIFY(!m.acceptsReadingUnit(1));
    // A copy answers for its own readings.
    Measurement_T copy = m;
    copy.readings.append(withReadingUnits(0, { 5 }).readings);
    // The copy's extra unit-5 reading makes it refuse 4, while the original, whose readings did
    // not change, still accepts 4: nothing learned is shared between copies.
    QVERIFY(!copy.acceptsReadingUnit(4));
    QVERIFY(m.acceptsReadingUnit(4));
}

void TestMeasurement::measurementForLiveReading()
{
    MeasureData_T live = reading(1250);
    live.unit = 7;
    // A fixed local time, so that the name can be compared as text.
    live.time = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    const Measurement_T strength = Measurement_T::forLiveReading(live);
    // The name is a fixed prefix plus the reading's time to the second, and the time itself is
    // copied over.
    QCOMPARE(strength.name, QString("实时测量 2024-05-06 07:08:09"));
    QCOMPARE(strength.time, live.time);
    QCOMPARE(int(strength.unit), 7);
    QCOMPARE(int(strength.scaleKind), 2);
    // The live reading sets up the measurement but is not added to its readings.
    QVERIFY(strength.readings.isEmpty());

    live.unit = 1;
    const Measurement_T hardness = Measurement_T::forLiveReading(live);
    QCOMPARE(int(hardness.unit), 1);
    // Unit 1 gives scale kind 1 where unit 7 gave 2, and the material stays 0.
    QCOMPARE(int(hardness.scaleKind), 1);
    QCOMPARE(int(hardness.material), 0);
}

void TestMeasurement::measurementSummary()
{
    Measurement_T measurement;
    measurement.name = "Shaft 3";
    measurement.time = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
    // The invalid reading still counts: the summary reports 3 readings.
    measurement.readings << reading(1) << reading(2, false) << reading(3);
    measurement.scaleKind = 1;
    measurement.material = 3;
    measurement.unit = 2;
    measurement.impactDevice = 2;
    measurement.impactDirection = 5;
    measurement.upperLimit = 68.5;
    measurement.lowerLimit = 1234567.0;

    // Labels are padded with spaces before the tab so the values line up; the time loses its
    // milliseconds, and the lower limit is printed with six significant digits, so 1234567 appears
    // as 1.23457e+06.
    QCOMPARE(measurement.summaryText(),
        QString("测量名称   \tShaft 3\n"
                "测量时间   \t2024-01-02 03:04:05\n"
                "数据数量   \t3\n"
                "硬度/强度制\t硬度制\n"
                "测量材料   \t不锈钢\n"
                "测量单位   \tHRC\n"
                "冲击装置   \tDC型探头\n"
                "冲击方向   \t上\n"
                "上限阈值   \t68.5\n"
                "下限阈值   \t1.23457e+06"));
}

void TestMeasurement::summaryOfUnsetCodesAndStrengthUnit()
{
    Measurement_T measurement;
    measurement.name = "S";
    // 999 ms before midnight on the last day of the year: the shown time must stay 23:59:59, cut
    // off rather than rounded into the next year.
    measurement.time = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999));
    measurement.scaleKind = 2;
    measurement.material = 2;
    measurement.unit = 7;
    const QStringList lines = measurement.summaryText().split('\n');
    // Ten lines whatever the codes, so the indices used below always name the same fields.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(1), QString("测量时间   \t2023-12-31 23:59:59"));
    QCOMPARE(lines.at(2), QString("数据数量   \t0"));
    QCOMPARE(lines.at(3), QString("硬度/强度制\t强度制"));
    QCOMPARE(lines.at(4), QString("测量材料   \t铬钢"));
    QCOMPARE(lines.at(5), QString("测量单位   \tσb"));
    // An impact device and direction left at 0 give an empty value after the tab.
    QCOMPARE(lines.at(6), QString("冲击装置   \t"));
    QCOMPARE(lines.at(7), QString("冲击方向   \t"));
    QCOMPARE(lines.at(8), QString("上限阈值   \t0"));
}

void TestMeasurement::archiveSummary()
{
    Archive_T archive;
    archive.name = "从设备上传2024-01-02";
    // The 600 ms are dropped, not rounded up to 13:04:06.
    archive.time = QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5, 600));
    QCOMPARE(archive.summaryText(), QString("档案名称\t从设备上传2024-01-02\n创建时间\t2024-01-02 13:04:05"));
}

QTEST_MAIN(TestMeasurement)
#include "tst_measurement.moc"
