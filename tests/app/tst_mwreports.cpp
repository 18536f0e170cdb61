// The main window's charts, its PDF and Excel exports, the settings dialog
// round trip and the data folder button, driven as a user drives them. Boxes
// and file dialogs are answered by a ScriptedPrompt; the viewer and the file
// browser are replaced by recorders.
#include "appsettings.h"
#include "datfile.h"
#include "filesizelimit.h"
#include "fileviewer.h"
#include "folderbrowser.h"
#include "mainwindowdriver.h"
#include "pdfreader.h"
#include "residentmemory.h"
#include "reportsamples.h"
#include "scriptedprompt.h"
#include "uiconfig.h"
#include "workbookreader.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace QtCharts;

namespace {

const QString kCompany = QStringLiteral("Quorvex 实验室");
const QString kTester = QStringLiteral("张三");
const QString kNotes = QStringLiteral("试块 7 号，表面已抛光");

// The chart view shown in a tab of the data area ("tab_2" or "tab_3").
QChartView *tabChart(const QWidget &window, const char *tab)
{
    return driver::widget<QWidget>(window, tab)->findChild<QChartView *>();
}

// The bars as "label:v,v,v" per set, e.g. "nomal:0,540 hi:650,0 low:0,0".
QString barsOf(QChartView *view)
{
    QStringList sets;
    for (QAbstractSeries *series : view->chart()->series()) {
        auto *bars = qobject_cast<QAbstractBarSeries *>(series);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            QStringList values;
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            sets << set->label() + QLatin1Char(':') + values.join(QLatin1Char(','));
        }
    }
    return sets.join(QLatin1Char(' '));
}

// The points of the line as "x:y x:y", its pieces apart by " | " where it
// leaves a gap.
QString lineOf(QChartView *view)
{
    QStringList pieces;
    for (QAbstractSeries *series : view->chart()->series()) {
        if (series->type() != QAbstractSeries::SeriesTypeLine)
            continue;
        QStringList points;
        for (const QPointF &point : static_cast<QLineSeries *>(series)->points())
            points << QStringLiteral("%1:%2").arg(point.x()).arg(point.y());
        pieces << points.join(QLatin1Char(' '));
    }
    return pieces.isEmpty() ? QStringLiteral("(no line)") : pieces.join(QStringLiteral(" | "));
}

UI_Config *openSettingsWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<UI_Config *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestMwReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chartsFollowTheCurrentMeasurement();
    void viewButtonsDrawAndSwitch_data();
    void viewButtonsDrawAndSwitch();
    void exportDialog_data();
    void exportDialog();
    void treeMenuExports();
    void exportOnFullDiskOpensNothing_data();
    void exportOnFullDiskOpensNothing();
    void exportWithoutViewerOffersTheFolder_data();
    void exportWithoutViewerOffersTheFolder();
    void settingsDialogRoundTrip();
    void dataDirButton_data();
    void dataDirButton();
    void rangeAtTheReadingsResolution();
    void largeMeasurementSelectedAndReported();

private:
    void writeSettings(const QString &dataDir);
    void openSamples(MainWindow *window);
    void openArchives(MainWindow *window, const QList<Archive_T> &archives);
    QStringList exportedFiles() const;

    QTemporaryDir *workDir = nullptr;
    QString previousDir;
    QString dataDir;
    ScriptedPrompt *prompt = nullptr;
    QList<QUrl> viewed;
    QList<QUrl> browsed;
};

// The window reads "config.cfg" from the current directory: a fresh folder
// per test, with the data folder inside it.
void TestMwReports::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    dataDir = workDir->filePath(QStringLiteral("data")) + QLatin1Char('/');
    writeSettings(dataDir);
    prompt = new ScriptedPrompt;
    viewed.clear();
    browsed.clear();
    setViewerOpener([this](const QUrl &url) {
        viewed << url;
        return true;
    });
    setFolderOpener([this](const QUrl &url) {
        browsed << url;
        return true;
    });
}

void TestMwReports::cleanup()
{
    setViewerOpener(nullptr);
    setFolderOpener(nullptr);
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

void TestMwReports::writeSettings(const QString &dir)
{
    AppSettings settings;
    settings.tester = kTester;
    settings.company = kCompany;
    settings.dataDir = dir;
    settings.pdfChart = 3;
    QVERIFY(writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings)));
}

