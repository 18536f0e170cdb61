// htz-cli export --csv and --json: every reading of a .dat file as one row,
// checked byte for byte against rows written out by hand, and read back by
// readers of their own: Python's csv module, jq and LibreOffice (through
// openpyxl).
#include "datfile.h"
#include "filesizelimit.h"
#include "programprocess.h"
#include "workbookreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

// Builds one reading from value, time and unit; the valid flag is left as MeasureData_T sets it,
// and only unreadable() clears it.
MeasureData_T reading(float value, const QDateTime &time, qint8 unit)
{
    MeasureData_T r;
    r.value = value;
    r.time = time;
    r.unit = unit;
    return r;
}

// A reading the instrument could not show: the expected rows give it an empty value, valid false
// and this text kept byte for byte, leading space included (" -----").
MeasureData_T unreadable(const QString &text, const QDateTime &time, qint8 unit)
{
    MeasureData_T r = reading(0, time, unit);
    r.valid = false;
    r.text = text;
    return r;
}

// Times carry no offset, and the expected rows print them as plain ISO text, e.g. at(5, 10, 15, 7)
// is 2024-03-05T10:15:07.
QDateTime at(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// Archive "A" holding measurement "M" with these readings and no settings.
QList<Archive_T> oneMeasurement(const QList<MeasureData_T> &readings)
{
    // Settings stay unset, so a row from this measurement has empty kind, material, device and
    // direction names and 0 for both limits; the unit name still comes from the reading's unit.
    Measurement_T measurement;
    measurement.name = QStringLiteral("M");
    measurement.readings = readings;
    Archive_T archive;
    archive.name = QStringLiteral("A");
    archive.measurements = { measurement };
    return { archive };
}

// Names with commas, quotes, a line break, Chinese and a formula; readings
// valid and not; a hardness and a strength measurement, one with no
// readings and one whose settings are not set.
QList<Archive_T> fixture()
{
    // The quotes and the comma force quoting in both CSV forms, with each inner quote doubled:
    // "Plate ""A"", left".
    Archive_T plate;
    plate.name = QStringLiteral("Plate \"A\", left");
    Measurement_T hardness;
    hardness.name = QStringLiteral("测量 1");
    // In Chinese, codes 1 for kind, material, device and direction become 硬度制, 钢和铸钢, D型探头 and 下,
    // and unit 1 is HL.
    hardness.scaleKind = 1;
    hardness.material = 1;
    hardness.impactDevice = 1;
    hardness.impactDirection = 1;
    hardness.unit = 1;
    hardness.upperLimit = 900;
    // A fractional limit is what shows the decimal separator: 200.5 in the standard form, 200,5
    // with --excel.
    hardness.lowerLimit = 200.5;
    hardness.readings = { reading(512.3f, at(5, 10, 15, 0), 1), unreadable("E01", at(5, 10, 15, 7), 1),
        reading(498, at(5, 10, 15, 14), 1) };
    Measurement_T strength;
    strength.name = QStringLiteral("M \"2\"\nline 2");
    // In Chinese, these codes become 强度制, 铬钢, G型探头 and 水平, and unit 7 is σb.
    strength.scaleKind = 2;
    strength.material = 2;
    strength.impactDevice = 5;
    strength.impactDirection = 3;
    strength.unit = 7;
    strength.upperLimit = 2700;
    strength.lowerLimit = 700;
    // The expected text is 512.3 and 1234.5, not the longer digits that 512.3f gives when widened
    // to double, so the export must print the shortest form.
    strength.readings = { reading(1234.5f, at(6, 8, 0, 0), 7) };
    plate.measurements = { hardness, strength };

    // In the standard form this name is quoted only for its comma. With --excel it is not quoted,
    // because ',' is no longer the separator, and it gets a leading apostrophe so a spreadsheet
    // does not take it as a formula.
    Archive_T formula;
    formula.name = QStringLiteral("=SUM(1,2)");
    // A measurement with no readings adds no row, but it still takes a number: M3 is exported as
    // measurement_no 2.
    Measurement_T empty;
    empty.name = QStringLiteral("空");
    Measurement_T unset;
    unset.name = QStringLiteral("M3");
    // Unit 5 is written HB; the second reading is invalid with a text that starts with a space.
    unset.readings = { reading(300, at(7, 9, 30, 0), 5), unreadable(" -----", at(7, 9, 30, 5), 5) };
    formula.measurements = { empty, unset };
    return { plate, formula };
}

// The six expected rows are three for 测量 1, one for the strength measurement and two for M3. Rows
// end in CRLF, an invalid reading leaves value empty, and the embedded line break inside a quoted
// field stays a bare \n.
const char StandardCsv[]
    = "archive_no,archive,measurement_no,measurement,reading_no,time,value,unit,valid,text,"
      "kind,material,impact_device,direction,upper_limit,lower_limit\r\n"
      "1,\"Plate \"\"A\"\", left\",1,测量 "
      "1,1,2024-03-05T10:15:00,512.3,HL,true,,硬度制,钢和铸钢,D型探头,下,900,200.5\r\n"
      "1,\"Plate \"\"A\"\", left\",1,测量 "
      "1,2,2024-03-05T10:15:07,,HL,false,E01,硬度制,钢和铸钢,D型探头,下,900,200.5\r\n"
      "1,\"Plate \"\"A\"\", left\",1,测量 "
      "1,3,2024-03-05T10:15:14,498,HL,true,,硬度制,钢和铸钢,D型探头,下,900,200.5\r\n"
      "1,\"Plate \"\"A\"\", left\",2,\"M \"\"2\"\"\nline 2\",1,2024-03-06T08:00:00,1234.5,σb,true,,"
      "强度制,铬钢,G型探头,水平,2700,700\r\n"
      "2,\"=SUM(1,2)\",2,M3,1,2024-03-07T09:30:00,300,HB,true,,,,,,0,0\r\n"
      "2,\"=SUM(1,2)\",2,M3,2,2024-03-07T09:30:05,,HB,false, -----,,,,,0,0\r\n";

// Decimal commas, ';' between fields, a byte order mark, and the formula
// kept from being one.
const char SpreadsheetCsv[]
    = "\xEF\xBB\xBF"
      "archive_no;archive;measurement_no;measurement;reading_no;time;value;unit;valid;text;"
      "kind;material;impact_device;direction;upper_limit;lower_limit\r\n"
      "1;\"Plate \"\"A\"\", left\";1;测量 "
      "1;1;2024-03-05T10:15:00;512,3;HL;true;;硬度制;钢和铸钢;D型探头;下;900;200,5\r\n"
      "1;\"Plate \"\"A\"\", left\";1;测量 "
      "1;2;2024-03-05T10:15:07;;HL;false;E01;硬度制;钢和铸钢;D型探头;下;900;200,5\r\n"
      "1;\"Plate \"\"A\"\", left\";1;测量 "
      "1;3;2024-03-05T10:15:14;498;HL;true;;硬度制;钢和铸钢;D型探头;下;900;200,5\r\n"
      "1;\"Plate \"\"A\"\", left\";2;\"M \"\"2\"\"\nline 2\";1;2024-03-06T08:00:00;1234,5;σb;true;;"
      "强度制;铬钢;G型探头;水平;2700;700\r\n"
      "2;'=SUM(1,2);2;M3;1;2024-03-07T09:30:00;300;HB;true;;;;;;0;0\r\n"
      "2;'=SUM(1,2);2;M3;2;2024-03-07T09:30:05;;HB;false; -----;;;;;0;0\r\n";

// The header order of the CSV files and the key order of every JSON object.
const QStringList Columns { "archive_no", "archive", "measurement_no", "measurement", "reading_no", "time",
    "value", "unit", "valid", "text", "kind", "material", "impact_device", "direction", "upper_limit",
    "lower_limit" };

// An unreadable or missing file gives empty bytes, so a file that should not exist compares equal
// to an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Exit status 1 and a single "htz-cli: " line. trimmed() drops the final newline first, so only a
// second line fails the check.
bool failedWithOneLine(const ProgramRun &run)
{
    const QByteArray message = run.err.trimmed();
    return run.exitCode == 1 && message.startsWith("htz-cli: ") && !message.contains('\n');
}

} // namespace

