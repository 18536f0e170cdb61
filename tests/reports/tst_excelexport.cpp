// The workbook is read back with openpyxl (and the drawing parts with Python's
// own zip and XML readers), so every check sees what a spreadsheet program
// would see, not what the writer meant to write.

#include "excelexport.h"
#include "fileviewer.h"
#include "reportexport.h"
#include "scriptedprompt.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kEmuPerPixel = 9525;

MeasureData_T reading(float value, qint8 unit, const QDateTime &time)
{
    MeasureData_T r;
    r.value = value;
    r.unit = unit;
    r.time = time;
    return r;
}

MeasureData_T invalidReading(const QString &text, qint8 unit, const QDateTime &time)
{
    MeasureData_T r = reading(0.0f, unit, time);
    r.valid = false;
    r.text = text;
    return r;
}

QPixmap picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return QPixmap::fromImage(image);
}

Measurement_T measurement(const QString &name, const QDateTime &time)
{
    Measurement_T m;
    m.name = name;
    m.time = time;
    return m;
}

// One archive whose blocks cover every layout rule: readings with an invalid
// one, no readings, a picture beside a short block and beside a long one.
Archive_T layoutArchive()
{
    const QDateTime day1(QDate(2024, 3, 1), QTime(8, 30));
    Archive_T archive;
    archive.name = QStringLiteral("检测");

    Measurement_T m1 = measurement(QStringLiteral("No.1"), day1);
    m1.material = 3;
    m1.scaleKind = 1;
    m1.impactDevice = 1;
    m1.impactDirection = 3;
    m1.unit = 2;
    m1.upperLimit = 68.5;
    m1.lowerLimit = 19.8;
    m1.readings = { reading(45.3f, 2, day1.addSecs(75)), reading(47.1f, 2, day1.addSecs(120)),
        invalidReading(QStringLiteral("E--1"), 1, day1.addSecs(180)) };

    Measurement_T m2 = measurement(QStringLiteral("No.2"), QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    m2.material = 2;
    m2.scaleKind = 2;
    m2.impactDevice = 5;
    m2.impactDirection = 5;
    m2.unit = 7;
    m2.upperLimit = 2700;
    m2.lowerLimit = 700;

    Measurement_T m3 = measurement(QStringLiteral("No.3"), day1);
    m3.picture = picture(120, 90);
    m3.readings = { reading(512, 1, day1), reading(498, 1, day1) };

    Measurement_T m4 = measurement(QStringLiteral("No.4"), day1);
    m4.picture = picture(64, 40);
    for (int i = 0; i < 12; ++i)
        m4.readings.append(reading(300 + i, 1, day1));

    Measurement_T m5 = measurement(QStringLiteral("No.5"), day1);
    m5.readings = { reading(700.5f, 5, day1) };

    archive.measurements = { m1, m2, m3, m4, m5 };
    return archive;
}

Archive_T namedArchive(const QString &name, int measurements = 0)
{
    Archive_T archive;
    archive.name = name;
    for (int i = 0; i < measurements; ++i)
        archive.measurements.append(
            measurement(QStringLiteral("M%1").arg(i + 1), QDateTime::currentDateTime()));
    return archive;
}

bool readWorkbook(const QString &path, QJsonArray *sheets, QJsonArray *parts = nullptr)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(XLSX_READER), path });
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning().noquote() << QString::fromUtf8(reader.readAllStandardError());
        return false;
    }
    const QJsonObject workbook = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    *sheets = workbook.value("sheets").toArray();
    if (parts)
        *parts = workbook.value("parts").toArray();
    return true;
}

QStringList sheetNames(const QJsonArray &sheets)
{
    QStringList names;
    for (const QJsonValue &sheet : sheets)
        names << sheet.toObject().value("name").toString();
    return names;
}

// The layout archive as the archive `index` of a list: the same blocks, with
// the measurement names marked so that a block on the wrong sheet shows.
Archive_T markedLayoutArchive(int index)
{
    Archive_T archive = layoutArchive();
    archive.name = QStringLiteral("S%1").arg(index);
    for (Measurement_T &m : archive.measurements)
        m.name = QStringLiteral("S%1 %2").arg(index).arg(m.name);
    return archive;
}

int openFileCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// Lowers the soft limit of open files for its lifetime.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = soft;
        applied = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    bool isApplied() const { return applied; }

private:
    rlimit saved {};
    bool applied = false;
};

// A locale that writes numbers with a decimal comma, as German or French
// do, made with localedef alone; LC_NUMERIC is the only category it defines.
QString makeDecimalCommaLocale(const QString &dir)
{
    QFile definition(dir + QStringLiteral("/decimal-comma.def"));
    if (!definition.open(QIODevice::WriteOnly))
        return QString();
    definition.write(
        "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    definition.close();
    const QString locales = dir + QStringLiteral("/locales");
    QDir().mkpath(locales);
    // -c: write the locale although the other categories are missing.
    QProcess::execute(QStringLiteral("localedef"),
        { QStringLiteral("-c"), QStringLiteral("-i"), definition.fileName(), locales + "/decimal-comma" });
    return QFileInfo::exists(locales + "/decimal-comma/LC_NUMERIC") ? locales : QString();
}

QByteArray printedOneAndAHalf()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
}

// Makes the process format numbers with the decimal comma locale, as Qt
// does with the user's locale at start-up, for its lifetime.
class DecimalCommaNumbers
{
public:
    explicit DecimalCommaNumbers(const QString &localeDir)
        : savedLocPath(qgetenv("LOCPATH"))
        , hadLocPath(qEnvironmentVariableIsSet("LOCPATH"))
        , savedNumeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        qputenv("LOCPATH", QFile::encodeName(localeDir));
        std::setlocale(LC_NUMERIC, "decimal-comma");
    }
    ~DecimalCommaNumbers()
    {
        std::setlocale(LC_NUMERIC, savedNumeric.constData());
        if (hadLocPath)
            qputenv("LOCPATH", savedLocPath);
        else
            qunsetenv("LOCPATH");
    }

private:
    QByteArray savedLocPath;
    bool hadLocPath;
    QByteArray savedNumeric;
};

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sheetNames_data();
    void sheetNames();

    void blocksStartWhereTheirRulesSay();
    void headerRow();
    void settingsRow_data();
    void settingsRow();
    void readingRows_data();
    void readingRows();
    void everyBlockCellHasAThinBorder();
    void columnWidths();
    void textCellsKeepEveryCharacter_data();
    void textCellsKeepEveryCharacter();
    void columnsWideEnoughForLongNames();
    void nonFiniteReadingsAreNoNumbers();
    void picturesAtHeaderRowInColumnN();
    void printsOnA4LandscapeOnePageWide();
    void archiveWithoutMeasurementsGivesAnEmptySheet();
    void everyArchiveGetsItsOwnCompleteSheet();
    void moreArchivesThanOpenFilesAllowStillWritten();
    void tooManyPartsForAZipAreRefused_data();
    void tooManyPartsForAZipAreRefused();
    void decimalCommaLocaleStillWritesNumbers();
    void partsAreDeflatedAtTheFastLevel();

    void exportWritesIntoTheDataDirectoryAndOpensIt();
    void unwritableWorkbookIsReportedAndNotOpened();

private:
    QJsonObject cell(const QString &reference) const { return layoutCells.value(reference).toObject(); }

    QTemporaryDir dir;
    QJsonObject layoutSheet;
    QJsonObject layoutCells;
};

void TestExcelExport::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("layout.xlsx");
    QString error;
    QVERIFY2(writeExcelWorkbook(path, { layoutArchive() }, &error), qPrintable(error));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    QCOMPARE(sheets.size(), 1);
    layoutSheet = sheets.first().toObject();
    layoutCells = layoutSheet.value("cells").toObject();
}

void TestExcelExport::cleanup()
{
    setViewerOpener({});
}