// Opens the sample archives through the open button, replacing the window's
// own; the first measurement is then current.
void TestMwReports::openSamples(MainWindow *window)
{
    openArchives(window, samples::archives());
}

void TestMwReports::openArchives(MainWindow *window, const QList<Archive_T> &archives)
{
    const QString path = workDir->filePath(QStringLiteral("samples.dat"));
    QVERIFY(writeDatFile(path, archives));
    prompt->paths.enqueue(path);
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(*window, "pushButton_open");
    QCOMPARE(driver::currentPosition(*window), QStringLiteral("0/0"));
    prompt->shown.clear();
}

QStringList TestMwReports::exportedFiles() const
{
    return QDir(dataDir).entryList(QDir::Files, QDir::Name);
}

// Every change of the current measurement redraws both visible charts; an
// archive selected (no measurement) leaves them as they were.
void TestMwReports::chartsFollowTheCurrentMeasurement()
{
    MainWindow window;
    openSamples(&window);
    QChartView *histogram = tabChart(window, "tab_2");
    QChartView *lineChart = tabChart(window, "tab_3");
    QVERIFY(histogram && lineChart);
    QVERIFY(histogram != lineChart);

    // 500 at or below the lower limit, 650 at or above the upper, 540 between;
    // the invalid reading 2 keeps its number: an empty slot, no point.
    QCOMPARE(barsOf(histogram), QStringLiteral("nomal:0,0,0,540 hi:0,0,650,0 low:500,0,0,0"));
    QCOMPARE(lineOf(lineChart), QStringLiteral("1:500 | 3:650 4:540"));

    driver::selectItem(window, 0, 1);
    QCOMPARE(barsOf(histogram), QStringLiteral("nomal:0,0 hi:480,470 low:0,0"));
    QCOMPARE(lineOf(lineChart), QStringLiteral("1:480 2:470"));

    // Live readings go into a measurement made for them (a record opened from a
    // file takes none). They redraw the chart on screen at the next refresh;
    // the other one as it is shown.
    driver::selectItem(window, 0);
    driver::click(window, "pushButton_insert");
    window.show();
    window.selectView(2);
    const QString barsBefore = barsOf(histogram);
    window.handleUpdateLiveData(samples::reading(300));
    window.handleUpdateLiveData(samples::reading(310));
    QTRY_COMPARE(lineOf(lineChart), QStringLiteral("1:300 2:310"));
    QCOMPARE(barsOf(histogram), barsBefore);
    window.selectView(1);
    const QString barsAfter = barsOf(histogram);
    QVERIFY2(barsAfter.contains(QLatin1String("300")) && barsAfter.contains(QLatin1String("310")),
        qPrintable(barsAfter));

    driver::selectItem(window, 1);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("null"));
    QCOMPARE(lineOf(lineChart), QStringLiteral("1:300 2:310"));

    // The report copies are not the visible ones and are never shown.
    const QList<QChartView *> views = window.findChildren<QChartView *>();
    QCOMPARE(views.size(), 4);
    for (QChartView *view : views) {
        if (view != histogram && view != lineChart) {
            QVERIFY(!view->isVisibleTo(&window));
            QCOMPARE(view->size(), QSize(1365, 1024));
        }
    }
}

void TestMwReports::viewButtonsDrawAndSwitch_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("withMeasurement");
    QTest::addColumn<int>("seriesAfter");
    QTest::newRow("histogram") << "pushButton_histogram"
                               << "tab_2" << 1 << true << 1;
    // Area, the line in two pieces around the unreadable reading 2, markers.
    QTest::newRow("line chart") << "pushButton_linechart"
                                << "tab_3" << 2 << true << 4;
    QTest::newRow("histogram, archive selected") << "pushButton_histogram"
                                                 << "tab_2" << 1 << false << 0;
    QTest::newRow("line chart, archive selected") << "pushButton_linechart"
                                                  << "tab_3" << 2 << false << 0;
}

