// End to end, the way a user works: htz-sim plays the instrument on a
// pseudo-terminal, the real HTZ-710 and flashtool run offscreen and are
// driven through their widgets by the driver plugin, and every file they
// write is read back by a reader of its own: pdftotext for the report,
// openpyxl for the workbook, and htz-cli's download of the same instrument
// for the .dat file.
#include "drivecommands.h"
#include "filebytes.h"
#include "programprocess.h"
#include "pseudorandom.h"
#include "workbookreader.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Six records over several units, with unreadable impacts among them.
constexpr int kRecords = 6;
const QStringList kInstrument { "--records", QString::number(kRecords), "--pictures", "0", "--seed", "8" };
const QString kCompany = QStringLiteral("E2E 检测公司");
const QString kTester = QStringLiteral("E2E tester");
constexpr int kFirmwareSize = 256 * 1024;

// A reading as the instrument sent it: its text (" 584.0", " -----") and time.
struct ReferenceReading
{
    QString text;
    QString time; // yyyy-MM-dd hh:mm:ss
};

struct ReferenceMeasurement
{
    QString name;
    QString unit;
    QList<ReferenceReading> readings;
};

struct Reference
{
    QByteArray datBytes;
    QString archiveName;
    QList<ReferenceMeasurement> measurements;
};

ProgramRun runTool(const QString &program, const QStringList &arguments)
{
    return runProgram(program, arguments, 60000);
}