void TestExcelExport::sheetNames_data()
{
    QTest::addColumn<QStringList>("archives");
    QTest::addColumn<QStringList>("expected");

    const QString x30(30, QLatin1Char('x'));
    const QString x40(40, QLatin1Char('x'));
    QTest::newRow("same name thrice") << QStringList { "A", "A", "A" } << QStringList { "A", "A(2)", "A(3)" };
    QTest::newRow("suffix again while taken")
        << QStringList { "A", "A(3)", "A" } << QStringList { "A", "A(3)", "A(3)(3)" };
    QTest::newRow("forbidden characters")
        << QStringList { "a/b\\c", "[x]:*?" } << QStringList { "a_b_c", "_x____" };
    QTest::newRow("apostrophes at the ends") << QStringList { "''it's''" } << QStringList { "it's" };
    QTest::newRow("empty and reserved")
        << QStringList { "", "History", "history" } << QStringList { "_", "History_", "history_(3)" };
    QTest::newRow("case folded beyond ASCII") << QStringList { "Ärger", "äRGER", "ОБРАЗЕЦ", "образец" }
                                              << QStringList { "Ärger", "äRGER(2)", "ОБРАЗЕЦ", "образец(4)" };
    QTest::newRow("Chinese names") << QStringList { "从设备上传2024-03-01", "从设备上传2024-03-01" }
                                   << QStringList { "从设备上传2024-03-01", "从设备上传2024-03-01(2)" };
    QTest::newRow("cut to 31 with room for the suffix")
        << QStringList { x40, x40 } << QStringList { x40.left(31), x40.left(28) + "(2)" };
    QTest::newRow("cut keeps a surrogate pair whole")
        << QStringList { x30 + QString::fromUtf8("\xF0\x9F\x98\x80") } << QStringList { x30 };
    QTest::newRow("cut never ends on an apostrophe") << QStringList { x30 + "'yy" } << QStringList { x30 };
}

void TestExcelExport::sheetNames()
{
    QFETCH(QStringList, archives);
    QFETCH(QStringList, expected);

    QList<Archive_T> list;
    for (const QString &name : archives)
        list.append(namedArchive(name, 1));
    const QString path = dir.filePath(QStringLiteral("names_%1.xlsx").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY2(writeExcelWorkbook(path, list, &error), qPrintable(error));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    QCOMPARE(::sheetNames(sheets), expected);
}

// Blocks at rows 1, 6, 8, 21 and 35: one empty row after readings, none after
// a block without readings, and 13 rows for a block with a picture unless its
// readings take more.
void TestExcelExport::blocksStartWhereTheirRulesSay()
{
    QSet<int> occupied;
    const QRegularExpression blockCell(QStringLiteral("^[A-L](\\d+)$"));
    for (auto it = layoutCells.begin(); it != layoutCells.end(); ++it) {
        const QRegularExpressionMatch match = blockCell.match(it.key());
        if (match.hasMatch())
            occupied.insert(match.captured(1).toInt());
    }
    QSet<int> expected;
    for (const auto &range :
        { qMakePair(1, 4), qMakePair(6, 7), qMakePair(8, 10), qMakePair(21, 33), qMakePair(35, 36) })
        for (int row = range.first; row <= range.second; ++row)
            expected.insert(row);
    QCOMPARE(occupied, expected);

    const QList<QPair<int, QString>> headers
        = { { 1, "No.1" }, { 6, "No.2" }, { 8, "No.3" }, { 21, "No.4" }, { 35, "No.5" } };
    for (const auto &header : headers) {
        QCOMPARE(cell(QStringLiteral("A%1").arg(header.first)).value("value").toString(), header.second);
        QCOMPARE(
            cell(QStringLiteral("B%1").arg(header.first)).value("value").toString(), QStringLiteral("编号"));
    }
}

void TestExcelExport::headerRow()
{
    const QStringList texts = { "No.1", "编号", "日期", "数据", "单位", "创建时间", "硬度/强度", "测量材料",
        "冲击装置", "冲击方向", "上限阈值", "下限阈值" };
    for (int column = 0; column < texts.size(); ++column) {
        const QJsonObject c = cell(QString(QChar('A' + column)) + "1");
        QCOMPARE(c.value("type").toString(), QStringLiteral("s"));
        QCOMPARE(c.value("value").toString(), texts.at(column));
    }
    QVERIFY(!layoutCells.contains("M1"));
}

void TestExcelExport::settingsRow_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("creation time") << "F2"
                                   << "d" << QVariant("2024-03-01T08:30:00");
    QTest::newRow("scale") << "G2"
                           << "s" << QVariant("硬度制");
    QTest::newRow("hardness material") << "H2"
                                       << "s" << QVariant("不锈钢");
    QTest::newRow("impact device") << "I2"
                                   << "s" << QVariant("D型探头");
    QTest::newRow("direction") << "J2"
                               << "s" << QVariant("水平");
    QTest::newRow("upper limit") << "K2"
                                 << "n" << QVariant(68.5);
    QTest::newRow("lower limit") << "L2"
                                 << "n" << QVariant(19.8);
    QTest::newRow("strength scale") << "G7"
                                    << "s" << QVariant("强度制");
    QTest::newRow("strength material") << "H7"
                                       << "s" << QVariant("铬钢");
    QTest::newRow("device G") << "I7"
                              << "s" << QVariant("G型探头");
    QTest::newRow("direction up") << "J7"
                                  << "s" << QVariant("上");
    QTest::newRow("strength limit") << "K7"
                                    << "n" << QVariant(2700.0);
    QTest::newRow("codes not set") << "G9"
                                   << "n" << QVariant();
}

