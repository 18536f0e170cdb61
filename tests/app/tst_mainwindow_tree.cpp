// The archive tree: what it shows, how selections make a measurement current,
// and the operations on archives and measurements. After every change the
// current measurement must be one of the model's measurements or null.
#include "codetables.h"
#include "datfile.h"
#include "mainwindowdriver.h"
#include "recordcodec.h"
#include "scriptedprompt.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindowTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void insert_data();
    void insert();
    void moveUp_data();
    void moveUp();
    void deleteEntry_data();
    void deleteEntry();
    void deleteArchiveHoldingCurrentMeasurement();
    void rename_data();
    void rename();
    void newArchive_data();
    void newArchive();
    void properties_data();
    void properties();
    void treeMenu();
    void synchroniseSettings();
    void synchronisePictures_data();
    void synchronisePictures();
    void synchronisePicturesKeepsPictureOnBadData();
    void liveReadingsGoWhereMadeForThem_data();
    void liveReadingsGoWhereMadeForThem();
    void liveReadingOfAnotherUnitStartsMeasurement();
    void liveReadingsKeepTheTreeWhereTheUserLooks();
    void liveMeasurementTakesInstrumentSettings_data();
    void liveMeasurementTakesInstrumentSettings();
    void statisticsBelongToWhatIsSelected();
    void settingsPanelSaysWhoseSettings();
    void downloadsKeepCurrentMeasurement();
    void undecodableDownloadIsIgnored();
    void viewSwitch();

private:
    // The default archive, then "X" with the measurements A, B and C.
    void addArchiveX(MainWindow *window);

    QTemporaryDir workDir;
    QString previousDir;
    ScriptedPrompt *prompt = nullptr;
};

namespace {

const QString kDefaultTree = QStringLiteral("新建档案[新建测量]");
const QString kTreeWithX = QStringLiteral("新建档案[新建测量]|X[A,B,C]");

Archive_T makeArchive(const QString &name, const QStringList &measurementNames)
{
    Archive_T archive;
    archive.name = name;
    for (const QString &measurementName : measurementNames) {
        Measurement_T measurement;
        measurement.name = measurementName;
        measurement.material = 3;
        measurement.scaleKind = 1;
        measurement.impactDevice = 2;
        measurement.impactDirection = 4;
        measurement.unit = 5;
        measurement.upperLimit = 600;
        measurement.lowerLimit = 200;
        archive.measurements.append(measurement);
    }
    return archive;
}

// A live reading in HB, the unit of makeArchive's measurements (HL: unit 1).
MeasureData_T reading(float value, qint8 unit = 5)
{
    MeasureData_T data;
    data.value = value;
    data.unit = unit;
    data.time = QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10));
    return data;
}

QTableWidget *table(const QWidget &window)
{
    return driver::widget<QTableWidget>(window, "tableWidget");
}

void selectPosition(const QWidget &window, int archiveIndex, int measurementIndex)
{
    if (archiveIndex < 0)
        driver::clearSelection(window);
    else
        driver::selectItem(window, archiveIndex, measurementIndex);
}

// A tree button's table: where the selection starts (archive and measurement
// index, -1 for none), then the tree, the selected row and the current
// measurement after the click.
void addStartColumns()
{
    QTest::addColumn<int>("archive");
    QTest::addColumn<int>("measurement");
}

void addOutcomeColumns()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("current");
}

void compareOutcome(const MainWindow &window)
{
    QFETCH(QString, tree);
    QCOMPARE(driver::treeText(window), tree);
    QFETCH(QString, selected);
    QCOMPARE(driver::selectedPosition(window), selected);
    QFETCH(QString, current);
    QCOMPARE(driver::currentPosition(window), current);
}

} // namespace

void TestMainWindowTree::init()
{
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    prompt = new ScriptedPrompt;
}

void TestMainWindowTree::cleanup()
{
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
}

void TestMainWindowTree::addArchiveX(MainWindow *window)
{
    window->handleReadFromDev(encodeArchive(makeArchive(QStringLiteral("X"), { "A", "B", "C" })));
    QCOMPARE(driver::treeText(*window), kTreeWithX);
}

