// The traceability block at the end of a test report and under each workbook sheet: which
// verification it names (the measurement's impact device, the latest on or before its day),
// "no verification recorded" when there is none, in both languages. The log is written and
// read through the real files; the report is read back with pdftotext, the workbook with
// openpyxl.
#include "excelexport.h"
#include "pdfreader.h"
#include "pdfreport.h"
#include "traceability.h"
#include "workbookreader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds a log entry against a block certified at 450 HL with tolerance 12, taking one impact
// equal to the mean and deviation = mean - 450 (463 gives 13); the pass/fail flag is whatever the
// caller passes, not derived from the tolerance.
VerificationRecord_T verification(
    const QString &block, quint8 impactDevice, const QDateTime &time, double mean, bool passed)
{
    VerificationRecord_T record;
    record.time = time;
    record.operatorName = QStringLiteral("Li");
    record.source = QStringLiteral("instrument");
    record.impactDevice = impactDevice;
    record.unit = 1;
    record.block.id = block;
    record.block.value = 450;
    record.block.unit = 1;
    record.block.tolerance = 12;
    record.impacts = { mean };
    record.mean = mean;
    record.deviation = mean - 450;
    record.passed = passed;
    return record;
}

// B1 device 1 on 03-01 09:00, B2 device 2 (DC) on 03-02 08:00, B3 device 1 on 03-02 17:00
// (after the measurements of that morning), B4 device 1 on 03-05 07:00; appended out of order.
bool writeLog(const QString &dataDir)
{
    // Appended out of time order, so the expected picks below only come out right if the lookup
    // chooses by date and time rather than by position in the file.
    const QList<VerificationRecord_T> entries {
        verification("B4", 1, QDateTime(QDate(2026, 3, 5), QTime(7, 0)), 452, true),
        verification("B1", 1, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 451.3, true),
        verification("B3", 1, QDateTime(QDate(2026, 3, 2), QTime(17, 0)), 463, false),
        verification("B2", 2, QDateTime(QDate(2026, 3, 2), QTime(8, 0)), 449, true),
    };
    QString error;
    for (const VerificationRecord_T &entry : entries) {
        // Stops at the first failed append, so initTestCase sees false rather than a short log;
        // the error text is not reported.
        if (!appendVerification(verificationLogPath(dataDir), entry, &error))
            return false;
    }
    return true;
}

// Readings take the values 450, 451, 452, … in turn, and each carries the measurement's own time.
Measurement_T measurement(quint8 impactDevice, const QDateTime &time, int readings = 3)
{
    Measurement_T m;
    m.name = QStringLiteral("Shaft");
    m.time = time;
    m.impactDevice = impactDevice;
    m.unit = 1;
    for (int i = 0; i < readings; ++i) {
        MeasureData_T reading;
        reading.value = 450 + i;
        reading.unit = 1;
        reading.time = time;
        m.readings.append(reading);
    }
    return m;
}

// Trimming and dropping blank lines keeps pdftotext's spacing and indentation from shifting which
// lines count as the report's last three.
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

class TestTraceability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportNamesTheVerification_data();
    void reportNamesTheVerification();
    void blockStaysOnOnePage();
    void workbookSheetsNameTheirVerifications();
    void noBlockWhenSwitchedOff();

private:
    // Lives as long as the test object, so the log written once in initTestCase and every report
    // or workbook file share this folder across all test functions.
    QTemporaryDir dir;
    QString dataDir;
};

void TestTraceability::initTestCase()
{
    dataDir = dir.path() + QStringLiteral("/data/");
    QVERIFY(writeLog(dataDir));
    // Reading back four entries confirms that every append reached the file and that the reader
    // parses the log the writer produced.
    QCOMPARE(recordedVerifications(dataDir).size(), 4);
}

