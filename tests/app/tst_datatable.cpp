// The readings table: rows and cells, the clicked-reading labels, the
// statistics buttons and the table menu's copy, delete and mark actions.
#include "archivedocument.h"
#include "datatable.h"
#include "measurement.h"
#include "navbutton.h"
#include "scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace {

using RowRanges = QList<QPair<int, int>>;

// A fixed time gives every reading a predictable date-and-time cell.
const QDateTime kTime(QDate(2024, 3, 5), QTime(14, 7, 9));

// Unit 1 is shown as "HL" in these tests; other codes seen below are 2, 4, 5 and 7.
MeasureData_T reading(float value, qint8 unit = 1)
{
    MeasureData_T r;
    r.value = value;
    r.unit = unit;
    r.time = kTime;
    return r;
}

// An invalid reading keeps value 0 but carries a text, which the table, labels and clipboard show
// in place of a number.
MeasureData_T invalidReading(const QString &text)
{
    MeasureData_T r = reading(0);
    r.valid = false;
    r.text = text;
    return r;
}

// Readings 101, 102, ... in HL, one second apart.
Measurement_T numbered(int count)
{
    // For count 3: values 101, 102 and 103 at kTime plus 0, 1 and 2 seconds, so table row n shows
    // reading 101 + n.
    Measurement_T m;
    for (int i = 0; i < count; ++i) {
        MeasureData_T r = reading(101 + i);
        r.time = kTime.addSecs(i);
        m.readings.append(r);
    }
    return m;
}

// The values in order, so a test can compare what is left after a delete or mark action.
QList<float> values(const Measurement_T &m)
{
    QList<float> out;
    for (const MeasureData_T &r : m.readings)
        out.append(r.value);
    return out;
}

// The widgets the main window hands to the table, in one parent.
struct TableFixture
{
    // The window owns every widget created below; dataTable is a member declared after them and is
    // destroyed before the window deletes those widgets.
    QWidget window;
    QTableWidget *table = new QTableWidget(&window);
    NavButton *max = new NavButton(&window);
    NavButton *min = new NavButton(&window);
    NavButton *avg = new NavButton(&window);
    NavButton *dev = new NavButton(&window);
    QLabel *value = new QLabel("old", &window);
    QLabel *unit = new QLabel("old", &window);
    QLabel *position = new QLabel("old", &window);
    std::unique_ptr<DataTable> dataTable;

    TableFixture()
    {
        // A fixed size gives the visible rows and scroll range a known extent in the scroll test.
        table->resize(600, 400);
        // Rows never get lower than the header's font needs; with the
        // offscreen platform's large default font that is more than 24.
        QFont small = table->font();
        small.setPixelSize(10);
        table->verticalHeader()->setFont(small);
        // The buttons are passed as max, min, average and deviation tiles, and the labels as
        // value, unit and position, in that order.
        dataTable = std::make_unique<DataTable>(table, DataTable::StatisticsButtons { max, min, avg, dev },
            DataTable::ReadingLabels { value, unit, position });
    }

    // The measurement as the window holds it, current in a document; what the
    // menu action did to it is read back from there.
    ArchiveDocument document;
    // Wraps m in a single archive, opens it so that m is current, runs the action against the
    // document and copies the result back into m. The document is reopened on each call, so
    // earlier changes to it are dropped. The table must already show m, because the selection
    // refers to table rows.
    void menu(Measurement_T &m, int action)
    {
        Archive_T archive;
        archive.measurements = { m };
        document.open({ archive }, QString());
        dataTable->handleTableMenu(&document, action);
        m = *document.currentMeasurement();
    }

    // Selects rows top to bottom across all three columns; each call adds to the current selection
    // rather than replacing it.
    void select(int top, int bottom)
    {
        table->setRangeSelected(QTableWidgetSelectionRange(top, 0, bottom, 2), true);
    }
    // A row without an item reads as an empty string, so empty trailing rows can be compared
    // directly.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

class TestDataTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test; the known clipboard text shows whether a copy wrote anything.
    void init() { QGuiApplication::clipboard()->setText("before"); }