int firstDifference(const QByteArray &a, const QByteArray &b)
{
    const int common = qMin(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return common;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Why `shown` (a table cell, a report row: the value, then the unit) is not
// the instrument's reading; empty when it is. Numbers are compared as the
// instrument's single-precision values, unreadable impacts by their text.
// The table and the report show an unreadable impact as the instrument wrote it, without
// a unit.
QString readingMismatch(const QString &shown, const ReferenceReading &expected, const QString &unit)
{
    const QString sent = expected.text.trimmed();
    bool isNumber = false;
    const double instrument = sent.toDouble(&isNumber);
    if (!isNumber)
        return shown.trimmed() == sent
            ? QString()
            : QStringLiteral("'%1' shown for the unreadable impact '%2'").arg(shown, sent);
    if (!shown.endsWith(unit))
        return QStringLiteral("'%1' does not end with the unit %2").arg(shown, unit);
    const QString value = shown.left(shown.size() - unit.size()).trimmed();
    bool shownIsNumber = false;
    const double number = value.toDouble(&shownIsNumber);
    if (!shownIsNumber || float(number) != float(instrument))
        return QStringLiteral("'%1' shown for the reading '%2'").arg(shown, sent);
    return QString();
}

// The settings file as the settings dialog writes it: one byte array holding
// logo, tester, company, data folder, chart choice, language (0 Chinese) and
// picture choice, QDataStream version 18.
bool writeSettingsFile(const QString &path, const QString &dataDir)
{
    QByteArray blob;
    QDataStream fields(&blob, QIODevice::WriteOnly);
    fields.setVersion(QDataStream::Qt_5_12);
    fields << qint32(0) << kTester << kCompany << dataDir << qint32(3) << qint32(0) << qint32(0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_5_12);
    out << blob;
    return out.status() == QDataStream::Ok;
}

QByteArray firmwareImage()
{
    return pseudoRandomBytes(kFirmwareSize, 0x2545F491);
}

QJsonValue cellValue(const QJsonArray &sheets, int sheet, const QString &cell)
{
    return sheets.at(sheet).toObject().value("cells").toObject().value(cell).toObject().value("value");
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void mainProgram();
    void downloadSurvivesKill();
    void firmwareUpgrade();

private:
    void prepareProgramFolder();
    void downloadReference(Reference *reference);
    void connectAndReadSettings(DrivenProgram &htz, Simulator &simulator);
    void downloadRecords(DrivenProgram &htz, const Reference &reference);
    void checkTableShows(DrivenProgram &htz, const ReferenceMeasurement &expected);
    void exportReport(DrivenProgram &htz, const Reference &reference, int selected);
    void checkReport(const QString &pdf, const ReferenceMeasurement &expected);
    void exportWorkbook(DrivenProgram &htz, const Reference &reference);
    void saveAndReopen(DrivenProgram &htz, const Reference &reference);
    QString newlyOpenedFile(DrivenProgram &htz, const QString &suffix);

    std::unique_ptr<QTemporaryDir> work;
    QString programDir; // the installed folder, HTZ-710's working directory
    QString dataDir;
    QString homeDir;
    QStringList openedBefore;
};

void TestEndToEnd::initTestCase()
{
    for (const char *program : { "HTZ-710", "flashtool", "htz-sim", "htz-cli" })
        QVERIFY2(QFileInfo(QStringLiteral(HTZ_BIN_DIR "/") + program).isExecutable(), program);
    QVERIFY2(QFileInfo::exists(QStringLiteral(HTZ_DRIVER_PLUGIN_DIR "/generic/libhtzdriver.so")),
        "the driver plugin is not built");
    QVERIFY2(runTool("pdftotext", { "-v" }).exitCode == 0, "pdftotext (poppler-utils) is missing");
    QVERIFY2(runTool("/usr/bin/python3", { "-c", "import openpyxl" }).exitCode == 0,
        "python3-openpyxl is missing");
}

void TestEndToEnd::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    programDir = work->filePath("program");
    dataDir = work->filePath("data") + QLatin1Char('/');
    homeDir = work->filePath("home");
    openedBefore.clear();
    QVERIFY(QDir().mkpath(programDir) && QDir().mkpath(homeDir));
    prepareProgramFolder();
}

// The folder as installed: translations, style sheets and the default
// config.ini beside the programs, which open them by bare name; config.cfg
// names the data folder and the company and tester of the report.
void TestEndToEnd::prepareProgramFolder()
{
    for (const char *name : { "EN.qm", "ZH.qm", "widgets_zh_cn.qm", "main.qss", "widget.qss" }) {
        const QString from = QStringLiteral(HTZ_BIN_DIR "/") + name;
        QVERIFY2(QFile::copy(from, programDir + QLatin1Char('/') + name), qPrintable(from));
    }
    QVERIFY(QFile::copy(QStringLiteral(HTZ_DEFAULT_CONFIG_INI), programDir + "/config.ini"));
    QFile::setPermissions(programDir + "/config.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(writeSettingsFile(programDir + "/config.cfg", dataDir));
}

void TestEndToEnd::mainProgram()
{
    Reference reference;
    STEP(downloadReference(&reference));
    int selected = -1; // a measurement with an unreadable impact, for the report
    for (int m = 0; m < reference.measurements.size() && selected < 0; ++m) {
        for (const ReferenceReading &reading : qAsConst(reference.measurements.at(m).readings)) {
            bool isNumber = false;
            reading.text.toDouble(&isNumber);
            if (!isNumber)
                selected = m;
        }
    }
    QVERIFY2(selected >= 0, "the instrument's records hold no unreadable impact: choose another seed");

    Simulator simulator(kInstrument);
    QVERIFY2(!simulator.port().isEmpty(), "htz-sim named no port");
    DrivenProgram htz(HTZ_BIN_DIR "/HTZ-710", { "--port", simulator.port() }, programDir, homeDir);
    QVERIFY2(htz.isReady(), qPrintable("the driver did not answer: " + htz.logTail()));

    STEP(connectAndReadSettings(htz, simulator));
    STEP(downloadRecords(htz, reference));
    STEP(exportReport(htz, reference, selected));
    STEP(exportWorkbook(htz, reference));
    STEP(saveAndReopen(htz, reference));
    QCOMPARE(htz.quit(), 0);
}

// What htz-cli downloads from a simulator with the same seed: the .dat
// file, and through `htz-cli show` every reading's text and each unit.
void TestEndToEnd::downloadReference(Reference *reference)
{
    const QString cli = QStringLiteral(HTZ_BIN_DIR "/htz-cli");
    const QString dat = work->filePath("reference.dat");
    {
        Simulator simulator(kInstrument);
        QVERIFY2(!simulator.port().isEmpty(), "htz-sim named no port");
        const ProgramRun download = runTool(cli, { "download", "--port", simulator.port(), "-o", dat });
        QVERIFY2(download.exitCode == 0, download.err.constData());
    }
    reference->datBytes = fileBytes(dat);

    const ProgramRun summary = runTool(cli, { "show", dat });
    QVERIFY2(summary.exitCode == 0, summary.err.constData());
    QHash<QString, QString> units;
    const QRegularExpression line(
        QStringLiteral("^\\s*Measurement \\d+: (\\S+) .* unit (\\S+) "), QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(QString::fromUtf8(summary.out)); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        units.insert(found.captured(1), found.captured(2));
    }

    const ProgramRun json = runTool(cli, { "show", dat, "--json" });
    QVERIFY2(json.exitCode == 0, json.err.constData());
    const QJsonArray archives = QJsonDocument::fromJson(json.out).object().value("archives").toArray();
    QCOMPARE(archives.size(), 1);
    reference->archiveName = archives.at(0).toObject().value("name").toString();
    for (const QJsonValue &m : archives.at(0).toObject().value("measurements").toArray()) {
        ReferenceMeasurement measurement;
        measurement.name = m.toObject().value("name").toString();
        measurement.unit = units.value(measurement.name);
        for (const QJsonValue &r : m.toObject().value("readings").toArray()) {
            const QDateTime time
                = QDateTime::fromString(r.toObject().value("time").toString(), Qt::ISODateWithMs);
            measurement.readings.append(
                { r.toObject().value("text").toString(), time.toString("yyyy-MM-dd hh:mm:ss") });
        }
        QVERIFY2(!measurement.unit.isEmpty(), qPrintable("no unit for measurement " + measurement.name));
        reference->measurements.append(measurement);
    }
    QCOMPARE(reference->measurements.size(), kRecords);
}

// HTZ-710 --port connects at start and reads the instrument's settings; the
// panel shows them, and "读取设置" asks again (the simulator answers once more).
void TestEndToEnd::connectAndReadSettings(DrivenProgram &htz, Simulator &simulator)
{
    DRIVE(htz, "wait label_COMinfo text 已连接设备");
    const QRegularExpression held(
        QStringLiteral("impacts (\\d+), unit \\d+, limits (\\d+)/(\\d+) \\(wire\\)"));
    const QRegularExpressionMatch settings = held.match(simulator.status());
    QVERIFY2(settings.hasMatch(), qPrintable(simulator.status()));
    // The limits travel in tenths.
    const QString upper = QString::number(settings.captured(2).toInt() / 10.0);
    const QString lower = QString::number(settings.captured(3).toInt() / 10.0);
    DRIVE(htz, "wait SpinBox_Hi value " + upper);
    DRIVE(htz, "wait SpinBox_Low value " + lower);
    DRIVE(htz, "wait spinBox_times value " + settings.captured(1));

    const QRegularExpression sent(QStringLiteral("(\\d+) frames sent"));
    const int framesBefore = sent.match(simulator.status()).captured(1).toInt();
    DRIVE(htz, "click pushButton_read_setting");
    QTRY_COMPARE_WITH_TIMEOUT(sent.match(simulator.status()).captured(1).toInt(), framesBefore + 1, 10000);
    QString shown;
    DRIVE_VALUE(htz, "get SpinBox_Hi value", shown);
    QCOMPARE(shown, upper);
}

// "读取数据" downloads every record into a new archive after the window's
// empty one; each measurement shows the instrument's readings.
void TestEndToEnd::downloadRecords(DrivenProgram &htz, const Reference &reference)
{
    DRIVE(htz, "click pushButton_read_data");
    DRIVE(htz, "wait treeWidget topLevelItemCount 2");
    QString archive;
    DRIVE_VALUE(htz, "item treeWidget 1", archive);
    QCOMPARE(archive, reference.archiveName + "\t" + QString::number(reference.measurements.size()));
    for (int m = 0; m < reference.measurements.size(); ++m) {
        QString name;
        DRIVE_VALUE(htz, QStringLiteral("click-tree treeWidget 1/%1").arg(m), name);
        QCOMPARE(name, reference.measurements.at(m).name);
        STEP(checkTableShows(htz, reference.measurements.at(m)));
    }
}

void TestEndToEnd::checkTableShows(DrivenProgram &htz, const ReferenceMeasurement &expected)
{
    QString values;
    QString times;
    DRIVE_VALUE(htz, "column tableWidget 2", values);
    DRIVE_VALUE(htz, "column tableWidget 1", times);
    const QStringList shownValues = values.split('\t');
    const QStringList shownTimes = times.split('\t');
    QCOMPARE(shownValues.size(), expected.readings.size());
    QCOMPARE(shownTimes.size(), expected.readings.size());
    for (int r = 0; r < expected.readings.size(); ++r) {
        const QString wrong
            = readingMismatch(shownValues.at(r), expected.readings.at(r), expected.unit);
        QVERIFY2(wrong.isEmpty(),
            qPrintable(QStringLiteral("measurement %1 row %2: %3").arg(expected.name).arg(r + 1).arg(wrong)));
        QCOMPARE(shownTimes.at(r), expected.readings.at(r).time);
    }
}

// The file the program has just handed to the desktop's viewer.
QString TestEndToEnd::newlyOpenedFile(DrivenProgram &htz, const QString &suffix)
{
    const auto hasNew = [this](const QString &answer) {
        return answer.startsWith("value ")
            && answer.mid(6).split('\t', Qt::SkipEmptyParts).size() > openedBefore.size();
    };
    const QString answer = htz.sendUntil("opened", hasNew, 20000);
    if (!hasNew(answer))
        return QString();
    const QStringList opened = answer.mid(6).split('\t', Qt::SkipEmptyParts);
    const QString path = opened.last();
    openedBefore = opened;
    return path.endsWith(suffix) ? path : QString();
}

// The selected measurement's report from the tree's menu: written into the
// data folder and handed to the viewer.
void TestEndToEnd::exportReport(DrivenProgram &htz, const Reference &reference, int selected)
{
    const QString item = QStringLiteral("1/%1").arg(selected);
    QString name;
    DRIVE_VALUE(htz, "click-tree treeWidget " + item, name);
    DRIVE(htz, "right-click treeWidget " + item);
    DRIVE(htz, "menu 导出PDF");
    const QString pdf = newlyOpenedFile(htz, ".pdf");
    QVERIFY2(!pdf.isEmpty(), qPrintable("no report handed to the viewer; opened: " + htz.send("opened")));
    QCOMPARE(QFileInfo(pdf).absolutePath() + "/", dataDir);
    STEP(checkReport(pdf, reference.measurements.at(selected)));
}

void TestEndToEnd::checkReport(const QString &pdf, const ReferenceMeasurement &expected)
{
    const ProgramRun text = runTool("pdftotext", { "-layout", "-enc", "UTF-8", pdf, "-" });
    QVERIFY2(text.exitCode == 0, text.err.constData());
    const QString report = QString::fromUtf8(text.out);
    const QStringList lines = report.split('\n');
    // The program runs in Chinese: so do the report's headings.
    QVERIFY2(report.contains("测试报告"), qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression("公司名称：\\s+" + QRegularExpression::escape(kCompany))),
        qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression("测试人员：\\s+" + kTester)), qPrintable(report));
    const bool nameShown = std::any_of(
        lines.cbegin(), lines.cend(), [&](const QString &line) { return line.trimmed() == expected.name; });
    QVERIFY2(nameShown, qPrintable("no line with the measurement's name " + expected.name + ":\n" + report));
    // Every reading is counted; the statistics cover the readable ones, and
    // the count says so when they are fewer.
    const int readable = int(std::count_if(
        expected.readings.cbegin(), expected.readings.cend(), [](const ReferenceReading &reading) {
            bool isNumber = false;
            reading.text.trimmed().toDouble(&isNumber);
            return isNumber;
        }));
    const QString count = readable == expected.readings.size()
        ? QString::number(readable)
        : QStringLiteral("%1（统计 %2 个有效值）").arg(expected.readings.size()).arg(readable);
    QVERIFY2(report.contains(QRegularExpression(QStringLiteral("测量次数\\s+%1\\s").arg(count))),
        qPrintable(report));

    const QRegularExpression row(
        QStringLiteral("^\\s*(\\d+)\\s+(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\\s+(\\S.*?)\\s*$"));
    QList<QRegularExpressionMatch> rows;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            rows << match;
    }
    QCOMPARE(rows.size(), expected.readings.size());
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(rows.at(r).captured(1).toInt(), r + 1);
        QCOMPARE(rows.at(r).captured(2), expected.readings.at(r).time);
        const QString wrong
            = readingMismatch(rows.at(r).captured(3), expected.readings.at(r), expected.unit);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("report row %1: %2").arg(r + 1).arg(wrong)));
    }
}