// A view button redraws its chart from the current measurement (only while
// there is one) and shows its page, checked alone among the three buttons.
void TestMwReports::viewButtonsDrawAndSwitch()
{
    QFETCH(QString, button);
    QFETCH(QString, tab);
    QFETCH(int, page);
    QFETCH(bool, withMeasurement);
    QFETCH(int, seriesAfter);

    MainWindow window;
    openSamples(&window);
    if (!withMeasurement)
        driver::selectItem(window, 0);
    QChartView *view = tabChart(window, tab.toLatin1().constData());
    view->chart()->removeAllSeries();

    driver::click(window, button.toLatin1().constData());
    QCOMPARE(view->chart()->series().size(), seriesAfter);
    auto *tabs = driver::widget<QTabWidget>(window, "tabWidget_data");
    QCOMPARE(tabs->currentIndex(), page);
    for (const char *name : { "pushButton_data", "pushButton_histogram", "pushButton_linechart" })
        QCOMPARE(driver::widget<QAbstractButton>(window, name)->isChecked(), QLatin1String(name) == button);

    driver::click(window, "pushButton_data");
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(driver::widget<QAbstractButton>(window, "pushButton_data")->isChecked());
}

void TestMwReports::exportDialog_data()
{
    QTest::addColumn<int>("choice"); // combo box index, -1: cancelled
    QTest::addColumn<bool>("withMeasurement");
    QTest::addColumn<QString>("suffix"); // of the one file written, "" for none
    QTest::addColumn<QString>("message"); // the box shown, "" for none
    QTest::addColumn<QString>("target"); // what the dialog says the choice writes

    const QString noMeasurement = QStringLiteral("请选择需要导出的list数据");
    QTest::newRow("PDF") << 1 << true << "pdf" << QString()
                         << QStringLiteral("PDF 测试报告：当前测量“测量一”。");
    QTest::newRow("PDF, archive selected")
        << 1 << false << "" << noMeasurement
        << QStringLiteral("PDF 测试报告：当前测量。尚未选择测量，请先在左侧选择一个。");
    QTest::newRow("Excel, archive selected")
        << 0 << false << "xlsx" << QString()
        << QStringLiteral("Excel 工作簿：全部档案，每个档案一张工作表。");
    QTest::newRow("cancelled") << -1 << true << "" << QString()
                               << QStringLiteral("Excel 工作簿：全部档案，每个档案一张工作表。");
}

// The export dialog says what each choice writes and where; the choice runs
// that export into the data folder, asks the viewer once for the file and
// says where it went. PDF without a current measurement says why nothing was
// written; a cancelled dialog does nothing.
void TestMwReports::exportDialog()
{
    QFETCH(int, choice);
    QFETCH(bool, withMeasurement);
    QFETCH(QString, suffix);
    QFETCH(QString, message);
    QFETCH(QString, target);

    MainWindow window;
    openSamples(&window);
    driver::widget<QPlainTextEdit>(window, "plainTextEdit")->setPlainText(kNotes);
    if (!withMeasurement)
        driver::selectItem(window, 1);

    bool answered = false;
    QString described;
    driver::onNextDialog([&](QDialog *dialog) {
        answered = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("导出数据"));
        if (choice >= 0)
            dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(choice);
        described = dialog->findChild<QLabel *>(QStringLiteral("label_target"))->text();
        driver::fillAndClick(dialog, QString(), choice >= 0 ? "pushButton" : "pushButton_2");
    });
    const QString statusBefore = driver::widget<QLabel>(window, "label")->text();
    driver::click(window, "pushButton_export");
    QVERIFY(answered);
    QCOMPARE(described, target + QStringLiteral("\n保存到 %1（文件名为导出时间）").arg(dataDir));
    if (message.isEmpty()) {
        QVERIFY(prompt->shown.isEmpty());
    } else {
        QCOMPARE(prompt->shown.size(), 1);
        QCOMPARE(prompt->shown.first().text, message);
    }

    const QStringList files = exportedFiles();
    if (suffix.isEmpty()) {
        QVERIFY(files.isEmpty());
        QVERIFY(viewed.isEmpty());
        QCOMPARE(driver::widget<QLabel>(window, "label")->text(), statusBefore);
        return;
    }
    QCOMPARE(driver::widget<QLabel>(window, "label")->text(),
        QStringLiteral("已导出到 %1").arg(dataDir + files.first()));
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.") + suffix + "$")
                 .match(files.first())
                 .hasMatch(),
        qPrintable(files.first()));
    const QString path = dataDir + files.first();
    QCOMPARE(viewed, QList<QUrl> { QUrl::fromLocalFile(path) });

    if (suffix == QLatin1String("xlsx")) {
        QCOMPARE(sheetNames(readWorkbook(path)), QStringList({ "钢板A", "Block B" }));
        return;
    }
    // The current measurement with the settings' names, the window's notes
    // and both charts from the report views, fitted to 1024 x 768.
    const QString text = pdfreader::withoutSpace(pdfreader::text(path));
    for (const QString &expected : { QStringLiteral("测量一"), kCompany, kTester, kNotes })
        QVERIFY2(text.contains(pdfreader::withoutSpace(expected)), qPrintable(expected));
    QVERIFY(!text.contains(QStringLiteral("测量二")));
    QCOMPARE(pdfreader::imageSizes(path), QStringList({ "1024x768", "1024x768" }));
}