void TestMainWindowTree::startState()
{
    MainWindow window;
    QCOMPARE(driver::treeText(window), kDefaultTree);
    QCOMPARE(driver::tree(window)->headerItem()->text(0), QStringLiteral("HTZ-710 PC"));
    QCOMPARE(driver::selectedPosition(window), QStringLiteral("0/0"));
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    QCOMPARE(window.currentMeasurementData()->readings.size(), 0);
    QCOMPARE(table(window)->rowCount(), 64);
    QCOMPARE(window.windowTitle(), QStringLiteral("HTZ-710 Leeb Hardness Tester"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(prompt->shown.size(), 0);
}

void TestMainWindowTree::insert_data()
{
    addStartColumns();
    addOutcomeColumns();
    QTest::newRow("measurement selected: nothing") << 1 << 1 << kTreeWithX << "1/1"
                                                   << "1/1";
    QTest::newRow("archive selected: new measurement") << 1 << -1 << "新建档案[新建测量]|X[A,B,C,新建测量]"
                                                       << "1/3"
                                                       << "1/3";
    QTest::newRow("nothing selected: new archive") << -1 << -1 << "新建档案[新建测量]|X[A,B,C]|新建档案[]"
                                                   << "2"
                                                   << "null";
}

void TestMainWindowTree::insert()
{
    QFETCH(int, archive);
    QFETCH(int, measurement);
    MainWindow window;
    addArchiveX(&window);
    selectPosition(window, archive, measurement);

    driver::click(window, "pushButton_insert");
    compareOutcome(window);
    QCOMPARE(prompt->shown.size(), 0);
}

void TestMainWindowTree::moveUp_data()
{
    addStartColumns();
    addOutcomeColumns();
    QTest::newRow("first measurement stays, nothing selected") << 1 << 0 << kTreeWithX << ""
                                                               << "1/0";
    QTest::newRow("third measurement: selection stays on the row") << 1 << 2 << "新建档案[新建测量]|X[A,C,B]"
                                                                   << "1/2"
                                                                   << "1/2";
    QTest::newRow("second archive") << 1 << -1 << "X[A,B,C]|新建档案[新建测量]"
                                    << "1"
                                    << "null";
    QTest::newRow("first archive stays") << 0 << -1 << kTreeWithX << ""
                                         << "null";
    QTest::newRow("nothing selected") << -1 << -1 << kTreeWithX << ""
                                      << "0/0";
}

void TestMainWindowTree::moveUp()
{
    QFETCH(int, archive);
    QFETCH(int, measurement);
    MainWindow window;
    addArchiveX(&window);
    selectPosition(window, archive, measurement);

    driver::click(window, "pushButton_mov_up");
    compareOutcome(window);
}

void TestMainWindowTree::deleteEntry_data()
{
    addStartColumns();
    QTest::addColumn<int>("answer");
    addOutcomeColumns();
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<QString>("status");
    const QString measurementB = QStringLiteral("要删除测量“B”（0 个读数）吗？删除后无法恢复。");
    QTest::newRow("measurement, yes") << 1 << 1 << int(QMessageBox::Yes) << "新建档案[新建测量]|X[A,C]"
                                      << ""
                                      << "null" << measurementB << QStringLiteral("已删除测量“B”");
    QTest::newRow("archive, yes") << 1 << -1 << int(QMessageBox::Yes) << kDefaultTree << ""
                                  << "null"
                                  << QStringLiteral("要删除档案“X”及其中的 3 个测量吗？删除后无法恢复。")
                                  << QStringLiteral("已删除档案“X”");
    QTest::newRow("measurement, no") << 1 << 1 << int(QMessageBox::No) << kTreeWithX << "1/1"
                                     << "1/1" << measurementB << QString();
    QTest::newRow("box closed") << 1 << 1 << int(QMessageBox::NoButton) << kTreeWithX << "1/1"
                                << "1/1" << measurementB << QString();
    QTest::newRow("nothing selected: nothing to ask about")
        << -1 << -1 << int(QMessageBox::Yes) << kTreeWithX << ""
        << "0/0" << QString() << QString();
}

void TestMainWindowTree::deleteEntry()
{
    QFETCH(int, archive);
    QFETCH(int, measurement);
    QFETCH(int, answer);
    MainWindow window;
    addArchiveX(&window);
    selectPosition(window, archive, measurement);
    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));

    QFETCH(QString, question);
    QFETCH(QString, status);
    auto *statusLine = driver::widget<QLabel>(window, "label");
    statusLine->clear();
    driver::click(window, "pushButton_delete");
    QCOMPARE(prompt->shown.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Question);
        QCOMPARE(prompt->shown[0].title, QStringLiteral("数据删除提示"));
        QCOMPARE(prompt->shown[0].text, question);
    }
    QCOMPARE(statusLine->text(), status);
    compareOutcome(window);
}

// The tree's current item can be an archive while one of its measurements is
// still current (the item changed without a selection notice); deleting the
// archive must not leave the pointer behind.
void TestMainWindowTree::deleteArchiveHoldingCurrentMeasurement()
{
    MainWindow window;
    addArchiveX(&window);
    driver::selectItem(window, 1, 2);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("1/2"));
    {
        const QSignalBlocker quiet(driver::tree(window));
        driver::tree(window)->setCurrentItem(driver::tree(window)->topLevelItem(1));
    }
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_delete");
    QCOMPARE(driver::treeText(window), kDefaultTree);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("null"));
    window.handleUpdateLiveData(reading(450));
    QCOMPARE(window.archiveList()[0].measurements[0].readings.size(), 0);
}

