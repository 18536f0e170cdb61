/*
 * Runs htz-cli as a separate program on fixture .dat files and on files written on the spot, and
 * checks its exit codes, standard output and error text. Each slot builds or picks an input, calls
 * htzCli or runProgram, then compares the JSON model, the text summary, the merged bytes or a
 * single error line. Data-driven slots pair a _data table with a body that reads its columns
 * through QFETCH. Some runs are bounded from outside by a file size limit, an address space limit
 * or a measured peak of resident memory, to show that a failure leaves the old file whole and that
 * pictures are not decoded.
 */
#include "blockpicture.h"
#include "craftedfiles.h"
#include "datfile.h"
#include "filebytes.h"
#include "programprocess.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ends in a slash, so fixture names are appended straight to it.
const QString DataDir = QStringLiteral(HTZ_TEST_DATA_DIR "/model/");

// An empty object when the run fails, so callers' lookups find nothing and their comparisons fail
// rather than read a half-written answer.
QJsonObject showJson(const QString &fixture)
{
    const ProgramRun run = htzCli({ "show", DataDir + fixture, "--json" });
    if (run.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(run.out).object();
}

} // namespace

class TestHtzCli : public QObject
{
    Q_OBJECT

private slots:
    void showJsonGivesTheWholeModel();
    void showJsonOtherTimeFormsAndNames();
    void showJsonGivesPictureSize();
    void showSummary();
    void showEscapesWhatATerminalWouldObey_data();
    void showEscapesWhatATerminalWouldObey();
    void mergeConcatenatesArchives();
    void mergeIntoOneOfItsInputs();
    void badFilesFailWithOneLine_data();
    void badFilesFailWithOneLine();
    void usageErrors();
    void mergeOnFullDiskKeepsOldFile();
    void largePicturesAreNotDecoded_data();
    void largePicturesAreNotDecoded();
    void pictureBombIsRefusedWithinItsMemory();
    void zoneNamingDeviceShowsPromptly();

private:
    // Lives as long as the test object, so every slot writes under its own file name to keep from
    // meeting another slot's output.
    QTemporaryDir m_dir;
    QTemporaryDir pictureDir; // the large pictures' file, written once for all rows
};

void TestHtzCli::showJsonGivesTheWholeModel()
{
    const ProgramRun run = htzCli({ "show", DataDir + "one.dat", "--json" });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // The float 12.3 printed as its shortest decimal, not as the double it widens to.
    QVERIFY(run.out.contains("\"value\": 12.3\n"));

    // One top-level object whose "archives" array holds the file's archives in file order.
    const QJsonArray archives = QJsonDocument::fromJson(run.out).object().value("archives").toArray();
    QCOMPARE(archives.size(), 1);
    const QJsonObject archive = archives.at(0).toObject();
    QCOMPARE(archive.value("name").toString(), QString("A"));
    QCOMPARE(archive.value("time").toString(), QString("2024-01-02T03:04:05.006"));
    const QJsonArray measurements = archive.value("measurements").toArray();
    QCOMPARE(measurements.size(), 1);

    const QJsonObject m = measurements.at(0).toObject();
    QCOMPARE(m.value("name").toString(), QString("M1"));
    QCOMPARE(m.value("time").toString(), QString("2024-01-02T10:00:00.000"));
    // A measurement without a picture gives null, not an object; showJsonGivesPictureSize checks
    // the object form.
    QVERIFY(m.value("picture").isNull());
    QCOMPARE(m.value("material").toInt(), 1);
    QCOMPARE(m.value("scaleKind").toInt(), 1);
    QCOMPARE(m.value("impactDevice").toInt(), 1);
    QCOMPARE(m.value("impactDirection").toInt(), 3);
    QCOMPARE(m.value("unit").toInt(), 2);
    QCOMPARE(m.value("upperLimit").toDouble(), 68.5);
    QCOMPARE(m.value("lowerLimit").toDouble(), 20.0);

    const QJsonObject statistics = m.value("statistics").toObject();
    // The figures fit the two valid readings alone, 12.5 and 12.25: (12.5 + 12.25) / 2 = 12.375
    // and 12.5 − 12.25 = 0.25, while readingCount still counts all three.
    QCOMPARE(statistics.value("maxValue").toDouble(), 12.5);
    QCOMPARE(statistics.value("minValue").toDouble(), 12.25);
    QCOMPARE(statistics.value("avgValue").toDouble(), 12.375);
    QCOMPARE(statistics.value("spread").toDouble(), 0.25);
    QCOMPARE(statistics.value("readingCount").toInt(), 3);

    const QJsonArray readings = m.value("readings").toArray();
    QCOMPARE(readings.size(), 3);
    const QJsonObject second = readings.at(1).toObject();
    QCOMPARE(second.value("value").toDouble(), 12.3);
    QCOMPARE(second.value("time").toString(), QString("2024-01-02T03:04:06.000"));
    // The second reading is both invalid and dash-flagged and has its own text, yet its value is
    // still given.
    QCOMPARE(second.value("valid").toBool(), false);
    QCOMPARE(second.value("dashFlag").toBool(), true);
    QCOMPARE(second.value("unit").toInt(), 2);
    QCOMPARE(second.value("text").toString(), QString("Er-1"));
    QCOMPARE(readings.at(2).toObject().value("value").toDouble(), 12.25);
    QCOMPARE(readings.at(0).toObject().value("valid").toBool(), true);
}

