// config.ini: defaults, which stored values are taken, and what is written.
#include "flashconfig.h"
#include "portdiscovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace flashtool;

// Registering the list type lets a whole port list be a single data column.
Q_DECLARE_METATYPE(QList<SerialPortEntry_T>)

class TestFlashConfig : public QObject
{
    Q_OBJECT

private:
    // The temporary folder lives as long as the test object. init() deletes config.ini before
    // every test and every data row, so each starts with no file.
    QTemporaryDir dir;
    QString path;

    // The text is written byte for byte with truncation, so a row controls the exact ini content,
    // including keys the tool does not own.
    void writeText(const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // A missing file yields an empty list. Blank lines are dropped, so line counts cover only
    // headers and keys.
    QStringList fileLines()
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        path = dir.filePath("config.ini");
        QFile::remove(path);
    }

    void firstStartWritesDefaults()
    {
        FlashConfig config;
        // With no file the read reports false and the defaults stay in place.
        QVERIFY(!readFlashConfig(path, config));
        QCOMPARE(config.vid, 22102);
        QCOMPARE(config.pid, 4097);
        QCOMPARE(config.baudRate, 256000);
        QVERIFY(config.lastPath.isEmpty());
        writeFlashConfig(path, config);
        const QStringList lines = fileLines();
        for (const char *line :
            { "[Baudrate]", "Baudrate=256000", "[PIDVID]", "PID=4097", "VID=22102", "[lastpath]", "path=" })
            QVERIFY2(lines.contains(line), line);
        // Seven lines means three section headers and four keys with nothing else; the empty last
        // path is written as "path=".
        QCOMPARE(lines.size(), 7);
    }

