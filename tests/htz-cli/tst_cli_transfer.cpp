// htz-cli's download, settings and pictures commands against the htz-sim program over its
// pseudo-terminal. The simulator's memory comes from a .dat fixture made here from known
// measurements, so every expectation below is written out by hand, not taken from a run.
#include "clirun.h"
#include "datfile.h"
#include "serial.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Reading
{
    // The value the instrument stores; for an invalid reading it is 0.
    float value;
    bool valid;
    // Expected back for every reading, valid or not, although writeFixture stores a text only for
    // invalid readings, and that text trimmed.
    QString text; // as the instrument displays it: six characters
};

struct Record
{
    QString name;
    QDateTime time;
    // The settings codes as stored in each measurement.
    quint8 material, impactDevice, impactDirection, unit, scaleKind;
    double upperLimit, lowerLimit;
    QList<Reading> readings;
};

// Dates fall in May 2024; the first record's date names the downloaded archive.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

// What the fixture's three records must come back as: values and limits parsed from the
// six-character display texts, the scale kind following the unit (7 is the strength unit).
const QList<Record> &expectedRecords()
{
    // Record 2 is the strength record, unit 7 with kind 2 and limits 2700/700; records 1 and 3 are
    // hardness records.
    static const QList<Record> records {
        { "1", at(1, 10, 30), 1, 1, 1, 1, 1, 960, 170,
            { { 450.0f, true, " 450.0" }, { 452.5f, true, " 452.5" }, { 0.0f, false, " -----" } } },
        { "2", at(2, 8, 5), 3, 2, 3, 7, 2, 2700, 700,
            { { 1520.0f, true, "1520.0" }, { 1498.0f, true, "1498.0" } } },
        { "3", at(3, 23, 59), 2, 6, 5, 4, 1, 976, 83, { { 612.5f, true, " 612.5" } } },
    };
    return records;
}

QPixmap filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The painter is a temporary, so it finishes painting at the end of this statement, before the
    // image is turned into a pixmap. A picture read back upside down would have its fill colour at
    // (0, 0), not white.
    QPainter(&image).fillRect(0, 0, 2, 2, Qt::white); // tells orientation apart
    return QPixmap::fromImage(image);
}

// Records 1 and 3 carry pictures; record 2 none.
QPixmap fixturePicture(const QString &name)
{
    // The two pictures differ in size and colour, so a file saved under the wrong number fails its
    // size check.
    if (name == QLatin1String("1"))
        return filled(QSize(16, 8), QColor(200, 0, 0));
    if (name == QLatin1String("3"))
        return filled(QSize(10, 12), QColor(0, 0, 180));
    // Record 2, like any other name, gets a null pixmap and carries no picture.
    return QPixmap();
}

bool writeFixture(const QString &path)
{
    Archive_T archive;
    // The download does not bring this name back; it names its archive from the first record's
    // date instead.
    archive.name = QStringLiteral("fixture");
    for (const Record &record : expectedRecords()) {
        Measurement_T m;
        m.name = record.name;
        m.time = record.time;
        m.material = record.material;
        m.impactDevice = record.impactDevice;
        m.impactDirection = record.impactDirection;
        m.unit = record.unit;
        m.scaleKind = record.scaleKind;
        m.upperLimit = record.upperLimit;
        m.lowerLimit = record.lowerLimit;
        for (const Reading &r : record.readings) {
            MeasureData_T reading;
            reading.value = r.value;
            reading.valid = r.valid;
            reading.unit = qint8(record.unit);
            // Invalid readings store "-----" trimmed and valid ones no text. The expected records
            // hold six-character texts for both, so a download must return the texts as the
            // simulator displays them.
            reading.text = r.valid ? QString() : r.text.trimmed();
            m.readings.append(reading);
        }
        m.picture = fixturePicture(record.name);
        archive.measurements.append(m);
    }
    return writeDatFile(path, { archive });
}