void TestExcelExport::settingsRow()
{
    QFETCH(QString, reference);
    QFETCH(QString, type);
    QFETCH(QVariant, value);

    const QJsonObject c = cell(reference);
    QVERIFY2(!c.isEmpty(), qPrintable(reference));
    QCOMPARE(c.value("type").toString(), type);
    if (value.isValid())
        QCOMPARE(c.value("value").toVariant(), value);
    else
        QVERIFY(c.value("value").isNull());
    QCOMPARE(c.value("border").toString(), QStringLiteral("thin"));
    if (type == "d") {
        QCOMPARE(c.value("format").toString(), QStringLiteral("yyyy-mm-dd hh:mm"));
        QCOMPARE(c.value("align").toString(), QStringLiteral("left"));
    }
}

void TestExcelExport::readingRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("unit");

    QTest::newRow("first, in the settings row") << 2 << 1 << "2024-03-01T08:31:15" << QVariant(45.3) << "HRC";
    QTest::newRow("second") << 3 << 2 << "2024-03-01T08:32:00" << QVariant(47.1) << "HRC";
    QTest::newRow("invalid as its text, own unit")
        << 4 << 3 << "2024-03-01T08:33:00" << QVariant("E--1") << "HL";
    QTest::newRow("last of twelve") << 33 << 12 << "2024-03-01T08:30:00" << QVariant(311.0) << "HL";
    QTest::newRow("fraction kept") << 36 << 1 << "2024-03-01T08:30:00" << QVariant(700.5) << "HB";
}

void TestExcelExport::readingRows()
{
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(QString, time);
    QFETCH(QVariant, value);
    QFETCH(QString, unit);

    const QJsonObject numberCell = cell(QStringLiteral("B%1").arg(row));
    QCOMPARE(numberCell.value("type").toString(), QStringLiteral("n"));
    QCOMPARE(numberCell.value("value").toInt(), number);

    const QJsonObject timeCell = cell(QStringLiteral("C%1").arg(row));
    QCOMPARE(timeCell.value("type").toString(), QStringLiteral("d"));
    QCOMPARE(timeCell.value("value").toString(), time);
    QCOMPARE(timeCell.value("format").toString(), QStringLiteral("yyyy-mm-dd hh:mm"));

    const QJsonObject valueCell = cell(QStringLiteral("D%1").arg(row));
    QCOMPARE(valueCell.value("type").toString(), value.type() == QVariant::String ? "s" : "n");
    QCOMPARE(valueCell.value("value").toVariant(), value);

    QCOMPARE(cell(QStringLiteral("E%1").arg(row)).value("value").toString(), unit);
}

// The settings row of a block without readings is bordered like every other
// block row.
void TestExcelExport::everyBlockCellHasAThinBorder()
{
    for (const auto &rows : { qMakePair(1, 4), qMakePair(6, 7), qMakePair(21, 33) })
        for (int row = rows.first; row <= rows.second; ++row)
            for (char column = 'A'; column <= 'L'; ++column) {
                const QString reference = QString(QChar(column)) + QString::number(row);
                QVERIFY2(cell(reference).value("border").toString() == "thin", qPrintable(reference));
            }
    QVERIFY(!layoutCells.contains("A5"));
}