void TestHtzCli::showJsonOtherTimeFormsAndNames()
{
    const QJsonArray archives = showJson("two.dat").value("archives").toArray();
    QCOMPARE(archives.size(), 2);
    // This archive's time ends in Z, unlike the plain local times of one.dat, so the time's form
    // comes from the file.
    QCOMPARE(archives.at(0).toObject().value("time").toString(), QString("2024-01-03T00:00:00.000Z"));
    QCOMPARE(archives.at(0).toObject().value("measurements").toArray().size(), 0);
    const QJsonObject second = archives.at(1).toObject();
    QCOMPARE(second.value("name").toString(), QString("档案"));
    const QJsonObject m = second.value("measurements").toArray().at(0).toObject();
    // A measurement with no time gives null rather than an empty string.
    QVERIFY(m.value("time").isNull());
    // Unit 7 is shown as σb in the text summary (showSummary).
    QCOMPARE(m.value("unit").toInt(), 7);
    QCOMPARE(m.value("upperLimit").toDouble(), 2700.0);
    QCOMPARE(m.value("readings").toArray().at(0).toObject().value("value").toDouble(), 700.0);
}

void TestHtzCli::showJsonGivesPictureSize()
{
    // A 3 x 2 picture on the first measurement and a default measurement after it, so one file
    // holds both the size object and the null case.
    Measurement_T measurement;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    measurement.picture = QPixmap::fromImage(image);
    Archive_T archive;
    archive.measurements << measurement << Measurement_T();
    const QString path = m_dir.filePath("picture.dat");
    QVERIFY(writeDatFile(path, { archive }));

    const ProgramRun run = htzCli({ "show", path, "--json" });
    QCOMPARE(run.exitCode, 0);
    const QJsonArray measurements = QJsonDocument::fromJson(run.out)
                                        .object()
                                        .value("archives")
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value("measurements")
                                        .toArray();
    QCOMPARE(measurements.size(), 2);
    const QJsonObject picture = measurements.at(0).toObject().value("picture").toObject();
    QCOMPARE(picture.value("width").toInt(), 3);
    QCOMPARE(picture.value("height").toInt(), 2);
    QVERIFY(measurements.at(1).toObject().value("picture").isNull());
}

void TestHtzCli::showSummary()
{
    const ProgramRun run = htzCli({ "show", DataDir + "one.dat" });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    QVERIFY(lines.size() >= 3);
    QVERIFY(lines.at(0).endsWith("one.dat: 1 archive(s)"));
    QCOMPARE(lines.at(1), QString("Archive 1: A  2024-01-02 03:04:05.006  1 measurement(s)"));
    // The same file whose JSON gives unit 2, so unit 2 is written here as HRC, and "(2 valid)"
    // matches the one invalid reading.
    QCOMPARE(lines.at(2),
        QString("  Measurement 1: M1  2024-01-02 10:00:00.000  unit HRC  3 readings (2 valid)"
                "  max 12.5  min 12.25  avg 12.375  spread 0.25"));

    const ProgramRun other = htzCli({ "show", DataDir + "two.dat" });
    QVERIFY(
        QString::fromUtf8(other.out).contains("Archive 2: 档案  2024-01-02 03:04:05.006  1 measurement(s)"));
    QVERIFY(QString::fromUtf8(other.out).contains("unit σb"));
}