// All tests share one temporary folder and the .dat fixture in it, which is written once; each
// test's outputs are named out* so cleanup() can remove them.
class TestCliTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void csvBytes_data();
    void csvBytes();
    void pythonCsvReadsTheFields();
    void jsonAnswersJqQueries();
    void jsonObjectsCarryTypes();
    void libreOfficeReadsNumbersTimesAndTexts_data();
    void libreOfficeReadsNumbersTimesAndTexts();
    void noArchivesGiveHeaderOrEmptyArray();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void nonFiniteReadingsAreInvalid_data();
    void nonFiniteReadingsAreInvalid();
    void fullDiskSaysWhy_data();
    void fullDiskSaysWhy();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Runs a helper program with input on its standard input and returns its standard output.
    QString runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {});

    QTemporaryDir dir;
    QString datPath;
};

// The fixture is written once; its name does not start with "out", so cleanup() leaves it in
// place.
void TestCliTables::initTestCase()
{
    QVERIFY(dir.isValid());
    datPath = path("fixture.dat");
    QVERIFY(writeDatFile(datPath, fixture()));
}

// Runs after every test function and every data row, so no test sees another's output files,
// LibreOffice profile, converted workbooks or file-system mount folder.
void TestCliTables::cleanup()
{
    for (const QString &name : QDir(dir.path()).entryList({ "out*" }, QDir::Files))
        QFile::remove(path(name));
    for (const QString &name : QDir(dir.path()).entryList({ "out*" }, QDir::Dirs))
        QDir(path(name)).removeRecursively();
}