// Widths as stored: Excel keeps the typed width plus its padding of a few pixels.
void TestExcelExport::columnWidths()
{
    const QJsonObject widths = layoutSheet.value("widths").toObject();
    const QStringList columns = widths.keys();
    QCOMPARE(QSet<QString>(columns.begin(), columns.end()),
        QSet<QString>({ "C", "F", "G", "H", "I", "J", "K", "L" }));
    for (const char *column : { "C", "F" })
        QCOMPARE(int(widths.value(column).toDouble()), 20);
    for (const char *column : { "G", "H", "I", "J", "K", "L" })
        QCOMPARE(int(widths.value(column).toDouble()), 15);
}

// The library takes C strings: U+0000 would end a name there. Every character
// arrives, control characters as the spreadsheet's "_xHHHH_" escapes (as
// openpyxl leaves them), and a "_xHHHH_" typed into a name stays that text.
void TestExcelExport::textCellsKeepEveryCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("read");
    // '#' stands for the control character of the row.
    const auto with = [](const char *text, ushort control) {
        return QString::fromUtf8(text).replace(QLatin1Char('#'), QChar(control));
    };
    QTest::newRow("U+0000") << with("A#B 端", 0) << QStringLiteral("A_x0000_B 端");
    QTest::newRow("U+0001") << with("A#B", 1) << QStringLiteral("A_x0001_B");
    QTest::newRow("several U+0000") << with("##x#", 0) << QStringLiteral("_x0000__x0000_x_x0000_");
    // "_x005F_" is the file format's escape of "_": LibreOffice reads the cell
    // back as typed (and "_x0000_" as U+0000); openpyxl leaves escapes as they
    // are in inline text.
    QTest::newRow("typed escape stays text")
        << QStringLiteral("No_x0041_1") << QStringLiteral("No_x005F_x0041_1");
}

void TestExcelExport::textCellsKeepEveryCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, read);
    Archive_T archive = namedArchive(QStringLiteral("T"), 1);
    archive.measurements[0].name = name;
    archive.measurements[0].readings = { invalidReading(name, 1, QDateTime::currentDateTime()) };
    const QString path = dir.filePath(QStringLiteral("text.xlsx"));
    QString error;
    QVERIFY2(writeExcelWorkbook(path, { archive }, &error), qPrintable(error));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    const QJsonObject cells = sheets.at(0).toObject().value("cells").toObject();
    QCOMPARE(cells.value("A1").toObject().value("value").toString(), read);
    QCOMPARE(cells.value("D2").toObject().value("value").toString(), read);
}

// Names longer than a column are not cut by the next column: the name column
// and the setting columns grow to their longest text, in the program's language.
void TestExcelExport::columnsWideEnoughForLongNames()
{
    Archive_T archive = namedArchive(QStringLiteral("W"), 2);
    archive.measurements[0].name
        = QStringLiteral("Crankshaft bearing journal 3, north side"); // 40 characters
    archive.measurements[1].name = QStringLiteral("曲轴轴颈北侧第三测点"); // 10 wide characters
    archive.measurements[1].unit = 7;
    archive.measurements[1].material = 7; // 铬锰硅钢, 4 wide characters
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(writeExcelWorkbook(path, { archive }));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    const QJsonObject widths = sheets.at(0).toObject().value("widths").toObject();
    QVERIFY2(widths.value("A").toDouble() >= 40, qPrintable(QString::number(widths.value("A").toDouble())));
    QVERIFY(widths.value("A").toDouble() < 60);
    QCOMPARE(int(widths.value("H").toDouble()), 15);
    QCOMPARE(int(widths.value("C").toDouble()), 20);

    // A Chinese name takes two columns a character.
    archive.measurements.removeFirst();
    QVERIFY(writeExcelWorkbook(path, { archive }));
    QVERIFY(readWorkbook(path, &sheets));
    const double chinese = sheets.at(0).toObject().value("widths").toObject().value("A").toDouble();
    QVERIFY2(chinese >= 20 && chinese < 30, qPrintable(QString::number(chinese)));
}

