/*
 * Tests the .dat archive file. Encoding must give the byte layout QDataStream writes for a list of
 * per-archive byte arrays, and decoding must read it back. Decoding refuses truncated, padded,
 * foreign or overlong input and leaves the caller's list untouched, and files over a megabyte are
 * decoded in two halves on two threads. Writing replaces the target only on success, so a failed,
 * short or refused write keeps the old file and leaves no stray file beside it. Pictures are
 * charged against a memory budget derived from the file's size, which both the reader and the
 * writer enforce, and proposed file names join a cleaned archive name and a timestamp within 255
 * bytes.
 */
#include "craftedfiles.h"
#include "datfile.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "modelcompare.h"
#include "picturebudget.h"
#include "qtreference.h"
#include "recordcodec.h"
#include "residentmemory.h"
#include "samplerecords.h"

#include <QBitmap>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>

namespace {

// Builds three sample archives, one of them built with zeros for its last two arguments. One
// reading is marked so that the round trip can show what happens to the mark.
QList<Archive_T> sampleArchives()
{
    QList<Archive_T> archives;
    archives << Samples::archive(5, 3, 12) << Samples::archive(6, 0, 0) << Samples::archive(7, 2, 40);
    archives[0].measurements[1].readings[3].marked = true;
    return archives;
}

} // namespace

class TestDatFile : public QObject
{
    Q_OBJECT

private slots:
    void saveAndLoadRoundTrip();
    void fileIsAListOfArchiveByteArrays();
    void zeroArchives();
    void rejectsDamagedFiles_data();
    void rejectsDamagedFiles();
    void largeFilesLoadWhole_data();
    void largeFilesLoadWhole();
    void largeFilesRefuseDamage_data();
    void largeFilesRefuseDamage();
    void missingFileCannotBeOpened();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeFailsWhenFileRunsOutOfSpace_data();
    void writeFailsWhenFileRunsOutOfSpace();
    void proposedName_data();
    void proposedName();

    void panoramaSavesAndReadsBack();
    void fileOfQtsOwnWriterWithPanoramaIsRead();
    void pictureBombIsRefusedBeforeDecoding();
    void budgetCoversWholeFile_data();
    void budgetCoversWholeFile();
    void writerRefusesWhatReaderWould();
    void specialFilesAreNotRead();

private:
    // One temporary folder serves every test in the class, so each test uses file names of its
    // own.
    QTemporaryDir m_dir;
};

void TestDatFile::saveAndLoadRoundTrip()
{
    const QList<Archive_T> archives = sampleArchives();
    const QString path = m_dir.filePath("round.dat");
    QString error;
    QVERIFY(writeDatFile(path, archives, &error));
    QVERIFY(error.isEmpty());

    // The list starts with a stray archive, so a correct size afterwards shows that reading
    // replaces the list rather than appending to it.
    QList<Archive_T> loaded { Archive_T() };
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    QCOMPARE(loaded.size(), archives.size());
    for (int i = 0; i < archives.size(); ++i) {
        compareArchives(loaded.at(i), archives.at(i));
        if (QTest::currentTestFailed())
            return;
    }
    // The mark set in sampleArchives does not survive saving and loading.
    QVERIFY(!loaded.at(0).measurements.at(1).readings.at(3).marked);
}

void TestDatFile::fileIsAListOfArchiveByteArrays()
{
    // What QDataStream writes for a list of the archives' byte arrays.
    const QList<Archive_T> archives = sampleArchives();
    // Comparing in hex makes a mismatch readable byte by byte.
    QCOMPARE(encodeDatFile(archives).toHex(), QtReference::encodeDatFile(archives).toHex());
}

void TestDatFile::zeroArchives()
{
    const QString path = m_dir.filePath("empty.dat");
    QVERIFY(writeDatFile(path, {}));
    // An empty list is stored as nothing but its 32-bit count of zero.
    QCOMPARE(fileBytes(path).toHex(), QByteArray("00000000"));
    QList<Archive_T> loaded { Archive_T() };
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    QVERIFY(loaded.isEmpty());
}