// Turns a measurement into text lines, one for its settings and one per reading, so whole archives
// compare as string lists and a mismatch shows the line that differs.
QStringList describe(const Measurement_T &m)
{
    QStringList lines { QStringLiteral(
        "%1 %2 material %3 device %4 direction %5 unit %6 kind %7 limits %8/%9")
                            .arg(m.name, m.time.toString(Qt::ISODate))
                            .arg(m.material)
                            .arg(m.impactDevice)
                            .arg(m.impactDirection)
                            .arg(m.unit)
                            .arg(m.scaleKind)
                            .arg(m.upperLimit)
                            .arg(m.lowerLimit) };
    for (const MeasureData_T &r : m.readings)
        lines << QStringLiteral("  %1 %2 '%3' unit %4 %5")
                     .arg(double(r.value))
                     .arg(r.valid ? "valid" : "invalid")
                     .arg(r.text)
                     .arg(r.unit)
                     .arg(r.time.toString(Qt::ISODate));
    return lines;
}

// Same format as the Measurement_T overload, but each reading takes its record's unit and time, so
// a download must give every reading its record's time.
QStringList describe(const Record &record)
{
    QStringList lines { QStringLiteral(
        "%1 %2 material %3 device %4 direction %5 unit %6 kind %7 limits %8/%9")
                            .arg(record.name, record.time.toString(Qt::ISODate))
                            .arg(record.material)
                            .arg(record.impactDevice)
                            .arg(record.impactDirection)
                            .arg(record.unit)
                            .arg(record.scaleKind)
                            .arg(record.upperLimit)
                            .arg(record.lowerLimit) };
    for (const Reading &r : record.readings)
        lines << QStringLiteral("  %1 %2 '%3' unit %4 %5")
                     .arg(double(r.value))
                     .arg(r.valid ? "valid" : "invalid")
                     .arg(r.text)
                     .arg(record.unit)
                     .arg(record.time.toString(Qt::ISODate));
    return lines;
}

QStringList describeArchive(const Archive_T &archive)
{
    // Header line: the archive's name and time.
    QStringList lines { archive.name + QLatin1Char(' ') + archive.time.toString(Qt::ISODate) };
    for (const Measurement_T &m : archive.measurements)
        lines += describe(m);
    return lines;
}

// The archive a download of these records must give: named after the first record's date.
QStringList expectedArchive(const QStringList &names)
{
    QStringList lines;
    for (const Record &record : expectedRecords()) {
        if (!names.contains(record.name))
            continue;
        if (lines.isEmpty())
            lines << QStringLiteral("从设备上传") + record.time.toString(QStringLiteral("yyyy-MM-dd"))
                    + QLatin1Char(' ') + record.time.toString(Qt::ISODate);
        lines += describe(record);
    }
    return lines;
}

// Empty bytes when the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCliTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadGivesTheStoredRecords();
    void downloadRange_data();
    void downloadRange();
    void settingsAsJsonAndText();
    void settingsNamesFollowTheLanguage_data();
    void settingsNamesFollowTheLanguage();
    void damagedSettingsAnswerIsAskedAgain_data();
    void damagedSettingsAnswerIsAskedAgain();
    void picturesAreSavedUnderTheirNumbers_data();
    void picturesAreSavedUnderTheirNumbers();
    void noPicturesFails();
    void portFailuresGiveOneLine_data();
    void portFailuresGiveOneLine();
    void hangUpMidDownloadWritesNothing();
    void downloadOverAFaultyLine_data();
    void downloadOverAFaultyLine();
    void keepPartialWritesWhatArrived();
    void endlessValuesTimeOut();
    void picturesOverAFaultyLine_data();
    void picturesOverAFaultyLine();
    void findsTheInstrumentByConfigIni();
    void busyPortIsNamedByItsDevice();
    void silentInstrumentTimesOut();
    void helpAndUsageErrors_data();
    void helpAndUsageErrors();

private:
    // Not emptied between tests, so each test writes under names of its own, many built from the
    // data tag.
    QTemporaryDir m_dir;
    QString m_fixture;
};

void TestCliTransfer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath(QStringLiteral("fixture.dat"));
    // Every download and pictures test reads this fixture through the simulator's --dat.
    QVERIFY(writeFixture(m_fixture));
    // flash reads its image before it opens the port.
    QFile image(m_dir.filePath(QStringLiteral("small.bin")));
    // Binary: text would be refused before the port is looked at.
    QVERIFY(image.open(QIODevice::WriteOnly) && image.write(QByteArray::fromHex("00FF0102AA55FE80C3")) == 9);
}