// Infinity and NaN marked valid (a .dat file can hold them) are written like
// an unreadable impact: no "inf" or "nan" in a number or text cell.
void TestExcelExport::nonFiniteReadingsAreNoNumbers()
{
    Archive_T archive = namedArchive(QStringLiteral("N"), 1);
    const QDateTime time(QDate(2024, 3, 1), QTime(8, 30));
    archive.measurements[0].readings = { reading(qInf(), 1, time), reading(qQNaN(), 1, time),
        reading(-qInf(), 1, time), reading(512, 1, time) };
    const QString path = dir.filePath(QStringLiteral("nonfinite.xlsx"));
    QVERIFY(writeExcelWorkbook(path, { archive }));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    const QJsonObject cells = sheets.at(0).toObject().value("cells").toObject();
    for (int row = 2; row <= 4; ++row) {
        const QJsonObject value = cells.value(QStringLiteral("D%1").arg(row)).toObject();
        QVERIFY2(value.value("value").isNull(), qPrintable(QString::number(row)));
        QCOMPARE(value.value("border").toString(), QStringLiteral("thin"));
        QCOMPARE(cells.value(QStringLiteral("E%1").arg(row)).toObject().value("value").toString(),
            QStringLiteral("HL"));
    }
    QCOMPARE(cells.value("D5").toObject().value("value").toDouble(), 512.0);
}

void TestExcelExport::picturesAtHeaderRowInColumnN()
{
    const QJsonArray pictures = layoutSheet.value("pictures").toArray();
    QCOMPARE(pictures.size(), 2);
    const QJsonObject first = pictures.at(0).toObject();
    const QJsonObject second = pictures.at(1).toObject();
    QCOMPARE(first.value("row").toInt(), 7); // zero-based: header row 8
    QCOMPARE(first.value("col").toInt(), 13);
    QCOMPARE(first.value("cx").toInt(), 120 * kEmuPerPixel);
    QCOMPARE(first.value("cy").toInt(), 90 * kEmuPerPixel);
    QCOMPARE(second.value("row").toInt(), 20);
    QCOMPARE(second.value("col").toInt(), 13);
    QCOMPARE(second.value("cx").toInt(), 64 * kEmuPerPixel);
    QCOMPARE(second.value("cy").toInt(), 40 * kEmuPerPixel);
}

// Paper size 9 is A4; a fit height of 0 lets the rows run over as many pages as they need.
void TestExcelExport::printsOnA4LandscapeOnePageWide()
{
    const QJsonObject print = layoutSheet.value("print").toObject();
    QCOMPARE(print.value("orientation").toString(), QStringLiteral("landscape"));
    QCOMPARE(print.value("paper").toInt(), 9);
    QVERIFY(print.value("fitToPage").toBool());
    QCOMPARE(print.value("fitWidth").toInt(), 1);
    QCOMPARE(print.value("fitHeight").toInt(), 0);
}

void TestExcelExport::archiveWithoutMeasurementsGivesAnEmptySheet()
{
    const QString path = dir.filePath("empty.xlsx");
    QVERIFY(writeExcelWorkbook(path, { namedArchive("Leer"), namedArchive("Voll", 1) }));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    QCOMPARE(::sheetNames(sheets), QStringList({ "Leer", "Voll" }));
    const QJsonObject empty = sheets.at(0).toObject();
    QVERIFY(empty.value("cells").toObject().isEmpty());
    QVERIFY(empty.value("widths").toObject().isEmpty());
    QCOMPARE(
        sheets.at(1).toObject().value("cells").toObject().value("A1").toObject().value("value").toString(),
        QStringLiteral("M1"));

    const QString none = dir.filePath("none.xlsx");
    QVERIFY(writeExcelWorkbook(none, {}));
    QVERIFY(readWorkbook(none, &sheets));
}