// Names come from the file: an escape sequence in one must not reach the
// terminal (clear the screen, recolour, retitle), a "%5" must not catch a
// later figure; the JSON output keeps them exactly.
void TestHtzCli::showEscapesWhatATerminalWouldObey_data()
{
    // name goes into the file; shown is how the text summary must write it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("clear screen") << QStringLiteral("A\x1b[2J\x1b]0;owned\x07"
                                                    "B")
                                  << "A\\x1b[2J\\x1b]0;owned\\x07B";
    // LF and TAB get short escapes while CR is written by its code, \x0d.
    QTest::newRow("line breaks and tabs") << QStringLiteral("one\ntwo\r\tthree") << "one\\ntwo\\x0d\\tthree";
    QTest::newRow("C1 CSI and DEL") << QString::fromUtf16(u"x\u009b31my\u007f") << "x\\u009b31my\\x7f";
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"abc\u202Etxt.exe") << "abc\\u202etxt.exe";
    // The backslash is doubled, so a name that already reads \x1b cannot pass for an escaped ESC.
    QTest::newRow("backslash stays unambiguous") << QStringLiteral("C:\\x1b") << "C:\\\\x1b";
    QTest::newRow("placeholders") << QStringLiteral("%5 %6") << "%5 %6";
    QTest::newRow("Chinese untouched") << QStringLiteral("钢板 №1") << "钢板 №1";
}

void TestHtzCli::showEscapesWhatATerminalWouldObey()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    Measurement_T measurement;
    measurement.name = name;
    // The same name on the archive and on its measurement, so both summary lines are checked; one
    // reading of 500 makes max, min and avg 500 and spread 0, and a unit left at its default shows
    // as -.
    measurement.time = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    MeasureData_T reading;
    reading.value = 500;
    measurement.readings = { reading };
    Archive_T archive;
    archive.name = name;
    archive.time = measurement.time;
    archive.measurements = { measurement };
    const QString path = m_dir.filePath("names.dat");
    QVERIFY(writeDatFile(path, { archive }));

    const ProgramRun run = htzCli({ "show", path });
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    QVERIFY(lines.size() >= 3);
    // The template holds only %1, so the %5 %6 of the placeholders row are copied into it as they
    // stand.
    QCOMPARE(
        lines.at(1), QStringLiteral("Archive 1: %1  2024-01-02 03:04:05.000  1 measurement(s)").arg(shown));
    QCOMPARE(lines.at(2),
        QStringLiteral("  Measurement 1: ") + shown
            + QStringLiteral("  2024-01-02 03:04:05.000  unit -  1 readings (1 valid)  max 500  min 500  avg "
                             "500  spread 0"));

    // JSON carries the name unescaped, equal to what was written.
    const QJsonObject json = QJsonDocument::fromJson(htzCli({ "show", path, "--json" }).out).object();
    QCOMPARE(json.value("archives").toArray().at(0).toObject().value("name").toString(), name);
}

void TestHtzCli::mergeConcatenatesArchives()
{
    // Five archives: the new count, then the records of the files as they stand.
    const QByteArray one = fileBytes(DataDir + "one.dat");
    const QByteArray two = fileBytes(DataDir + "two.dat");
    // The expected bytes are cut out of these two files, so pinning their sizes stops a changed
    // fixture from passing unnoticed.
    QCOMPARE(one.size(), 189);
    QCOMPARE(two.size(), 142);
    // 5 = 1 archive of one.dat + 2 of two.dat given twice; mid(4) drops each file's own four-byte
    // count, so the result is 4 + 185 + 138 + 138 = 465 bytes.
    const QByteArray expected = QByteArray::fromHex("00000005") + one.mid(4) + two.mid(4) + two.mid(4);

    const QString out = m_dir.filePath("merged.dat");
    const ProgramRun run
        = htzCli({ "merge", DataDir + "one.dat", DataDir + "two.dat", DataDir + "two.dat", "-o", out });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.isEmpty());
    QCOMPARE(fileBytes(out).toHex(), expected.toHex());
}

void TestHtzCli::mergeIntoOneOfItsInputs()
{
    const QString target = m_dir.filePath("target.dat");
    QVERIFY(QFile::copy(DataDir + "two.dat", target));
    // The target is both the first input and the output: the result holds its old content, 2
    // archives, then one.dat's 1, hence the count 3.
    const ProgramRun run = htzCli({ "merge", target, DataDir + "one.dat", "--output", target });
    QCOMPARE(run.exitCode, 0);
    const QByteArray two = fileBytes(DataDir + "two.dat");
    const QByteArray one = fileBytes(DataDir + "one.dat");
    QCOMPARE(fileBytes(target), QByteArray::fromHex("00000003") + two.mid(4) + one.mid(4));
}