void TestCliTransfer::downloadGivesTheStoredRecords()
{
    Simulator simulator({ "--dat", m_fixture });
    QVERIFY(!simulator.port().isEmpty());
    const QString out = m_dir.filePath(QStringLiteral("all.dat"));
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "-o", out });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    // The count of records appears in the program's standard output.
    QVERIFY(run.out.contains("3 record(s)"));

    QList<Archive_T> archives;
    QCOMPARE(readDatFile(out, &archives), DatReadResult::Ok);
    QCOMPARE(archives.size(), 1);
    QCOMPARE(describeArchive(archives.first()), expectedArchive({ "1", "2", "3" }));

    // --append adds a second archive and keeps the first as it was.
    const ProgramRun appended
        = htzCli({ "download", "--port", simulator.port(), "--range", "2-3", "--append", "-o", out });
    QVERIFY2(appended.exitCode == 0, appended.err.constData());
    QList<Archive_T> both;
    QCOMPARE(readDatFile(out, &both), DatReadResult::Ok);
    QCOMPARE(both.size(), 2);
    // The first archive must come back unchanged after the append.
    QCOMPARE(describeArchive(both.at(0)), expectedArchive({ "1", "2", "3" }));
    QCOMPARE(describeArchive(both.at(1)), expectedArchive({ "2", "3" }));
}

void TestCliTransfer::downloadRange_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("names"); // empty: nothing in the range

    // Ranges are inclusive; a range wider than the stored numbers takes what exists.
    QTest::newRow("middle to end") << "2-3" << QStringList { "2", "3" };
    QTest::newRow("single number") << "2" << QStringList { "2" };
    QTest::newRow("wider than stored") << "0-900" << QStringList { "1", "2", "3" };
    QTest::newRow("past the stored numbers") << "4-9" << QStringList();
}

void TestCliTransfer::downloadRange()
{
    QFETCH(QString, range);
    QFETCH(QStringList, names);
    Simulator simulator({ "--dat", m_fixture });
    // The data tag in the name keeps each row's output file apart.
    const QString out = m_dir.filePath(QStringLiteral("range-%1.dat").arg(QTest::currentDataTag()));
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "--range", range, "-o", out });
    // A range that matches nothing fails, names both the range asked for and the numbers stored,
    // and creates no file.
    if (names.isEmpty()) {
        QVERIFY(failedWithOneLine(run));
        QVERIFY2(
            run.err.contains("no records numbered 4-9") && run.err.contains("1 to 3"), run.err.constData());
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QList<Archive_T> archives;
    QCOMPARE(readDatFile(out, &archives), DatReadResult::Ok);
    QCOMPARE(archives.size(), 1);
    QCOMPARE(describeArchive(archives.first()), expectedArchive(names));
}

