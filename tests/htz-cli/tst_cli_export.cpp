// htz-cli export: the workbook and the PDF test report of HTZ-710 written
// from a .dat file, read back with openpyxl and poppler-utils.
#include "appsettings.h"
#include "datfile.h"
#include "filebytes.h"
#include "pdfreader.h"
#include "programprocess.h"
#include "reportsamples.h"
#include "workbookreader.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestCliExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void workbookHasEveryArchive();
    void workbookInTheChosenLanguage_data();
    void workbookInTheChosenLanguage();
    void pdfReport_data();
    void pdfReport();
    void chartsAtFullSizeOnScaledDesktop();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void killedExportKeepsOldFile_data();
    void killedExportKeepsOldFile();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    // An old file where `output` goes, named for "OUT" in the options.
    void placeOldFile(const QString &output, QStringList *options);

    QTemporaryDir dir;
    QString datPath;
    QString configPath;
};

void TestCliExport::initTestCase()
{
    QVERIFY(dir.isValid());
    datPath = path("samples.dat");
    QVERIFY(writeDatFile(datPath, samples::archives()));
    AppSettings settings;
    settings.company = QStringLiteral("Quorvex 实验室");
    settings.tester = QStringLiteral("张三");
    settings.pdfChart = 1; // histogram only
    configPath = path("config.cfg");
    QVERIFY(writeConfigFile(configPath, encodeSettingsBlob(settings)));
    settings.language = SettingsLanguage::English;
    QVERIFY(writeConfigFile(path("english.cfg"), encodeSettingsBlob(settings)));
}

void TestCliExport::cleanup()
{
    for (const QString &name : QDir(dir.path()).entryList({ "out*" }, QDir::Files))
        QFile::remove(path(name));
}

void TestCliExport::workbookHasEveryArchive()
{
    const ProgramRun run = htzCli({ "export", datPath, "--xlsx", path("out.xlsx") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QJsonArray sheets = readWorkbook(path("out.xlsx"));
    QCOMPARE(sheetNames(sheets), QStringList({ "钢板A", "Block B" }));
    // Header row, then one row per reading (the first beside the settings),
    // one empty row, the next measurement.
    QCOMPARE(cellText(sheets, 0, "A1"), QStringLiteral("测量一"));
    QCOMPARE(cellText(sheets, 0, "D4"), QStringLiteral("650"));
    QCOMPARE(cellText(sheets, 0, "A7"), QStringLiteral("测量二"));
    QCOMPARE(cellText(sheets, 0, "D9"), QStringLiteral("470"));
    QCOMPARE(cellText(sheets, 1, "A1"), QStringLiteral("M3"));
}

// The workbook's header row in the language asked for, as the window writes it.
void TestCliExport::workbookInTheChosenLanguage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("upper");
    QTest::newRow("settings file, Chinese") << QStringList { "--config", "CONFIG" } << "编号"
                                            << "上限阈值";
    QTest::newRow("settings file, English") << QStringList { "--config", "ENGLISH" } << "No."
                                            << "Upper limit";
    QTest::newRow("--language zh") << QStringList { "--language", "zh" } << "编号"
                                   << "上限阈值";
}

void TestCliExport::workbookInTheChosenLanguage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, number);
    QFETCH(QString, upper);
    options.replaceInStrings(QRegularExpression("^CONFIG$"), configPath);
    options.replaceInStrings(QRegularExpression("^ENGLISH$"), path("english.cfg"));
    const ProgramRun run = htzCli(QStringList { "export", datPath, "--xlsx", path("out.xlsx") } + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QJsonArray sheets = readWorkbook(path("out.xlsx"));
    QCOMPARE(cellText(sheets, 0, "B1"), number);
    QCOMPARE(cellText(sheets, 0, "K1"), upper);
}