void TestHtzCli::badFilesFailWithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    const QString truncated = DataDir + "truncated.dat";
    // Expected not to exist.
    const QString missing = DataDir + "missing.dat";
    const QString out = m_dir.filePath("never-written.dat");
    QTest::newRow("show truncated") << QStringList { "show", truncated } << truncated;
    QTest::newRow("show --json truncated") << QStringList { "show", truncated, "--json" } << truncated;
    QTest::newRow("show missing") << QStringList { "show", missing } << missing;
    QTest::newRow("show a directory") << QStringList { "show", DataDir } << DataDir;
    QTest::newRow("merge with a truncated input")
        << QStringList { "merge", DataDir + "one.dat", truncated, "-o", out } << truncated;
    // The output named is a directory, which must be refused and named in the error.
    QTest::newRow("merge into a directory")
        << QStringList { "merge", DataDir + "one.dat", "-o", m_dir.path() } << m_dir.path();
}

void TestHtzCli::badFilesFailWithOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);

    const ProgramRun run = htzCli(arguments);
    // File errors exit with 1, while usage errors exit with 2 (usageErrors).
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, run.err.constData());
    QVERIFY2(run.err.startsWith("htz-cli: ") && run.err.contains(named.toUtf8()), run.err.constData());
    // A merge that fails on an input writes no output at all.
    QVERIFY(!QFile::exists(m_dir.filePath("never-written.dat")));
}

void TestHtzCli::usageErrors()
{
    // No command, an unknown one, show without a file and merge without -o all exit with 2.
    QCOMPARE(htzCli({}).exitCode, 2);
    QCOMPARE(htzCli({ "frobnicate" }).exitCode, 2);
    QCOMPARE(htzCli({ "show" }).exitCode, 2);
    QCOMPARE(htzCli({ "merge", DataDir + "one.dat" }).exitCode, 2);
    // Help goes to standard output and exits with 0, both overall and for a single command.
    const ProgramRun help = htzCli({ "--help" });
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("show FILE.dat [--json]"));
    QVERIFY(help.out.contains("merge IN.dat... -o OUT.dat"));
    QCOMPARE(htzCli({ "show", "--help" }).exitCode, 0);
}

// The disk fills up while the merged file is written: the file it was to
// replace stays whole, with nothing beside it.
void TestHtzCli::mergeOnFullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    const QString big = dir.filePath("big.dat");
    QList<Archive_T> archives;
    QVERIFY(readDatFile(DataDir + "two.dat", &archives) == DatReadResult::Ok);
    // Doubling from two archives goes 2, 4, … 256, 512 and stops at the first count of 300 or
    // more, 512.
    while (archives.size() < 300)
        archives += archives;
    QVERIFY(writeDatFile(big, archives));
    // The merged file must be larger than the 16 KiB the run may write, so the write is sure to
    // hit the limit.
    QVERIFY(QFileInfo(big).size() > 16 * 1024);
    const QString out = dir.filePath("out.dat");
    // out starts as a copy of one.dat, which must be byte for byte the same after the failed
    // merge.
    QVERIFY(QFile::copy(DataDir + "one.dat", out));

    const ProgramRun run
        = runWithFileSizeLimit(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), { "merge", big, "-o", out }, 16);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.startsWith("htz-cli: " + out.toUtf8() + ": cannot write the file: "), run.err.constData());
    QCOMPARE(fileBytes(out), fileBytes(DataDir + "one.dat"));
    // Hidden files are listed too, so a temporary file left beside out.dat would show up here.
    QCOMPARE(QDir(dir.path()).entryList({ "*out*" }, QDir::Files | QDir::Hidden), QStringList { "out.dat" });
}

// 270 KB claiming a picture of a gigabyte: refused as too large before it is
// decoded, so `show` needs no more memory than for any small file. Under a
// 700 MB address space limit the decoder could not even have tried
// (sanitizer builds reserve terabytes of address space: no limit there).
void TestHtzCli::pictureBombIsRefusedWithinItsMemory()
{
    QTemporaryDir dir;
    const QString bomb = dir.filePath("bomb.dat");
    QVERIFY(writeFileBytes(bomb, Crafted::pictureBombDat()));
#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
    const ProgramRun run = htzCli({ "show", bomb });
#else
    // ulimit -v counts KiB, so 700000 caps the address space near 700 MB; exec replaces the shell
    // with htz-cli, so the limit and the exit code are its own, and "bash" fills $0 so "$@" starts
    // at the program.
    const QString script = QStringLiteral("ulimit -v 700000 && exec \"$@\"");
    const ProgramRun run = runProgram(QStringLiteral("/bin/bash"),
        { "-c", script, "bash", QStringLiteral(HTZ_BIN_DIR "/htz-cli"), "show", bomb }, 60000);
#endif
    QCOMPARE(run.exitCode, 1);
    // The whole error output is compared, so it must be exactly this one line.
    QCOMPARE(QString::fromUtf8(run.err),
        "htz-cli: " + bomb + ": its pictures would need more memory than a file of its size may claim\n");
}