// Standard output of a helper program; an empty string (and a test failure) when it fails.
QString TestCliTables::runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    // Input is written and the write channel closed before waiting, so a program that reads
    // standard input, such as jq given no file, sees its end.
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    // Up to two minutes for each helper; on failure, its arguments and standard error go to the
    // test log.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments << process.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestCliTables::csvBytes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("RFC 4180") << QStringList() << QByteArray(StandardCsv);
    QTest::newRow("--excel") << QStringList { "--excel" } << QByteArray(SpreadsheetCsv);
}

// --language zh is needed because the expected rows carry Chinese setting names. The strings are
// compared first so a mismatch prints readably; the bytes are compared next to catch what decoding
// could hide, such as malformed sequences that both decode to replacement characters.
void TestCliTables::csvBytes()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    const ProgramRun run
        = htzCli(QStringList { "export", datPath, "--csv", path("out.csv"), "--language", "zh" } + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(QString::fromUtf8(fileBytes(path("out.csv"))), QString::fromUtf8(expected));
    QCOMPARE(fileBytes(path("out.csv")), expected);
}

// The csv module, as its documentation says to open CSV files.
void TestCliTables::pythonCsvReadsTheFields()
{
    // No --language: the fields checked below are the same in any language.
    QCOMPARE(htzCli({ "export", datPath, "--csv", path("out.csv") }).exitCode, 0);
    const QString rows = runTool("/usr/bin/python3",
        { "-c",
            "import csv, json, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
            "    print(json.dumps(list(csv.DictReader(f)), ensure_ascii=False))\n",
            path("out.csv") });
    // DictReader gives one object per data row, keyed by header names: 3 + 1 + 0 + 2 = 6 rows.
    const QJsonArray read = QJsonDocument::fromJson(rows.toUtf8()).array();
    QCOMPARE(read.size(), 6);
    // A field lost or added in a row would change the key count from 16.
    QCOMPARE(read.at(0).toObject().keys().size(), Columns.size());
    const QJsonObject plate = read.at(0).toObject();
    QCOMPARE(plate.value("archive").toString(), QStringLiteral("Plate \"A\", left"));
    QCOMPARE(plate.value("measurement").toString(), QStringLiteral("测量 1"));
    QCOMPARE(plate.value("value").toString(), QStringLiteral("512.3"));
    QCOMPARE(plate.value("lower_limit").toString(), QStringLiteral("200.5"));
    QCOMPARE(read.at(1).toObject().value("text").toString(), QStringLiteral("E01"));
    QCOMPARE(read.at(1).toObject().value("value").toString(), QString());
    // The quoted line break survives only because the file is opened with newline='' and the field
    // is quoted.
    QCOMPARE(read.at(3).toObject().value("measurement").toString(), QStringLiteral("M \"2\"\nline 2"));
    QCOMPARE(read.at(3).toObject().value("unit").toString(), QStringLiteral("σb"));
    QCOMPARE(read.at(5).toObject().value("archive").toString(), QStringLiteral("=SUM(1,2)"));
    QCOMPARE(read.at(5).toObject().value("text").toString(), QStringLiteral(" -----"));
}