    void startsWithEmptyRows();
    void fillShowsReadingsAndTrailingRows();
    void timeTexts_data();
    void timeTexts();
    void markedRowsAreBlue();
    void withoutMeasurementTableIsEmpty();
    void readingLabels_data();
    void readingLabels();
    void negativeRowChangesNothing();
    void statistics_data();
    void statistics();
    void statisticsBlankWithoutReadings();
    void fillScrollsToTopForAnotherMeasurement();

    void menuShowsOfferedActionsInOrder();
    void menuActionEmitsItsIndex();
    void copyPutsSelectedReadingsOnClipboard();
    void copyTakesRangesInSelectionOrder();
    void copyOfNonNumericReadingIsItsText();
    void deleteSelection_data();
    void deleteSelection();
    void marking();
    void deletesAskFirst_data();
    void deletesAskFirst();
    void deleteMarkedKeepsOrderOfOthers();
    void withoutMeasurementMenuDoesNothing();
};

void TestDataTable::startsWithEmptyRows()
{
    TableFixture f;
    QCOMPARE(f.table->columnCount(), 3);
    // With no measurement the table still shows 64 empty rows of height 25, with widths fixed for
    // the first two columns and the last one stretched.
    QCOMPARE(f.table->rowCount(), 64);
    QCOMPARE(f.table->horizontalHeaderItem(0)->text(), QString("编号"));
    QCOMPARE(f.table->horizontalHeaderItem(1)->text(), QString("日期时间"));
    QCOMPARE(f.table->horizontalHeaderItem(2)->text(), QString("数据"));
    QCOMPARE(f.table->rowHeight(0), 25);
    QCOMPARE(f.table->columnWidth(0), 150);
    QCOMPARE(f.table->columnWidth(1), 200);
    QCOMPARE(f.table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(f.table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(f.table->verticalHeader()->isHidden());
    QVERIFY(f.table->horizontalHeader()->stretchLastSection());
    // CustomContextMenu means the table leaves the right-click menu to its owner.
    QCOMPARE(f.table->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestDataTable::fillShowsReadingsAndTrailingRows()
{
    TableFixture f;
    Measurement_T m;
    // Expected texts: 512.5 shows as "512.5HL"; 1234567 with unit 5 shows as "1.23457e+06HB", six
    // significant digits; the invalid reading shows its text.
    m.readings = { reading(512.5), reading(1234567, 5), invalidReading(" -----") };
    m.readings[2].unit = 4;
    f.dataTable->fillTable(&m);

    // Three readings plus 64 empty rows give 67 rows.
    QCOMPARE(f.table->rowCount(), 67);
    QCOMPARE(f.cell(0, 0), QString("1"));
    QCOMPARE(f.cell(0, 1), QString("2024-03-05 14:07:09"));
    QCOMPARE(f.cell(0, 2), QString("512.5HL"));
    QCOMPARE(f.cell(1, 2), QString("1.23457e+06HB"));
    QCOMPARE(f.cell(2, 0), QString("3"));
    // An unreadable impact as the instrument wrote it, not " -----HV".
    QCOMPARE(f.cell(2, 2), QString("-----"));
    QVERIFY(!f.table->item(3, 0));
    QVERIFY(!f.table->item(66, 2));
    // Rows holding readings are 24 high, while the empty rows after them keep 25.
    QCOMPARE(f.table->rowHeight(0), 24);
    QCOMPARE(f.table->rowHeight(2), 24);
    QCOMPARE(f.table->rowHeight(3), 25);
    QCOMPARE(f.table->rowHeight(66), 25);

    // A refill with fewer readings leaves nothing of the longer one behind.
    m.readings.removeLast();
    m.readings.removeLast();
    // Refilled with one reading: 1 + 64 = 65 rows, and row 1 is an empty row again, with no item
    // and height 25.
    f.dataTable->fillTable(&m);
    QCOMPARE(f.table->rowCount(), 65);
    QVERIFY(!f.table->item(1, 0));
    QCOMPARE(f.table->rowHeight(1), 25);
}

// Times are written as year-month-day hour:minute:second, zero-padded; an invalid QDateTime gives
// an empty cell.
void TestDataTable::timeTexts_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("end of year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                                 << "2024-12-31 23:59:59";
    QTest::newRow("single digits") << QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5)) << "1999-01-02 03:04:05";
    QTest::newRow("leap day midnight") << QDateTime(QDate(2000, 2, 29), QTime(0, 0)) << "2000-02-29 00:00:00";
    QTest::newRow("no time") << QDateTime() << "";
}

void TestDataTable::timeTexts()
{
    QFETCH(QDateTime, time);
    TableFixture f;
    Measurement_T m;
    m.readings = { reading(100) };
    m.readings[0].time = time;
    f.dataTable->fillTable(&m);
    QTEST(f.cell(0, 1), "text");
    f.select(0, 0);
    f.menu(m, DataTable::CopyRows);
    // The second tab-separated field on the clipboard must match the time cell exactly.
    QCOMPARE(QGuiApplication::clipboard()->text().section('\t', 1, 1), f.cell(0, 1));
}

void TestDataTable::markedRowsAreBlue()
{
    TableFixture f;
    Measurement_T m = numbered(3);
    m.readings[1].marked = true;
    f.dataTable->fillTable(&m);
    for (int column = 0; column < 3; ++column) {
        // A marked reading is blue in every column, and its neighbours are not.
        QCOMPARE(f.table->item(1, column)->foreground().color(), QColor(Qt::blue));
        QVERIFY(f.table->item(0, column)->foreground().color() != QColor(Qt::blue));
        QVERIFY(f.table->item(2, column)->foreground().color() != QColor(Qt::blue));
    }
}

void TestDataTable::withoutMeasurementTableIsEmpty()
{
    TableFixture f;
    Measurement_T m = numbered(5);
    f.dataTable->fillTable(&m);
    // Passing nullptr returns the table to 64 empty rows and keeps the header texts.
    f.dataTable->fillTable(nullptr);
    QCOMPARE(f.table->rowCount(), 64);
    QVERIFY(!f.table->item(0, 0));
    QCOMPARE(f.table->horizontalHeaderItem(2)->text(), QString("数据"));
}

void TestDataTable::readingLabels_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("position");

    // Rows holding readings give the value text, the unit and "row/count"; the invalid reading
    // gives its text and its unit. Any row past the readings, down to the last of the 67, gives
    // the placeholders.
    QTest::newRow("first reading") << 0 << "512.5"
                                   << "HL"
                                   << "1/3";
    QTest::newRow("non-numeric reading shows its text") << 1 << "E-1"
                                                        << "HV"
                                                        << "2/3";
    QTest::newRow("large value") << 2 << "1.23457e+06"
                                 << "HB"
                                 << "3/3";
    QTest::newRow("first empty row") << 3 << "---"
                                     << "--"
                                     << "-/-";
    QTest::newRow("last empty row") << 66 << "---"
                                    << "--"
                                    << "-/-";
}

void TestDataTable::readingLabels()
{
    QFETCH(int, row);
    TableFixture f;
    Measurement_T m;
    m.readings = { reading(512.5), invalidReading("E-1"), reading(1234567, 5) };
    m.readings[1].unit = 4;
    f.dataTable->fillTable(&m);

    f.dataTable->showReading(&m, row);
    QTEST(f.value->text(), "value");
    QTEST(f.unit->text(), "unit");
    QTEST(f.position->text(), "position");

    // nullptr resets the labels to the placeholders, whatever the row.
    f.dataTable->showReading(nullptr, 0);
    QCOMPARE(f.value->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("--"));
    QCOMPARE(f.position->text(), QString("-/-"));
}

void TestDataTable::negativeRowChangesNothing()
{
    TableFixture f;
    Measurement_T m = numbered(3);
    // A negative row leaves the "old" texts set by the fixture.
    f.dataTable->showReading(&m, -1);
    QCOMPARE(f.value->text(), QString("old"));
    QCOMPARE(f.unit->text(), QString("old"));
    QCOMPARE(f.position->text(), QString("old"));
}

void TestDataTable::statistics_data()
{
    QTest::addColumn<QList<MeasureData_T>>("readings");
    QTest::addColumn<QStringList>("texts");

    // Tiles read max, min, average and, under "S.Dev", max minus min: for 1, 2 and 4 that gives 4,
    // 1, 7/3 shown as "2.3", and 4 - 1 = 3. The average is always written with one decimal.
    QTest::newRow("valid readings") << QList<MeasureData_T> { reading(1), reading(2), reading(4) }
                                    << QStringList { "4\n最大值", "1\n最小值", "2.3\n平均值", "3\nS.Dev" };
    // The invalid reading is skipped: the average is (450 + 500.4) / 2 = 475.2, and the range is
    // 500.4 - 450 = 50.4.
    QTest::newRow("invalid readings left out") << QList<MeasureData_T> { reading(450), invalidReading("E-1"),
        reading(500.4f) } << QStringList { "500.4\n最大值", "450\n最小值", "475.2\n平均值", "50.4\nS.Dev" };
    // Nothing to count: no figure at all rather than a maximum of 0.
    QTest::newRow("all invalid") << QList<MeasureData_T> { invalidReading("E-1"), invalidReading("---") }
                                 << QStringList { "--\n最大值", "--\n最小值", "--\n平均值", "--\nS.Dev" };
    // Plus and minus infinity and NaN are skipped; 450 and 470 give an average of "460.0", still
    // with its one decimal, and a range of 20.
    QTest::newRow("infinity and NaN left out") << QList<MeasureData_T> {
        reading(qInf()), reading(450), reading(qQNaN()), reading(-qInf()), reading(470)
    } << QStringList { "470\n最大值", "450\n最小值", "460.0\n平均值", "20\nS.Dev" };
    // With no finite reading left, every tile falls back to "--", just as with none at all.
    QTest::newRow("only infinity") << QList<MeasureData_T> { reading(qInf()) }
                                   << QStringList { "--\n最大值", "--\n最小值", "--\n平均值", "--\nS.Dev" };
    // 46.5f - 46.3f is 0.2000008 in float: the range is shown at the readings' tenths.
    QTest::newRow("HRC tenths: range without float noise")
        << QList<MeasureData_T> { reading(46.4f, 2), reading(46.3f, 2), reading(46.5f, 2) }
        << QStringList { "46.5\n最大值", "46.3\n最小值", "46.4\n平均值", "0.2\nS.Dev" };
}

void TestDataTable::statistics()
{
    QFETCH(QList<MeasureData_T>, readings);
    QFETCH(QStringList, texts);
    TableFixture f;
    Measurement_T m;
    m.readings = readings;
    f.dataTable->updateStatisticsButtons(&m);
    QCOMPARE((QStringList { f.max->text(), f.min->text(), f.avg->text(), f.dev->text() }), texts);
}

// The figures of one measurement never stay on the tiles for the next one.
void TestDataTable::statisticsBlankWithoutReadings()
{
    // Two readings, 101 and 102, give a maximum of 102; the blank figures below must replace
    // these.
    TableFixture f;
    Measurement_T m = numbered(2);
    f.dataTable->updateStatisticsButtons(&m);
    QCOMPARE(f.max->text(), QString("102\n最大值"));

    const QStringList blank { "--\n最大值", "--\n最小值", "--\n平均值", "--\nS.Dev" };
    Measurement_T empty;
    f.dataTable->updateStatisticsButtons(&empty);
    QCOMPARE((QStringList { f.max->text(), f.min->text(), f.avg->text(), f.dev->text() }), blank);
    // Figures shown again first, so the nullptr call has something to clear.
    f.dataTable->updateStatisticsButtons(&m);
    f.dataTable->updateStatisticsButtons(nullptr);
    QCOMPARE((QStringList { f.max->text(), f.min->text(), f.avg->text(), f.dev->text() }), blank);
}

// A long measurement scrolled to its end, then a short one: the short one is
// shown from its first row. New readings of the same measurement keep the place.
void TestDataTable::fillScrollsToTopForAnotherMeasurement()
{
    TableFixture f;
    Measurement_T longOne = numbered(300);
    Measurement_T shortOne = numbered(3);
    // 300 readings give a scroll range well above zero; refilling the same measurement, even after
    // a new reading, keeps the scroll position.
    f.dataTable->fillTable(&longOne);
    f.table->scrollToBottom();
    QVERIFY(f.table->verticalScrollBar()->value() > 0);
    longOne.readings.append(reading(7));
    f.dataTable->fillTable(&longOne);
    QVERIFY(f.table->verticalScrollBar()->value() > 0);

    // Filling a different measurement scrolls back to the top, so its row 0 is the first visible
    // row.
    f.dataTable->fillTable(&shortOne);
    QCOMPARE(f.table->verticalScrollBar()->value(), 0);
    QCOMPARE(f.table->rowAt(0), 0);

    f.table->scrollToBottom();
    // The same happens when nullptr is shown in between and the measurement comes back.
    f.dataTable->fillTable(nullptr);
    f.dataTable->fillTable(&shortOne);
    QCOMPARE(f.table->verticalScrollBar()->value(), 0);
}

void TestDataTable::menuShowsOfferedActionsInOrder()
{
    TableFixture f;
    QStringList shown;
    // Separators are written as "|", so the expected list checks their places too.
    for (QAction *action : f.dataTable->menu()->actions())
        shown.append(action->isSeparator() ? QString("|") : action->text());
    QCOMPARE(
        shown, (QStringList { "复制", "删除", "|", "标记", "撤销标记", "撤销全部标记", "删除被标记的数据" }));

    // These two actions exist and have texts, but they are absent from the menu and disabled.
    QCOMPARE(f.dataTable->action(DataTable::MarkLargeError)->text(), QString("标记误差大数据"));
    QCOMPARE(f.dataTable->action(DataTable::MarkOtherType)->text(), QString("标记其他测量类型数据"));
    QVERIFY(!f.dataTable->action(DataTable::MarkLargeError)->isEnabled());
    QVERIFY(!f.dataTable->action(DataTable::MarkOtherType)->isEnabled());
}

void TestDataTable::menuActionEmitsItsIndex()
{
    TableFixture f;
    QSignalSpy spy(f.dataTable.get(), &DataTable::menuActionTriggered);
    // Indices 0, 1 and 4 to 7 are the menu's enabled actions; each trigger emits
    // menuActionTriggered with its own index.
    for (int index : { 0, 1, 4, 5, 6, 7 })
        f.dataTable->action(index)->trigger();
    QCOMPARE(spy.size(), 6);
    QList<int> indices;
    for (const QList<QVariant> &call : spy)
        indices.append(call.at(0).toInt());
    QCOMPARE(indices, (QList<int> { 0, 1, 4, 5, 6, 7 }));
}

void TestDataTable::copyPutsSelectedReadingsOnClipboard()
{
    TableFixture f;
    Measurement_T m = numbered(4);
    m.readings[3].unit = 7;
    f.dataTable->fillTable(&m);
    // Rows 2 to 10 hold readings only at rows 2 and 3 (103 and 104); the empty rows add nothing.
    // Unit 7 shows as "σb".
    f.select(2, 10); // two readings and empty rows
    f.menu(m, DataTable::CopyRows);
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QString("3\t2024-03-05 14:07:11\t103HL\n"
                "4\t2024-03-05 14:07:12\t104σb\n"));
    // Copying leaves the measurement unchanged.
    QCOMPARE(m.readings.size(), 4);
}

