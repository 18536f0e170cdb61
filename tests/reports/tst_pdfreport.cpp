/*
 * Each test writes a PDF report through writePdfReport or exportPdfReport, then reads it back with
 * the pdfreader helpers, which run poppler's pdftotext, pdfinfo and pdfimages. Every check is
 * therefore made against the text layout, metadata and embedded image sizes of the produced file.
 * The helpers in the anonymous namespace build measurements whose readings sit a fixed number of
 * seconds after one start time, plain placeholder pictures, and line-anchored regex matches over
 * the -layout text. init() gives each test function a fresh temporary folder, and write() puts the
 * report there. While they live, ViewerCalls and ScriptedPrompt stand in for the desktop viewer
 * and the message boxes.
 */
#include "appsettings.h"
#include "charts.h"
#include "fileviewer.h"
#include "pdfreader.h"
#include "pdfreport.h"
#include "reportexport.h"
#include "scriptedprompt.h"

#include <QChartView>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

using namespace QtCharts;

namespace {

// Every reading's time is an offset in seconds from this start, so the times in the table rows and
// the first-reading header can be predicted exactly.
const QDateTime kStart(QDate(2024, 3, 5), QTime(14, 7, 0));

// Builds a reading with the given value in unit 1, stamped at kStart plus that many seconds; for
// example, second 3 prints as a row time ending in 14:07:03.
MeasureData_T reading(float value, int second)
{
    MeasureData_T r;
    r.value = value;
    r.unit = 1; // HL
    // The table prints this time to the second, which is the form rowPattern expects.
    r.time = kStart.addSecs(second);
    return r;
}

// Starts from a reading of value 0 at that second, then marks it invalid. The report prints its
// text in place of a value and unit, as row 3 of the first test shows with E-1.
MeasureData_T invalidReading(const QString &text, int second)
{
    MeasureData_T r = reading(0, second);
    r.valid = false;
    r.text = text;
    return r;
}

// Wraps the readings with fixed codes for material, scale, device, direction and unit, whose
// printed labels the header checks match line by line.
Measurement_T measurement(const QList<MeasureData_T> &readings)
{
    Measurement_T m;
    m.name = QStringLiteral("钢板 A-17 焊缝");
    m.time = kStart;
    m.readings = readings;
    m.material = 1; // 钢和铸钢
    m.scaleKind = 1; // 硬度制
    m.impactDevice = 1; // D型探头
    m.impactDirection = 3; // 水平
    m.unit = 1; // HL
    // Readings below 300 or above 600 fall outside the limits; the export test uses 250, 450 and
    // 650 to get one histogram bar of each colour.
    m.upperLimit = 600;
    m.lowerLimit = 300;
    return m;
}

// 400, 401, … HL, one a second.
Measurement_T measurementOfCount(int count)
{
    // Reading i has value 400 + i at second i + 1, so a count of 3 gives 400, 401 and 402 at
    // seconds 1, 2 and 3.
    QList<MeasureData_T> readings;
    for (int i = 0; i < count; ++i)
        readings.append(reading(400 + i, i + 1));
    return measurement(readings);
}

// Makes a solid picture of the given pixel size with a black diagonal from corner to corner; the
// tests read back only the size it ends up with in the PDF.
QPixmap filled(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width - 1, height - 1);
    // Painting is ended before the image is turned into a pixmap, so the line is part of the
    // returned picture.
    painter.end();
    return QPixmap::fromImage(image);
}

bool matches(const QString &text, const QString &pattern)
{
    // MultilineOption makes ^ and $ anchor at each line of the pdftotext output, so an anchored
    // pattern must match one whole line rather than the whole text.
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
}

// The table row of a reading in the -layout text: number, time, value and unit.
QString rowPattern(int number, const QString &time, const QString &value)
{
    // Time and value are escaped because they hold '.', ':' and '-'; for example, 487.5HL must
    // match literally. Any run of spaces may separate the columns, as -layout pads them.
    return QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s*$")
        .arg(number)
        .arg(QRegularExpression::escape(time), QRegularExpression::escape(value));
}

// Records the files the code asks the desktop to open, instead of opening them.
struct ViewerCalls
{
    // Replaces the opener for the object's lifetime; the lambda returns true, so the calling code
    // sees every open as successful.
    ViewerCalls()
    {
        setViewerOpener([this](const QUrl &url) {
            urls.append(url);
            return true;
        });
    }
    // Resets to an empty opener, so the lambda that captures this is not left installed after the
    // object is gone.
    ~ViewerCalls() { setViewerOpener({}); }
    // The URL of each open request, in call order.
    QList<QUrl> urls;
};

} // namespace

