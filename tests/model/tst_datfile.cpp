#include "datfile.h"
#include "modelcompare.h"
#include "qtreference.h"
#include "recordcodec.h"
#include "samplerecords.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<Archive_T> sampleArchives()
{
    QList<Archive_T> archives;
    archives << Samples::archive(5, 3, 12) << Samples::archive(6, 0, 0) << Samples::archive(7, 2, 40);
    archives[0].measurements[1].readings[3].marked = true;
    return archives;
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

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

private:
    QTemporaryDir m_dir;
};

void TestDatFile::saveAndLoadRoundTrip()
{
    const QList<Archive_T> archives = sampleArchives();
    const QString path = m_dir.filePath("round.dat");
    QString error;
    QVERIFY(writeDatFile(path, archives, &error));
    QVERIFY(error.isEmpty());

    QList<Archive_T> loaded { Archive_T() };
    QCOMPARE(readDatFile(path, &loaded), DatReadResult::Ok);
    QCOMPARE(loaded.size(), archives.size());
    for (int i = 0; i < archives.size(); ++i) {
        compareArchives(loaded.at(i), archives.at(i));
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(!loaded.at(0).measurements.at(1).readings.at(3).marked);
}

void TestDatFile::fileIsAListOfArchiveByteArrays()
{
    // What QDataStream writes for a list of the archives' byte arrays.
    const QList<Archive_T> archives = sampleArchives();
    QCOMPARE(encodeDatFile(archives).toHex(), QtReference::encodeDatFile(archives).toHex());
}

void TestDatFile::zeroArchives()
{
    const QString path = m_dir.filePath("empty.dat");
    QVERIFY(writeDatFile(path, {}));
    QCOMPARE(readAll(path).toHex(), QByteArray("00000000"));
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
    QTest::newRow("length 0x7FFFFFFF, 10 bytes") << QByteArray::fromHex("00000001 7fffffff 00000000 0000");
    QTest::newRow("count 0x7FFFFFFF") << QByteArray::fromHex("7fffffff 00000000");
}

void TestDatFile::rejectsDamagedFiles()
{
    QFETCH(QByteArray, bytes);

    QList<Archive_T> archives = sampleArchives().mid(1, 1);
    QVERIFY(!decodeDatFile(bytes, &archives));
    QCOMPARE(archives.size(), 1);

    const QString path = m_dir.filePath("damaged.dat");
    QVERIFY(writeAll(path, bytes));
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

    QTest::newRow("three alike") << QList<int> { 3500, 3500, 3500 };
    QTest::newRow("big first, small last") << QList<int> { 10000, 10 };
    QTest::newRow("big last") << QList<int> { 10, 0, 5, 10000 };
}

void TestDatFile::largeFilesLoadWhole()
{
    QFETCH(QList<int>, readingsPerMeasurement);

    const QList<Archive_T> archives = largeArchives(readingsPerMeasurement);
    const QByteArray bytes = encodeDatFile(archives);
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
            actual.picture = expected.picture = QPixmap();
            QVERIFY(encodeMeasurement(actual) == encodeMeasurement(expected));
        }
    }
}

void TestDatFile::largeFilesRefuseDamage_data()
{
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
    const int at = damageAt >= 0 ? damageAt + 3 : bytes.size() + damageAt;
    bytes.replace(at, 1, replacement);
    QList<Archive_T> archives { Archive_T() };
    QVERIFY(!decodeDatFile(bytes, &archives));
    QCOMPARE(archives.size(), 1);
}

void TestDatFile::missingFileCannotBeOpened()
{
    QList<Archive_T> archives { Archive_T() };
    QCOMPARE(readDatFile(m_dir.filePath("no such file.dat"), &archives), DatReadResult::CannotOpen);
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

    QVERIFY(QDir(m_dir.path()).mkpath("a directory.dat/inside"));
    const QString path = m_dir.filePath(target);
    QString error;
    QVERIFY(!writeDatFile(path, sampleArchives(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(m_dir.filePath("a directory.dat/inside")).isDir());
    // Nothing half-written is left beside the target.
    const QStringList left = QDir(m_dir.path()).entryList(QDir::Files);
    QVERIFY2(left.filter("a directory").isEmpty(), qPrintable(left.join(", ")));
}

void TestDatFile::writeFailsWhenFileRunsOutOfSpace_data()
{
    QTest::addColumn<int>("archiveCount");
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
    const QByteArray before = readAll(path);

    const QList<Archive_T> archives = sampleArchives().mid(0, archiveCount);
    const int size = encodeDatFile(archives).size();
    QVERIFY(size > before.size());
    QString error;
    bool written;
    {
        FileSizeLimit limit(spaceShort < 0 ? size / -spaceShort : size - spaceShort);
        written = writeDatFile(path, archives, &error);
    }
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(m_dir.path()).entryList({ "kept.dat*" }, QDir::Files), QStringList { "kept.dat" });
}

void TestDatFile::proposedName_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
    QTest::newRow("example") << "/home/u/data/"
                             << "A" << now << "/home/u/data/A_2024_01_02 03_04_05_006.dat";
    QTest::newRow("dir without slash") << "/data"
                                       << "A" << now << "/data/A_2024_01_02 03_04_05_006.dat";
    QTest::newRow("slashes in name") << "/d/"
                                     << "../x/y\\z" << now << "/d/.._x_y_z_2024_01_02 03_04_05_006.dat";
    QTest::newRow("Chinese name, afternoon")
        << "/d/"
        << "从设备上传2024-12-31" << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
        << "/d/从设备上传2024-12-31_2024_12_31 23_59_59_999.dat";
}

void TestDatFile::proposedName()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, archiveName);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(proposedDatFileName(dataDir, archiveName, now), expected);
}

QTEST_MAIN(TestDatFile)
#include "tst_datfile.moc"