// The crafted file that hung `show` for ever: its time zone names /dev/ptmx,
// which is no zone; a time in no zone is no time.
void TestHtzCli::zoneNamingDeviceShowsPromptly()
{
    QTemporaryDir dir;
    const QString crafted = dir.filePath("ptmx.dat");
    QVERIFY(writeFileBytes(crafted, Crafted::ptmxZoneDat()));
    // The 30 s timeout turns a hang into a failure instead of a stalled suite.
    const ProgramRun run = htzCli({ "show", crafted }, 30000);
    QCOMPARE(run.exitCode, 0);
    // The archive is still listed, its time written as (no time).
    QVERIFY2(run.out.contains("Archive 1: A  (no time)  0 measurement(s)"), run.out.constData());
}

void TestHtzCli::largePicturesAreNotDecoded_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("show") << QStringList { "show", "@" };
    QTest::newRow("show --json") << QStringList { "show", "@", "--json" };
    QTest::newRow("export --csv") << QStringList { "export", "@", "--csv", "out.csv" };
    QTest::newRow("export --json") << QStringList { "export", "@", "--json", "out.json" };
}

// Three pictures of 4000 x 4000 pixels (192 MiB once decoded) in a file of a
// few MiB: listing the file or writing its readings never looks at the
// pixels, and takes memory near the file's size.
void TestHtzCli::largePicturesAreNotDecoded()
{
    QFETCH(QStringList, arguments);
    const QString file = pictureDir.filePath(QStringLiteral("pictures.dat"));
    // Built by the first row only: pictureDir outlives the rows, so the later rows reuse the same
    // file.
    if (!QFile::exists(file)) {
        Archive_T archive;
        archive.measurements.clear();
        // One 4000 x 4000 picture shared by three measurements, each given one reading so the
        // exports have something to write.
        const QPixmap picture = QPixmap::fromImage(blockPicture(4000));
        for (int i = 0; i < 3; ++i) {
            Measurement_T measurement;
            measurement.readings.append(MeasureData_T());
            measurement.picture = picture;
            archive.measurements.append(measurement);
        }
        QVERIFY(writeDatFile(file, { archive }));
    }
    const qint64 fileKiB = QFileInfo(file).size() / 1024;
    // Over 1 MiB, so the memory bound below depends on the file's size and not only on the
    // program's start.
    QVERIFY(fileKiB > 1024);
    // "@" becomes the picture file's path and the out.* names become paths in pictureDir; other
    // arguments pass as they are.
    for (QString &argument : arguments)
        argument = argument == QLatin1String("@") ? file : argument.startsWith("out") ? pictureDir.filePath(argument) : argument;
    // The peak resident memory of the one program run, from the kernel's account of it.
    const QString peakOfChild = QStringLiteral(
        "import resource, subprocess, sys\n"
        "done = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=sys.stderr)\n"
        "print(done.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n");
    // Python runs htz-cli as its only child and prints the child's return code and peak resident
    // size (ru_maxrss, in KiB on Linux), as "0 123456" for a good run.
    const ProgramRun run = runProgram(QStringLiteral("/usr/bin/python3"),
        QStringList { "-c", peakOfChild, QStringLiteral(HTZ_BIN_DIR "/htz-cli") } + arguments, 120000);
    QCOMPARE(run.exitCode, 0);
    const QStringList result = QString::fromLatin1(run.out).split(QLatin1Char(' '));
    QCOMPARE(result.size(), 2);
    // The first field is htz-cli's own status, distinct from python's exit code checked above.
    QVERIFY2(result.first() == QLatin1String("0"), run.err.constData());
    const qint64 peakKiB = result.last().trimmed().toLongLong();
    // The program's own start takes some 40 MiB; each picture would add 62 MiB.
    QVERIFY2(peakKiB < 3 * fileKiB + 60 * 1024,
        qPrintable(QStringLiteral("%1 KiB at most for a file of %2 KiB").arg(peakKiB).arg(fileKiB)));
}

QTEST_MAIN(TestHtzCli)
#include "tst_htzcli.moc"