// Qt Test runs the private slots in declaration order and calls init() before each; a slot ending
// in _data supplies the rows for the slot of the same name.
class TestPdfReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void reportShowsHeaderSettingsNotesPictureAndReadings();
    void readingsWithoutNumbersGiveNoStatistics();
    void nonFiniteReadingsLeftOutOfStatistics();
    void notesHeadingOnlyWithNotes_data();
    void notesHeadingOnlyWithNotes();
    void headingsInTheProgramsLanguage_data();
    void headingsInTheProgramsLanguage();
    void chartChoice_data();
    void chartChoice();
    void pagesGrowWithReadings();
    void everyPageCarriesHeadingsAndItsNumber();
    void longNotesBreakPagesWithoutLosingText();
    void exportWritesIntoDataFolderAndOpensReport();
    void unwritableReportIsReportedAndNotOpened();
    void viewerIsNotAskedForMissingFile();

private:
    // Returns the path of the written report, or an empty string when writePdfReport fails, so
    // callers can check it with isEmpty().
    QString write(const PdfReportContent &content);

    // Recreated by init() for each test function; reset() removes the previous folder together
    // with the reports and extracted images inside it.
    QScopedPointer<QTemporaryDir> dir;
};

void TestPdfReport::initTestCase()
{
    // Stops the whole run at the start when any of the three poppler tools is not on the PATH,
    // since every check reads the PDF through them.
    for (const char *tool : { "pdftotext", "pdfinfo", "pdfimages" })
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
            "poppler-utils is needed to read the reports back");
}

void TestPdfReport::init()
{
    dir.reset(new QTemporaryDir);
    // An invalid temporary folder would make every later file path meaningless, so the test stops
    // here.
    QVERIFY(dir->isValid());
}

QString TestPdfReport::write(const PdfReportContent &content)
{
    // Each call within one test function writes to the same name and replaces the previous report.
    const QString path = dir->filePath(QStringLiteral("report.pdf"));
    if (!writePdfReport(path, content))
        return QString();
    return path;
}