// Entry 9 exports every archive; entry 10 needs a current measurement and
// says so when there is none.
void TestMwReports::treeMenuExports()
{
    MainWindow window;
    openSamples(&window);

    driver::selectItem(window, 1);
    window.handle_tree_view_menu_clicked(10);
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown[0].title, QString());
    QCOMPARE(prompt->shown[0].text, QStringLiteral("请选择需要导出的list数据"));
    QVERIFY(exportedFiles().isEmpty());

    window.handle_tree_view_menu_clicked(9);
    QCOMPARE(exportedFiles().size(), 1);
    const QString workbook = dataDir + exportedFiles().first();
    QVERIFY(workbook.endsWith(QLatin1String(".xlsx")));
    const QJsonArray sheets = readWorkbook(workbook);
    QCOMPARE(sheetNames(sheets), QStringList({ "钢板A", "Block B" }));
    // 测量一 has four readings: its block takes rows 1 to 5, then one empty row.
    QCOMPARE(cellText(sheets, 0, "A1"), QStringLiteral("测量一"));
    QCOMPARE(cellText(sheets, 0, "D2"), QStringLiteral("500"));
    QCOMPARE(cellText(sheets, 0, "D3"), QStringLiteral("E01"));
    QCOMPARE(cellText(sheets, 0, "A7"), QStringLiteral("测量二"));
    QCOMPARE(cellText(sheets, 1, "A1"), QStringLiteral("M3"));

    driver::selectItem(window, 0, 1);
    window.handle_tree_view_menu_clicked(10);
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(exportedFiles().size(), 2);
    QCOMPARE(viewed.size(), 2);
    const QString report = viewed.last().toLocalFile();
    QVERIFY(report.endsWith(QLatin1String(".pdf")));
    QVERIFY(pdfreader::withoutSpace(pdfreader::text(report)).contains(QStringLiteral("测量二")));
}

namespace {

// One measurement of readings as the instrument sends them: text with fixed
// decimals, the value parsed from it.
Archive_T archiveOf(const QStringList &texts, quint8 unit)
{
    Archive_T archive;
    archive.name = QStringLiteral("A");
    archive.measurements.clear();
    Measurement_T measurement;
    measurement.name = QStringLiteral("M");
    measurement.unit = unit;
    measurement.scaleKind = 1;
    measurement.time = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    measurement.readings.reserve(texts.size());
    for (const QString &text : texts) {
        MeasureData_T reading(Qt::Uninitialized);
        reading.text = text;
        reading.value = text.toFloat();
        reading.valid = true;
        reading.unit = qint8(unit);
        reading.time = measurement.time;
        measurement.readings.append(reading);
    }
    archive.measurements.append(measurement);
    return archive;
}

} // namespace

// 46.4, 46.3 and 46.5 HRC: the range is 0.2 on the tile and in the report,
// not the 0.200001 a float difference gives.
void TestMwReports::rangeAtTheReadingsResolution()
{
    MainWindow window;
    openArchives(&window, { archiveOf({ "46.4", "46.3", "46.5" }, 2) });
    driver::selectItem(window, 0, 0);
    QCOMPARE(driver::widget<QPushButton>(window, "pushButton_dev")->text(), QStringLiteral("0.2\nS.Dev"));
    QCOMPARE(driver::widget<QPushButton>(window, "pushButton_max")->text(), QStringLiteral("46.5\n最大值"));

    window.handle_tree_view_menu_clicked(10);
    QCOMPARE(viewed.size(), 1);
    const QString text = pdfreader::withoutSpace(pdfreader::text(viewed.first().toLocalFile()));
    QVERIFY2(text.contains(QStringLiteral("S.Dev:0.2")) && !text.contains(QStringLiteral("0.2000")), qPrintable(text));
}