void TestMainWindowTree::rename_data()
{
    QTest::addColumn<int>("archive");
    QTest::addColumn<int>("measurement");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("selected");
    QTest::newRow("measurement") << 1 << 1 << "pushButton"
                                 << "B2"
                                 << "新建档案[新建测量]|X[A,B2,C]"
                                 << "1/1";
    QTest::newRow("archive") << 1 << -1 << "pushButton"
                             << "B2"
                             << "新建档案[新建测量]|B2[A,B,C]"
                             << "1";
    QTest::newRow("cancelled") << 1 << 1 << "pushButton_2"
                               << "B2" << kTreeWithX << "1/1";
    // A blank row in the tree, a sheet named "_" in the workbook: refused.
    QTest::newRow("blank archive name") << 1 << -1 << "pushButton"
                                        << "  " << kTreeWithX << "1";
    QTest::newRow("empty measurement name") << 1 << 1 << "pushButton"
                                            << "" << kTreeWithX << "1/1";
}

void TestMainWindowTree::rename()
{
    QFETCH(int, archive);
    QFETCH(int, measurement);
    QFETCH(QString, button);
    QFETCH(QString, typed);
    MainWindow window;
    addArchiveX(&window);
    driver::selectItem(window, archive, measurement);
    const QString before = driver::tree(window)->currentItem()->text(0);

    QString shownText;
    driver::onNextDialog([&](QDialog *dialog) {
        shownText = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text();
        driver::fillAndClick(dialog, typed, button.toLatin1().constData());
    });
    driver::click(window, "pushButton_rename");
    QCOMPARE(shownText, before);
    const bool refused = typed.trimmed().isEmpty() && button == "pushButton";
    QCOMPARE(prompt->shown.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(prompt->shown.at(0).text, QStringLiteral("名称不能为空。"));
    QFETCH(QString, tree);
    QCOMPARE(driver::treeText(window), tree);
    QFETCH(QString, selected);
    QCOMPARE(driver::selectedPosition(window), selected);
    QCOMPARE(driver::currentPosition(window), QString(measurement == 1 ? "1/1" : "null"));
}

void TestMainWindowTree::newArchive_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("typed");
    addOutcomeColumns();
    QTest::newRow("confirmed") << true << "Batch 7"
                               << "新建档案[新建测量]|Batch 7[]"
                               << "1"
                               << "null";
    QTest::newRow("closed") << false << "Batch 7" << kDefaultTree << "0/0"
                            << "0/0";
    QTest::newRow("blank name refused") << true << " " << kDefaultTree << "0/0"
                                        << "0/0";
}

void TestMainWindowTree::newArchive()
{
    QFETCH(bool, confirm);
    QFETCH(QString, typed);
    MainWindow window;
    QString title;
    QString proposedName;
    driver::onNextDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        proposedName = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->text();
        if (confirm)
            driver::fillAndClick(dialog, typed, "pushButton");
        else
            dialog->reject();
    });
    driver::click(window, "pushButton_new");
    QCOMPARE(title, QStringLiteral("新建档案"));
    QCOMPARE(proposedName, QStringLiteral("新建档案"));
    compareOutcome(window);
}

void TestMainWindowTree::properties_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("measurement");
    QTest::newRow("menu, measurement") << false << 1;
    QTest::newRow("menu, archive") << false << -1;
    QTest::newRow("double click, measurement") << true << 1;
    QTest::newRow("double click, archive") << true << -1;
}

void TestMainWindowTree::properties()
{
    QFETCH(bool, doubleClick);
    QFETCH(int, measurement);
    MainWindow window;
    addArchiveX(&window);
    driver::selectItem(window, 1, measurement);
    const Archive_T &x = window.archiveList()[1];
    const QString expected = measurement < 0 ? x.summaryText() : x.measurements[measurement].summaryText();

    if (doubleClick) {
        QTreeWidget *tree = driver::tree(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect rect = tree->visualItemRect(tree->currentItem());
        // The view takes a double click only on the item the button went down on.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
        window.handle_tree_view_menu_clicked(6);
    }
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown[0].title, QStringLiteral("info"));
    QCOMPARE(prompt->shown[0].text, expected);
    QCOMPARE(driver::currentPosition(window), QString(measurement < 0 ? "null" : "1/1"));
}