void TestDatFile::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = encodeDatFile(sampleArchives());
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("count only half there") << QByteArray::fromHex("0000");
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    QTest::newRow("last byte missing") << good.left(good.size() - 1);
    QTest::newRow("a byte too many") << good + 'x';
    QTest::newRow("two files back to back") << good + good;
    QTest::newRow("foreign: PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    QTest::newRow("foreign: text") << QByteArray("archive,name,time\n1,A,2024-01-02\n");
    // The count is one and the first byte array claims a length of 0x7FFFFFFF, yet only ten bytes
    // follow it.
    QTest::newRow("length 0x7FFFFFFF, 10 bytes") << QByteArray::fromHex("00000001 7fffffff 00000000 0000");
    // The count claims 0x7FFFFFFF archives, but only four bytes follow it.
    QTest::newRow("count 0x7FFFFFFF") << QByteArray::fromHex("7fffffff 00000000");
}

void TestDatFile::rejectsDamagedFiles()
{
    QFETCH(QByteArray, bytes);

    // The list holds the second sample beforehand, and the name check below proves it is still
    // that same archive after the failed decode and the failed read.
    QList<Archive_T> archives = sampleArchives().mid(1, 1);
    QVERIFY(!decodeDatFile(bytes, &archives));
    QCOMPARE(archives.size(), 1);

    const QString path = m_dir.filePath("damaged.dat");
    QVERIFY(writeFileBytes(path, bytes));
    QCOMPARE(readDatFile(path, &archives), DatReadResult::Corrupt);
    QCOMPARE(archives.size(), 1);
    QCOMPARE(archives.first().name, Samples::archive(6, 0, 0).name);
}

// Varied readings repeated up to the given count per measurement.
static QList<Archive_T> largeArchives(const QList<int> &readingsPerMeasurement)
{
    QList<Archive_T> archives;
    quint32 seed = 100;
    for (int readings : readingsPerMeasurement) {
        Archive_T archive = Samples::archive(seed++, 4, qMin(readings, 50));
        for (Measurement_T &measurement : archive.measurements) {
            const QList<MeasureData_T> pattern = measurement.readings;
            // The isEmpty test stops an endless loop, because with an empty pattern the size check
            // never fails. A request of 10 readings starts with 10, and since 10 + 10 > 10 nothing
            // is added.
            while (!pattern.isEmpty() && measurement.readings.size() + pattern.size() <= readings)
                measurement.readings += pattern;
        }
        archives << archive;
    }
    return archives;
}

// Files over a megabyte are decoded in two halves on two threads.
void TestDatFile::largeFilesLoadWhole_data()
{
    QTest::addColumn<QList<int>>("readingsPerMeasurement");

    // These rows put the bulk of the bytes at the start, at the end or spread evenly, so the
    // halves split differently.
    QTest::newRow("three alike") << QList<int> { 3500, 3500, 3500 };
    QTest::newRow("big first, small last") << QList<int> { 10000, 10 };
    QTest::newRow("big last") << QList<int> { 10, 0, 5, 10000 };
}

void TestDatFile::largeFilesLoadWhole()
{
    QFETCH(QList<int>, readingsPerMeasurement);

    const QList<Archive_T> archives = largeArchives(readingsPerMeasurement);
    const QByteArray bytes = encodeDatFile(archives);
    // This guard makes sure the two-thread path is the one being tested.
    QVERIFY(bytes.size() > 1024 * 1024);
    QList<Archive_T> loaded;
    QVERIFY(decodeDatFile(bytes, &loaded));
    QCOMPARE(loaded.size(), archives.size());
    // Pictures by their pixels, everything else by its bytes (the encoder is
    // checked against Qt's own elsewhere); field by field would take long.
    for (int a = 0; a < archives.size(); ++a) {
        QCOMPARE(loaded.at(a).name, archives.at(a).name);
        QCOMPARE(loaded.at(a).measurements.size(), archives.at(a).measurements.size());
        for (int m = 0; m < archives.at(a).measurements.size(); ++m) {
            Measurement_T actual = loaded.at(a).measurements.at(m);
            Measurement_T expected = archives.at(a).measurements.at(m);
            comparePixmaps(actual.picture, expected.picture);
            if (QTest::currentTestFailed())
                return;
            // The pictures were already compared by their pixels, so they are cleared before the
            // remaining fields are compared as encoded bytes.
            actual.picture = expected.picture = QPixmap();
            QVERIFY(encodeMeasurement(actual) == encodeMeasurement(expected));
        }
    }
}

