// The seeded contents of the simulated instrument: records a hardness tester could hold and
// pictures the program can show.
#include "recordgenerator.h"
#include "screenpictures.h"
#include "simoptions.h"

#include <QImage>
#include <QtTest>

namespace {

// Units offered for each hardness material (codes), as the instrument's menus allow.
const QList<QList<int>> unitsOfMaterial = {
    { 1, 2, 3, 4, 5, 6 },
    { 1, 2, 4 },
    { 1, 3, 4, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 3, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 5 },
    { 1, 5 },
};

// Largest and smallest value of each unit.
const QList<QPair<double, double>> unitLimits = {
    { 960, 170 },
    { 68.5, 19.8 },
    { 99.2, 59.6 },
    { 976, 83 },
    { 651, 140 },
    { 99.5, 26.4 },
    { 2700, 700 },
};

// If the bytes are not a readable BMP, the image stays null, so the size checks that follow fail.
QImage decodeBmp(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}

// In an 8-bit BMP, 256 colour entries of 4 bytes each follow the 14-byte file header and the
// 40-byte info header, hence offset 54 and length 1024.
QByteArray colourTable(const QByteArray &bmp)
{
    return bmp.mid(54, 1024);
}

// The fix the main program applies to a screen dump: entry x y z w becomes y z x w.
QByteArray repairedScreenDump(QByteArray bmp)
{
    // All three bytes are read into locals before any write, so overwriting bmp[entry] first loses
    // nothing; for example, the entry 10 20 30 00 becomes 20 30 10 00.
    for (int entry = 54; entry < 54 + 1024; entry += 4) {
        const char x = bmp.at(entry), y = bmp.at(entry + 1), z = bmp.at(entry + 2);
        bmp[entry] = y;
        bmp[entry + 1] = z;
        bmp[entry + 2] = x;
    }
    return bmp;
}

} // namespace

class TestSimGenerators : public QObject
{
    Q_OBJECT

private slots:
    void recordsArePlausible();
    void seedDecidesTheRecords();
    void picturesBelongToRecords();
    void readingsAndPictureSizeOptions();
    void badReadingsOrPictureSizeRefused_data();
    void badReadingsOrPictureSizeRefused();
    void screenDumpNeedsTheColourRepair();
    void liveReadingsFitTheUnit_data();
    void liveReadingsFitTheUnit();
    void blockImpacts_data();
    void blockImpacts();
};

void TestSimGenerators::recordsArePlausible()
{
    // Seed 7, 200 records; the checks below run over every one of them.
    const QList<sim::StoredRecord> records = sim::generateRecords(7, 200);
    QCOMPARE(records.size(), 200);
    QSet<int> units, materials;
    int unreadable = 0, outsideLimits = 0;
    for (int i = 0; i < records.size(); ++i) {
        const sim::StoredRecord &r = records.at(i);
        // Numbers run from 1 upward with no gaps, in generation order.
        QCOMPARE(int(r.number), i + 1);
        // Times fall on whole minutes and strictly increase from record to record.
        QCOMPARE(r.time.time().second(), 0);
        if (i > 0)
            QVERIFY(r.time > records.at(i - 1).time);
        QVERIFY(r.unit >= 1 && r.unit <= 7);
        // Unit 7 is accepted with any material from 1 to 9. Any other unit must be in its
        // material's row; value() gives an empty list for a material past the table, so that case
        // fails.
        if (r.unit == 7)
            QVERIFY(r.material >= 1 && r.material <= 9);
        else
            QVERIFY2(unitsOfMaterial.value(r.material - 1).contains(r.unit),
                qPrintable(QString::number(r.number)));
        QVERIFY(r.impactDevice >= 1 && r.impactDevice <= 6);
        QVERIFY(r.impactDirection >= 1 && r.impactDirection <= 5);
        // The unit's row bounds both record limits and every numeric reading, and the lower limit
        // must stay below the upper.
        const auto [largest, smallest] = unitLimits.at(r.unit - 1);
        QVERIFY(r.upperLimit <= largest && r.lowerLimit >= smallest && r.lowerLimit < r.upperLimit);
        QVERIFY(!r.readings.isEmpty() && r.readings.size() <= 32);
        for (const QByteArray &text : r.readings) {
            QCOMPARE(text.size(), 6);
            bool ok = false;
            const double value = text.trimmed().toDouble(&ok);
            // A six-character text that does not parse as a number must contain "---" and counts
            // as unreadable.
            if (!ok) {
                QVERIFY2(text.contains("---"), text.constData());
                ++unreadable;
                continue;
            }
            QVERIFY2(value >= smallest && value <= largest, text.constData());
            // A reading may lie outside its record's limits but never outside the unit's range; at
            // least one reading across all records must do so.
            if (value > r.upperLimit || value < r.lowerLimit)
                ++outsideLimits;
        }
        units << r.unit;
        materials << r.material;
    }
    // Over 200 records, the times must span at least seven days, all seven units must appear, and
    // at least nine materials.
    QVERIFY(records.first().time.daysTo(records.last().time) >= 7);
    QCOMPARE(units.size(), 7);
    QVERIFY(materials.size() >= 9);
    QVERIFY(unreadable > 0);
    QVERIFY(outsideLimits > 0);
}