void TestPdfReport::reportShowsHeaderSettingsNotesPictureAndReadings()
{
    PdfReportContent content;
    // The third reading is invalid, so the statistics come from 512, 487.5 and 530.25 only, while
    // all four rows are listed.
    content.measurement
        = measurement({ reading(512, 1), reading(487.5f, 2), invalidReading("E-1", 3), reading(530.25f, 4) });
    content.measurement.picture = filled(1600, 1200, Qt::darkCyan); // beyond the 1000 x 1000 box
    content.logo = filled(200, 100, Qt::darkBlue);
    content.company = QStringLiteral("上海精测检测有限公司");
    content.tester = QStringLiteral("Wang Lei 王磊");
    // 3 includes both charts, with their captions on one line.
    content.chartChoice = 3;
    // 1365 x 1024 is the size reportChartPicture returns in the HiDPI test; the report scales it
    // down to 1024 x 768.
    content.histogram = filled(1365, 1024, Qt::white);
    content.lineChart = filled(1365, 1024, Qt::white);
    // Six repeats make the line wider than the page, and END-OF-LINE marks its tail, so a line
    // that was cut instead of wrapped would fail the check below.
    const QString longLine = QStringLiteral("Surface ground with P240 before testing; ")
                                 .repeated(6)
                                 .append(QStringLiteral("焊缝热影响区硬度偏高，建议复检。 END-OF-LINE"));
    content.notes = QStringLiteral("试样温度 21 °C\n") + longLine;

    const QString pdf = write(content);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfreader::text(pdf);
    QVERIFY(!text.isEmpty());

    QVERIFY(matches(text, QStringLiteral("^\\s*Test Report\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^project\\b")));
    QVERIFY(matches(text, QStringLiteral("^Company name:\\s+上海精测检测有限公司\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^Testing User:\\s+Wang Lei 王磊\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^First Reading date:\\s+2024-03-05 14:07\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^钢板 A-17 焊缝\\s*$")));

    // Two columns of settings and statistics; average of the three valid
    // readings 1529.75 / 3 = 509.916…, spread 530.25 - 487.5.
    QVERIFY(
        matches(text, QStringLiteral("^测量次数\\s+4（统计 3 个有效值）\\s+测量日期\\s+2024-03-05\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^测量材料:\\s+钢和铸钢\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^单位:\\s+HL\\s+硬度/强度:\\s+硬度制\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^冲击装置:\\s+D型探头\\s+冲击方向:\\s+水平\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^最大值:\\s+530\\.25\\s+最小值:\\s+487\\.5\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^平均值:\\s+509\\.9\\s+S\\.Dev:\\s+42\\.75\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^上限阈值:\\s+600\\s+下限阈值:\\s+300\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^\\s*直方图\\s+折线图\\s*$")));

    // The heading stands alone on its line because the notes are not empty.
    QVERIFY(matches(text, QStringLiteral("^Notes\\s*$")));
    QVERIFY(text.contains(QStringLiteral("试样温度 21 °C")));
    // The long line is wrapped, not cut.
    QVERIFY(pdfreader::withoutSpace(text).contains(pdfreader::withoutSpace(longLine)));

    QVERIFY(matches(text, QStringLiteral("^编号\\s+时间\\s+数据\\s*$")));
    QVERIFY(matches(text, rowPattern(1, "2024-03-05 14:07:01", "512HL")));
    QVERIFY(matches(text, rowPattern(2, "2024-03-05 14:07:02", "487.5HL")));
    // The invalid reading shows its own text with no unit appended.
    QVERIFY(matches(text, rowPattern(3, "2024-03-05 14:07:03", "E-1")));
    QVERIFY(matches(text, rowPattern(4, "2024-03-05 14:07:04", "530.25HL")));

    // Logo as given, both charts at 1024 x 768, the picture fitted into 1000 x 1000.
    QCOMPARE(pdfreader::imageSizes(pdf), QStringList({ "200x100", "1024x768", "1024x768", "1000x750" }));

    // pdfinfo reports the document title, the creator and the page size, which must be A4.
    const QString info = pdfreader::outputOf(QStringLiteral("pdfinfo"), { pdf });
    QVERIFY(matches(info, QStringLiteral("^Title:\\s+Test Report$")));
    QVERIFY(matches(info, QStringLiteral("^Creator:\\s+Tool by QUORVEX$")));
    QVERIFY(matches(info, QStringLiteral("^Page size:\\s+[\\d.]+ x [\\d.]+ pts \\(A4\\)$")));
}

// No reading with a number: no figure, not a maximum of 0. Infinity and NaN
// (a .dat file can hold them marked valid) count as unreadable too.
// Impacts the instrument could not read print as it wrote them, without
// padding or a unit: " -----HL" said nothing useful.
void TestPdfReport::readingsWithoutNumbersGiveNoStatistics()
{
    PdfReportContent content;
    // These stay valid readings, so the report itself has to leave them out of the statistics.
    MeasureData_T infinite = reading(qInf(), 4);
    MeasureData_T notANumber = reading(qQNaN(), 5);
    content.measurement = measurement({ invalidReading("E-1", 1), invalidReading(" -----", 2),
        invalidReading("E-3", 3), infinite, notANumber });
    content.measurement.maxValue = 999; // stale figures are recomputed
    content.measurement.avgValue = 999;
    const QString text = pdfreader::text(write(content));

    // All five rows are counted, but none of them enters the statistics.
    QVERIFY(matches(text, QStringLiteral("^测量次数\\s+5（统计 0 个有效值）\\s+")));
    QVERIFY(matches(text, QStringLiteral("^最大值:\\s+--\\s+最小值:\\s+--\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^平均值:\\s+--\\s+S\\.Dev:\\s+--\\s*$")));
    QVERIFY(matches(text, rowPattern(1, "2024-03-05 14:07:01", "E-1")));
    QVERIFY(matches(text, rowPattern(2, "2024-03-05 14:07:02", "-----")));
    QVERIFY(matches(text, rowPattern(3, "2024-03-05 14:07:03", "E-3")));
    // Valid but non-finite readings print as --- instead of a number.
    QVERIFY(matches(text, rowPattern(4, "2024-03-05 14:07:04", "---")));
    QVERIFY(matches(text, rowPattern(5, "2024-03-05 14:07:05", "---")));
    // The check runs over the whole text, so the lowercase forms inf and nan are caught anywhere,
    // not only in the table.
    QVERIFY2(
        !text.contains(QStringLiteral("inf")) && !text.contains(QStringLiteral("nan")), qPrintable(text));
}

