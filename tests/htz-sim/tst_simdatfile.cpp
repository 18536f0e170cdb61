// An archive file as the simulated instrument's memory.
#include "datfile.h"
#include "datimport.h"
#include "framescan.h"
#include "instrument.h"
#include "simrun.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Every field but the name is fixed, so records built from it differ only in their number; the
// limits 960 and 170 come back as the two values after the readings in the sent record.
Measurement_T measurement(const QString &name)
{
    Measurement_T m;
    m.name = name;
    m.time = QDateTime(QDate(2024, 5, 1), QTime(10, 30, 45));
    m.material = 3;
    m.scaleKind = 1;
    m.impactDevice = 2;
    m.impactDirection = 3;
    m.unit = 1;
    m.upperLimit = 960;
    m.lowerLimit = 170;
    return m;
}

// Only the value is set; the other MeasureData_T fields keep their defaults.
MeasureData_T reading(float value)
{
    MeasureData_T r;
    r.value = value;
    return r;
}

// The dash text is what the stored record keeps, padded to six characters like a number, so
// "-----" becomes " -----".
MeasureData_T unreadable(const QString &text)
{
    MeasureData_T r;
    r.valid = false;
    r.text = text;
    r.dashFlag = true;
    return r;
}

// A 40 x 30 picture in one colour, so after conversion both the size and any pixel can be checked.
QPixmap redPicture()
{
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    return picture;
}

// Two archives: a download (names are record numbers) and a hand-made one.
QList<Archive_T> twoArchives()
{
    Archive_T downloaded;
    Measurement_T first = measurement("1");
    first.readings = { reading(450), unreadable("-----") };
    Measurement_T second = measurement("2");
    second.readings = { reading(452.5f) };
    second.picture = redPicture();
    downloaded.measurements = { first, second };
    Archive_T handMade;
    handMade.measurements = { measurement(QStringLiteral("新建测量")) };
    return { downloaded, handMade };
}

// Numbers come in the order memoryFromArchives stored the records, and the rows expect that order
// to be ascending.
QList<int> numbersOf(const sim::InstrumentMemory &memory)
{
    QList<int> numbers;
    for (const sim::StoredRecord &r : memory.records)
        numbers << r.number;
    return numbers;
}

} // namespace

class TestSimDatFile : public QObject
{
    Q_OBJECT

private slots:
    void recordNumbers_data();
    void recordNumbers();
    void measurementBecomesRecord();
    void pictureBecomesBmp();
    void simulatorServesTheFile();
    void unusableFile();
};

void TestSimDatFile::recordNumbers_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("numbers"); // of the stored records, ascending
    // How many names ended up in the left list because no number was free for them.
    QTest::addColumn<int>("skipped");

    QTest::newRow("downloaded") << QStringList { "1", "2", "3" } << QList<int> { 1, 2, 3 } << 0;
    // "5" and "2" keep their numbers, and the named measurement gets 6, one past the highest
    // number taken.
    QTest::newRow("named ones keep their number")
        << QStringList { "5", "新建测量", "2" } << QList<int> { 2, 5, 6 } << 0;
    // The second "4" cannot reuse 4, so it takes 5.
    QTest::newRow("second of a number moves on") << QStringList { "4", "4" } << QList<int> { 4, 5 } << 0;
    // None of 0, 70000 and -3 is kept as a number; the three are numbered 1, 2, 3 as named ones
    // would be.
    QTest::newRow("no usable number") << QStringList { "0", "70000", "-3" } << QList<int> { 1, 2, 3 } << 0;
    // 65535 takes the top number, so nothing is left above it for "x", which goes to the left
    // list.
    QTest::newRow("nothing left above the highest")
        << QStringList { "65535", "x" } << QList<int> { 65535 } << 1;
}

void TestSimDatFile::recordNumbers()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, numbers);
    QFETCH(int, skipped);

    Archive_T archive;
    for (const QString &name : names)
        archive.measurements << measurement(name);
    QStringList left;
    // The second argument collects the names of measurements that got no record.
    const sim::InstrumentMemory memory = sim::memoryFromArchives({ archive }, &left);
    QCOMPARE(numbersOf(memory), numbers);
    QCOMPARE(left.size(), skipped);
}