// All archives as a workbook through "导出数据": one sheet per archive, one
// block per measurement (name and headings, then number, date, value and
// unit of each reading; the next block two rows below the last reading).
void TestEndToEnd::exportWorkbook(DrivenProgram &htz, const Reference &reference)
{
    QString firstArchive;
    DRIVE_VALUE(htz, "item treeWidget 0", firstArchive);
    DRIVE(htz, "click pushButton_export");
    DRIVE(htz, "dialog-choose comboBox Excel");
    DRIVE(htz, "dialog-click pushButton");
    const QString xlsx = newlyOpenedFile(htz, ".xlsx");
    QVERIFY2(!xlsx.isEmpty(), qPrintable("no workbook handed to the viewer; opened: " + htz.send("opened")));
    QCOMPARE(QFileInfo(xlsx).absolutePath() + "/", dataDir);

    const QJsonArray sheets = readWorkbook(xlsx);
    QCOMPARE(sheetNames(sheets), QStringList({ firstArchive.section('\t', 0, 0), reference.archiveName }));
    int top = 1;
    for (const ReferenceMeasurement &measurement : reference.measurements) {
        const auto at
            = [](const char *column, int row) { return QLatin1String(column) + QString::number(row); };
        QCOMPARE(cellText(sheets, 1, at("A", top)), measurement.name);
        QCOMPARE(cellText(sheets, 1, at("D", top)), QStringLiteral("数据"));
        for (int r = 0; r < measurement.readings.size(); ++r) {
            const ReferenceReading &reading = measurement.readings.at(r);
            const int row = top + 1 + r;
            QCOMPARE(cellValue(sheets, 1, at("B", row)).toInt(), r + 1);
            QCOMPARE(cellText(sheets, 1, at("C", row)), QString(reading.time).replace(' ', 'T'));
            QCOMPARE(cellText(sheets, 1, at("E", row)), measurement.unit);
            const QJsonValue value = cellValue(sheets, 1, at("D", row));
            bool isNumber = false;
            const double sent = reading.text.trimmed().toDouble(&isNumber);
            if (isNumber)
                QVERIFY2(value.isDouble() && float(value.toDouble()) == float(sent),
                    qPrintable(QStringLiteral("%1: %2 for the reading '%3'")
                                   .arg(at("D", row), cellText(sheets, 1, at("D", row)), reading.text)));
            else
                QCOMPARE(value.toString().trimmed(), reading.text.trimmed());
        }
        top += measurement.readings.size() + 2;
    }
}