void TestSimGenerators::seedDecidesTheRecords()
{
    // Gathers the readings and times for a seed; the same seed must repeat them exactly, and seeds
    // 3 and 4 must differ.
    auto texts = [](quint32 seed) {
        QList<QByteArray> all;
        for (const sim::StoredRecord &r : sim::generateRecords(seed, 20))
            all << r.readings << r.time.toString().toLatin1();
        return all;
    };
    QCOMPARE(texts(3), texts(3));
    QVERIFY(texts(3) != texts(4));
}

void TestSimGenerators::picturesBelongToRecords()
{
    const QList<sim::StoredRecord> records = sim::generateRecords(11, 10);
    // Four pictures for ten records: numbers lie within 1..10 and strictly increase, so no record
    // gets two pictures, and the default size is 320 x 240.
    const QList<sim::StoredPicture> pictures = sim::generatePictures(11, 4, records);
    QCOMPARE(pictures.size(), 4);
    for (int i = 0; i < pictures.size(); ++i) {
        QVERIFY(pictures.at(i).number >= 1 && pictures.at(i).number <= 10);
        if (i > 0)
            QVERIFY(pictures.at(i).number > pictures.at(i - 1).number);
        const QImage image = decodeBmp(pictures.at(i).bmp);
        QCOMPARE(image.size(), QSize(320, 240));
    }
    // Asking for 12 pictures when there are only 10 records still gives 12, the last numbered 12,
    // so picture numbers can go past the last record.
    const QList<sim::StoredPicture> beyond = sim::generatePictures(11, 12, records);
    QCOMPARE(beyond.size(), 12);
    QCOMPARE(int(beyond.last().number), 12);
}

void TestSimGenerators::readingsAndPictureSizeOptions()
{
    sim::SimOptions options;
    QString error;
    QCOMPARE(
        sim::parseOptions({ "htz-sim", "--readings", "10", "--picture-size", "400x250" }, &options, &error),
        sim::OptionsOutcome::Run);
    // The third argument fixes every record at exactly 10 readings.
    const QList<sim::StoredRecord> records = sim::generateRecords(7, 200, options.readingsPerRecord);
    QCOMPARE(records.size(), 200);
    for (const sim::StoredRecord &r : records)
        QCOMPARE(r.readings.size(), 10);

    const QByteArray bmp = sim::generatePictures(7, 1, records, options.pictureSize).first().bmp;
    // 14 + 40 header bytes, 256 * 4 colour table, 400 * 250 one-byte pixels (400 needs no row padding).
    QCOMPARE(bmp.size(), 1078 + 100000);
    // Bytes 2 to 5 hold the file size in little-endian order, and it must match the real length.
    QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 2), quint32(1078 + 100000));
    const QImage image = decodeBmp(bmp);
    QCOMPARE(image.size(), QSize(400, 250));
    // Indexed8 means one byte per pixel, indexing into the colour table.
    QCOMPARE(image.format(), QImage::Format_Indexed8);

    // Without the options nothing changes: drawn counts and the 320 x 240 screen.
    sim::SimOptions defaults;
    QCOMPARE(sim::parseOptions({ "htz-sim" }, &defaults, &error), sim::OptionsOutcome::Run);
    QSet<int> counts;
    for (const sim::StoredRecord &r : sim::generateRecords(7, 200, defaults.readingsPerRecord))
        counts << r.readings.size();
    // Without --readings, the counts vary: the 200 records show more than three different counts.
    QVERIFY(counts.size() > 3);
    QCOMPARE(decodeBmp(sim::generatePictures(7, 1, records, defaults.pictureSize).first().bmp).size(),
        QSize(320, 240));
}

void TestSimGenerators::badReadingsOrPictureSizeRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no readings") << QStringList { "--readings", "0" };
    // 33 is one more than the 32 readings recordsArePlausible allows per record.
    QTest::newRow("more readings than a record holds") << QStringList { "--readings", "33" };
    QTest::newRow("size without height") << QStringList { "--picture-size", "400" };
    QTest::newRow("zero width") << QStringList { "--picture-size", "0x250" };
    QTest::newRow("signed height") << QStringList { "--picture-size", "400x-250" };
    QTest::newRow("huge width") << QStringList { "--picture-size", "99999x250" };
    QTest::newRow("block without a value") << QStringList { "--block", ":3" };
    QTest::newRow("block with a negative scatter") << QStringList { "--block", "450:-3" };
    QTest::newRow("block with two scatters") << QStringList { "--block", "450:3:4" };
    // There are only seven units, matching the rows of unitLimits.
    QTest::newRow("unit past the table") << QStringList { "--unit", "8" };
}