// Sheets are written side by side on several threads: each must hold exactly
// its own archive's blocks and pictures, laid out as the single checked sheet.
void TestExcelExport::everyArchiveGetsItsOwnCompleteSheet()
{
    QList<Archive_T> archives;
    for (int i = 0; i < 7; ++i)
        archives.append(markedLayoutArchive(i));
    archives.insert(3, namedArchive(QStringLiteral("Leer")));
    const QString path = dir.filePath("several.xlsx");
    QString error;
    QVERIFY2(writeExcelWorkbook(path, archives, &error), qPrintable(error));
    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    QCOMPARE(::sheetNames(sheets), QStringList({ "S0", "S1", "S2", "Leer", "S3", "S4", "S5", "S6" }));
    QVERIFY(sheets.at(3).toObject().value("cells").toObject().isEmpty());

    const QStringList nameCells = { "A1", "A6", "A8", "A21", "A35" };
    for (int i = 0; i < 7; ++i) {
        const QJsonObject sheet = sheets.at(i < 3 ? i : i + 1).toObject();
        QJsonObject cells = sheet.value("cells").toObject();
        for (int block = 0; block < nameCells.size(); ++block) {
            const QString reference = nameCells.at(block);
            QCOMPARE(cells.value(reference).toObject().value("value").toString(),
                QStringLiteral("S%1 No.%2").arg(i).arg(block + 1));
            cells.insert(reference, layoutCells.value(reference));
        }
        QCOMPARE(cells, layoutCells);
        QCOMPARE(sheet.value("pictures"), layoutSheet.value("pictures"));
        QCOMPARE(sheet.value("widths"), layoutSheet.value("widths"));
    }
}

// Writing rows straight to temporary files keeps one file open per sheet;
// with more archives than the process may open files for, the workbook is
// still written, the same as with room to spare.
void TestExcelExport::tooManyPartsForAZipAreRefused_data()
{
    QTest::addColumn<int>("archiveCount");
    QTest::addColumn<bool>("written");
    // 16 parts of the workbook's own (a generous count) and one per sheet
    // make 65,535, the most a zip without ZIP64 records counts.
    QTest::newRow("65,519 archives") << 65519 << true;
    QTest::newRow("65,520 archives") << 65520 << false;
}

// A zip counts its parts in 16 bits: a workbook of more parts needs ZIP64
// records, which the library's zip writer leaves out, so readers stop at
// the 65,536th part. Such a workbook is refused with a message and nothing
// is written; one just within the count is whole.
void TestExcelExport::tooManyPartsForAZipAreRefused()
{
    QFETCH(int, archiveCount);
    QFETCH(bool, written);
    QList<Archive_T> archives;
    Archive_T empty; // one sheet part each
    empty.name = QStringLiteral("A");
    for (int i = 0; i < archiveCount; ++i)
        archives.append(empty);
    const QString path = dir.filePath("many.xlsx");
    QFile::remove(path);
    QString error;
    QCOMPARE(writeExcelWorkbook(path, archives, &error), written);
    archives.clear();
    if (!written) {
        QCOMPARE(error,
            QStringLiteral("65520 archives would make a workbook of up to 65536 parts, more than the 65535 a "
                           "workbook file can hold; export fewer archives at a time"));
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    // unzip's own test of every part, then the sheet parts by name.
    QProcess unzip;
    unzip.start("unzip", { "-tqq", path });
    QVERIFY(unzip.waitForFinished(120000));
    QVERIFY2(unzip.exitCode() == 0, unzip.readAllStandardOutput().constData());
    QProcess python;
    python.start("/usr/bin/python3",
        { "-c",
            "import sys, zipfile\n"
            "names = zipfile.ZipFile(sys.argv[1]).namelist()\n"
            "print(sum(n.startswith('xl/worksheets/sheet') for n in names))",
            path });
    QVERIFY(python.waitForFinished(120000));
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray::number(archiveCount));
}

void TestExcelExport::moreArchivesThanOpenFilesAllowStillWritten()
{
    const int openFiles = openFileCount();
    const rlim_t tightLimit = rlim_t(openFiles + 16);
    QList<Archive_T> archives;
    for (int i = 0; i < openFiles + 32; ++i)
        archives.append(markedLayoutArchive(i));
    QString error;
    const QString roomy = dir.filePath("roomy.xlsx");
    QVERIFY2(writeExcelWorkbook(roomy, archives, &error), qPrintable(error));

    const QString tight = dir.filePath("tight.xlsx");
    {
        OpenFileLimit limit(tightLimit);
        QVERIFY(limit.isApplied());
        QVERIFY2(writeExcelWorkbook(tight, archives, &error), qPrintable(error));
    }

    QJsonArray roomySheets;
    QJsonArray tightSheets;
    QVERIFY(readWorkbook(roomy, &roomySheets));
    QVERIFY(readWorkbook(tight, &tightSheets));
    QCOMPARE(roomySheets.size(), archives.size());
    QCOMPARE(tightSheets, roomySheets);
}