void TestCliTables::jsonAnswersJqQueries()
{
    const ProgramRun run = htzCli({ "export", datPath, "--json", path("out.json") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const auto jq = [&](const char *filter) {
        return runTool("jq", { "-c", filter, path("out.json") }).trimmed();
    };
    // jq -c prints compact JSON, so each answer is compared as text after trimming the final
    // newline.
    QCOMPARE(jq("length"), QStringLiteral("6"));
    // keys_unsorted keeps the file's key order, so this checks that the objects list their keys in
    // Columns order.
    QCOMPARE(jq(".[0] | keys_unsorted"), QStringLiteral("[\"") + Columns.join("\",\"") + "\"]");
    // Values are JSON numbers, 498 has no fractional part, and invalid readings give null.
    QCOMPARE(jq("[.[].value]"), QStringLiteral("[512.3,null,498,1234.5,300,null]"));
    // Numbering fields are numbers, not strings; the two invalid readings are the second of 测量 1
    // and the second of M3.
    QCOMPARE(jq("[.[] | select(.valid | not) | [.archive_no, .measurement_no, .reading_no, .text]]"),
        QStringLiteral("[[1,1,2,\"E01\"],[2,2,2,\" -----\"]]"));
    QCOMPARE(
        jq("[.[] | select(.unit == \"σb\") | .measurement]"), QStringLiteral("[\"M \\\"2\\\"\\nline 2\"]"));
    // unique also sorts, and "M" sorts before "测" by code point, which sets the order expected.
    QCOMPARE(jq("[.[] | select(.archive == \"Plate \\\"A\\\", left\") | .measurement] | unique"),
        QStringLiteral("[\"M \\\"2\\\"\\nline 2\",\"测量 1\"]"));
}

// Numbers as numbers, times as text, unset settings as empty texts.
void TestCliTables::jsonObjectsCarryTypes()
{
    QCOMPARE(htzCli({ "export", datPath, "--json", path("out.json"), "--language", "zh" }).exitCode, 0);
    QJsonParseError error;
    const QJsonArray rows = QJsonDocument::fromJson(fileBytes(path("out.json")), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(rows.size(), 6);
    // QJsonObject comparison ignores key order; the order itself is checked by the jq test above.
    const QJsonObject expected {
        { "archive_no", 1 },
        { "archive", "Plate \"A\", left" },
        { "measurement_no", 1 },
        { "measurement", "测量 1" },
        { "reading_no", 1 },
        { "time", "2024-03-05T10:15:00" },
        { "value", 512.3 },
        { "unit", "HL" },
        { "valid", true },
        { "text", "" },
        { "kind", "硬度制" },
        { "material", "钢和铸钢" },
        { "impact_device", "D型探头" },
        { "direction", "下" },
        { "upper_limit", 900 },
        { "lower_limit", 200.5 },
    };
    QCOMPARE(rows.at(0).toObject(), expected);
    // Rows 0 to 2 belong to 测量 1, row 3 to the strength measurement, and rows 4 and 5 to M3, whose
    // settings are unset.
    const QJsonObject unset = rows.at(4).toObject();
    QCOMPARE(unset.value("kind"), QJsonValue(""));
    QCOMPARE(unset.value("upper_limit"), QJsonValue(0));
    QVERIFY(rows.at(5).toObject().value("value").isNull());
    QCOMPARE(rows.at(5).toObject().value("valid"), QJsonValue(false));
}

void TestCliTables::libreOfficeReadsNumbersTimesAndTexts_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>(
        "filter"); // LibreOffice's CSV import options: separator, quote, UTF-8, first line, ..., locale
    QTest::addColumn<QString>("formulaArchive");
    QTest::newRow("RFC 4180, English") << QStringList() << "CSV:44,34,76,1,,1033"
                                       << "=SUM(1,2)";
    QTest::newRow("--excel, German") << QStringList { "--excel" } << "CSV:59,34,76,1,,1031"
                                     << "'=SUM(1,2)";
}

void TestCliTables::libreOfficeReadsNumbersTimesAndTexts()
{
    QFETCH(QStringList, options);
    QFETCH(QString, filter);
    QFETCH(QString, formulaArchive);
    // The test fails rather than skips when LibreOffice is absent.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    QVERIFY2(
        !soffice.isEmpty(), "soffice is missing (scripts/install-deps.sh installs libreoffice-calc-nogui)");
    QCOMPARE(htzCli(QStringList { "export", datPath, "--csv", path("out.csv") } + options).exitCode, 0);

    // A profile of its own under out-profile keeps soffice off the user's profile, and cleanup()
    // removes it afterwards.
    const QString profile = QUrl::fromLocalFile(path("out-profile")).toString();
    // The result is not checked here; a failed conversion shows up as a workbook that cannot be
    // read.
    runTool(soffice,
        { "-env:UserInstallation=" + profile, "--headless", "--infilter=" + filter, "--convert-to", "xlsx",
            "--outdir", path("out-converted"), path("out.csv") });
    // The converted workbook, read as an array of sheets whose cells are keyed by names such as
    // "A1".
    const QJsonArray sheets = readWorkbook(path("out-converted/out.xlsx"));
    QCOMPARE(sheets.size(), 1);
    const auto cell = [&](const char *name) {
        return sheets.at(0).toObject().value("cells").toObject().value(name).toObject().value("value");
    };
    // A cell counts as empty whether the reader leaves it out or reports a null value.
    const auto empty = [&](const char *name) { return cell(name).isUndefined() || cell(name).isNull(); };
    QCOMPARE(cell("A1"), QJsonValue("archive_no")); // no byte order mark left in front
    QCOMPARE(cell("P1"), QJsonValue("lower_limit"));
    QCOMPARE(cell("B2"), QJsonValue("Plate \"A\", left"));
    QCOMPARE(cell("D2"), QJsonValue("测量 1"));
    QCOMPARE(cell("F2"), QJsonValue("2024-03-05T10:15:00")); // a date-time cell
    // A number, not text: the value column must be read as numeric in both locales.
    QCOMPARE(cell("G2"), QJsonValue(512.3));
    QCOMPARE(cell("P2"), QJsonValue(200.5));
    QVERIFY(empty("G3"));
    QCOMPARE(cell("J3"), QJsonValue("E01"));
    QCOMPARE(cell("D5"), QJsonValue("M \"2\"\nline 2"));
    QCOMPARE(cell("G5"), QJsonValue(1234.5));
    QCOMPARE(cell("H5"), QJsonValue("σb"));
    // In the standard form the quoted name is taken as plain text; with --excel, the apostrophe
    // added on export is still part of the cell.
    QCOMPARE(cell("B6"), QJsonValue(formulaArchive));
    QCOMPARE(cell("J7"), QJsonValue(" -----"));
    // Header plus six rows: the final CRLF must not produce an eighth row.
    QVERIFY(empty("A8"));
}

void TestCliTables::noArchivesGiveHeaderOrEmptyArray()
{
    const QString empty = path("out-empty.dat");
    // A .dat file holding no archives at all.
    QVERIFY(writeDatFile(empty, {}));
    const ProgramRun run = htzCli({ "export", empty, "--csv", path("out.csv"), "--json", path("out.json") });
    QCOMPARE(run.exitCode, 0);
    // The header alone, comma-separated with CRLF and no byte order mark; JSON gives an empty
    // array.
    QCOMPARE(fileBytes(path("out.csv")), Columns.join(',').toLatin1() + "\r\n");
    QCOMPARE(runTool("jq", { "-c", ".", path("out.json") }).trimmed(), QStringLiteral("[]"));
}

void TestCliTables::failuresLeaveNoFile_data()
{
    // Exit status 2 marks a usage error, 1 a failure while running.
    QTest::addColumn<QStringList>("arguments"); // after "export"; DAT and OUT stand for the paths
    QTest::addColumn<int>("exitCode");
    QTest::newRow("CSV in a missing folder") << QStringList { "DAT", "--csv", "OUT/none/t.csv" } << 1;
    QTest::newRow("JSON in a missing folder") << QStringList { "DAT", "--json", "OUT/none/t.json" } << 1;
    QTest::newRow("CSV onto a folder") << QStringList { "DAT", "--csv", "OUT" } << 1;
    QTest::newRow("damaged .dat keeps the old CSV") << QStringList { "BAD", "--csv", "OUT/old.csv" } << 1;
    QTest::newRow("--excel without --csv") << QStringList { "DAT", "--excel", "--json", "OUT/t.json" } << 2;
    // A FIFO would block the reading for ever.
    QTest::newRow("--config names a FIFO")
        << QStringList { "DAT", "--csv", "OUT/t.csv", "--config", "FIFO" } << 1;
}

// A failure is one line on stderr and writes nothing; an older file of the
// same name keeps its bytes.
void TestCliTables::failuresLeaveNoFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // One output folder serves every row; the damaged .dat and old.csv are written again each
    // time.
    const QString out = path("out-dir");
    QVERIFY(QDir().mkpath(out));
    QFile bad(path("out-bad.dat"));
    // Nine bytes that the row names a damaged .dat file; exporting from it must fail and leave
    // old.csv as it was.
    QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(QByteArray("\x00\x00\x00\x05trunc", 9)) == 9);
    bad.close();
    QFile old(out + "/old.csv");
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\r\n") == 5);
    old.close();
    // DAT and BAD must be whole arguments; OUT only a prefix, so "OUT/none/t.csv" becomes
    // out-dir/none/t.csv.
    arguments.replaceInStrings(QRegularExpression("^DAT$"), datPath);
    arguments.replaceInStrings(QRegularExpression("^BAD$"), bad.fileName());
    arguments.replaceInStrings(QRegularExpression("^OUT"), out);
    const QString fifo = path("out-fifo");
    // Only the FIFO row needs the FIFO created.
    if (arguments.contains("FIFO")) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        arguments.replaceInStrings(QRegularExpression("^FIFO$"), fifo);
    }

    const ProgramRun run = htzCli(QStringList { "export" } + arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Usage errors (exit 2) are not held to the one-line form here.
    if (exitCode == 1)
        QVERIFY2(failedWithOneLine(run), run.err.constData());
    // Hidden entries are listed too, so a leftover temporary file or a created "none" folder would
    // fail the test.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "old.csv" });
    QCOMPARE(fileBytes(out + "/old.csv"), QByteArray("old\r\n"));
}