void TestSimDatFile::measurementBecomesRecord()
{
    const sim::InstrumentMemory memory = sim::memoryFromArchives(twoArchives());
    // Both archives fill one memory: the download's 1 and 2, then the hand-made one as 3.
    QCOMPARE(numbersOf(memory), (QList<int> { 1, 2, 3 }));
    const sim::StoredRecord &first = memory.records.first();
    QCOMPARE(first.time, QDateTime(QDate(2024, 5, 1), QTime(10, 30, 45)));
    // Each reading is stored as six characters with one decimal, so 450 becomes " 450.0".
    QCOMPARE(first.readings, (QList<QByteArray> { " 450.0", " -----" }));

    // What the instrument then sends for it, worked out by hand: the header carries 2024-05-01
    // 10:30 and the codes 3, 2, 3 and unit 1; the values the readings, 960.0, 170.0 and the
    // average 450.0 of the one number.
    sim::Instrument instrument(memory);
    const QList<QByteArray> frames = instrument.receive(hexBytes("AABB0831020001000101A2"), 0);
    // Only the first two of the three frames are compared.
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0).toHex(' ').toUpper(),
        QByteArray("AA BB 16 03 3D 00 00 00 01 00 01 00 01 18 05 01 0A 1E 03 02 03 00 01 02 0D"));
    QCOMPARE(frames.at(1),
        hexBytes("AABB22043D") + QByteArray(" 450.0 ----- 960.0 170.0 450.0") + hexBytes("072A"));
}

void TestSimDatFile::pictureBecomesBmp()
{
    const sim::InstrumentMemory memory = sim::memoryFromArchives(twoArchives());
    // Only the second measurement has a picture, so exactly one is stored, under its record number
    // 2.
    QCOMPARE(memory.pictures.size(), 1);
    QCOMPARE(int(memory.pictures.first().number), 2);
    const QByteArray bmp = memory.pictures.first().bmp;
    // "BM" is the BMP file signature.
    QVERIFY(bmp.startsWith("BM"));
    QImage image;
    QVERIFY(image.loadFromData(bmp, "BMP"));
    QCOMPARE(image.size(), QSize(40, 30));
    // The centre pixel is still red, so the conversion kept the colour.
    QCOMPARE(QColor(image.pixel(20, 15)), QColor(Qt::red));
}

void TestSimDatFile::simulatorServesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("two.dat");
    // The archives are written as a .dat file, which the simulator then reads through --dat.
    QVERIFY(writeDatFile(path, twoArchives()));

    SimRun sim;
    QVERIFY(sim.start({ "--dat", path }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    const QList<ScannedFrame> records = scanFrames(sim.readDownload());
    // Three records give seven frames; frames 1 and 3 carry the first two records, each data field
    // starting with "=".
    QCOMPARE(records.size(), 7);
    QCOMPARE(records.at(1).data, QByteArray("= 450.0 ----- 960.0 170.0 450.0"));
    QCOMPARE(records.at(3).data, QByteArray("= 452.5 960.0 170.0 452.5"));

    // After the picture request, reading goes on until a frame whose data starts with 10 03
    // arrives, or 5000 ms pass.
    QVERIFY(sim.send(hexBytes("AABB05330101019F")));
    const QByteArray stream = sim.readUntil(
        [](const QByteArray &b) {
            const QList<ScannedFrame> f = scanFrames(b);
            return !f.isEmpty() && f.last().data.startsWith(hexBytes("1003"));
        },
        5000);
    QByteArray picture;
    QList<QByteArray> headers;
    for (const ScannedFrame &f : scanFrames(stream)) {
        QVERIFY(f.sumOk);
        // Data starting with 0x20 carries picture bytes after that byte; any other frame counts as
        // a header and is kept as its first four bytes in hex.
        if (f.data.at(0) == 0x20)
            picture += f.data.mid(1);
        else
            headers << f.data.left(4).toHex();
    }
    QCOMPARE(headers, (QList<QByteArray> { "10010002", "10020002", "10030002" }));
    QImage image;
    // Together, the picture bytes must make the whole 40 x 30 BMP.
    QVERIFY(image.loadFromData(picture, "BMP"));
    QCOMPARE(image.size(), QSize(40, 30));
}

void TestSimDatFile::unusableFile()
{
    QTemporaryDir dir;
    QFile foreign(dir.filePath("foreign.dat"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("not an archive");
    foreign.close();
    // Both a file that is no archive and a path that does not exist must end the simulator with
    // code 2, with empty standard output and the path named on standard error.
    for (const QString &path : { foreign.fileName(), dir.filePath("missing.dat") }) {
        QProcess process;
        process.start(simulatorPath, { "--dat", path });
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains(path.toLocal8Bit()));
    }
}

QTEST_MAIN(TestSimDatFile)
#include "tst_simdatfile.moc"