void TestCliExport::pdfReport_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("images");

    QTest::newRow("defaults: both charts")
        << QStringList { "--archive", "1", "--measurement", "2", "--language", "zh" }
        << QStringList { "测量二", "company", "tester", "直方图", "折线图", "480" }
        << QStringList { "测量一" } << QStringList { "1024x768", "1024x768" };
    // One chart keeps its shape: 1365 x 1024 into 1024 x 768 is 1023.75 x 768.
    QTest::newRow("settings file: histogram")
        << QStringList { "--archive", "1", "--measurement", "1", "--config", "CONFIG" }
        << QStringList { "测量一", "Quorvex实验室", "张三", "直方图", "E01" }
        << QStringList { "折线图", "测量二" } << QStringList { "1023x768" };
    QTest::newRow("no readings") << QStringList { "--archive", "2", "--measurement", "1", "--language", "zh" }
                                 << QStringList { "M3", "测量次数0" } << QStringList {}
                                 << QStringList { "1024x768", "1024x768" };
    // The labels the window writes in its language: the settings file's,
    // unless --language says otherwise.
    QTest::newRow("settings file in Chinese: Chinese headings")
        << QStringList { "--archive", "1", "--measurement", "1", "--config", "CONFIG" }
        << QStringList { "测试报告", "公司名称：Quorvex实验室", "极差:", "测量材料:" }
        << QStringList { "TestReport", "Company", "S.Dev" } << QStringList { "1023x768" };
    QTest::newRow("settings file in English")
        << QStringList { "--archive", "1", "--measurement", "1", "--config", "ENGLISH" }
        << QStringList { "TestReport", "Companyname:Quorvex实验室", "Tester:张三", "Range:", "Histogram" }
        << QStringList { "测试报告", "极差", "直方图", "S.Dev" } << QStringList { "1023x768" };
    QTest::newRow("--language over the settings file")
        << QStringList { "--archive", "1", "--measurement", "1", "--config", "CONFIG", "--language", "en" }
        << QStringList { "TestReport", "Range:", "Histogram" } << QStringList { "测试报告", "直方图" }
        << QStringList { "1023x768" };
}

// The report of the chosen measurement, with the charts rendered offscreen
// at the report size; both charts are stretched to 1024 x 768 on the page.
void TestCliExport::pdfReport()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, images);
    options.replaceInStrings(QRegularExpression("^CONFIG$"), configPath);
    options.replaceInStrings(QRegularExpression("^ENGLISH$"), path("english.cfg"));

    const QString pdf = path("out.pdf");
    const ProgramRun run = htzCli(QStringList { "export", datPath, "--pdf", pdf } + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString text = pdfreader::withoutSpace(pdfreader::text(pdf));
    for (const QString &expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString &unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    QCOMPARE(pdfreader::imageSizes(pdf), images);
}

// With QT_SCALE_FACTOR=2 in the environment (a HiDPI desktop session) the
// charts still land at 1024 x 768 pixels and 300 ppi, not at half size.
void TestCliExport::chartsAtFullSizeOnScaledDesktop()
{
    qputenv("QT_SCALE_FACTOR", "2");
    const ProgramRun run = htzCli({ "export", datPath, "--pdf", path("out.pdf"), "--archive", "1",
        "--measurement", "1", "--language", "zh" });
    qunsetenv("QT_SCALE_FACTOR");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(pdfreader::imageSizes(path("out.pdf")), QStringList({ "1024x768", "1024x768" }));
    QCOMPARE(pdfreader::imageResolutions(path("out.pdf")), QStringList({ "300x300", "300x300" }));
}

void TestCliExport::failuresWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // after "export"
    QTest::addColumn<int>("exitCode");

    const QStringList pdf { "DAT", "--pdf", "OUT.pdf" };
    QTest::newRow("archive 0") << pdf + QStringList { "--archive", "0", "--measurement", "1" } << 1;
    QTest::newRow("archive past the end")
        << pdf + QStringList { "--archive", "3", "--measurement", "1" } << 1;
    QTest::newRow("measurement 0") << pdf + QStringList { "--archive", "1", "--measurement", "0" } << 1;
    QTest::newRow("measurement past the end")
        << pdf + QStringList { "--archive", "2", "--measurement", "2" } << 1;
    QTest::newRow("bad index with a workbook too")
        << pdf + QStringList { "--archive", "1", "--measurement", "3", "--xlsx", "OUT.xlsx" } << 1;
    QTest::newRow("settings file unusable")
        << pdf + QStringList { "--archive", "1", "--measurement", "1", "--config", "DAT" } << 1;
    QTest::newRow("missing .dat") << QStringList { "nothing.dat", "--xlsx", "OUT.xlsx" } << 1;
    QTest::newRow("workbook in a missing folder") << QStringList { "DAT", "--xlsx", "none/OUT.xlsx" } << 1;
    QTest::newRow("report in a missing folder")
        << QStringList { "DAT", "--pdf", "none/OUT.pdf", "--archive", "1", "--measurement", "1" } << 1;
    QTest::newRow("index not a number")
        << pdf + QStringList { "--archive", "one", "--measurement", "1" } << 2;
    QTest::newRow("no measurement given") << pdf + QStringList { "--archive", "1" } << 2;
    QTest::newRow("nothing to write") << QStringList { "DAT" } << 2;
    QTest::newRow("unknown language") << QStringList { "DAT", "--xlsx", "OUT.xlsx", "--language", "de" } << 2;
}

