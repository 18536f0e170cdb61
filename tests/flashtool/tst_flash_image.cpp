// Firmware image: CRC-32, loading a file byte for byte, version date and the
// information lines.
#include "crc32.h"
#include "firmwareimage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <time.h>

using namespace flashtool;

// Checks calcCrc32, versionFromDate and loadFirmwareImage against files written into one temporary
// directory that lives as long as the test object.
class TestFlashImage : public QObject
{
    Q_OBJECT

private:
    // Shared by every test function and removed with the object; a file name used twice is
    // overwritten, since WriteOnly truncates.
    QTemporaryDir dir;

    // Writes content to a file in dir and returns its path; a failed open or a short write ends
    // the whole run through qFatal, so no test reads a partial file.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The local date of st_ctime, straight from the C library.
    static quint32 ctimeDateOf(const QString &path)
    {
        struct stat st
        {
        };
        // Returns 0 when stat fails, and 0 matches no YYYYMMDD date.
        if (stat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        struct tm local
        {
        };
        localtime_r(&st.st_ctime, &local);
        // tm_year counts from 1900 and tm_mon from 0; 17 July 2024 gives 2024 × 10000 + 7 × 100 +
        // 17 = 20240717.
        return quint32((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    }

private slots:
    void crcOfKnownInputs_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<quint32>("crc");
        // The standard CRC-32 check value for the nine ASCII digits.
        QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("abc") << QByteArray("abc") << 0x352441C2u;
        // With seed 0 and no bytes the result stays 0.
        QTest::newRow("empty") << QByteArray() << 0u;
        // A CRC below 0x10000000 has seven hex digits, used below for the "CRC 0x6B9DF6F" line
        // with no leading zero.
        QTest::newRow("below 0x10000000") << QByteArray("c") << 0x06B9DF6Fu;
        QTest::newRow("zero bytes") << QByteArray(4, '\0') << 0x2144DF1Cu;
    }

    void crcOfKnownInputs()
    {
        QFETCH(QByteArray, input);
        QFETCH(quint32, crc);
        // Seed 0 starts a new CRC.
        QCOMPARE(calcCrc32(0, input.constData(), quint32(input.size())), crc);
    }

    void crcContinuesOverCalls()
    {
        const QByteArray data("123456789");
        // Every split point, 0 and the full length included, must give the same CRC, so one call's
        // result is the next call's seed.
        for (int cut = 0; cut <= data.size(); ++cut) {
            const quint32 first = calcCrc32(0, data.constData(), quint32(cut));
            const quint32 whole = calcCrc32(first, data.constData() + cut, quint32(data.size() - cut));
            QCOMPARE(whole, 0xCBF43926u);
        }
        // Zero length leaves the seed unchanged.
        QCOMPARE(calcCrc32(0x12345678u, data.constData(), 0), 0x12345678u);
    }

    void versionIsTheDateAsDecimal()
    {
        QCOMPARE(versionFromDate(QDate(2024, 7, 17)), 20240717u);
        // The same number in hex; its bytes appear low first as 4D D9 34 01 in the upgrade request
        // frame.
        QCOMPARE(versionFromDate(QDate(2024, 7, 17)), 0x0134D94Du);
        QCOMPARE(versionFromDate(QDate(1999, 12, 31)), 19991231u);
    }

    void loadsFileByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("lenLine");
        QTest::addColumn<QString>("crcLine");
        QTest::newRow("digits") << "fw.bin" << QByteArray("123456789") << "len 9 Bytes"
                                << "CRC 0xCBF43926";
        QTest::newRow("abc") << "abc.bin" << QByteArray("abc") << "len 3 Bytes"
                             << "CRC 0x352441C2";
        QTest::newRow("no leading zeros") << "c.bin" << QByteArray("c") << "len 1 Bytes"
                                          << "CRC 0x6B9DF6F";
        // Intel HEX text is not decoded: its characters are the image.
        QTest::newRow("hex text") << "fw.hex" << QByteArray(":00000001FF\r\n") << "len 13 Bytes"
                                  << "CRC 0x6255F30D";
        QTest::newRow("binary with zeros") << "z.bin" << QByteArray(4, '\0') << "len 4 Bytes"
                                           << "CRC 0x2144DF1C";
    }

    void loadsFileByteForByte()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, lenLine);
        QFETCH(QString, crcLine);
        const QString path = writeFile(name, content);
        const FirmwareImage image = loadFirmwareImage(path);
        QCOMPARE(image.data, content);
        QVERIFY(image.version.has_value());
        // Five lines in order: file name, creation time, version, length and CRC.
        QCOMPARE(image.infoLines.size(), 5);
        QCOMPARE(image.infoLines[0], "fileName " + path);
        // The time carries milliseconds and depends on the file, so only its shape is checked.
        QVERIFY(image.infoLines[1].contains(
            QRegularExpression("^creat time \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")));
        // The version line shows the decimal number, not hex.
        QCOMPARE(image.infoLines[2], QString("version %1").arg(*image.version));
        QCOMPARE(image.infoLines[3], lenLine);
        QCOMPARE(image.infoLines[4], crcLine);
    }

    void versionComesFromMetadataChangeDate()
    {
        const QString path = writeFile("dated.bin", "x");
        const FirmwareImage image = loadFirmwareImage(path);
        QVERIFY(image.version.has_value());
        // The version must equal the local date of st_ctime, the metadata change time, as the C
        // library reads it.
        QCOMPARE(*image.version, ctimeDateOf(path));
        const QString creat = image.infoLines[1];
        // "creat time " is 11 characters, so mid(11, 10) is the yyyy-MM-dd date; without dashes it
        // must equal the version.
        QCOMPARE(creat.mid(11, 10).remove('-').toUInt(), *image.version);
    }

    void emptyAndMissingFilesAreNoImage()
    {
        // An empty file still gets a version and a creation time; only the data, length 0 and CRC
        // 0x0 show that it is empty.
        const QString empty = writeFile("empty.bin", QByteArray());
        const FirmwareImage fromEmpty = loadFirmwareImage(empty);
        QVERIFY(fromEmpty.data.isEmpty());
        QVERIFY(fromEmpty.version.has_value());
        QCOMPARE(fromEmpty.infoLines.mid(3), QStringList({ "len 0 Bytes", "CRC 0x0" }));

        // No file is written under this name.
        const QString missing = dir.filePath("missing.bin");
        const FirmwareImage fromMissing = loadFirmwareImage(missing);
        QVERIFY(fromMissing.data.isEmpty());
        QVERIFY(!fromMissing.version.has_value());
        // A missing file gets neither a creation time line nor a version line, so three lines
        // remain.
        QCOMPARE(fromMissing.infoLines, QStringList({ "fileName " + missing, "len 0 Bytes", "CRC 0x0" }));
    }
};

// The moc include below is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_GUILESS_MAIN(TestFlashImage)
#include "tst_flash_image.moc"