void TestTraceability::reportNamesTheVerification_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<int>("impactDevice");
    QTest::addColumn<QDateTime>("measured");
    QTest::addColumn<QStringList>("closingLines"); // the report's last three lines

    // Device 1 measured 03-02 10:00: only the day is compared, so B3 at 17:00 that day beats B1
    // (03-01) and wins despite coming after the measurement.
    QTest::newRow("English, verified later that day")
        << "EN.qm" << 1 << QDateTime(QDate(2026, 3, 2), QTime(10, 0))
        << QStringList { "Traceability",
               "Instrument verification: 2026-03-02 17:00, block B3, certified 450 HL, mean 463.0 HL, FAIL",
               "Software version: " };
    // On 03-04 B4 (03-05) is still in the future, so B3 stays the latest.
    QTest::newRow("English, days after the last")
        << "EN.qm" << 1 << QDateTime(QDate(2026, 3, 4), QTime(16, 0))
        << QStringList { "Traceability",
               "Instrument verification: 2026-03-02 17:00, block B3, "
               "certified 450 HL, mean 463.0 HL, FAIL",
               "Software version: " };
    // Device 2 has only B2; the device-1 entries are never considered for it.
    QTest::newRow("Chinese, device DC")
        << "ZH.qm" << 2 << QDateTime(QDate(2026, 3, 9), QTime(8, 0))
        << QStringList { "溯源信息",
               "仪器校验：2026-03-02 08:00，标准块 B2，标准值 450 HL，平均值 449.0 "
               "HL，PASS",
               "软件版本：" };
    // 23:59 on 03-01 still sees B1 from 09:00 the same day.
    QTest::newRow("Chinese, first day")
        << "ZH.qm" << 1 << QDateTime(QDate(2026, 3, 1), QTime(23, 59))
        << QStringList { "溯源信息",
               "仪器校验：2026-03-01 09:00，标准块 B1，标准值 450 HL，平均值 451.3 "
               "HL，PASS",
               "软件版本：" };
    // 02-28 falls before every entry, and device 5 below has none at all, giving the "no
    // verification" wording.
    QTest::newRow("English, before any")
        << "EN.qm" << 1 << QDateTime(QDate(2026, 2, 28), QTime(12, 0))
        << QStringList { "Traceability", "Instrument verification: no verification recorded",
               "Software version: " };
    QTest::newRow("Chinese, a device never verified")
        << "ZH.qm" << 5 << QDateTime(QDate(2026, 3, 9), QTime(8, 0))
        << QStringList { "溯源信息", "仪器校验：无校验记录", "软件版本：" };
}

void TestTraceability::reportNamesTheVerification()
{
    QFETCH(QString, translation);
    QFETCH(int, impactDevice);
    QFETCH(QDateTime, measured);
    QFETCH(QStringList, closingLines);
    QTranslator translator;
    // HTZ_BIN_DIR is where the .qm files are looked up; a failed load names the file in the
    // message.
    QVERIFY2(translator.load(translation, QStringLiteral(HTZ_BIN_DIR)), qPrintable(translation));
    QCoreApplication::installTranslator(&translator);
    PdfReportContent content;
    content.measurement = measurement(quint8(impactDevice), measured);
    // The lookup receives the measurement's date only, not its time, which is what lets a
    // verification later the same day count.
    content.traceability = traceabilityLines(
        latestLoggedVerification(verificationLogPath(dataDir), quint8(impactDevice), measured.date()));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    const bool written = writePdfReport(pdf, content, &error);
    // Removed before the check below, since a failing QVERIFY2 returns at once and would otherwise
    // leave this local translator installed for later tests.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(written, qPrintable(error));

    const QStringList lines = nonEmptyLines(pdfreader::text(pdf));
    // More than three lines means the report has content before the block, so the last three are
    // the block itself.
    QVERIFY(lines.size() > 3);
    const QStringList last = lines.mid(lines.size() - 3);
    QCOMPARE(last.at(0), closingLines.at(0));
    QCOMPARE(last.at(1), closingLines.at(1));
    // The version line must be the label followed by exactly three dot-separated numbers, such as
    // 1.4.0, ending the line.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^") + closingLines.at(2) + QStringLiteral("\\d+\\.\\d+\\.\\d+$"))
            .match(last.at(2))
            .hasMatch(),
        qPrintable(last.at(2)));
}