// The downloaded archive alone saved as .dat: the same bytes htz-cli writes
// for the same records. Opened again into an emptied window, it shows the
// same archive, measurements and readings.
void TestEndToEnd::saveAndReopen(DrivenProgram &htz, const Reference &reference)
{
    QString answer;
    DRIVE_VALUE(htz, "click-tree treeWidget 0", answer);
    DRIVE(htz, "click pushButton_delete");
    DRIVE_VALUE(htz, "answer Yes", answer);
    QCOMPARE(answer, QStringLiteral("要删除档案“新建档案”及其中的 1 个测量吗？删除后无法恢复。"));
    DRIVE(htz, "wait treeWidget topLevelItemCount 1");

    const QString dat = work->filePath("saved by HTZ-710.dat");
    DRIVE(htz, "click pushButton_save");
    DRIVE_VALUE(htz, "file " + quoted(dat), answer);
    QCOMPARE(answer, QStringLiteral("保存数据到文件"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dat), 10000);
    const QByteArray saved = fileBytes(dat);
    QVERIFY2(saved == reference.datBytes,
        qPrintable(
            QStringLiteral("the saved .dat (%1 bytes) differs from htz-cli's (%2 bytes) from byte %3 on")
                .arg(saved.size())
                .arg(reference.datBytes.size())
                .arg(firstDifference(saved, reference.datBytes))));

    QString archiveBefore;
    DRIVE_VALUE(htz, "item treeWidget 0", archiveBefore);
    DRIVE_VALUE(htz, "click-tree treeWidget 0", answer);
    DRIVE(htz, "click pushButton_delete");
    DRIVE_VALUE(htz, "answer Yes", answer);
    DRIVE(htz, "wait treeWidget topLevelItemCount 0");

    DRIVE(htz, "click pushButton_open");
    DRIVE_VALUE(htz, "file " + quoted(dat), answer);
    QCOMPARE(answer, QStringLiteral("打开数据文件"));
    DRIVE_VALUE(htz, "answer Yes", answer);
    QCOMPARE(answer, QStringLiteral("是否清空现有列表数据？"));
    DRIVE(htz, "wait treeWidget topLevelItemCount 1");
    QString archiveAfter;
    DRIVE_VALUE(htz, "item treeWidget 0", archiveAfter);
    QCOMPARE(archiveAfter, archiveBefore);
    for (int m = 0; m < reference.measurements.size(); ++m) {
        DRIVE_VALUE(htz, QStringLiteral("click-tree treeWidget 0/%1").arg(m), answer);
        QCOMPARE(answer, reference.measurements.at(m).name);
        STEP(checkTableShows(htz, reference.measurements.at(m)));
    }
}