// 100,000 readings in one measurement (a day of a production line): selected,
// the window shows them all, their statistics and both charts, and the report
// lists every one, in memory that stays in proportion to them.
void TestMwReports::largeMeasurementSelectedAndReported()
{
    constexpr int kReadings = 100000;
    QStringList texts;
    texts.reserve(kReadings);
    for (int i = 0; i < kReadings; ++i)
        texts << QString::number(400 + i % 500) + QStringLiteral(".0");
    MainWindow window;
    window.show();
    const qint64 before = residentKilobytes();
    openArchives(&window, { archiveOf(texts, 1) });
    driver::selectItem(window, 0, 0);
    QApplication::processEvents();

    QCOMPARE(driver::widget<QTableWidget>(window, "tableWidget")->rowCount(), kReadings + 64);
    // Each run of 500 readings averages (400 + 899) / 2.
    QCOMPARE(driver::widget<QPushButton>(window, "pushButton_avg")->text(), QStringLiteral("649.5\n平均值"));
    QCOMPARE(driver::widget<QPushButton>(window, "pushButton_dev")->text(), QStringLiteral("499\nS.Dev"));
    QChartView *histogram = tabChart(window, "tab_2");
    QChartView *lineChart = tabChart(window, "tab_3");
    QVERIFY(!histogram->chart()->title().isEmpty());
    QVERIFY(!lineChart->chart()->title().isEmpty());
    const qint64 selected = residentKilobytes() - before;

    window.handle_tree_view_menu_clicked(10);
    QCOMPARE(viewed.size(), 1);
    const QString report = viewed.first().toLocalFile();
    const int pages = pdfreader::pageCount(report);
    QVERIFY(pages > 1000);
    const QString lastPage = pdfreader::outputOf(QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"), QString::number(pages), report,
            QStringLiteral("-") });
    QVERIFY2(lastPage.contains(QStringLiteral("100000")), qPrintable(lastPage.left(400)));
    // The readings with their table rows, then the report: a few hundred bytes
    // a reading, where they took 10 KiB and more.
    const qint64 reported = residentKilobytes() - before;
    qDebug() << "KiB grown after selecting" << selected << "after the report" << reported;
    QVERIFY2(selected < 200 * 1024 && reported < 300 * 1024,
        qPrintable(QStringLiteral("%1 KiB after selecting, %2 KiB after the report").arg(selected).arg(reported)));
}

void TestMwReports::exportOnFullDiskOpensNothing_data()
{
    QTest::addColumn<int>("menuEntry");
    QTest::newRow("PDF") << 10;
    QTest::newRow("Excel") << 9;
}