// Qt sets the user's locale at start-up; a decimal comma there must not
// reach the workbook, where "45352,5" would make every reader reject it.
void TestExcelExport::decimalCommaLocaleStillWritesNumbers()
{
    const QString localeDir = makeDecimalCommaLocale(dir.path());
    QVERIFY(!localeDir.isEmpty());
    QList<Archive_T> archives;
    for (int i = 0; i < 3; ++i)
        archives.append(layoutArchive());
    const QString path = dir.filePath("comma.xlsx");
    {
        DecimalCommaNumbers commaLocale(localeDir);
        QCOMPARE(printedOneAndAHalf(), QByteArray("1,5"));
        QString error;
        QVERIFY2(writeExcelWorkbook(path, archives, &error), qPrintable(error));
        QCOMPARE(printedOneAndAHalf(), QByteArray("1,5"));
    }

    QJsonArray sheets;
    QVERIFY(readWorkbook(path, &sheets));
    QCOMPARE(sheets.size(), 3);
    for (const QJsonValue &sheet : sheets) {
        QJsonObject withoutName = sheet.toObject();
        withoutName.insert("name", layoutSheet.value("name"));
        QCOMPARE(withoutName, layoutSheet);
    }
}

// The library asks minizip for zlib's default level, which took longer than
// writing the cells; the program's own zipOpenNewFileInZip4_64 lowers it. If
// the override were left out of the link, or the library stopped calling it,
// the parts would be marked "normal" again.
void TestExcelExport::partsAreDeflatedAtTheFastLevel()
{
    Archive_T archive = layoutArchive();
    archive.measurements.first().picture = picture(40, 30);
    const QString path = dir.filePath("packed.xlsx");
    QVERIFY(writeExcelWorkbook(path, { archive }));
    QJsonArray sheets;
    QJsonArray parts;
    QVERIFY(readWorkbook(path, &sheets, &parts));
    QCOMPARE(sheets.size(), 1);

    QSet<QString> names;
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        const QString name = part.value("name").toString();
        names << name;
        QCOMPARE(part.value("method").toInt(), 8); // deflate
        QVERIFY2(part.value("speed").toInt() == 2, qPrintable(name)); // "fast": level 2
    }
    for (const char *name : { "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/media/image1.png" })
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

void TestExcelExport::exportWritesIntoTheDataDirectoryAndOpensIt()
{
    ScriptedPrompt prompts;
    QList<QUrl> opened;
    setViewerOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    AppSettings settings;
    settings.dataDir = dir.filePath("not/yet/there") + "/";

    const QString path = exportExcel(nullptr, { layoutArchive() }, settings);

    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).absolutePath() + "/", settings.dataDir);
    QVERIFY2(QRegularExpression("^\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.xlsx$")
                 .match(QFileInfo(path).fileName())
                 .hasMatch(),
        qPrintable(path));
    QCOMPARE(opened, QList<QUrl>({ QUrl::fromLocalFile(path) }));
}

// A regular file where the data directory should be: neither the folder nor
// the workbook can be created.
void TestExcelExport::unwritableWorkbookIsReportedAndNotOpened()
{
    ScriptedPrompt prompts;
    QList<QUrl> opened;
    setViewerOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings;
    settings.dataDir = blocker.fileName() + "/data/";

    QCOMPARE(exportExcel(nullptr, { layoutArchive() }, settings), QString());

    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().kind, ScriptedPrompt::Information);
    QCOMPARE(prompts.shown.first().title, QString());
    QVERIFY2(QRegularExpression(QStringLiteral("^无法写入文件 %1/data/[0-9_ ]+\\.xlsx：Not a directory$")
                                    .arg(QRegularExpression::escape(blocker.fileName())))
                 .match(prompts.shown.first().text)
                 .hasMatch(),
        qPrintable(prompts.shown.first().text));
    QVERIFY(opened.isEmpty());
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