    void storedValuesAreTaken_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Across these rows the read returns true whenever a PID above zero is found, even if VID
        // or other keys are missing.
        QTest::addColumn<bool>("pidFound");
        QTest::addColumn<QString>("lastPath");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::newRow("all set") << QByteArray("[lastpath]\npath=/fw/a.bin\n[Baudrate]\nBaudrate=115200\n"
                                               "[PIDVID]\nVID=1155\nPID=22336\n")
                                 << true << "/fw/a.bin" << 115200 << 1155 << 22336;
        // A zero baud rate is ignored and the default 256000 is kept. VID and PID from the same
        // file are still taken.
        QTest::newRow("baud rate 0 keeps 256000")
            << QByteArray("[Baudrate]\nBaudrate=0\n[PIDVID]\nVID=1\nPID=2\n") << true << "" << 256000 << 1
            << 2;
        QTest::newRow("baud rate missing")
            << QByteArray("[PIDVID]\nPID=2\n") << true << "" << 256000 << 22102 << 2;
        // PID 0 makes the read return false and keeps pid at 4097, yet VID=7 is taken. Each value
        // is judged on its own.
        QTest::newRow("PID 0 counts as missing")
            << QByteArray("[PIDVID]\nVID=7\nPID=0\n") << false << "" << 256000 << 7 << 4097;
        QTest::newRow("empty path keeps none")
            << QByteArray("[lastpath]\npath=\n[PIDVID]\nPID=9\n") << true << "" << 256000 << 22102 << 9;
        // Non-numeric values fall back just as missing ones do.
        QTest::newRow("not a number") << QByteArray("[Baudrate]\nBaudrate=fast\n[PIDVID]\nPID=x\n") << false
                                      << "" << 256000 << 22102 << 4097;
    }

    void storedValuesAreTaken()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, pidFound);
        QFETCH(QString, lastPath);
        QFETCH(int, baudRate);
        QFETCH(int, vid);
        QFETCH(int, pid);
        writeText(text);
        FlashConfig config;
        QCOMPARE(readFlashConfig(path, config), pidFound);
        QCOMPARE(config.lastPath, lastPath);
        QCOMPARE(config.baudRate, baudRate);
        QCOMPARE(config.vid, vid);
        QCOMPARE(config.pid, pid);
    }

    void rewriteKeepsOtherKeys()
    {
        // The main program keeps its own keys in the same file.
        writeText("[PIDVID]\nVID=22102\nPID=4097\n[other]\nkey=kept\n");
        FlashConfig config;
        readFlashConfig(path, config);
        // The path contains a space, which must survive the write unquoted and read back
        // unchanged.
        config.lastPath = "/tmp/fw image.bin";
        writeFlashConfig(path, config);
        const QStringList lines = fileLines();
        QVERIFY(lines.contains("key=kept"));
        QVERIFY(lines.contains("path=/tmp/fw image.bin"));
        FlashConfig again;
        readFlashConfig(path, again);
        QCOMPARE(again.lastPath, QString("/tmp/fw image.bin"));
    }

    // The image dialog of a shared installation does not open among the programs.
    void firstImageFolder_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<bool>("downloadsExist");
        QTest::addColumn<QString>("folder"); // relative to the home folder; "program": the program's
        QTest::newRow("portable") << false << true << "program";
        QTest::newRow("shared, downloads") << true << true << "Downloads";
        // The empty folder name makes the expected value the temporary home folder itself.
        QTest::newRow("shared, no downloads folder") << true << false << "";
    }

    void firstImageFolder()
    {
        QFETCH(bool, perUser);
        QFETCH(bool, downloadsExist);
        QFETCH(QString, folder);
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        // Both variables point into a fresh temporary home, so the folder choice depends only on
        // whether this test created Downloads there.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        if (downloadsExist)
            QVERIFY(QDir(home.path()).mkdir("Downloads"));
        // The program folder is only compared as a string and never needs to exist.
        const QString programDir = "/usr/lib/htz-710";
        const QString expected = folder == "program" ? programDir : QDir(home.path()).filePath(folder);
        // cleanPath on both sides keeps trailing or doubled separators from failing an otherwise
        // equal path.
        QCOMPARE(
            QDir::cleanPath(flashtool::firstImageFolder(perUser, programDir)), QDir::cleanPath(expected));
    }

    void portMatching_data()
    {
        QTest::addColumn<QList<SerialPortEntry_T>>("ports");
        QTest::addColumn<QStringList>("matches");
        // Judging by the rows, the fields are path, whether USB identifiers are known, VID, PID,
        // and whether the port is busy.
        const SerialPortEntry_T instrument { "/dev/ttyACM0", true, 22102, 4097, false };
        const SerialPortEntry_T second { "/dev/ttyACM1", true, 22102, 4097, false };
        const SerialPortEntry_T busy { "/dev/ttyACM2", true, 22102, 4097, true };
        const SerialPortEntry_T other { "/dev/ttyUSB0", true, 1027, 24577, false };
        const SerialPortEntry_T noIds { "/dev/ttyS0", false, 0, 0, false };
        QTest::newRow("none") << QList<SerialPortEntry_T> { other, noIds } << QStringList {};
        QTest::newRow("one") << QList<SerialPortEntry_T> { noIds, instrument, other }
                             << QStringList { "/dev/ttyACM0" };
        // Matches keep the order of the input list; they are not sorted by name.
        QTest::newRow("two in list order") << QList<SerialPortEntry_T> { second, instrument }
                                           << QStringList { "/dev/ttyACM1", "/dev/ttyACM0" };
        QTest::newRow("busy never matches") << QList<SerialPortEntry_T> { busy } << QStringList {};
        // VID and PID are each compared in their own position, so the swapped pair matches
        // nothing.
        QTest::newRow("pid swapped") << QList<SerialPortEntry_T> { { "/dev/x", true, 4097, 22102, false } }
                                     << QStringList {};
    }

    void portMatching()
    {
        QFETCH(QList<SerialPortEntry_T>, ports);
        QFETCH(QStringList, matches);
        // 22102 and 4097 are the same VID and PID that a new config starts with.
        QCOMPARE(matchingPortNames(ports, 22102, 4097), matches);
    }
};

QTEST_GUILESS_MAIN(TestFlashConfig)
#include "tst_flash_config.moc"