void TestDatFile::largeFilesRefuseDamage_data()
{
    // A negative offset counts back from the end, so -1 means the last byte.
    QTest::addColumn<int>("damageAt"); // byte offset from the start, or from the end when negative
    QTest::addColumn<QByteArray>("replacement");

    QTest::newRow("first archive's name length made odd") << 8 << QByteArray::fromHex("7f");
    QTest::newRow("last byte missing") << -1 << QByteArray();
    QTest::newRow("a byte too many at the end") << -1 << QByteArray::fromHex("0000");
}

void TestDatFile::largeFilesRefuseDamage()
{
    QFETCH(int, damageAt);
    QFETCH(QByteArray, replacement);

    QByteArray bytes = encodeDatFile(largeArchives({ 5000, 5000 }));
    // A non-negative offset moves 3 bytes on, to the lowest byte of the big-endian 32-bit word at
    // that offset. For example, 8 becomes 11.
    const int at = damageAt >= 0 ? damageAt + 3 : bytes.size() + damageAt;
    // An empty replacement deletes the byte, and a two-byte replacement adds one byte net.
    bytes.replace(at, 1, replacement);
    QList<Archive_T> archives { Archive_T() };
    QVERIFY(!decodeDatFile(bytes, &archives));
    QCOMPARE(archives.size(), 1);
}

void TestDatFile::missingFileCannotBeOpened()
{
    QList<Archive_T> archives { Archive_T() };
    QCOMPARE(readDatFile(m_dir.filePath("no such file.dat"), &archives), DatReadResult::CannotOpen);
    // A folder cannot be opened as a .dat file either, and the caller's list stays as it was.
    QCOMPARE(readDatFile(m_dir.path(), &archives), DatReadResult::CannotOpen);
    QCOMPARE(archives.size(), 1);
}

void TestDatFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("target is a directory") << "a directory.dat";
    QTest::newRow("directory missing") << "missing/sub/file.dat";
}

void TestDatFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, target);

    // The folder is made in every row and given content, so the row that targets it names a
    // non-empty folder.
    QVERIFY(QDir(m_dir.path()).mkpath("a directory.dat/inside"));
    const QString path = m_dir.filePath(target);
    QString error;
    QVERIFY(!writeDatFile(path, sampleArchives(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(m_dir.filePath("a directory.dat/inside")).isDir());
    // Nothing half-written is left beside the target.
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // A file left over from the write would carry the target's name, so any name containing "a
    // directory" counts as a leftover.
    QVERIFY2(left.filter("a directory").isEmpty(), qPrintable(left.join(", ")));
}

void TestDatFile::writeFailsWhenFileRunsOutOfSpace_data()
{
    QTest::addColumn<int>("archiveCount");
    // A negative value divides instead of subtracting. For example, -2 allows half the file.
    QTest::addColumn<int>("spaceShort"); // bytes missing for the new file

    // A large write fails on the spot; a small one only in the final flush.
    QTest::newRow("large file, half the room") << 3 << -2;
    QTest::newRow("small file, 10 bytes short") << 1 << 10;
}

void TestDatFile::writeFailsWhenFileRunsOutOfSpace()
{
    QFETCH(int, archiveCount);
    QFETCH(int, spaceShort);

    const QString path = m_dir.filePath("kept.dat");
    QVERIFY(writeDatFile(path, sampleArchives().mid(1, 1)));
    const QByteArray before = fileBytes(path);

    const QList<Archive_T> archives = sampleArchives().mid(0, archiveCount);
    const int size = encodeDatFile(archives).size();
    QVERIFY(size > before.size());
    QString error;
    bool written;
    {
        // The limit lasts only for this scope, so the checks below run with no limit. For example,
        // a file of 1000 bytes allows 500 bytes under -2, and 990 bytes under 10.
        FileSizeLimit limit(spaceShort < 0 ? size / -spaceShort : size - spaceShort);
        written = writeDatFile(path, archives, &error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), before);
    // The wildcards also catch any temporary file whose name contains the target's name.
    QCOMPARE(QDir(m_dir.path()).entryList({ "*kept.dat*" }, QDir::Files | QDir::Hidden),
        QStringList { "kept.dat" });
}

void TestDatFile::proposedName_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
    // Milliseconds are always three digits, so 6 is written as 006.
    QTest::newRow("example") << "/home/u/data/"
                             << "A" << now << "/home/u/data/A_2024_01_02 03_04_05_006.dat";
    // A data folder without a trailing slash gets one added.
    QTest::newRow("dir without slash") << "/data"
                                       << "A" << now << "/data/A_2024_01_02 03_04_05_006.dat";
    QTest::newRow("slashes in name") << "/d/"
                                     << "../x/y\\z" << now << "/d/.._x_y_z_2024_01_02 03_04_05_006.dat";
    QTest::newRow("Chinese name, afternoon")
        << "/d/"
        << "从设备上传2024-12-31" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
        << "/d/从设备上传2024-12-31_2024_12_31 23_59_59_999.dat";
    QTest::newRow("control characters")
        << "/d/" << QString("a\tb\nc") << now << "/d/a_b_c_2024_01_02 03_04_05_006.dat";
    // 255 bytes in all: 227 of name, then the 28 of "_<date>.dat".
    QTest::newRow("10,000 characters")
        << "/d/" << QString(10000, 'n') << now << "/d/" + QString(227, 'n') + "_2024_01_02 03_04_05_006.dat";
    // Three bytes a character: 75 of them (225 bytes) fit, never part of one.
    QTest::newRow("long Chinese name") << "/d/" << QString(200, QChar(0x6863)) << now
                                       << "/d/" + QString(75, QChar(0x6863)) + "_2024_01_02 03_04_05_006.dat";
}