void TestCliTransfer::settingsAsJsonAndText()
{
    Simulator simulator({});
    // The simulator starts with hardness, steel, D device, downwards, 5 impacts, HL, 960.0/170.0.
    ProgramRun run = htzCli({ "settings", "--port", simulator.port(), "--json", "--language", "zh" });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QJsonObject json = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(json.value("scaleKind").toInt(-1), 1);
    QCOMPARE(json.value("material").toInt(-1), 1);
    QCOMPARE(json.value("impactDevice").toInt(-1), 1);
    QCOMPARE(json.value("impactDirection").toInt(-1), 1);
    QCOMPARE(json.value("impactCount").toInt(-1), 5);
    QCOMPARE(json.value("unit").toInt(-1), 1);
    QCOMPARE(json.value("upperLimit").toDouble(), 960.0);
    QCOMPARE(json.value("lowerLimit").toDouble(), 170.0);
    const QJsonObject names = json.value("names").toObject();
    QCOMPARE(names.value("scaleKind").toString(), QStringLiteral("硬度制"));
    QCOMPARE(names.value("material").toString(), QStringLiteral("钢和铸钢"));
    QCOMPARE(names.value("impactDevice").toString(), QStringLiteral("D型探头"));
    QCOMPARE(names.value("impactDirection").toString(), QStringLiteral("下"));
    QCOMPARE(names.value("unit").toString(), QStringLiteral("HL"));

    // Strength kind (30 06 02) with material 3 (30 02 03), written the way the main program
    // writes them; the instrument then takes σb and its range 2700/700.
    {
        // The line is opened in its own scope so it is closed again before the next htzCli run
        // opens the port; the wait gives the simulator time to act on both writes.
        serial::Serial line(simulator.port().toStdString(), 256000);
        line.write(std::string("\xAA\xBB\x05\x30\x06\x02\x01\xA2", 8));
        line.write(std::string("\xAA\xBB\x05\x30\x02\x03\x01\x9F", 8));
        QTest::qWait(300);
    }
    run = htzCli({ "settings", "--port", simulator.port(), "--json", "--language", "zh" });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    json = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(json.value("scaleKind").toInt(-1), 2);
    QCOMPARE(json.value("material").toInt(-1), 3);
    QCOMPARE(json.value("unit").toInt(-1), 7);
    QCOMPARE(json.value("upperLimit").toDouble(), 2700.0);
    QCOMPARE(json.value("lowerLimit").toDouble(), 700.0);
    // Material code 3 has its own name in Chinese, distinct from the name expected in the table
    // export test.
    QCOMPARE(json.value("names").toObject().value("material").toString(), QStringLiteral("铬钒钢"));
    QCOMPARE(json.value("names").toObject().value("unit").toString(), QStringLiteral("σb"));

    run = htzCli({ "settings", "--port", simulator.port(), "--language", "zh" });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString text = QString::fromUtf8(run.out);
    // Labels are padded so the values start in one column.
    QVERIFY2(text.contains(QStringLiteral("Scale kind:        强度制 (code 2)\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Material:          铬钒钢 (code 3)\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Impacts:           5\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Upper limit:       2700\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Lower limit:       700\n")), qPrintable(text));
}

void TestCliTransfer::settingsNamesFollowTheLanguage_data()
{
    QTest::addColumn<QByteArray>("locale"); // the system's (LC_ALL)
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("kind"); // the scale kind's name
    QTest::addColumn<QString>("material");
    QTest::newRow("English system") << QByteArray("en_US.UTF-8") << QStringList() << "Hardness scale"
                                    << "Steel and cast steel";
    QTest::newRow("Chinese system") << QByteArray("zh_CN.UTF-8") << QStringList() << "硬度制"
                                    << "钢和铸钢";
    QTest::newRow("--language en on a Chinese system")
        << QByteArray("zh_CN.UTF-8") << QStringList { "--language", "en" } << "Hardness scale"
        << "Steel and cast steel";
}

// The names come in HTZ-710's language, as export chooses it: --language, else the system's.
void TestCliTransfer::settingsNamesFollowTheLanguage()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, options);
    QFETCH(QString, kind);
    QFETCH(QString, material);
    Simulator simulator({});
    // The child process inherits LC_ALL. Afterwards the variable is unset, not set empty, when it
    // had no value before, so later tests see the environment as it was.
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const ProgramRun run = htzCli(QStringList { "settings", "--port", simulator.port() } + options);
    if (saved.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString text = QString::fromUtf8(run.out);
    // Only code 1's names are checked; they come from the locale unless --language overrides it.
    QVERIFY2(text.contains(QStringLiteral("Scale kind:        %1 (code 1)\n").arg(kind)), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("Material:          %1 (code 1)\n").arg(material)), qPrintable(text));
}

// Frame 1 answers the settings request of the connect; each request asked again is answered
// by the next frame.
void TestCliTransfer::damagedSettingsAnswerIsAskedAgain_data()
{
    // Four answers are the most asked for: with frames 1 to 3 damaged, the fourth is read, and the
    // failure appears only when all four are damaged.
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("failure"); // empty: the settings are read
    QTest::newRow("first answer damaged") << "1" << QByteArray();
    QTest::newRow("three answers damaged") << "1,2,3" << QByteArray();
    QTest::newRow("every answer damaged")
        << "1,2,3,4"
        << QByteArray(
               "htz-cli: The instrument's settings came damaged each of the 4 times they were asked for; "
               "check the cable and read them again\n");
}