// Finite readings among infinite ones: the statistics are those of the finite.
void TestPdfReport::nonFiniteReadingsLeftOutOfStatistics()
{
    PdfReportContent content;
    // The finite readings 500 and 520 give a maximum of 520, a minimum of 500 and an average of
    // 510.0. The field after S.Dev holds 520 - 500 = 20, while the -inf row is still listed as row
    // 2.
    content.measurement = measurement({ reading(500, 1), reading(-qInf(), 2), reading(520, 3) });
    const QString text = pdfreader::text(write(content));
    QVERIFY(matches(text, QStringLiteral("^最大值:\\s+520\\s+最小值:\\s+500\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^平均值:\\s+510\\.0\\s+S\\.Dev:\\s+20\\s*$")));
    QVERIFY(matches(text, rowPattern(2, "2024-03-05 14:07:02", "---")));
}

// Empty or blank notes leave out the "Notes" heading, which would otherwise
// stand alone over the readings table.
void TestPdfReport::notesHeadingOnlyWithNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("heading");
    QTest::newRow("none") << QString() << false;
    // Notes made only of whitespace count as empty.
    QTest::newRow("blank lines") << QStringLiteral(" \n\t\n") << false;
    QTest::newRow("one word") << QStringLiteral("复检") << true;
}

void TestPdfReport::notesHeadingOnlyWithNotes()
{
    QFETCH(QString, notes);
    QFETCH(bool, heading);
    PdfReportContent content;
    // Two readings are enough to draw the table, whose heading is checked so that a report missing
    // its body cannot pass.
    content.measurement = measurementOfCount(2);
    content.notes = notes;
    const QString text = pdfreader::text(write(content));
    QVERIFY(matches(text, QStringLiteral("^编号\\s+时间\\s+数据\\s*$")));
    // Comparing the bool checks both that the heading appears and that it is absent.
    QCOMPARE(matches(text, QStringLiteral("^Notes\\s*$")), heading);
}

// The report speaks the language the program runs in, through the same
// translation files: no English heading on a Chinese report, and the spread is
// labelled as the range it is ("极差", "Range"), never "S.Dev".
void TestPdfReport::headingsInTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("translation");
    // absent holds plain words checked with contains() against the whole text, not line patterns.
    QTest::addColumn<QStringList>("lines"); // each a pattern of a whole line
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("Chinese") << "ZH.qm"
                             << QStringList { "^\\s*测试报告\\s*$", "^项目\\s*$", "^公司名称：\\s+ACME\\s*$",
                                    "^测试人员：\\s+Li\\s*$", "^首次测量日期：\\s+2024-03-05 14:07\\s*$",
                                    "^平均值:\\s+400\\.5\\s+极差:\\s+1\\s*$", "^备注\\s*$",
                                    "^测量次数\\s+3（统计 2 个有效值）\\s+测量日期",
                                    "^单位:\\s+HL\\s+硬度/强度:\\s+硬度制\\s*$" }
                             << QStringList { "Test Report", "project", "Company", "Testing User",
                                    "First Reading", "Notes", "S.Dev", "硬度制:" };
    QTest::newRow("English") << "EN.qm"
                             << QStringList { "^\\s*Test Report\\s*$", "^Project\\s*$",
                                    "^Company name:\\s+ACME\\s*$", "^Tester:\\s+Li\\s*$",
                                    "^First reading date:\\s+2024-03-05 14:07\\s*$",
                                    "^Average:\\s+400\\.5\\s+Range:\\s+1\\s*$", "^Notes\\s*$",
                                    "^Readings\\s+3 \\(2 valid, in the statistics\\)\\s+Date",
                                    "^Unit:\\s+HL\\s+Hardness/strength:\\s+Hardness scale\\s*$" }
                             << QStringList { "S.Dev", "测", "项目", "备注" };
}