// Killed with SIGKILL after a download that was never saved, HTZ-710 offers
// the download at its next start: restored, it is back whole and still
// unsaved; closing then asks, and "Discard" ends the program and its
// recovery file. Started again with a file to open and a port that is not
// there, it asks one thing at a time: the recovery first, then whether the
// file replaces the restored archives, then it says the port failed.
void TestEndToEnd::downloadSurvivesKill()
{
    Reference reference;
    STEP(downloadReference(&reference));
    const QString recoveryFile = dataDir + QStringLiteral(".htz-710-recovery-1.dat");
    {
        Simulator simulator(kInstrument);
        QVERIFY2(!simulator.port().isEmpty(), "htz-sim named no port");
        DrivenProgram htz(HTZ_BIN_DIR "/HTZ-710", { "--port", simulator.port() }, programDir, homeDir);
        QVERIFY2(htz.isReady(), qPrintable("the driver did not answer: " + htz.logTail()));
        DRIVE(htz, "wait label_COMinfo text 已连接设备");
        DRIVE(htz, "click pushButton_read_data");
        DRIVE(htz, "wait treeWidget topLevelItemCount 2");
        DRIVE(htz, "wait MainWindow windowTitle \"*HTZ-710 Leeb Hardness Tester\"");
        // Written within a few seconds of the change.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recoveryFile).size() > 0, 20000);
        htz.kill();
    }

    const QString referenceFile = work->filePath("reference.dat");
    // A port that will not open (a plain file): its box comes last. (A port that is not there
    // yet gets no box: the window connects by itself once it appears.)
    const QString noPort = work->filePath("not-a-port");
    QVERIFY(writeFileBytes(noPort, "not a serial line"));
    DrivenProgram htz(HTZ_BIN_DIR "/HTZ-710", { referenceFile, "--port", noPort }, programDir, homeDir);
    QVERIFY2(htz.isReady(), qPrintable("the driver did not answer: " + htz.logTail()));
    QString answer;
    DRIVE_VALUE(htz, "answer Yes", answer);
    QCOMPARE(answer,
        QStringLiteral("程序上次没有正常结束，留下了未保存的数据：2 个档案，%1 次测量。是否恢复？")
            .arg(1 + reference.measurements.size()));
    DRIVE_VALUE(htz, "answer No", answer);
    QCOMPARE(answer, QStringLiteral("是否清空现有列表数据？"));
    DRIVE_VALUE(htz, "answer Ok", answer);
    // Last, the port named on the command line.
    QVERIFY2(answer.contains(noPort), qPrintable(answer));
    DRIVE(htz, "wait treeWidget topLevelItemCount 3");
    QString archive;
    DRIVE_VALUE(htz, "item treeWidget 1", archive);
    QCOMPARE(archive, reference.archiveName + "\t" + QString::number(reference.measurements.size()));
    DRIVE_VALUE(htz, "item treeWidget 2", archive); // the file's, after the restored ones
    QCOMPARE(archive, reference.archiveName + "\t" + QString::number(reference.measurements.size()));
    for (int m = 0; m < reference.measurements.size(); ++m) {
        DRIVE_VALUE(htz, QStringLiteral("click-tree treeWidget 1/%1").arg(m), answer);
        QCOMPARE(answer, reference.measurements.at(m).name);
        STEP(checkTableShows(htz, reference.measurements.at(m)));
    }
    DRIVE_VALUE(htz, "get MainWindow windowTitle", answer);
    QCOMPARE(answer, QStringLiteral("*HTZ-710 Leeb Hardness Tester"));

    DRIVE(htz, "click pushButton_closewindow");
    DRIVE_VALUE(htz, "answer Cancel", answer);
    QCOMPARE(answer, QStringLiteral("档案中有尚未保存的修改。关闭前是否保存？"));
    DRIVE(htz, "wait treeWidget topLevelItemCount 3");
    DRIVE(htz, "click pushButton_closewindow");
    DRIVE_VALUE(htz, "answer Discard", answer);
    QCOMPARE(htz.waitForExit(15000), 0);
    QVERIFY(!QFileInfo::exists(recoveryFile));
}