void TestDataTable::copyTakesRangesInSelectionOrder()
{
    TableFixture f;
    Measurement_T m = numbered(8);
    f.dataTable->fillTable(&m);
    // Rows 5 to 6 are selected before rows 0 to 1, and the clipboard keeps that order instead of
    // sorting by row.
    f.select(5, 6);
    f.select(0, 1);
    f.menu(m, DataTable::CopyRows);
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QString("6\t2024-03-05 14:07:14\t106HL\n"
                "7\t2024-03-05 14:07:15\t107HL\n"
                "1\t2024-03-05 14:07:09\t101HL\n"
                "2\t2024-03-05 14:07:10\t102HL\n"));
}

// Copied as the table shows it: an unreadable impact pasted elsewhere must
// not turn into a reading of 0, nor an infinity from a file into "inf".
void TestDataTable::copyOfNonNumericReadingIsItsText()
{
    TableFixture f;
    Measurement_T m;
    m.readings = { invalidReading("E-1"), reading(qInf()) };
    f.dataTable->fillTable(&m);
    QCOMPARE(f.cell(0, 2), QString("E-1"));
    // Infinity is shown as "---", not as a number.
    QCOMPARE(f.cell(1, 2), QString("---"));
    f.select(0, 1);
    f.menu(m, DataTable::CopyRows);
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QString("1\t2024-03-05 14:07:09\tE-1\n"
                "2\t2024-03-05 14:07:09\t---\n"));
}