void TestDatFile::proposedName()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, archiveName);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(proposedDatFileName(dataDir, archiveName, now), expected);
}

namespace {

QPixmap panorama()
{
    // The red and green channels follow x and the blue channel follows y (at most 234), so any
    // crop, shift or swap changes the pixels.
    QImage image(17000, 40, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(x % 256, (x / 256) % 256, y * 6));
    return QPixmap::fromImage(image);
}

Archive_T withPicture(const QPixmap &picture)
{
    Archive_T archive = Samples::archive(9, 1, 3);
    archive.measurements[0].picture = picture;
    return archive;
}

// Restores the budget's floor after a test lowered it.
struct FloorOverride
{
    // The default member initializer for saved runs before the constructor body, so it records the
    // floor as it was before the override.
    explicit FloorOverride(qint64 bytes) { setPictureMemoryFloor(bytes); }
    ~FloorOverride() { setPictureMemoryFloor(saved); }
    qint64 saved = pictureMemoryFloor();
};

} // namespace

// Wider than the 16384 pixels that were once refused, and far inside the
// budget: a phone panorama saves and reads back pixel for pixel.
void TestDatFile::panoramaSavesAndReadsBack()
{
    const QString path = m_dir.filePath("panorama.dat");
    QVERIFY(writeDatFile(path, { withPicture(panorama()) }));
    QList<Archive_T> loaded;
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    comparePixmaps(loaded.at(0).measurements.at(0).picture, panorama());
}

void TestDatFile::fileOfQtsOwnWriterWithPanoramaIsRead()
{
    // The file is written by the Qt reference encoder, so the reader must accept QDataStream's own
    // output for a picture this wide.
    const QString path = m_dir.filePath("qt.dat");
    QVERIFY(writeFileBytes(path, QtReference::encodeDatFile({ withPicture(panorama()) })));
    QList<Archive_T> loaded;
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    QCOMPARE(loaded.at(0).measurements.at(0).picture.size(), QSize(17000, 40));
    comparePixmaps(loaded.at(0).measurements.at(0).picture, panorama());
}

// 270 KB claiming a grey picture of 16384 x 16384 pixels (1 GiB once shown):
// enough compressed bytes for its size, so only the budget stops it, before
// the decoder reserves anything. It is refused at once, as too large.
void TestDatFile::pictureBombIsRefusedBeforeDecoding()
{
    const QString path = m_dir.filePath("bomb.dat");
    QVERIFY(writeFileBytes(path, Crafted::pictureBombDat()));
    QList<Archive_T> archives { Archive_T() };
    // Memory is checked only when the resident figures belong to this process and the peak could
    // be reset. Otherwise the check below is skipped.
    const bool peakMeasured = kResidentMemoryIsTheProgramsOwn && resetPeakResident();
    const qint64 peakBefore = peakResidentKilobytes();
    QCOMPARE(readDatFile(path, &archives), DatReadResult::PicturesTooLarge);
    // Decoded, its 16384 x 16384 grey pixels alone would take 256 MiB.
    if (peakMeasured && peakBefore > 0)
        QVERIFY2(peakResidentKilobytes() - peakBefore < 64 * 1024, "a refused picture is not decoded");
    // A refused file also leaves the caller's list untouched.
    QCOMPARE(archives.size(), 1);
}