// A 256 KB image loaded through flashtool's file dialog and sent to the
// simulator's boot loader, which keeps what it received.
void TestEndToEnd::firmwareUpgrade()
{
    const QByteArray image = firmwareImage();
    const QString imagePath = work->filePath("firmware 1.bin");
    const QString received = work->filePath("received.bin");
    {
        QFile file(imagePath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    }
    // The image's version is the date of its last metadata change.
    const QString version = QFileInfo(imagePath).metadataChangeTime().toString("yyyyMMdd");

    Simulator simulator({ "--records", "1", "--pictures", "0", "--save-firmware", received });
    QVERIFY2(!simulator.port().isEmpty(), "htz-sim named no port");
    DrivenProgram flashtool(HTZ_BIN_DIR "/flashtool", { "--port", simulator.port() }, programDir, homeDir);
    QVERIFY2(flashtool.isReady(), qPrintable("the driver did not answer: " + flashtool.logTail()));

    DRIVE(flashtool, "wait PB_connect text Disconnect");
    DRIVE(flashtool, "wait DFUMain windowTitle \"Device Firmware Upgrade tool FW Version 20240301\"");
    DRIVE(flashtool, "wait label_4 text \"No Firmware file\"");
    DRIVE(flashtool, "click PB_openfile");
    QString caption;
    DRIVE_VALUE(flashtool, "file " + quoted(imagePath), caption);
    QCOMPARE(caption, QStringLiteral("open hex File"));
    DRIVE(flashtool, "wait label_4 text Ready");
    QString info;
    DRIVE_VALUE(flashtool, "get label text", info);
    QVERIFY2(info.contains(QStringLiteral("len %1 Bytes").arg(kFirmwareSize)), qPrintable(info));

    DRIVE(flashtool, "click PB_backgrade");
    DRIVE(flashtool, "click PB_downlaod");
    DRIVE(flashtool, "wait progressBar value 100 30000");
    DRIVE(flashtool,
        "wait DFUMain windowTitle " + quoted("Device Firmware Upgrade tool FW Version " + version));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(received).size() == image.size(), 10000);
    QVERIFY2(fileBytes(received) == image, "the simulator received other bytes than the image");
    QCOMPARE(flashtool.quit(), 0);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