void TestMainWindowTree::treeMenu()
{
    MainWindow window;
    QMenu *menu = nullptr;
    for (QMenu *candidate : window.findChildren<QMenu *>()) {
        if (!candidate->actions().isEmpty()
            && candidate->actions().first()->text() == QStringLiteral("新建档案"))
            menu = candidate;
    }
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
        QStringList({ "新建档案", "新建测量", "删除", "上移", "同步信息到测量", "重命名", "-", "属性", "保存",
            "打开", "导出excel文件", "导出PDF", "同步图片数据" }));

    // Entry 1 runs the insert: a selected archive gets a new measurement.
    driver::selectItem(window, 0);
    menu->actions().at(1)->trigger();
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量,新建测量]"));
    // Entry 11 with an empty picture buffer says so.
    menu->actions().at(12)->trigger();
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].text, QStringLiteral("缓冲区没有数据，请先从设备上读取。"));
}

// The settings last read from the instrument replace the measurement's codes
// and limits, and the views show the new unit. Before any were read there is
// nothing to take: the measurement keeps its own.
void TestMainWindowTree::synchroniseSettings()
{
    MainWindow window;
    addArchiveX(&window);
    driver::selectItem(window, 1);
    window.handle_tree_view_menu_clicked(4);
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].title, QString());
    QCOMPARE(prompt->shown[0].text, QStringLiteral("请选择需要同步的list数据"));

    driver::selectItem(window, 1, 2);
    window.handle_tree_view_menu_clicked(4);
    const Measurement_T &c = window.archiveList()[1].measurements[2];
    QCOMPARE(c.unit, quint8(5));
    QCOMPARE(c.upperLimit, 600.0);
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].title, QString());
    QCOMPARE(prompt->shown[1].text,
        QStringLiteral("还没有从设备读取设置，没有可同步的信息。请先连接设备并点击“读取设置”。"));

    // Material 2, device 1, direction 3, 7 impacts, unit 1 (HL), hardness, limits 650 and 300.
    window.handleUpdateSetting(QByteArray::fromHex("000201030701010000196400000bb8"));
    window.handle_tree_view_menu_clicked(4);
    const Measurement_T &synced = window.archiveList()[1].measurements[2];
    QCOMPARE(QList<int>({ synced.material, synced.scaleKind, synced.impactDevice, synced.impactDirection,
                 synced.unit }),
        QList<int>({ 2, 1, 1, 3, 1 }));
    QCOMPARE(synced.upperLimit, 650.0);
    QCOMPARE(synced.lowerLimit, 300.0);
    QCOMPARE(window.archiveList()[1].measurements[1].unit, quint8(5));
    QCOMPARE(prompt->shown.size(), 3);
    QCOMPARE(prompt->shown[2].title, QStringLiteral("同步完成"));
    QCOMPARE(prompt->shown[2].text, synced.summaryText());
    QCOMPARE(driver::widget<QLabel>(window, "label_value2")->text(), QStringLiteral("HL"));
}

void TestMainWindowTree::synchronisePictures_data()
{
    QTest::addColumn<int>("measurement"); // selected in archive "P"; -1 the archive
    QTest::addColumn<int>("answer");
    QTest::addColumn<QSize>("size12"); // picture sizes of "12", "012" and "3" afterwards
    QTest::addColumn<QSize>("size012");
    QTest::addColumn<QSize>("size3");
    const QSize none(0, 0);
    QTest::addColumn<QString>("report"); // what the window says afterwards
    QTest::newRow("archive, yes") << -1 << int(QMessageBox::Yes) << QSize(12, 4) << none << QSize(3, 5)
                                  << QStringLiteral("图片同步完成");
    QTest::newRow("archive, no") << -1 << int(QMessageBox::No) << none << none << none << QString();
    QTest::newRow("measurement, yes")
        << 0 << int(QMessageBox::Yes) << none << none << none
        << QStringLiteral("没有同步任何图片。\n请先在列表中选择一个档案：图片同步到它的测量中。");
}