void TestDataTable::deleteSelection_data()
{
    QTest::addColumn<RowRanges>("ranges");
    QTest::addColumn<QList<float>>("left");

    // numbered(10) holds 101 to 110 in rows 0 to 9; rows 1 to 3 remove 102, 103 and 104.
    QTest::newRow("rows 2 to 4 of 10")
        << RowRanges { { 1, 3 } } << QList<float> { 101, 105, 106, 107, 108, 109, 110 };
    // Rows 0 to 73 are every row: 10 readings plus 64 empty rows.
    QTest::newRow("all rows, data and empty") << RowRanges { { 0, 73 } } << QList<float> {};
    QTest::newRow("two ranges top down")
        << RowRanges { { 1, 2 }, { 6, 7 } } << QList<float> { 101, 104, 105, 106, 109, 110 };
    QTest::newRow("two ranges bottom up")
        << RowRanges { { 6, 7 }, { 1, 2 } } << QList<float> { 101, 104, 105, 106, 109, 110 };
    // Rows 8 to 20 take only the last two readings, 109 and 110.
    QTest::newRow("range into the empty rows")
        << RowRanges { { 8, 20 } } << QList<float> { 101, 102, 103, 104, 105, 106, 107, 108 };
    // No reading is selected, so nothing is asked and nothing is removed.
    QTest::newRow("empty rows only") << RowRanges { { 12, 20 } }
                                     << QList<float> { 101, 102, 103, 104, 105, 106, 107, 108, 109, 110 };
}