void TestDatFile::budgetCoversWholeFile_data()
{
    QTest::addColumn<int>("pictures"); // each of 2/7 of the file's budget
    QTest::addColumn<int>("padding"); // readings per measurement
    QTest::addColumn<bool>("fits");

    // Three pictures fit in the budget, four do not, although each alone would.
    QTest::newRow("small file, three pictures") << 3 << 0 << true;
    QTest::newRow("small file, four pictures") << 4 << 0 << false;
    // Past a megabyte the file is decoded in two halves on two threads, which
    // charge one budget: 64 bytes for each byte of the file.
    QTest::newRow("two threads, three pictures") << 3 << 2000 << true;
    QTest::newRow("two threads, four pictures") << 4 << 2000 << false;
}

void TestDatFile::budgetCoversWholeFile()
{
    QFETCH(int, pictures);
    QFETCH(int, padding);
    QFETCH(bool, fits);
    // The floor is lowered to 2 MiB (2 << 20 bytes) and restored when floor goes out of scope.
    const FloorOverride floor(2 << 20);
    // Four archives are built, each padded to the row's reading count, where 0 gives a small file.
    QList<Archive_T> archives = largeArchives(QVector<int>(4, padding).toList());
    const int fileSize = encodeDatFile(archives).size();
    QVERIFY(padding == 0 || fileSize > 1024 * 1024);
    const qint64 budget = pictureMemoryBudget(fileSize);
    // One bit a pixel keeps the pictures quick to encode and decode; they
    // are charged at 32 bits a pixel all the same.
    const int side = int(std::sqrt(budget / 3.5 / 4));
    QBitmap picture(side, side);
    // Clearing sets every bit, so no picture is left uninitialised.
    picture.clear();
    // First and last archive first: each half of the file holds pictures.
    for (int i : QList<int> { 0, 3, 1, 2 }.mid(0, pictures))
        archives[i].measurements[0].picture = picture;

    QList<Archive_T> loaded;
    const DatReadResult expected = fits ? DatReadResult::Ok : DatReadResult::PicturesTooLarge;
    QCOMPARE(decodeDat(encodeDatFile(archives), &loaded), expected);
    // A refused decode returns no archives at all.
    QCOMPARE(loaded.size(), fits ? 4 : 0);
}

// What the reader would refuse, the writer does not write: the old file stays.
void TestDatFile::writerRefusesWhatReaderWould()
{
    const FloorOverride floor(2 << 20);
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QList<Archive_T> archives;
    for (int i = 0; i < 4; ++i)
        archives << withPicture(QPixmap::fromImage(image));
    const QString path = m_dir.filePath("kept.dat");
    QVERIFY(writeFileBytes(path, "old"));
    QString error;
    // saveDatFile reports why it refused, where writeDatFile returns only a bool. Four 400 × 400
    // pictures are too many under this floor.
    QCOMPARE(saveDatFile(path, archives, &error), DatWriteResult::PicturesTooLarge);
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(path), QByteArray("old"));
    archives.removeLast();
    // With one archive dropped, the same pictures fit, and the file is replaced.
    QCOMPARE(saveDatFile(path, archives), DatWriteResult::Ok);
    QList<Archive_T> loaded;
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    QCOMPARE(loaded.size(), 3);
}

// A FIFO would block the reader until someone writes to it.
void TestDatFile::specialFilesAreNotRead()
{
    const QString fifo = m_dir.filePath("fifo.dat");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QList<Archive_T> archives;
    // The reader returns CannotOpen instead of waiting for a writer.
    QCOMPARE(readDatFile(fifo, &archives), DatReadResult::CannotOpen);
    // A character device that never ends is refused in the same way.
    QCOMPARE(readDatFile("/dev/zero", &archives), DatReadResult::CannotOpen);
}

QTEST_MAIN(TestDatFile)
#include "tst_datfile.moc"