// Pictures are matched by the decimal text of their number: "12" takes
// picture 12, "012" takes none.
void TestMainWindowTree::synchronisePictures()
{
    QFETCH(int, measurement);
    QFETCH(int, answer);
    MainWindow window;
    window.handleReadFromDev(encodeArchive(makeArchive(QStringLiteral("P"), { "12", "012", "3" })));
    window.setPictureBuffer(
        { driver::bmpBytes(QSize(3, 5), Qt::red), driver::bmpBytes(QSize(12, 4), Qt::blue) }, { 3, 12 });
    driver::selectItem(window, 1, measurement);
    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));

    window.handle_tree_view_menu_clicked(11);
    const QList<Measurement_T> &measurements = window.archiveList()[1].measurements;
    QFETCH(QSize, size12);
    QCOMPARE(measurements[0].picture.size(), size12);
    QFETCH(QSize, size012);
    QCOMPARE(measurements[1].picture.size(), size012);
    QFETCH(QSize, size3);
    QCOMPARE(measurements[2].picture.size(), size3);
    if (answer == QMessageBox::Yes) {
        QCOMPARE(measurements[0].picture.isNull(), measurement >= 0);
        if (!measurements[0].picture.isNull())
            QCOMPARE(measurements[0].picture.toImage().pixelColor(0, 0), QColor(Qt::blue));
    }
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown[0].text,
        QStringLiteral("同步图片会根据编号名字同步，如果已存在数据则覆盖，是否继续？"));
    QFETCH(QString, report);
    QCOMPARE(prompt->shown.size(), report.isEmpty() ? 1 : 2);
    if (!report.isEmpty())
        QCOMPARE(prompt->shown[1].text, report);
    QCOMPARE(
        driver::selectedPosition(window), QString(measurement < 0 || answer != QMessageBox::Yes ? "1" : ""));
    QVERIFY(driver::currentPosition(window) != QStringLiteral("dangling"));
}

// A buffered picture that does not decode leaves the measurement's own
// picture, and the window says that nothing was synchronised and why.
void TestMainWindowTree::synchronisePicturesKeepsPictureOnBadData()
{
    MainWindow window;
    Archive_T archive = makeArchive(QStringLiteral("P"), { "12" });
    QImage own(7, 7, QImage::Format_RGB32);
    own.fill(Qt::green);
    archive.measurements[0].picture = QPixmap::fromImage(own);
    window.handleReadFromDev(encodeArchive(archive));
    window.setPictureBuffer({ QByteArray("BM not really a bitmap") }, { 12 });
    driver::selectItem(window, 1);
    prompt->buttons.enqueue(QMessageBox::Yes);

    window.handle_tree_view_menu_clicked(11);
    const QPixmap kept = window.archiveList()[1].measurements[0].picture;
    QCOMPARE(kept.size(), QSize(7, 7));
    QCOMPARE(kept.toImage().pixelColor(3, 3), QColor(Qt::green));
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].text,
        QStringLiteral("没有同步任何图片。\n1 张图片无法读取，对应测量的图片没有改变。"));
}

void TestMainWindowTree::liveReadingsGoWhereMadeForThem_data()
{
    // "a/m", "a", "-" (nothing, after deleting 1/1), "a+" (a measurement made in archive a)
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("firstIntoDefault"); // a reading went into 新建测量 before
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("into"); // where the two readings are
    QTest::addColumn<QString>("status");
    const QString live = QStringLiteral("实时测量 2024-06-07 08:09:10");
    const QString withLive = "新建档案[新建测量]|X[A,B,C," + live + "]";
    QTest::newRow("a downloaded record selected: not into it") << "1/0" << false << withLive << "1/0"
                                                               << "1/3"
                                                               << "实时读数 460HB 已记入“" + live + "”";
    QTest::newRow("an archive selected: a live measurement there, not selected")
        << "1" << false << withLive << "1"
        << "1/3"
        << "实时读数 460HB 已记入“" + live + "”";
    QTest::newRow("nothing selected (after a deletion): into the last archive")
        << "-" << false << "新建档案[新建测量]|X[A,C," + live + "]"
        << ""
        << "1/2"
        << "实时读数 460HB 已记入“" + live + "”";
    QTest::newRow("the measurement the window started with")
        << "0/0" << false << kTreeWithX << "0/0"
        << "0/0" << QStringLiteral("实时读数 460HB 已记入“新建测量”");
    QTest::newRow("a measurement the user made")
        << "1+" << false << QStringLiteral("新建档案[新建测量]|X[A,B,C,新建测量]") << "1/3"
        << "1/3" << QStringLiteral("实时读数 460HB 已记入“新建测量”");
    QTest::newRow("a record selected after readings went into 新建测量: they go on there")
        << "1/2" << true << kTreeWithX << "1/2"
        << "0/0" << QStringLiteral("实时读数 460HB 已记入“新建测量”");
}