// A disk that fills up during the export: the user is told, the viewer gets
// nothing, and no cut-off file is left in the data folder.
void TestMwReports::exportOnFullDiskOpensNothing()
{
    QFETCH(int, menuEntry);
    MainWindow window;
    openSamples(&window);
    driver::selectItem(window, 0, 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not written"));
    {
        const FileSizeLimit fullDisk(4000);
        window.handle_tree_view_menu_clicked(menuEntry);
    }
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Information);
    // The system's reason (EFBIG here, as the size limit stands for the disk).
    QVERIFY2(QRegularExpression(QStringLiteral("^无法写入文件 %1[0-9_ ]+\\.(pdf|xlsx)：File too large$")
                                    .arg(QRegularExpression::escape(dataDir)))
                 .match(prompt->shown[0].text)
                 .hasMatch(),
        qPrintable(prompt->shown[0].text));
    QVERIFY(viewed.isEmpty());
    QCOMPARE(QDir(dataDir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestMwReports::exportWithoutViewerOffersTheFolder_data()
{
    QTest::addColumn<bool>("openFolder");
    QTest::newRow("open the folder") << true;
    QTest::newRow("just OK") << false;
}

// No program opens the exported file (no PDF viewer installed): the export
// still says where the file is, in a box that can open its folder.
void TestMwReports::exportWithoutViewerOffersTheFolder()
{
    QFETCH(bool, openFolder);
    setViewerOpener([this](const QUrl &url) {
        viewed << url;
        return false;
    });
    MainWindow window;
    openSamples(&window);
    prompt->shown.clear();
    prompt->buttons.enqueue(openFolder ? QMessageBox::Open : QMessageBox::Ok);
    driver::onNextDialog([](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(1);
        driver::fillAndClick(dialog, QString(), "pushButton");
    });
    driver::click(window, "pushButton_export");

    const QStringList files = exportedFiles();
    QCOMPARE(files.size(), 1);
    const QString path = dataDir + files.first();
    QCOMPARE(viewed, QList<QUrl> { QUrl::fromLocalFile(path) });
    QTRY_COMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.first().kind, ScriptedPrompt::Information);
    QCOMPARE(
        prompt->shown.first().text, QStringLiteral("文件已导出，但没有找到能打开它的程序：\n%1").arg(path));
    QCOMPARE(browsed,
        openFolder ? QList<QUrl> { QUrl::fromLocalFile(workDir->filePath("data")) } : QList<QUrl> {});
    QCOMPARE(driver::widget<QLabel>(window, "label")->text(), QStringLiteral("已导出到 %1").arg(path));
}

// The dialog opens as its own application-modal window with the window's
// settings; confirm hands them back to the window and saves "config.cfg".
void TestMwReports::settingsDialogRoundTrip()
{
    auto *window = new MainWindow;
    driver::click(*window, "pushButton_setting");
    QPointer<UI_Config> dialog = openSettingsWindow();
    QVERIFY(dialog);
    QCOMPARE(dialog->parentWidget(), nullptr);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    auto *tester = driver::widget<QComboBox>(*dialog, "comboBox_tester");
    QCOMPARE(tester->currentText(), kTester);

    tester->setCurrentText(QStringLiteral("李四"));
    driver::click(*dialog, "pushButton_confirm");
    QCOMPARE(window->settings().tester, QStringLiteral("李四"));
    QCOMPARE(window->settings().company, kCompany);
    QCOMPARE(window->settings().dataDir, dataDir);
    QVERIFY(prompt->shown.isEmpty());
    AppSettings saved;
    QVERIFY(readConfigFile(QString::fromLatin1(kConfigFileName), &saved));
    QCOMPARE(saved.tester, QStringLiteral("李四"));
    QCOMPARE(saved.company, kCompany);
    QCOMPARE(saved.dataDir, dataDir);
    QTRY_VERIFY(!dialog);

    // The next opening is a new window showing the settings now in use; it
    // goes with the main window when that closes first.
    driver::click(*window, "pushButton_setting");
    dialog = openSettingsWindow();
    QVERIFY(dialog);
    QCOMPARE(driver::widget<QComboBox>(*dialog, "comboBox_tester")->currentText(), QStringLiteral("李四"));
    delete window;
    QVERIFY(!dialog);
}

void TestMwReports::dataDirButton_data()
{
    QTest::addColumn<QString>("dir"); // below the work folder
    QTest::addColumn<QString>("logged"); // "" when nothing is created
    QTest::addColumn<bool>("opened");

    QTest::newRow("missing, with parents") << "a/b/data/"
                                           << "新建目录是否成功 true" << true;
    QTest::newRow("existing") << ""
                              << "" << true;
    QTest::newRow("below a file") << "file/data/"
                                  << "新建目录是否成功 false" << false;
}

// The button creates the data folder when it is missing and shows it in the
// file browser; a folder that cannot be created is reported instead.
void TestMwReports::dataDirButton()
{
    QFETCH(QString, dir);
    QFETCH(QString, logged);
    QFETCH(bool, opened);

    QFile blocker(workDir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = workDir->path() + QLatin1Char('/') + dir;
    writeSettings(path);

    MainWindow window;
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, logged.toUtf8().constData());
    driver::click(window, "pushButton_data_dir");
    if (opened) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(browsed, QList<QUrl> { QUrl::fromLocalFile(path) });
        QVERIFY(prompt->shown.isEmpty());
    } else {
        QVERIFY(browsed.isEmpty());
        QCOMPARE(prompt->shown.size(), 1);
        QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Information);
        QVERIFY(prompt->shown[0].text.contains(QDir::toNativeSeparators(path)));
    }
}

QTEST_MAIN(TestMwReports)
#include "tst_mwreports.moc"