// Asked first, like the tree's delete; only rows that hold readings count,
// and with none of them selected there is nothing to ask about.
void TestDataTable::deleteSelection()
{
    QFETCH(RowRanges, ranges);
    QFETCH(QList<float>, left);
    TableFixture f;
    ScriptedPrompt prompt;
    prompt.buttons.enqueue(QMessageBox::Yes);
    Measurement_T m = numbered(10);
    f.dataTable->fillTable(&m);
    for (const auto &range : ranges)
        f.select(range.first, range.second);
    // readingsRemoved carries the number of readings deleted.
    QSignalSpy removed(f.dataTable.get(), &DataTable::readingsRemoved);

    f.menu(m, DataTable::DeleteRows);
    QCOMPARE(values(m), left);
    const bool anyDeleted = left.size() < 10;
    QCOMPARE(removed.size(), anyDeleted ? 1 : 0);
    QCOMPARE(prompt.shown.size(), anyDeleted ? 1 : 0);
    if (anyDeleted) {
        QCOMPARE(removed.at(0).at(0).toInt(), 10 - left.size());
        QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::Question);
        QCOMPARE(prompt.shown.at(0).title, QString("数据删除提示"));
        // It says what it deletes.
        QCOMPARE(prompt.shown.at(0).text,
            QString("要从测量“新建测量”中删除 %1 个读数吗？删除后无法恢复。").arg(10 - left.size()));
    }
    // The table is refilled after the action: the remaining readings plus 64 rows, numbered from 1
    // again.
    QCOMPARE(f.table->rowCount(), m.readings.size() + 64);
    if (!m.readings.isEmpty())
        QCOMPARE(f.cell(0, 0), QString("1"));
}