void TestPdfReport::headingsInTheProgramsLanguage()
{
    QFETCH(QString, translation);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    QTranslator translator;
    // HTZ_BIN_DIR is a string macro set at build time and names the folder where the .qm files are
    // loaded from.
    QVERIFY2(translator.load(translation, QStringLiteral(HTZ_BIN_DIR)), qPrintable(translation));
    // The translator is removed right after the write and before any check that could return
    // early, so later rows start without it.
    QCoreApplication::installTranslator(&translator);
    PdfReportContent content;
    content.measurement = measurementOfCount(2);
    // Readings 400 and 401 plus one invalid reading give 3 readings, 2 of them valid, an average
    // of 400.5 and a range of 401 - 400 = 1.
    content.measurement.readings.append(invalidReading("E-1", 3));
    content.measurement.name = QStringLiteral("Shaft");
    content.company = QStringLiteral("ACME");
    content.tester = QStringLiteral("Li");
    content.notes = QStringLiteral("ok");
    const QString text = pdfreader::text(write(content));
    QCoreApplication::removeTranslator(&translator);

    for (const QString &line : lines)
        QVERIFY2(matches(text, line), qPrintable(line + QStringLiteral("\n") + text));
    for (const QString &word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral("\n") + text));
}

// 1 histogram, 2 line chart, 3 both (each stretched to 1024 x 768), anything
// else neither caption nor image.
void TestPdfReport::chartChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("histogramCaption");
    QTest::addColumn<bool>("lineChartCaption");
    QTest::addColumn<QStringList>("images");

    // The histogram fits 1024 x 768 exactly; the tall line chart only by height.
    QTest::newRow("none") << 0 << false << false << QStringList();
    // 1600 x 1200 has the same 4:3 shape as 1024 x 768, so it scales to exactly that size.
    QTest::newRow("histogram") << 1 << true << false << QStringList { "1024x768" };
    // 800 x 1200 scaled to a height of 768 is 800 * 768 / 1200 = 512 pixels wide.
    QTest::newRow("line chart") << 2 << false << true << QStringList { "512x768" };
    QTest::newRow("both") << 3 << true << true << QStringList { "1024x768", "1024x768" };
    // Any value other than 1, 2 or 3, on either side, gives no chart.
    QTest::newRow("unknown 4") << 4 << false << false << QStringList();
    QTest::newRow("unknown -1") << -1 << false << false << QStringList();
}

void TestPdfReport::chartChoice()
{
    QFETCH(int, choice);
    QFETCH(bool, histogramCaption);
    QFETCH(bool, lineChartCaption);
    QFETCH(QStringList, images);

    PdfReportContent content;
    content.measurement = measurementOfCount(3);
    content.chartChoice = choice;
    content.histogram = filled(1600, 1200, Qt::white);
    content.lineChart = filled(800, 1200, Qt::white);
    const QString pdf = write(content);
    const QString text = pdfreader::text(pdf);

    // The readings table is present whatever the chart choice.
    QVERIFY(matches(text, QStringLiteral("^编号\\s+时间\\s+数据\\s*$")));
    QCOMPARE(text.contains(QStringLiteral("直方图")), histogramCaption);
    QCOMPARE(text.contains(QStringLiteral("折线图")), lineChartCaption);
    // The comparison is order-sensitive, and the images are listed in the order they appear in the
    // file.
    QCOMPARE(pdfreader::imageSizes(pdf), images);
}

// Rows go on to the next page whole; every reading is listed.
void TestPdfReport::pagesGrowWithReadings()
{
    // Page counts must rise strictly across 5, 60 and 200 readings.
    int previousPages = 0;
    for (int count : { 5, 60, 200 }) {
        PdfReportContent content;
        content.measurement = measurementOfCount(count);
        const QString pdf = write(content);
        const int pages = pdfreader::pageCount(pdf);
        QVERIFY2(
            pages > previousPages, qPrintable(QStringLiteral("%1 readings: %2 pages").arg(count).arg(pages)));
        previousPages = pages;

        const QString text = pdfreader::text(pdf);
        for (int i = 0; i < count; ++i) {
            // For example, i = 59 expects row 60 with 459HL at second 60, whichever page it landed
            // on.
            const QString row = rowPattern(i + 1, kStart.addSecs(i + 1).toString("yyyy-MM-dd hh:mm:ss"),
                QString::number(400 + i) + QStringLiteral("HL"));
            QVERIFY2(matches(text, row), qPrintable(row));
        }
    }
    // A content with no readings and no charts still yields exactly one page.
    QCOMPARE(pdfreader::pageCount(write(PdfReportContent())), 1);
}