void TestCliTransfer::damagedSettingsAnswerIsAskedAgain()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, failure);
    Simulator simulator({ "--corrupt-frame", damaged });
    // The two-second time-out bounds each wait for an answer.
    const ProgramRun run = htzCli({ "settings", "--port", simulator.port(), "--json", "--timeout", "2" });
    if (!failure.isEmpty()) {
        QCOMPARE(run.err, failure);
        QCOMPARE(run.exitCode, 1);
        return;
    }
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    // The values from the answer that finally came whole, the simulator's defaults.
    QCOMPARE(json.value("impactCount").toInt(-1), 5);
    QCOMPARE(json.value("upperLimit").toDouble(), 960.0);
}

void TestCliTransfer::picturesAreSavedUnderTheirNumbers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("numbers");
    // Record 2 has no picture, so "all" saves 1 and 3, and range 2-3 saves only 3.
    QTest::newRow("all") << QStringList() << QStringList { "1", "3" };
    QTest::newRow("range") << QStringList { "--range", "2-3" } << QStringList { "3" };
}

void TestCliTransfer::picturesAreSavedUnderTheirNumbers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, numbers);
    Simulator simulator({ "--dat", m_fixture });
    // The "sub" folder and its parent do not exist yet, so the command must create the whole path.
    const QString dir = m_dir.filePath(QStringLiteral("pictures-%1/sub").arg(QTest::currentDataTag()));
    // One second of slack on each side, since the name's time falls within the run.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const ProgramRun run
        = htzCli(QStringList { "pictures", "--port", simulator.port(), "--dir", dir } + arguments);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), numbers.size());
    QStringList printed = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), numbers.size());
    // "编号 N", two spaces, then the saving time down to milliseconds.
    static const QRegularExpression name(
        QStringLiteral("^编号 (\\d+)  (\\d{4}_\\d{2}_\\d{2} \\d{2}_\\d{2}_\\d{2}_\\d{3})\\.bmp$"));
    QStringList seen;
    for (const QString &file : files) {
        const QRegularExpressionMatch match = name.match(file);
        QVERIFY2(match.hasMatch(), qPrintable(file));
        const QDateTime saved
            = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz"));
        QVERIFY2(saved >= before && saved <= after, qPrintable(file));
        // Each saved file's path is printed on a line of its own.
        QVERIFY(printed.contains(QDir(dir).filePath(file)));
        seen << match.captured(1);

        QImage image;
        QVERIFY2(image.load(QDir(dir).filePath(file), "BMP"), qPrintable(file));
        const QImage expected = fixturePicture(match.captured(1)).toImage();
        QCOMPARE(image.size(), expected.size());
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        // Bottom-right is the fill colour, which the expected image has at (3, 3), outside the
        // white 2 x 2 corner.
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), expected.pixelColor(3, 3));
    }
    seen.sort();
    QCOMPARE(seen, numbers);
}

void TestCliTransfer::noPicturesFails()
{
    // With no pictures stored, the command fails and must not create the folder.
    Simulator simulator({ "--pictures", "0" });
    const QString dir = m_dir.filePath(QStringLiteral("none"));
    const ProgramRun run = htzCli({ "pictures", "--port", simulator.port(), "--dir", dir });
    QVERIFY(failedWithOneLine(run));
    QVERIFY2(run.err.contains("no pictures"), run.err.constData());
    QVERIFY(!QFileInfo::exists(dir));
}

void TestCliTransfer::portFailuresGiveOneLine_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("download") << QStringList { "download", "-o", m_dir.filePath("x.dat") };
    QTest::newRow("settings") << QStringList { "settings" };
    QTest::newRow("pictures") << QStringList { "pictures", "--dir", m_dir.filePath("x") };
    QTest::newRow("flash") << QStringList { "flash", m_dir.filePath("small.bin") };
}