void TestCliTables::nonFiniteReadingsAreInvalid_data()
{
    QTest::addColumn<float>("value");
    QTest::newRow("inf") << std::numeric_limits<float>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<float>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
}

// A .dat file may hold inf or NaN marked valid; like `show`, the statistics
// and the reports, the tables count such a reading as unreadable: no value,
// valid false.
void TestCliTables::nonFiniteReadingsAreInvalid()
{
    QFETCH(float, value);
    const QString dat = path("out-nonfinite.dat");
    // at(8, 7, 6, 5) is 2024-03-08T07:06:05, which the expected row below shows.
    QVERIFY(writeDatFile(dat, oneMeasurement({ reading(value, at(8, 7, 6, 5), 1) }))); // marked valid

    const ProgramRun run = htzCli({ "export", dat, "--csv", path("out.csv"), "--json", path("out.json") });
    QCOMPARE(run.exitCode, 0);
    // No value, valid false, an empty text, unit HL, unset settings and 0 for both limits.
    QCOMPARE(fileBytes(path("out.csv")),
        Columns.join(',').toLatin1() + "\r\n1,A,1,M,1,2024-03-08T07:06:05,,HL,false,,,,,,0,0\r\n");
    QCOMPARE(runTool("jq", { "-c", ".[0] | [.value, .valid]", path("out.json") }).trimmed(),
        QStringLiteral("[null,false]"));
    // show's JSON comes through standard output and is handed to jq on its standard input.
    const ProgramRun shown = htzCli({ "show", dat, "--json" });
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(runTool("jq", { "-c", ".archives[0].measurements[0].readings[0].valid" }, shown.out).trimmed(),
        QStringLiteral("false"));
}