// However far down the readings table ends, the block's three lines share one page, inside it.
void TestTraceability::blockStaysOnOnePage()
{
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    // Sweeping 30 to 90 readings moves the table's end across a page boundary, so at some counts
    // the block lands right at a page foot.
    for (int readings = 30; readings <= 90; ++readings) {
        PdfReportContent content;
        content.measurement = measurement(1, QDateTime(QDate(2026, 3, 9), QTime(8, 0)), readings);
        // With no translator installed the block's text is expected in Chinese, so these are the
        // strings searched for.
        content.traceability = traceabilityLines(std::nullopt);
        QVERIFY(writePdfReport(pdf, content));
        // Only what lies on the A4 page (595 x 842 points): text drawn past its foot is lost.
        const QString text = pdfreader::outputOf(QStringLiteral("pdftotext"),
            { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-x"), QStringLiteral("0"),
                QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("595"),
                QStringLiteral("-H"), QStringLiteral("842"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                pdf, QStringLiteral("-") });
        // pdftotext separates pages with a form feed.
        const QStringList pages = text.split(QLatin1Char('\f'));
        int pagesWithTheBlock = 0;
        for (const QString &page : pages) {
            const bool heading = page.contains(QStringLiteral("溯源信息"));
            if (heading) {
                ++pagesWithTheBlock;
                QVERIFY2(page.contains(QStringLiteral("仪器校验：无校验记录"))
                        && page.contains(QStringLiteral("软件版本：")),
                    qPrintable(QStringLiteral("%1 readings:\n%2").arg(readings).arg(page)));
            }
        }
        // Exactly one page: zero means the block fell past a page foot and was cut, two means it
        // was split across pages.
        QCOMPARE(pagesWithTheBlock, 1);
    }
}

// Each sheet ends in the block's rows: a heading, every measurement with the verification
// behind it, the version.
void TestTraceability::workbookSheetsNameTheirVerifications()
{
    Archive_T first;
    first.name = QStringLiteral("Lab");
    first.measurements = { measurement(1, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), 2),
        measurement(2, QDateTime(QDate(2026, 3, 1), QTime(10, 0)), 1) };
    // Renamed so the two rows of the block can be told apart by name.
    first.measurements[1].name = QStringLiteral("Gear");
    Archive_T second;
    second.name = QStringLiteral("Field");
    second.measurements = { measurement(1, QDateTime(QDate(2026, 3, 6), QTime(10, 0)), 1) };
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QString error;
    // The whole log is passed in and each measurement's verification is chosen from it: Shaft
    // (device 1, 03-02) gets B3, Gear (device 2, 03-01) precedes B2 and gets none, Field (device
    // 1, 03-06) gets B4.
    QVERIFY2(writeExcelWorkbook(path, { first, second }, &error, recordedVerifications(dataDir)),
        qPrintable(error));

    const QJsonArray sheets = readWorkbook(path);
    QCOMPARE(sheets.size(), 2);
    // Lab: Shaft in rows 1-3 (header, two readings), an empty row, Gear in rows 5-6, an
    // empty row, the block from row 8.
    QCOMPARE(cellText(sheets, 0, "A8"), QStringLiteral("溯源信息"));
    QCOMPARE(cellText(sheets, 0, "A9"), QStringLiteral("Shaft"));
    QCOMPARE(cellText(sheets, 0, "B9"),
        QStringLiteral("仪器校验：2026-03-02 17:00，标准块 B3，标准值 450 HL，平均值 463.0 HL，FAIL"));
    QCOMPARE(cellText(sheets, 0, "A10"), QStringLiteral("Gear"));
    QCOMPARE(cellText(sheets, 0, "B10"), QStringLiteral("仪器校验：无校验记录"));
    QVERIFY(cellText(sheets, 0, "A11").startsWith(QStringLiteral("软件版本：")));
    // Field: one reading, rows 1-2, an empty row, the block from row 4.
    QCOMPARE(cellText(sheets, 1, "A4"), QStringLiteral("溯源信息"));
    QCOMPARE(cellText(sheets, 1, "B5"),
        QStringLiteral("仪器校验：2026-03-05 07:00，标准块 B4，标准值 450 HL，平均值 452.0 HL，PASS"));
}

void TestTraceability::noBlockWhenSwitchedOff()
{
    PdfReportContent content;
    content.measurement = measurement(1, QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const QString pdf = dir.filePath(QStringLiteral("plain.pdf"));
    // No traceability lines are set, so the report must carry no part of the heading.
    QVERIFY(writePdfReport(pdf, content));
    QVERIFY(!pdfreader::text(pdf).contains(QStringLiteral("溯源")));

    const QString book = dir.filePath(QStringLiteral("plain.xlsx"));
    Archive_T archive;
    archive.measurements = { content.measurement };
    // No verification list is passed: one measurement with three readings fills rows 1-4, so A5
    // would be the empty row and A6 the heading if a block were written.
    QVERIFY(writeExcelWorkbook(book, { archive }));
    const QJsonArray sheets = readWorkbook(book);
    QCOMPARE(cellText(sheets, 0, "A5"), QString());
    QCOMPARE(cellText(sheets, 0, "A6"), QString());
}

QTEST_MAIN(TestTraceability)
#include "tst_traceability.moc"