void TestCliTransfer::portFailuresGiveOneLine()
{
    QFETCH(QStringList, command);
    // A device path that does not exist gives this exact message.
    const ProgramRun missing = htzCli(command + QStringList { "--port", "/dev/pts/htz-missing" });
    QVERIFY2(failedWithOneLine(missing), missing.err.constData());
    QCOMPARE(missing.err, QByteArray("htz-cli: /dev/pts/htz-missing: no such port\n"));

    // Without --port the instrument is looked for by its USB identifiers (22102 and 4097);
    // this machine has none.
    const ProgramRun none = htzCli(command);
    QVERIFY2(failedWithOneLine(none), none.err.constData());
    // The identifiers are shown as four hex digits each: 22102 is 0x5656 and 4097 is 0x1001.
    QCOMPARE(none.err,
        QByteArray("htz-cli: no free instrument port found (USB 5656:1001); name one with --port\n"));

    Simulator simulator({});
    // Holding the simulator's port open makes it busy for the command.
    serial::Serial holder(simulator.port().toStdString(), 256000);
    QVERIFY(holder.isOpen());
    const ProgramRun busy = htzCli(command + QStringList { "--port", simulator.port() });
    QVERIFY2(failedWithOneLine(busy), busy.err.constData());
    QVERIFY2(
        busy.err.contains(simulator.port().toUtf8() + ": cannot open the port") && busy.err.contains("busy"),
        busy.err.constData());
    // None of the three failures leaves an output file or folder behind.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x.dat"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x"))));
}

void TestCliTransfer::hangUpMidDownloadWritesNothing()
{
    // The earlier file must come through the failed download byte for byte.
    const QString out = m_dir.filePath(QStringLiteral("kept.dat"));
    QFile earlier(out);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier contents") == 16);
    earlier.close();

    // 200 records are 401 frames; the line goes dead after 60 of them.
    Simulator simulator({ "--records", "200", "--hangup-after", "60" });
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "-o", out });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    // 60 frames are the settings frame plus records 1 to 29 (frames 2 to 59) and record 30's
    // header (frame 60), so 29 records were read.
    QVERIFY2(
        run.err.startsWith(
            "htz-cli: 29 of 200 records read; the instrument was disconnected; numbers 30-200 are missing ("),
        run.err.constData());
    QCOMPARE(fileBytes(out), QByteArray("earlier contents"));
    // No temporary sibling such as kept.dat.something is left either.
    QCOMPARE(QDir(m_dir.path()).entryList({ "kept.dat*" }, QDir::Files), QStringList { "kept.dat" });
}

void TestCliTransfer::downloadOverAFaultyLine_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QByteArray>("failure"); // empty: the download is whole
    // Frame 1 answers the settings request of the connect; record n is frames 2n and 2n + 1.
    QTest::newRow("header damaged") << QStringList { "--corrupt-frame", "4" } << QByteArray();
    QTest::newRow("values and end frame damaged") << QStringList { "--corrupt-frame", "5,8" } << QByteArray();
    for (int bytes = 1; bytes <= 4; ++bytes)
        QTest::addRow("frame cut %d bytes in", bytes)
            << QStringList { "--cut-frame", QStringLiteral("4:%1").arg(bytes) } << QByteArray();
    QTest::newRow("end frame repeated") << QStringList { "--repeat-end" } << QByteArray();
    QTest::newRow("values damaged, end frame repeated")
        << QStringList { "--corrupt-frame", "5", "--repeat-end" } << QByteArray();
    // Without record 2's header, records 1 and 3 still arrive, so the line says 2 of 3.
    QTest::newRow("a header never sent") << QStringList { "--drop-header", "2" }
                                         << QByteArray("htz-cli: 2 of 3 records read; number 2 is missing (");
    // Frames 1 to 4 arrive: record 1 whole and only record 2's header, so 1 of 3 records are read.
    QTest::newRow("instrument stalls")
        << QStringList { "--stall-after", "4" }
        << QByteArray(
               "htz-cli: 1 of 3 records read; the instrument stopped answering; numbers 2-3 are missing (");
}

// The file holds exactly the instrument's records, or stays as it was and the one line on
// stderr names the missing numbers.
void TestCliTransfer::downloadOverAFaultyLine()
{
    QFETCH(QStringList, fault);
    QFETCH(QByteArray, failure);
    Simulator simulator(QStringList { "--dat", m_fixture } + fault);
    const QString out = m_dir.filePath(QStringLiteral("fault-%1.dat").arg(QTest::currentDataTag()));
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "-o", out, "--timeout", "2" });
    if (failure.isEmpty()) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QList<Archive_T> archives;
        QCOMPARE(readDatFile(out, &archives), DatReadResult::Ok);
        QCOMPARE(archives.size(), 1);
        QCOMPARE(describeArchive(archives.first()), expectedArchive({ "1", "2", "3" }));
        return;
    }
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY2(run.err.startsWith(failure), run.err.constData());
    // The line ends with the output path and " left as it was)".
    QVERIFY2(run.err.trimmed().endsWith(out.toUtf8() + " left as it was)"), run.err.constData());
    // The file did not exist before, so "left as it was" means it is still absent.
    QVERIFY(!QFile::exists(out));
}