// Records downloaded from the instrument are what it stored: a live reading
// never joins one. Readings go into the measurement made for them, else the
// one the last reading went into, else a new live measurement, which is shown
// in the tree and named on the status line but does not take the selection.
void TestMainWindowTree::liveReadingsGoWhereMadeForThem()
{
    QFETCH(QString, start);
    QFETCH(bool, firstIntoDefault);
    QFETCH(QString, tree);
    QFETCH(QString, selected);
    QFETCH(QString, into);
    QFETCH(QString, status);
    MainWindow window;
    addArchiveX(&window);
    int firstReadings = 0;
    if (firstIntoDefault) {
        window.handleUpdateLiveData(reading(440));
        firstReadings = 1;
    }
    if (start == "-") {
        driver::selectItem(window, 1, 1);
        prompt->buttons.enqueue(QMessageBox::Yes);
        driver::click(window, "pushButton_delete");
    } else if (start.endsWith('+')) {
        driver::selectItem(window, start.left(1).toInt());
        driver::click(window, "pushButton_insert");
    } else {
        driver::selectItem(window, start.section('/', 0, 0).toInt(),
            start.contains('/') ? start.section('/', 1, 1).toInt() : -1);
    }
    const QString current = driver::currentPosition(window);

    window.handleUpdateLiveData(reading(452));
    window.handleUpdateLiveData(reading(460));

    QCOMPARE(driver::treeText(window), tree);
    QCOMPARE(driver::selectedPosition(window), selected);
    QCOMPARE(driver::currentPosition(window), current);
    for (int m = 0; m < 3; ++m)
        QCOMPARE(window.archiveList()[1].measurements[m].readings.size(),
            into == "1/" + QString::number(m) ? 2 : 0);
    const Measurement_T &target
        = window.archiveList()[into.section('/', 0, 0).toInt()].measurements[into.section('/', 1, 1).toInt()];
    QCOMPARE(target.readings.size(), firstReadings + 2);
    QCOMPARE(target.readings[firstReadings].value, 452.0f);
    QCOMPARE(target.readings[firstReadings + 1].value, 460.0f);
    QCOMPARE(int(target.unit), 5);
    QVERIFY2(driver::widget<QLabel>(window, "label")->text().startsWith(status),
        qPrintable(driver::widget<QLabel>(window, "label")->text()));
    // The views show the selection: the readings only when they went into it.
    if (into == selected)
        QTRY_COMPARE(driver::widget<QLabel>(window, "label_value")->text(), QStringLiteral("456.0"));
}

// 新建测量 takes HV readings; ten HL readings must not join it (its average
// would mix both units): the first one starts a measurement of its own in the
// same archive, which takes the rest; the selection and the settings panel
// stay as they were, and the status line says where the readings went.
void TestMainWindowTree::liveReadingOfAnotherUnitStartsMeasurement()
{
    MainWindow window;
    driver::selectItem(window, 0, 0);
    window.handleUpdateLiveData(reading(404, 4));
    // An edit in the settings panel, not yet written to the instrument.
    auto *upper = driver::widget<QDoubleSpinBox>(window, "SpinBox_Hi");
    upper->setValue(555);
    for (int i = 0; i < 10; ++i)
        window.handleUpdateLiveData(reading(500 + i, 1));

    const QList<Measurement_T> &measurements = window.archiveList()[0].measurements;
    QCOMPARE(measurements.size(), 2);
    QCOMPARE(measurements[0].readings.size(), 1);
    QCOMPARE(int(measurements[0].unit), 4);
    QCOMPARE(measurements[1].name, QStringLiteral("实时测量 2024-06-07 08:09:10"));
    QCOMPARE(int(measurements[1].unit), 1);
    QCOMPARE(measurements[1].readings.size(), 10);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    QCOMPARE(driver::selectedPosition(window), QStringLiteral("0/0"));
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量,实时测量 2024-06-07 08:09:10]"));
    QCOMPARE(upper->value(), 555.0);
    QTRY_COMPARE(driver::widget<QLabel>(window, "label_value")->text(), QStringLiteral("404.0"));
    QCOMPARE(driver::widget<QLabel>(window, "label_value2")->text(), QStringLiteral("HV"));
    QCOMPARE(driver::widget<QLabel>(window, "label")->text(),
        QStringLiteral("实时读数 509HL 已记入“实时测量 2024-06-07 08:09:10”"));

    // An HV reading joins the selected HV measurement again.
    window.handleUpdateLiveData(reading(410, 4));
    QCOMPARE(window.archiveList()[0].measurements.size(), 2);
    QCOMPARE(window.archiveList()[0].measurements[0].readings.size(), 2);
}

// The user scrolled the tree away from the selected record to look at archive
// 30; a live reading starts a measurement in the record's archive, above the
// rows in view. Those rows stay in view, the selection stays on the record.
void TestMainWindowTree::liveReadingsKeepTheTreeWhereTheUserLooks()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 40; ++i)
        window.handleReadFromDev(encodeArchive(makeArchive(QString::number(i), { "m" })));
    driver::selectItem(window, 1, 0);
    QTreeWidget *tree = driver::tree(window);
    tree->scrollToItem(tree->topLevelItem(30), QAbstractItemView::PositionAtTop);
    QCOMPARE(tree->itemAt(0, 0), tree->topLevelItem(30));

    window.handleUpdateLiveData(reading(452));

    QCOMPARE(window.archiveList()[1].measurements.size(), 2);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QCOMPARE(tree->itemAt(0, 0), tree->topLevelItem(30));
    QCOMPARE(driver::selectedPosition(window), QStringLiteral("1/0"));
}