// A table that runs over pages starts each with its column headings, and
// each page says which it is; a report of one page needs no number.
void TestPdfReport::everyPageCarriesHeadingsAndItsNumber()
{
    PdfReportContent content;
    content.measurement = measurementOfCount(200);
    const QString pdf = write(content);
    const int pages = pdfreader::pageCount(pdf);
    // 200 readings must span at least three pages for the per-page checks below to cover a middle
    // page.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    int rows = 0;
    for (int page = 1; page <= pages; ++page) {
        // -f and -l limit pdftotext to one page, so the page number and column headings are
        // checked on that page alone.
        const QString text = pdfreader::outputOf("pdftotext",
            { "-f", QString::number(page), "-l", QString::number(page), "-layout", "-enc", "UTF-8", pdf,
                "-" });
        // The page line reads as page N of M; for example, with 4 pages the second page must say 第
        // 2 页，共 4 页.
        QVERIFY2(matches(text, QStringLiteral("^\\s*第 %1 页，共 %2 页\\s*$").arg(page).arg(pages)),
            qPrintable(text));
        QVERIFY2(matches(text, QStringLiteral("^编号\\s+时间\\s+数据\\s*$")), qPrintable(text));
        // hasNext() is true when at least one line on the page is a data row, so each page adds at
        // most 1.
        rows += QRegularExpression(
                    QStringLiteral("^\\s*\\d+\\s+2024-03-05 \\d\\d:\\d\\d:\\d\\d\\s+\\d+HL\\s*$"),
                    QRegularExpression::MultilineOption)
                    .globalMatch(text)
                    .hasNext()
            ? 1
            : 0;
    }
    QCOMPARE(rows, pages); // every page holds rows of the table
    // A one-page report, here from empty content, prints no page number line.
    QVERIFY(!pdfreader::text(write(PdfReportContent())).contains(QStringLiteral("页，共")));
}

void TestPdfReport::longNotesBreakPagesWithoutLosingText()
{
    QStringList lines;
    for (int i = 1; i <= 70; ++i)
        lines.append(QStringLiteral("第%1条 note line %1 ").arg(i).repeated(i % 7 == 0 ? 12 : 1));
    PdfReportContent content;
    content.measurement = measurementOfCount(2);
    content.notes = lines.join(QLatin1Char('\n'));
    const QString pdf = write(content);

    QVERIFY(pdfreader::pageCount(pdf) >= 2);
    // Spaces are stripped from both sides of the comparison, so wrapping and layout padding do not
    // split a match.
    const QString text = pdfreader::withoutSpace(pdfreader::text(pdf));
    for (const QString &line : qAsConst(lines))
        QVERIFY2(text.contains(pdfreader::withoutSpace(line)), qPrintable(line));
    // The table follows the notes on the last page.
    QVERIFY(text.indexOf(QStringLiteral("第70条")) < text.indexOf(QStringLiteral("编号时间数据")));
}