// --keep-partial writes the records that arrived, as an archive marked incomplete; the exit
// status still says that records are missing.
void TestCliTransfer::keepPartialWritesWhatArrived()
{
    // Record 2's values frame is never sent.
    Simulator simulator({ "--dat", m_fixture, "--drop-values", "2" });
    const QString out = m_dir.filePath(QStringLiteral("partial.dat"));
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "-o", out, "--keep-partial" });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY2(run.err.contains("number 2 is missing (the records read are in " + out.toUtf8() + ")"),
        run.err.constData());
    QList<Archive_T> archives;
    QCOMPARE(readDatFile(out, &archives), DatReadResult::Ok);
    QStringList expected = expectedArchive({ "1", "3" });
    // Only the header holds "2024-05-01 " with a space: "从设备上传2024-05-01 2024-05-01T10:30:00"
    // becomes "从设备上传2024-05-01（不完整） 2024-05-01T10:30:00".
    expected.first().replace(QStringLiteral("2024-05-01 "), QStringLiteral("2024-05-01（不完整） "));
    QCOMPARE(describeArchive(archives.first()), expected);
}

// Values frames without end after one header are no progress: the command ends on its own.
void TestCliTransfer::endlessValuesTimeOut()
{
    Simulator simulator({ "--dat", m_fixture, "--endless-values" });
    const QString out = m_dir.filePath(QStringLiteral("endless.dat"));
    // A fractional time-out is accepted; zero is refused as a usage error.
    const ProgramRun run = htzCli({ "download", "--port", simulator.port(), "-o", out, "--timeout", "0.5" });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY2(run.err.startsWith("htz-cli: 1 of 3 records read; the instrument stopped answering"),
        run.err.constData());
    // It gave up by itself (a run htzCli has to stop has exit code -1).
    QVERIFY(!QFile::exists(out));
}

void TestCliTransfer::picturesOverAFaultyLine_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QByteArray>("failure");
    // Frame 1: settings; picture 1: searching (2), follows (3), its chunks from 4 on.
    QTest::newRow("chunk damaged") << QStringList { "--corrupt-frame", "4", "--chunk", "100" }
                                   << QStringList { "1", "3" } << QByteArray();
    QTest::newRow("end header repeated")
        << QStringList { "--repeat-end" } << QStringList { "1", "3" } << QByteArray();
    // Headers claiming that size are refused, so nothing is saved, and the line lists both numbers
    // refused.
    QTest::newRow("16000 x 16000 pixels claimed")
        << QStringList { "--huge-bmp" } << QStringList()
        << QByteArray(
               "htz-cli: No pictures read; the pictures numbered 1, 3 cannot be shown or are too large "
               "and were refused\n");
}

void TestCliTransfer::picturesOverAFaultyLine()
{
    QFETCH(QStringList, fault);
    QFETCH(QStringList, saved);
    QFETCH(QByteArray, failure);
    Simulator simulator(QStringList { "--dat", m_fixture } + fault);
    const QString dir = m_dir.filePath(QStringLiteral("faulty-pictures-%1").arg(QTest::currentDataTag()));
    const ProgramRun run = htzCli({ "pictures", "--port", simulator.port(), "--dir", dir });
    QStringList numbers;
    // The second space-separated field of "编号 N  ..." is N.
    for (const QString &file : QDir(dir).entryList(QDir::Files, QDir::Name))
        numbers << file.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(numbers, saved);
    if (failure.isEmpty()) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        return;
    }
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(run.err, failure);
}