void TestMainWindowTree::liveMeasurementTakesInstrumentSettings_data()
{
    QTest::addColumn<bool>("settingsRead");
    QTest::addColumn<int>("unit"); // of the live reading
    QTest::addColumn<QString>("summary"); // the measurement's settings after it
    // The instrument's settings: alloy tool steel, D probe, horizontal, HL, 650 to 300.
    QTest::newRow("the instrument's unit") << true << 1 << "硬度制 合金工具钢 HL D型探头 水平 650 300";
    QTest::newRow("another unit: settings changed since") << true << 2 << "硬度制  HRC   0 0";
    QTest::newRow("settings never read") << false << 1 << "硬度制  HL   0 0";
}

// A live measurement states the settings it was taken with, so that its report
// and the settings panel do: the instrument's settings as last read, when they
// belong to the reading's unit.
void TestMainWindowTree::liveMeasurementTakesInstrumentSettings()
{
    QFETCH(bool, settingsRead);
    QFETCH(int, unit);
    QFETCH(QString, summary);
    MainWindow window;
    if (settingsRead)
        window.handleUpdateSetting(QByteArray::fromHex("000201030701010000196400000bb8"));
    addArchiveX(&window);
    driver::selectItem(window, 1, 0);
    window.handleUpdateLiveData(reading(500, qint8(unit)));
    driver::selectItem(window, 0, 0); // the empty measurement the window started with
    window.handleUpdateLiveData(reading(501, qint8(unit)));

    for (const Measurement_T &live :
        { window.archiveList()[1].measurements[3], window.archiveList()[0].measurements[0] }) {
        const CodeTables codes;
        const QString shown = QStringList { codes.scaleKindName(live.scaleKind),
            codes.materialName(live.material, live.unit), codes.unitName(live.unit),
            codes.impactDeviceName(live.impactDevice), codes.directionName(live.impactDirection),
            QString::number(live.upperLimit), QString::number(live.lowerLimit) }
                                  .join(' ');
        QCOMPARE(shown, summary);
    }
    // The panel shows the selected live measurement's settings.
    QCOMPARE(driver::widget<QAbstractButton>(window, "pushButton_hardrank_unit")->text().trimmed(),
        CodeTables().unitName(quint8(unit)));
}

// The four tiles and the value, unit and count labels show the selected
// measurement, whatever was shown before: an archive, an empty measurement,
// one with only unreadable impacts, one whose readings were all deleted, and
// the first measurement of a file just opened.
void TestMainWindowTree::statisticsBelongToWhatIsSelected()
{
    MainWindow window;
    Archive_T archive = makeArchive(QStringLiteral("X"), { "full", "empty", "unreadable" });
    for (float value : { 400.0f, 420.0f, 410.0f })
        archive.measurements[0].readings.append(reading(value));
    MeasureData_T unreadable = reading(0);
    unreadable.valid = false;
    unreadable.text = QStringLiteral(" -----");
    archive.measurements[2].readings = { unreadable, unreadable };
    window.handleReadFromDev(encodeArchive(archive));

    const auto shown = [&window] {
        QStringList texts;
        for (const char *name : { "pushButton_max", "pushButton_min", "pushButton_avg", "pushButton_dev" })
            texts << driver::widget<QAbstractButton>(window, name)->text().section(QLatin1Char('\n'), 0, 0);
        for (const char *name : { "label_value", "label_value2", "label_test_time" })
            texts << driver::widget<QLabel>(window, name)->text();
        return texts.join(QLatin1Char(' '));
    };
    const QString full = QStringLiteral("420 400 410.0 20 410.0 HB -/3");
    driver::selectItem(window, 1, 0);
    QCOMPARE(shown(), full);
    driver::selectItem(window, 1);
    QCOMPARE(shown(), QStringLiteral("-- -- -- -- --- -- -/-"));
    driver::selectItem(window, 1, 0);
    driver::selectItem(window, 1, 1);
    QCOMPARE(shown(), QStringLiteral("-- -- -- -- --- HB -/0"));
    driver::selectItem(window, 1, 0);
    driver::selectItem(window, 1, 2);
    QCOMPARE(shown(), QStringLiteral("-- -- -- -- --- HB -/2"));

    driver::selectItem(window, 1, 0);
    table(window)->selectAll();
    prompt->buttons.enqueue(QMessageBox::Yes); // the delete question
    window.handleTableMenu(1); // delete
    QCOMPARE(window.archiveList()[1].measurements[0].readings.size(), 0);
    QCOMPARE(
        driver::widget<QLabel>(window, "label")->text(), QStringLiteral("已从测量“full”中删除 3 个读数"));
    QCOMPARE(shown(), QStringLiteral("-- -- -- -- --- HB -/0"));

    Archive_T stored = makeArchive(QStringLiteral("Y"), { "from file" });
    stored.measurements[0].unit = 1;
    stored.measurements[0].readings = { reading(500, 1), reading(510, 1) };
    QVERIFY(writeDatFile(workDir.filePath(QStringLiteral("y.dat")), { stored }));
    driver::selectItem(window, 1, 2);
    prompt->paths.enqueue(workDir.filePath(QStringLiteral("y.dat")));
    prompt->buttons.enqueue(QMessageBox::Yes);
    prompt->buttons.enqueue(QMessageBox::Discard); // the deletion above is unsaved
    driver::click(window, "pushButton_open");
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    QCOMPARE(shown(), QStringLiteral("510 500 505.0 10 505.0 HL -/2"));
}