void TestSimGenerators::badReadingsOrPictureSizeRefused()
{
    QFETCH(QStringList, arguments);
    sim::SimOptions options;
    QString error;
    QCOMPARE(sim::parseOptions(QStringList { "htz-sim" } + arguments, &options, &error),
        sim::OptionsOutcome::Invalid);
    // The error text must name the refused option, which is the first argument of each row.
    QVERIFY(error.contains(arguments.first()));
}

void TestSimGenerators::screenDumpNeedsTheColourRepair()
{
    // Stored pictures and screen dumps show the same screen colours; only the dump needs the
    // program's colour-table repair to get them right.
    const QByteArray stored = sim::generatePictures(1, 1, sim::generateRecords(1, 1)).first().bmp;
    sim::DeviceSettings settings;
    const QByteArray dump
        = sim::liveScreenDump(settings, " 512.0", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    QVERIFY(dump.size() >= 4151);
    // The raw dump's colour table differs from the stored picture's; after each entry is rotated,
    // the two match byte for byte.
    QVERIFY(colourTable(dump) != colourTable(stored));
    const QByteArray repaired = repairedScreenDump(dump);
    QCOMPARE(colourTable(repaired).toHex(), colourTable(stored).toHex());
    // The repair touches only the colour table, so the image still decodes at 320 x 240.
    QCOMPARE(decodeBmp(repaired).size(), QSize(320, 240));
}

void TestSimGenerators::liveReadingsFitTheUnit_data()
{
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("unit");
    // Material 1 is paired with each unit from 1 to 7, and material 10 with unit 5.
    for (int unit = 1; unit <= 7; ++unit)
        QTest::addRow("unit %d", unit) << 1 << unit;
    QTest::newRow("pure copper HB") << 10 << 5;
}

void TestSimGenerators::liveReadingsFitTheUnit()
{
    QFETCH(int, material);
    QFETCH(int, unit);
    sim::DeviceSettings settings;
    settings.material = static_cast<quint8>(material);
    settings.unit = static_cast<quint8>(unit);
    sim::LiveReadingSource source(5);
    const auto [largest, smallest] = unitLimits.at(unit - 1);
    int numbers = 0;
    // Each of 100 live readings has six characters; those that parse must lie in the unit's range,
    // and more than 80 of them must parse.
    for (int i = 0; i < 100; ++i) {
        const QByteArray text = source.next(settings);
        QCOMPARE(text.size(), 6);
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (ok) {
            QVERIFY2(value >= smallest && value <= largest, text.constData());
            ++numbers;
        }
    }
    QVERIFY(numbers > 80);
}

void TestSimGenerators::blockImpacts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("step"); // the instrument shows HL whole, HRC in tenths

    // 450 with no scatter given is expected within 448..452, so the default scatter here is 2
    // whole HL.
    QTest::newRow("HL block, default scatter")
        << QStringList { "--block", "450" } << 1 << 448.0 << 452.0 << 1.0;
    // 62.5 with scatter 0.4 gives 62.1..62.9; --unit 2 selects the unit shown in tenths.
    QTest::newRow("HRC block") << QStringList { "--block", "62.5:0.4", "--unit", "2" } << 2 << 62.1 << 62.9
                               << 0.1;
    // Scatter 0 pins every reading to 300, the one case where only a single value may be seen.
    QTest::newRow("no scatter") << QStringList { "--block", "300:0" } << 1 << 300.0 << 300.0 << 1.0;
}

// Every live reading is a number near the block's value, rounded as the instrument shows it.
void TestSimGenerators::blockImpacts()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, unit);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    QFETCH(double, step);
    sim::SimOptions options;
    QString error;
    QCOMPARE(
        sim::parseOptions(QStringList { "htz-sim" } + arguments, &options, &error), sim::OptionsOutcome::Run);
    QCOMPARE(int(options.unit), unit);
    QVERIFY(options.playBlock);
    sim::DeviceSettings settings;
    settings.unit = options.unit;
    sim::LiveReadingSource source(7);
    source.playBlock(options.blockValue, options.blockScatter);
    QSet<double> seen;
    for (int i = 0; i < 200; ++i) {
        const QByteArray text = source.next(settings);
        QCOMPARE(text.size(), 6);
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        // The 1e-9 slack absorbs floating error from parsing decimal text such as "62.1" against
        // the bounds.
        QVERIFY2(ok && value >= smallest - 1e-9 && value <= largest + 1e-9, text.constData());
        // For example, 62.3 / 0.1 gives about 623.0, within 1e-6 of a whole number, so it passes;
        // 62.35 would give 623.5 and fail.
        const double steps = value / step;
        QVERIFY2(qAbs(steps - qRound(steps)) < 1e-6, text.constData());
        seen.insert(value);
    }
    // Any non-zero scatter must produce more than one distinct value.
    QVERIFY(seen.size() > 1 || smallest == largest);
}

QTEST_GUILESS_MAIN(TestSimGenerators)
#include "tst_simgenerators.moc"