// Without --port the instrument is found by the USB identifiers of config.ini (PIDVID), as
// HTZ-710 finds it; the file is read, never written.
void TestCliTransfer::findsTheInstrumentByConfigIni()
{
    QTemporaryDir work;
    QFile ini(work.filePath(QStringLiteral("config.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // VID 1027 and PID 24577 appear in the message as 0403:6001.
    ini.write("[PIDVID]\nVID=1027\nPID=24577\n");
    ini.close();
    // The third argument gives the run this folder, where it finds config.ini.
    const ProgramRun run = htzCli({ "settings" }, 60000, work.path());
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(run.err,
        QByteArray("htz-cli: no free instrument port found (USB 0403:6001); name one with --port\n"));
    // The file's bytes are unchanged by the run.
    QCOMPARE(fileBytes(ini.fileName()), QByteArray("[PIDVID]\nVID=1027\nPID=24577\n"));

    QTemporaryDir none;
    // Without a config.ini, the run must not create one.
    htzCli({ "settings" }, 60000, none.path());
    QVERIFY(!QFile::exists(none.filePath(QStringLiteral("config.ini"))));
}

// A port given as the system lists it ("pts/N") is opened as /dev/pts/N, and its messages
// name that device.
void TestCliTransfer::busyPortIsNamedByItsDevice()
{
    Simulator simulator({});
    serial::Serial holder(simulator.port().toStdString(), 256000);
    QVERIFY(holder.isOpen());
    // Strips "/dev/", leaving a name such as "pts/3".
    const QString bare = simulator.port().mid(QStringLiteral("/dev/").size());
    const ProgramRun run = htzCli({ "settings", "--port", bare });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY2(run.err.startsWith("htz-cli: " + simulator.port().toUtf8() + ": cannot open the port: "),
        run.err.constData());
    QVERIFY2(run.err.contains("busy"), run.err.constData());
}

void TestCliTransfer::silentInstrumentTimesOut()
{
    // A port that never answers and keeps the bytes it receives.
    SilentLine line;
    QVERIFY(!line.port().isEmpty());
    const ProgramRun run = htzCli({ "settings", "--port", line.port(), "--timeout", "1" });
    // Given up by itself after its wait (a run htzCli has to stop has exit code -1).
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    // The time-out given appears in the message as "1 s".
    QCOMPARE(run.err,
        QByteArray("htz-cli: The instrument did not answer the request for its settings within 1 s\n"));
    // It asked as the main program does on connecting: 30 4E.
    QCOMPARE(line.received().toHex().toUpper(), QByteArray("AABB04304E01E7"));
}

void TestCliTransfer::helpAndUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("begins"); // stdout for help, stderr for a usage error

    // Help goes to standard output with exit status 0.
    for (const char *command : { "download", "settings", "pictures", "flash" })
        QTest::addRow("%s --help", command)
            << QStringList { command, "--help" } << 0 << QByteArray("Usage: htz-cli ") + command + " ";
    QTest::newRow("range backwards") << QStringList { "download", "--range", "5-2", "-o", "x.dat" } << 2
                                     << QByteArray("htz-cli download: --range takes A-B");
    // 65536 does not fit in 16 bits, whose largest value is 65535.
    QTest::newRow("range past 16 bits") << QStringList { "pictures", "--range", "1-65536", "--dir", "x" } << 2
                                        << QByteArray("htz-cli pictures: --range takes A-B");
    QTest::newRow("no output file") << QStringList { "download", "--port", "x" } << 2
                                    << QByteArray("htz-cli download: needs an output file");
    QTest::newRow("no folder") << QStringList { "pictures", "--port", "x" } << 2
                               << QByteArray("htz-cli pictures: needs a folder");
    // A time-out must be above zero; endlessValuesTimeOut shows that 0.5 is accepted.
    QTest::newRow("zero time-out") << QStringList { "settings", "--timeout", "0" } << 2
                                   << QByteArray("htz-cli settings: --timeout takes");
    QTest::newRow("no image") << QStringList { "flash", "--port", "x" } << 2
                              << QByteArray("htz-cli flash: expects exactly one IMAGE");
}

void TestCliTransfer::helpAndUsageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, begins);
    const ProgramRun run = htzCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Help is checked on standard output, usage errors on standard error.
    const QByteArray &shown = exitCode == 0 ? run.out : run.err;
    QVERIFY2(shown.startsWith(begins), shown.constData());
    // Help must leave standard error empty.
    if (exitCode == 0)
        QVERIFY(run.err.isEmpty());
}

// QTEST_MAIN provides the GUI application that QPixmap needs.
QTEST_MAIN(TestCliTransfer)
#include "tst_cli_transfer.moc"