void TestCliTables::fullDiskSaysWhy_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("CSV") << "--csv";
    QTest::newRow("JSON") << "--json";
    QTest::newRow("workbook") << "--xlsx";
}

// A disk that fills up during the export is named as the cause, and the
// file that was there stays whole. A file system of 64 KiB, 48 KiB of it
// taken, stands for the disk; 3,000 readings take more than the rest in
// every form (the workbook packed too).
void TestCliTables::fullDiskSaysWhy()
{
    QFETCH(QString, option);
    QList<MeasureData_T> readings;
    // Values cycle through 500 to 599 and times step by one second from 10:00:00; e.g. i = 125
    // gives 10:02:05 and 625. The 3,000 readings span fifty minutes.
    for (int i = 0; i < 3000; ++i)
        readings.append(reading(500 + i % 100, at(9, 10, i / 60 % 60, i % 60), 1));
    const QString dat = path("out-many.dat");
    QVERIFY(writeDatFile(dat, oneMeasurement(readings)));
    const QString disk = path("out-disk");
    QVERIFY(QDir().mkpath(disk));
    // The test is skipped, not failed, when the small file system cannot be mounted.
    const TinyFileSystem tiny(disk, 64 * 1024);
    if (!tiny.isMounted())
        QSKIP("mounting a small file system needs root");
    QFile filler(disk + "/filler");
    // After 48 KiB of filler, at most 16 KiB are left, less whatever the file system itself uses.
    QVERIFY(filler.open(QIODevice::WriteOnly) && filler.write(QByteArray(48 * 1024, 'x')) == 48 * 1024);
    filler.close();
    const QString target = disk + "/t.out";
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\r\n") == 5);
    old.close();

    const ProgramRun run = htzCli({ "export", dat, option, target });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    // The message must carry the system's text for a full device.
    QVERIFY2(run.err.contains(": No space left on device"), run.err.constData());
    QCOMPARE(fileBytes(target), QByteArray("old\r\n"));
    // Only the two files are left: no temporary or hidden file from the failed export.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList { "filler", "t.out" }));
}

// No windows are needed, so no GUI application is created.
QTEST_GUILESS_MAIN(TestCliTables)
#include "tst_cli_tables.moc"