// A failure (1) is one line on stderr, usage errors give 2; neither leaves a
// file behind.
void TestCliExport::failuresWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    arguments.replaceInStrings(QRegularExpression("^DAT$"), datPath);
    arguments.replaceInStrings(QRegularExpression("^(OUT|none/OUT|nothing)"), dir.path() + "/\\1");

    const ProgramRun run = htzCli(QStringList { "export" } + arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 1) {
        QVERIFY2(run.err.startsWith("htz-cli: "), run.err.constData());
        QCOMPARE(run.err.count('\n'), 1);
    }
    QCOMPARE(QDir(dir.path()).entryList({ "OUT*" }, QDir::Files), QStringList());
}

namespace {

const QByteArray kOldFile("the old file\n");

// The sample archives six times over: a workbook of twelve sheets, each
// small, whose zip is larger than any of them.
QList<Archive_T> manyArchives()
{
    QList<Archive_T> archives;
    for (int i = 0; i < 6; ++i)
        archives += samples::archives();
    return archives;
}

// One measurement of 100,000 readings: a report of two thousand pages and
// a workbook of as many rows take long enough to be interrupted.
QList<Archive_T> largeArchive()
{
    Archive_T archive = samples::archives().first();
    Measurement_T &measurement = archive.measurements.first();
    const QList<MeasureData_T> pattern = measurement.readings;
    while (measurement.readings.size() < 100000)
        measurement.readings += pattern;
    return { archive };
}

} // namespace

void TestCliExport::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("kilobytes");
    // The library notices the full disk while it zips the sheets.
    QTest::newRow("workbook") << "out.xlsx" << QStringList { "--xlsx", "OUT" } << 8;
    QTest::newRow("report") << "out.pdf"
                            << QStringList { "--pdf", "OUT", "--archive", "2", "--measurement", "1" } << 30;
}

// On a disk that fills up half-way, the export fails with the reason, and
// the file it was to replace stays as it was, with nothing beside it.
void TestCliExport::fullDiskKeepsOldFile()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(int, kilobytes);
    const QString many = path("many.dat");
    QVERIFY(writeDatFile(many, manyArchives()));
    placeOldFile(output, &options);

    const ProgramRun unlimited = htzCli(QStringList { "export", many } + options);
    QCOMPARE(unlimited.exitCode, 0);
    QVERIFY(QFileInfo(path(output)).size() > kilobytes * 1024);
    QVERIFY(writeFileBytes(path(output), kOldFile));

    const ProgramRun run = runWithFileSizeLimit(
        QStringLiteral(HTZ_BIN_DIR "/htz-cli"), QStringList { "export", many } + options, kilobytes);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.startsWith("htz-cli: " + path(output).toUtf8() + ": cannot write the"), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(fileBytes(path(output)), kOldFile);
    QCOMPARE(QDir(dir.path()).entryList({ "*out*" }, QDir::Files | QDir::Hidden), QStringList { output });
}

void TestCliExport::killedExportKeepsOldFile_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("workbook") << "out.xlsx" << QStringList { "--xlsx", "OUT" };
    // Without charts, which take long to draw for so many readings: the
    // report is being written while it is killed.
    QTest::newRow("report") << "out.pdf"
                            << QStringList { "--pdf", "OUT", "--archive", "1", "--measurement", "1",
                                   "--config", "NO CHARTS" };
}

// Killed while it writes (the temporary file beside the target is there),
// the export leaves the old file whole and reports no success.
void TestCliExport::killedExportKeepsOldFile()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    const QString large = path("large.dat");
    QVERIFY(writeDatFile(large, largeArchive()));
    placeOldFile(output, &options);
    AppSettings noCharts;
    noCharts.pdfChart = 0;
    QVERIFY(writeConfigFile(path("no charts.cfg"), encodeSettingsBlob(noCharts)));
    options.replaceInStrings(QRegularExpression("^NO CHARTS$"), path("no charts.cfg"));

    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment());
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), QStringList { "export", large } + options);
    QVERIFY(process.waitForStarted());
    const QString temporary = "." + output + ".*";
    QElapsedTimer clock;
    clock.start();
    while (QDir(dir.path()).entryList({ temporary }, QDir::Files | QDir::Hidden).isEmpty()
        && process.state() == QProcess::Running && clock.elapsed() < 30000)
        QThread::msleep(2);
    QVERIFY2(process.state() == QProcess::Running, "the export ended before it could be killed");
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(fileBytes(path(output)), kOldFile);
}

void TestCliExport::placeOldFile(const QString &output, QStringList *options)
{
    QVERIFY(writeFileBytes(path(output), kOldFile));
    options->replaceInStrings(QRegularExpression("^OUT$"), path(output));
}

QTEST_MAIN(TestCliExport)
#include "tst_cli_export.moc"