void TestPdfReport::exportWritesIntoDataFolderAndOpensReport()
{
    // Records any message the export would show instead of displaying it.
    ScriptedPrompt prompt;
    ViewerCalls viewer;
    QWidget window;
    QWidget histogramTab(&window);
    QWidget lineChartTab(&window);
    // createChartViews places its views in these layouts, which belong to tabs parented to the
    // window, so the window owns everything.
    auto *histogramLayout = new QVBoxLayout(&histogramTab);
    auto *lineChartLayout = new QVBoxLayout(&lineChartTab);
    const ChartViews views = createChartViews(&window, histogramLayout, lineChartLayout);

    AppSettings settings;
    settings.dataDir = dir->filePath(QStringLiteral("data/2024/")); // not there yet
    settings.pdfLogo = filled(200, 100, Qt::darkBlue);
    settings.company = QStringLiteral("ACME Testing Ltd.");
    settings.tester = QStringLiteral("tester");
    settings.pdfChart = 3;
    // One reading in each colour: below the lower limit, between, above the upper.
    const Measurement_T m = measurement({ reading(250, 1), reading(450, 2), reading(650, 3) });

    // exportPdfReport creates the missing data folder, writes the report there, asks the viewer to
    // open it and returns its path.
    const QString path = exportPdfReport(&window, m, settings, QStringLiteral("no remarks"),
        views.histogramReportView, views.lineChartReportView);

    // A successful export shows no message.
    QVERIFY(prompt.shown.isEmpty());
    QVERIFY(!path.isEmpty());
    const QFileInfo file(path);
    QVERIFY(file.isFile());
    // dataDir ends in '/', so one is appended to the folder before comparing.
    QCOMPARE(file.absolutePath() + QLatin1Char('/'), settings.dataDir);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.pdf$"))
                 .match(file.fileName())
                 .hasMatch(),
        qPrintable(file.fileName()));
    // Exactly one open request, for the written file, as a local file URL.
    QCOMPARE(viewer.urls, QList<QUrl> { QUrl::fromLocalFile(path) });

    const QString text = pdfreader::text(path);
    QVERIFY(matches(text, QStringLiteral("^Company name:\\s+ACME Testing Ltd\\.\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^\\s*直方图\\s+折线图\\s*$")));
    QVERIFY(matches(text, QStringLiteral("^Notes\\s*$")));
    QVERIFY(text.contains(QStringLiteral("no remarks")));
    QVERIFY(matches(text, rowPattern(3, "2024-03-05 14:07:03", "650HL")));
    // The logo is brought to 50 pixels on its short side.
    QCOMPARE(pdfreader::imageSizes(path), QStringList({ "100x50", "1024x768", "1024x768" }));

    // The embedded histogram is the drawn chart, with a bar of each colour.
    QVERIFY(
        pdfreader::run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), path, dir->filePath("img") }));
    // pdfimages numbers images in file order: img-000 is the logo, so img-001 is the histogram.
    const QImage histogram(dir->filePath(QStringLiteral("img-001.png")));
    QCOMPARE(histogram.size(), QSize(1024, 768));
    // One colour per reading class of 250, 450 and 650; each must cover more than 0.5% of the
    // picture, so none of the bars is missing.
    for (const QColor &bar : { QColor(0x14, 0x73, 0xe6), QColor(0xff, 0x6a, 0x14), QColor(0xfc, 0x47, 0x15) })
        QVERIFY2(pdfreader::shareOf(histogram, bar) > 0.005, qPrintable(bar.name()));
}

void TestPdfReport::unwritableReportIsReportedAndNotOpened()
{
    ScriptedPrompt prompt;
    ViewerCalls viewer;
    // A data folder below a plain file can be created by nobody, root included.
    QFile blocker(dir->filePath(QStringLiteral("blocker")));
    // An empty regular file stands where the data folder's parent would need to be a directory.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings;
    settings.dataDir = blocker.fileName() + QStringLiteral("/data/");
    settings.pdfChart = 3;

    // Runs with no parent window and no chart views; the only failure expected is the write.
    const QString path
        = exportPdfReport(nullptr, measurementOfCount(3), settings, QString(), nullptr, nullptr);

    QVERIFY(path.isEmpty());
    // One information message with an empty title, naming the target file and the system's error
    // text.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.first().kind, ScriptedPrompt::Information);
    QCOMPARE(prompt.shown.first().title, QString());
    QVERIFY2(QRegularExpression(QStringLiteral("^无法写入文件 %1/data/[0-9_ ]+\\.pdf：Not a directory$")
                                    .arg(QRegularExpression::escape(blocker.fileName())))
                 .match(prompt.shown.first().text)
                 .hasMatch(),
        qPrintable(prompt.shown.first().text));
    QVERIFY(viewer.urls.isEmpty());
    // The failed export created nothing next to the blocker.
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "blocker" });

    // A report that cannot be written leaves nothing behind; one that runs
    // out of space is a failure too.
    QVERIFY(!writePdfReport(dir->path(), PdfReportContent()));
    QVERIFY(!writePdfReport(dir->filePath(QStringLiteral("missing/report.pdf")), PdfReportContent()));
    // writePdfReport creates no missing folders for a failed target.
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("missing"))));
    // /dev/full opens but fails every write with no space left, so a full disk must also return
    // false.
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        QVERIFY(!writePdfReport(QStringLiteral("/dev/full"), PdfReportContent()));
}

void TestPdfReport::viewerIsNotAskedForMissingFile()
{
    ViewerCalls viewer;
    // Both a missing file and a folder are refused before the opener is called.
    QVERIFY(!openInViewer(dir->filePath(QStringLiteral("missing.pdf"))));
    QVERIFY(!openInViewer(dir->path()));
    QVERIFY(viewer.urls.isEmpty());

    const QString path = write(PdfReportContent());
    // An existing report is passed on to the opener as a local file URL.
    QVERIFY(openInViewer(path));
    QCOMPARE(viewer.urls, QList<QUrl> { QUrl::fromLocalFile(path) });
}

QTEST_MAIN(TestPdfReport)
#include "tst_pdfreport.moc"