void TestDataTable::marking()
{
    TableFixture f;
    Measurement_T m = numbered(6);
    f.dataTable->fillTable(&m);
    f.select(1, 2);
    // Rows 1 to 2 and 4 to 30 are selected, and rows past the six readings are ignored, so
    // readings 1, 2, 4 and 5 get marked.
    f.select(4, 30);
    f.menu(m, DataTable::MarkRows);
    QList<bool> marks;
    for (const MeasureData_T &r : m.readings)
        marks.append(r.marked);
    QCOMPARE(marks, (QList<bool> { false, true, true, false, true, true }));
    QCOMPARE(f.table->item(4, 2)->foreground().color(), QColor(Qt::blue));

    // Rows 1 and 5 stay marked below, so the earlier selection did not carry over; unmarking
    // touches only rows 2 to 4.
    f.select(2, 4);
    f.menu(m, DataTable::UnmarkRows);
    marks.clear();
    for (const MeasureData_T &r : m.readings)
        marks.append(r.marked);
    QCOMPARE(marks, (QList<bool> { false, true, false, false, false, true }));
    QCOMPARE(f.table->item(1, 0)->foreground().color(), QColor(Qt::blue));
    QVERIFY(f.table->item(4, 0)->foreground().color() != QColor(Qt::blue));

    // UnmarkAll clears every mark, whatever is selected, and the refill drops the blue text.
    f.menu(m, DataTable::UnmarkAll);
    for (const MeasureData_T &r : m.readings)
        QVERIFY(!r.marked);
    QVERIFY(f.table->item(5, 0)->foreground().color() != QColor(Qt::blue));
}