// The panel follows every change of selection and says whose settings it
// shows; "读取设置" shows the instrument's beside a measurement's readings only
// saying so, and a measurement shows no impact count (the instrument's 7
// stood beside records of 10 or 12 readings).
void TestMainWindowTree::settingsPanelSaysWhoseSettings()
{
    MainWindow window;
    addArchiveX(&window);
    auto *source = driver::widget<QLabel>(window, "label_settings_source");
    auto *count = driver::widget<QSpinBox>(window, "spinBox_times");
    auto *unit = driver::widget<QAbstractButton>(window, "pushButton_hardrank_unit");
    auto *upper = driver::widget<QDoubleSpinBox>(window, "SpinBox_Hi");
    const auto shown = [&] {
        return QStringList { unit->text().trimmed(), QString::number(upper->value()), count->text() }.join(
            ' ');
    };

    driver::selectItem(window, 1, 0);
    QCOMPARE(source->text(), QStringLiteral("设置栏显示的是测量“A”的设置"));
    QCOMPARE(shown(), QStringLiteral("HB 600 --"));

    // The instrument: HL, 650 to 300, 7 impacts.
    window.handleUpdateSetting(QByteArray::fromHex("000201030701010000196400000bb8"));
    QCOMPARE(source->text(), QStringLiteral("设置栏显示的是仪器的设置（最后一次读取的）"));
    QCOMPARE(shown(), QStringLiteral("HL 650 7    次"));

    driver::selectItem(window, 1, 1);
    QCOMPARE(source->text(), QStringLiteral("设置栏显示的是测量“B”的设置"));
    QCOMPARE(shown(), QStringLiteral("HB 600 --"));

    driver::selectItem(window, 1);
    QCOMPARE(source->text(), QStringLiteral("设置栏显示的是仪器的设置（最后一次读取的）"));
    QCOMPARE(shown(), QStringLiteral("HL 650 7    次"));
}

// Archives arriving one after another grow the list; the current measurement
// stays the one that was selected, and the settings panel keeps what the
// user typed.
void TestMainWindowTree::downloadsKeepCurrentMeasurement()
{
    MainWindow window;
    addArchiveX(&window);
    driver::selectItem(window, 1, 1);
    // An edit in the settings panel, not yet written to the instrument.
    auto *upper = driver::widget<QDoubleSpinBox>(window, "SpinBox_Hi");
    upper->setValue(555);
    for (int i = 0; i < 40; ++i) {
        window.handleReadFromDev(encodeArchive(makeArchive(QString::number(i), { "m" })));
        QCOMPARE(driver::currentPosition(window), QStringLiteral("1/1"));
    }
    QCOMPARE(window.archiveList().size(), 42);
    QCOMPARE(driver::selectedPosition(window), QStringLiteral("1/1"));
    QCOMPARE(upper->value(), 555.0);
}

void TestMainWindowTree::undecodableDownloadIsIgnored()
{
    MainWindow window;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("download not added")));
    window.handleReadFromDev(QByteArray::fromHex("0000000500"));
    QCOMPARE(driver::treeText(window), kDefaultTree);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
}

void TestMainWindowTree::viewSwitch()
{
    MainWindow window;
    auto *views = driver::widget<QTabWidget>(window, "tabWidget_data");
    const char *buttons[] = { "pushButton_data", "pushButton_histogram", "pushButton_linechart" };
    const int order[] = { 1, 2, 0, 0 };
    for (int view : order) {
        driver::click(window, buttons[view]);
        QCOMPARE(views->currentIndex(), view);
        for (int b = 0; b < 3; ++b)
            QCOMPARE(driver::widget<QAbstractButton>(window, buttons[b])->isChecked(), b == view);
    }
    QVERIFY(views->tabBar()->isHidden());
}

QTEST_MAIN(TestMainWindowTree)
#include "tst_mainwindow_tree.moc"