void TestDataTable::deletesAskFirst_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("answer");
    QTest::newRow("delete, no") << int(DataTable::DeleteRows) << int(QMessageBox::No);
    // NoButton stands for the box being closed without an answer.
    QTest::newRow("delete, box closed") << int(DataTable::DeleteRows) << int(QMessageBox::NoButton);
    QTest::newRow("delete marked, no") << int(DataTable::DeleteMarked) << int(QMessageBox::No);
    QTest::newRow("delete marked, box closed") << int(DataTable::DeleteMarked) << int(QMessageBox::NoButton);
}

// Anything but "Yes" deletes nothing.
void TestDataTable::deletesAskFirst()
{
    QFETCH(int, action);
    QFETCH(int, answer);
    TableFixture f;
    ScriptedPrompt prompt;
    prompt.buttons.enqueue(QMessageBox::StandardButton(answer));
    Measurement_T m = numbered(4);
    m.readings[1].marked = true;
    f.dataTable->fillTable(&m);
    f.select(0, 2);
    QSignalSpy removed(f.dataTable.get(), &DataTable::readingsRemoved);
    f.menu(m, action);
    // Any answer but Yes leaves all four readings in place and emits no signal, yet the question
    // was asked once.
    QCOMPARE(values(m), (QList<float> { 101, 102, 103, 104 }));
    QCOMPARE(removed.size(), 0);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::Question);

    // Nothing marked: "delete marked" has nothing to ask about.
    m.readings[1].marked = false;
    // No reading is marked, so no second question is asked and the count of shown prompts stays at
    // one.
    f.menu(m, DataTable::DeleteMarked);
    QCOMPARE(prompt.shown.size(), 1);
}

void TestDataTable::deleteMarkedKeepsOrderOfOthers()
{
    TableFixture f;
    ScriptedPrompt prompt;
    prompt.buttons.enqueue(QMessageBox::Yes);
    Measurement_T m = numbered(6);
    m.readings[0].marked = true;
    m.readings[3].marked = true;
    m.readings[5].marked = true;
    f.dataTable->fillTable(&m);
    QSignalSpy removed(f.dataTable.get(), &DataTable::readingsRemoved);
    // Readings 0, 3 and 5 (101, 104 and 106) are removed, and the rest keep their order.
    f.menu(m, DataTable::DeleteMarked);
    QCOMPARE(values(m), (QList<float> { 102, 103, 105 }));
    // Three readings left plus 64 empty rows gives 67, with 105 now in row 2.
    QCOMPARE(f.table->rowCount(), 67);
    QCOMPARE(f.cell(2, 2), QString("105HL"));
    QCOMPARE(removed.size(), 1);
}

void TestDataTable::withoutMeasurementMenuDoesNothing()
{
    TableFixture f;
    ScriptedPrompt prompt;
    Measurement_T m = numbered(3);
    f.dataTable->fillTable(&m);
    f.select(0, 2);
    QSignalSpy removed(f.dataTable.get(), &DataTable::readingsRemoved);
    // A document with nothing opened has no current measurement, so none of the eight actions may
    // copy, delete or prompt; no answer is queued.
    ArchiveDocument nothingCurrent;
    for (int index = 0; index < 8; ++index)
        f.dataTable->handleTableMenu(&nothingCurrent, index);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QCOMPARE(removed.size(), 0);
    QCOMPARE(f.cell(0, 0), QString("1"));
    // The disabled candidates and unknown indices do nothing either.
    for (int index : { 2, 3, 8, -1 })
        f.menu(m, index);
    QCOMPARE(m.readings.size(), 3);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
}

QTEST_MAIN(TestDataTable)
#include "tst_datatable.moc"
