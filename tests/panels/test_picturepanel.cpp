// The picture panel and the measurement view refresh: placeholder and
// measurement pictures, the summary labels, import and delete, the
// instrument picture list, and copying and saving from the two picture menus.
#include "../app/scriptedprompt.h"
#include "datatable.h"
#include "measurement.h"
#include "navbutton.h"
#include "picturepanel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Starting text of the hint label. The tests compare against it to show that no measurement is
// selected, and that a refresh with a measurement replaced it.
const QString kHint = QStringLiteral("暂无图片显示，\n快去导入图片吧");
// Placeholder picture resource. With no measurement the picture label shows it at its natural
// size; with a measurement that has no picture it shows it scaled into the 240x120 label.
const QString kResource = QStringLiteral(":/resource/RQ518C/im_sjqs.png");

// A solid-colour RGB32 image, so the pixel checks can compare exact colours after scaling and
// copying.
QImage filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Encodes an image as BMP in memory, the byte form in which showInstrumentPicture takes its
// pictures.
QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// A reading with unit 1. The tests that check the unit label set their own unit (5 shows "HB", 4
// shows "HV").
MeasureData_T reading(float value, bool valid = true)
{
    MeasureData_T r;
    r.value = value;
    r.valid = valid;
    r.unit = 1;
    return r;
}

// The current-measurement panel, the picture page and the table they refresh.
struct PanelFixture
{
    // Parent of every widget below, so each test's widgets go away with its fixture.
    QWidget window;
    QTableWidget *table = new QTableWidget(&window);
    NavButton *max = new NavButton(&window);
    NavButton *min = new NavButton(&window);
    NavButton *avg = new NavButton(&window);
    NavButton *dev = new NavButton(&window);
    QLabel *picture = new QLabel(&window);
    // The hint and the count begin in the panel's no-measurement state, and average begins as
    // "old", so a test can see which labels a refresh rewrites.
    QLabel *hint = new QLabel(kHint, &window);
    QLabel *average = new QLabel("old", &window);
    QLabel *unit = new QLabel(&window);
    QLabel *count = new QLabel("-/-", &window);
    QListWidget *list = new QListWidget(&window);
    QLabel *screen = new QLabel(&window);
    // Declared after window, so dataTable and panel are destroyed before the widgets they were
    // handed.
    std::unique_ptr<DataTable> dataTable;
    std::unique_ptr<PicturePanel> panel;

    PanelFixture()
    {
        // Every scaled size in the tests follows from this 240x120 box kept to aspect ratio:
        // 100x100 becomes 120x120, 30x20 becomes 180x120 and 50x100 becomes 60x120.
        picture->resize(240, 120);
        // average, unit and count go to both DataTable and PicturePanel, so the tests check one
        // set of labels that both can write.
        dataTable = std::make_unique<DataTable>(table, DataTable::StatisticsButtons { max, min, avg, dev },
            DataTable::ReadingLabels { average, unit, count });
        panel = std::make_unique<PicturePanel>(
            PicturePanel::Widgets { picture, hint, average, unit, count, list, screen }, dataTable.get(),
            &window);
    }

    // Each item's text is the number showInstrumentPicture looks for among the numbers it is
    // given.
    void addInstrumentItems(const QStringList &texts)
    {
        for (const QString &text : texts)
            list->addItem(text);
    }
};

} // namespace

// Each test builds its own PanelFixture. Only the clipboard, reset in init, and the shared
// temporary directory carry over between tests.
class TestPicturePanel : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void withoutMeasurementShowsPlaceholderAndHint();
    void measurementWithoutPictureShowsScaledPlaceholder();
    void measurementPictureScaledToLabel();
    void refreshFillsTableStatisticsAndLabels();
    void labelsBlankWithoutNumbers();
    void unitOfReadingsWhenMeasurementHasNone();
    void chartsRedrawnOnlyForMeasurement();

    void importPicture();
    void importUnreadableFileLeavesNoPicture();
    void importCancelledStillRefreshes();
    void withoutMeasurementImportAndDeleteChangeNothing();
    void deletePicture();

    void instrumentPictureByNumber_data();
    void instrumentPictureByNumber();
    void instrumentPictureCountsOutOfStep();

    void menusAndTheirCodes();
    void contextMenusOpen();
    void copyScreenPicture();
    void copyMeasurementPicture();
    void savePicture();
    void saveWithoutSuffixWritesBmp();
    void saveFailureShowsBox();
    void saveWithoutPictureWritesNothing();

private:
    // Shared by all tests, so each test writes under its own file name.
    QTemporaryDir dir;
};

void TestPicturePanel::init()
{
    // Runs before every test; a clipboard still holding "before" proves a copy put nothing on it.
    QGuiApplication::clipboard()->setText("before");
}

void TestPicturePanel::withoutMeasurementShowsPlaceholderAndHint()
{
    PanelFixture f;
    f.panel->refreshMeasurementView(nullptr);
    const QPixmap shown = f.picture->pixmap(Qt::ReturnByValue);
    // The resource must load, or the size and pixel comparisons below would compare null images.
    const QImage expected(kResource);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
        expected.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(f.hint->text(), kHint);
    QCOMPARE(f.count->text(), QString("-/-"));
    // The table has 64 rows with no readings. The three readings in
    // refreshFillsTableStatisticsAndLabels give 67, one row more per reading.
    QCOMPARE(f.table->rowCount(), 64);
}

void TestPicturePanel::measurementWithoutPictureShowsScaledPlaceholder()
{
    PanelFixture f;
    Measurement_T m;
    f.panel->refreshMeasurementView(&m);
    const QSize natural = QImage(kResource).size();
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), natural.scaled(240, 120, Qt::KeepAspectRatio));
    // A blank of the hint's two lines, so the layout keeps its height.
    QCOMPARE(f.hint->text(), QString(" \n "));

    // Going back to no measurement restores the hint text and shows the placeholder unscaled
    // again.
    f.panel->refreshMeasurementView(nullptr);
    QCOMPARE(f.hint->text(), kHint);
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), natural);
}

void TestPicturePanel::measurementPictureScaledToLabel()
{
    PanelFixture f;
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(100, 100, Qt::red));
    f.panel->refreshMeasurementView(&m);
    const QImage shown = f.picture->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(120, 120));
    QCOMPARE(QColor(shown.pixel(60, 60)), QColor(Qt::red));
    // Only the shown pixmap is scaled; the measurement keeps its 100x100 picture.
    QCOMPARE(m.picture.size(), QSize(100, 100));
}

void TestPicturePanel::refreshFillsTableStatisticsAndLabels()
{
    PanelFixture f;
    Measurement_T m;
    m.unit = 5;
    // Two valid readings and one invalid. Max is 520.6 and the average is (500 + 520.6) / 2 =
    // 510.3. The count "-/3" and readingCount 3 include the invalid reading, and the table grows
    // from 64 to 67 rows.
    m.readings = { reading(500), reading(520.6f), reading(0, false) };
    f.panel->refreshMeasurementView(&m);
    QCOMPARE(f.table->rowCount(), 67);
    QCOMPARE(f.max->text(), QString("520.6\n最大值"));
    QCOMPARE(f.avg->text(), QString("510.3\n平均值"));
    QCOMPARE(f.count->text(), QString("-/3"));
    QCOMPARE(f.average->text(), QString("510.3"));
    QCOMPARE(f.unit->text(), QString("HB"));
    QCOMPARE(m.readingCount, 3);
}

// Value, unit and count belong to what is selected now: a measurement whose
// readings are all unreadable, an empty one and none at all each show blanks,
// never the figures of the measurement shown before.
void TestPicturePanel::labelsBlankWithoutNumbers()
{
    PanelFixture f;
    Measurement_T first;
    first.unit = 1;
    first.readings = { reading(612.3f) };
    Measurement_T invalidOnly;
    invalidOnly.unit = 4;
    invalidOnly.readings = { reading(0, false), reading(0, false) };
    Measurement_T empty;

    f.panel->refreshMeasurementView(&first);
    QCOMPARE(f.average->text(), QString("612.3"));
    QCOMPARE(f.avg->text(), QString("612.3\n平均值"));

    f.panel->refreshMeasurementView(&invalidOnly);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("HV"));
    QCOMPARE(f.count->text(), QString("-/2"));
    QCOMPARE(f.avg->text(), QString("--\n平均值"));

    f.panel->refreshMeasurementView(&first);
    f.panel->refreshMeasurementView(&empty);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("--"));
    QCOMPARE(f.count->text(), QString("-/0"));
    QCOMPARE(f.max->text(), QString("--\n最大值"));

    f.panel->refreshMeasurementView(&first);
    f.panel->refreshMeasurementView(nullptr);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("--"));
    QCOMPARE(f.count->text(), QString("-/-"));
    QCOMPARE(f.dev->text(), QString("--\nS.Dev"));
}

// A new measurement has no unit of its own; its readings say which one it is.
void TestPicturePanel::unitOfReadingsWhenMeasurementHasNone()
{
    // A fresh Measurement_T has no unit set here, so the unit label comes from its reading's unit
    // 5. The average shows one decimal, 350.0.
    PanelFixture f;
    Measurement_T fresh;
    MeasureData_T hb = reading(350);
    hb.unit = 5;
    fresh.readings = { hb };
    f.panel->refreshMeasurementView(&fresh);
    QCOMPARE(f.unit->text(), QString("HB"));
    QCOMPARE(f.average->text(), QString("350.0"));
}

void TestPicturePanel::chartsRedrawnOnlyForMeasurement()
{
    PanelFixture f;
    // Addresses are stored so the check shows the signal carried the very measurement passed in.
    // Only one entry is expected, because the nullptr refresh emits nothing.
    QList<const Measurement_T *> drawn;
    connect(
        f.panel.get(), &PicturePanel::redrawCharts, [&drawn](const Measurement_T &m) { drawn.append(&m); });
    Measurement_T m;
    f.panel->refreshMeasurementView(nullptr);
    f.panel->refreshMeasurementView(&m);
    QCOMPARE(drawn, (QList<const Measurement_T *> { &m }));
}

void TestPicturePanel::importPicture()
{
    PanelFixture f;
    // ScriptedPrompt records each dialog the panel shows (kind, title, text) and answers file
    // dialogs from its queued paths. An empty queue acts as a cancelled dialog.
    ScriptedPrompt prompt;
    const QString path = dir.filePath("import.png");
    QVERIFY(filled(30, 20, Qt::green).save(path));
    prompt.paths.enqueue(path);
    Measurement_T m;
    f.panel->importPicture(&m);

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::OpenFile);
    QCOMPARE(prompt.shown.at(0).title, QString("打开图像文件."));
    QCOMPARE(prompt.shown.at(0).text, QString("Image Files(*.bmp *.jpg *.png)"));
    QCOMPARE(m.picture.size(), QSize(30, 20));
    // The 30x20 import is shown scaled into 240x120 as 180x120, and the hint is blanked.
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), QSize(180, 120));
    QCOMPARE(f.hint->text(), QString(" \n "));
}

void TestPicturePanel::importUnreadableFileLeavesNoPicture()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    const QString path = dir.filePath("notapicture.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    prompt.paths.enqueue(path);
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    // A file that does not load as an image clears the measurement's old picture and shows no
    // dialog beyond the open-file one.
    f.panel->importPicture(&m);
    QVERIFY(m.picture.isNull());
    QCOMPARE(prompt.shown.size(), 1);
}

void TestPicturePanel::importCancelledStillRefreshes()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    m.readings = { reading(400) };
    // No path is queued, so the dialog is cancelled. The picture stays 10x10, yet the count "-/1"
    // shows the view was still refreshed.
    f.panel->importPicture(&m);
    QCOMPARE(m.picture.size(), QSize(10, 10));
    QCOMPARE(f.count->text(), QString("-/1"));
}

void TestPicturePanel::withoutMeasurementImportAndDeleteChangeNothing()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    // With nullptr neither call opens a dialog. The labels keep what the panel showed after
    // construction, because no refresh is called in this test.
    f.panel->importPicture(nullptr);
    f.panel->deletePicture(nullptr);
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(f.hint->text(), kHint);
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), QImage(kResource).size());
}

void TestPicturePanel::deletePicture()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    f.panel->refreshMeasurementView(&m);
    // Deleting asks nothing. It clears the picture and refreshes, so the scaled placeholder
    // replaces the 10x10 picture.
    f.panel->deletePicture(&m);
    QVERIFY(m.picture.isNull());
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(),
        QImage(kResource).size().scaled(240, 120, Qt::KeepAspectRatio));
}

void TestPicturePanel::instrumentPictureByNumber_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("size"); // empty: nothing shown

    // Items "3", "5", "3", "7" over the numbers 3, 5, 3 (pictures 4x3, 6x5, 8x7).
    QTest::newRow("first 3") << 0 << QSize(4, 3);
    QTest::newRow("5") << 1 << QSize(6, 5);
    QTest::newRow("second 3 shows the first") << 2 << QSize(4, 3);
    // Item "7" has no matching number among 3, 5, 3, so the screen label gets no pixmap.
    QTest::newRow("number not downloaded") << 3 << QSize();
}

void TestPicturePanel::instrumentPictureByNumber()
{
    QFETCH(int, item);
    QFETCH(QSize, size);
    PanelFixture f;
    f.addInstrumentItems({ "3", "5", "3", "7" });
    const QList<QByteArray> pictures = { bmpBytes(filled(4, 3, Qt::red)), bmpBytes(filled(6, 5, Qt::blue)),
        bmpBytes(filled(8, 7, Qt::green)) };
    // pictures and numbers are parallel lists; the item's number picks the picture at the first
    // index holding it.
    f.panel->showInstrumentPicture(f.list->item(item), pictures, { 3, 5, 3 });
    const QPixmap shown = f.screen->pixmap(Qt::ReturnByValue);
    if (size.isEmpty()) {
        QVERIFY(shown.isNull());
        return;
    }
    QCOMPARE(shown.size(), size);
}

void TestPicturePanel::instrumentPictureCountsOutOfStep()
{
    PanelFixture f;
    f.addInstrumentItems({ "3" });
    // One picture against two numbers is logged with both counts and nothing is shown. The null
    // item with empty lists that follows must also leave the screen blank.
    QTest::ignoreMessage(QtDebugMsg, "数量对不上 1 2");
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(4, 3, Qt::red)) }, { 3, 4 });
    QVERIFY(f.screen->pixmap(Qt::ReturnByValue).isNull());
    f.panel->showInstrumentPicture(nullptr, {}, {});
    QVERIFY(f.screen->pixmap(Qt::ReturnByValue).isNull());
}

void TestPicturePanel::menusAndTheirCodes()
{
    PanelFixture f;
    QSignalSpy spy(f.panel.get(), &PicturePanel::pictureMenuTriggered);
    QList<QMenu *> menus = { f.panel->measurementPictureMenu(), f.panel->screenPictureMenu() };
    for (QMenu *menu : menus) {
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QString("复制"));
        QCOMPARE(menu->actions().at(1)->text(), QString("保存图片"));
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
    }
    QList<int> codes;
    for (const QList<QVariant> &call : spy)
        codes.append(call.at(0).toInt());
    // Trigger order gives 0 and 1 for the measurement menu's copy and save, then 2 and 3 for the
    // screen menu's. These are the codes the later tests see logged for CopyMeasurementPicture,
    // SaveMeasurementPicture, CopyScreenPicture and SaveScreenPicture.
    QCOMPARE(codes, (QList<int> { 0, 1, 2, 3 }));
    QCOMPARE(f.picture->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(f.screen->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestPicturePanel::contextMenusOpen()
{
    PanelFixture f;
    f.window.show();
    QList<QWidget *> opened;
    auto closeWhenOpen = [&opened] {
        // The show calls block while their popup runs. The zero-delay timer, armed before each
        // call, fires inside that popup's event loop, records which popup is active and closes it
        // so the call returns.
        QTimer::singleShot(0, [&opened] {
            opened.append(QApplication::activePopupWidget());
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
    };
    closeWhenOpen();
    f.panel->showMeasurementPictureMenu(QPoint(10, 10));
    closeWhenOpen();
    f.panel->showScreenPictureMenu(QPoint(10, 10));
    QCOMPARE(opened, (QList<QWidget *> { f.panel->measurementPictureMenu(), f.panel->screenPictureMenu() }));
}

void TestPicturePanel::copyScreenPicture()
{
    PanelFixture f;
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 2");
    // Before any instrument picture is shown, copying leaves the clipboard's text and sets no
    // image.
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyScreenPicture, dir.path());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    f.addInstrumentItems({ "9" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 9 });
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 2");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyScreenPicture, dir.path());
    const QImage copied = QGuiApplication::clipboard()->image();
    // The screen picture is copied at its decoded 6x5 size.
    QCOMPARE(copied.size(), QSize(6, 5));
    QCOMPARE(QColor(copied.pixel(2, 2)), QColor(Qt::blue));
}

void TestPicturePanel::copyMeasurementPicture()
{
    PanelFixture f;
    // The placeholder shown with no measurement is not copied.
    f.panel->refreshMeasurementView(nullptr);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 0");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyMeasurementPicture, dir.path());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(50, 100, Qt::red));
    f.panel->refreshMeasurementView(&m);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 0");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyMeasurementPicture, dir.path());
    const QPixmap copied = QGuiApplication::clipboard()->pixmap();
    // The copy is the label's pixmap, 50x100 scaled into 240x120 as 60x120, not the measurement's
    // own picture.
    QCOMPARE(copied.size(), QSize(60, 120));
}

void TestPicturePanel::savePicture()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(50, 100, Qt::red));
    f.panel->refreshMeasurementView(&m);
    const QString path = dir.filePath("measurement.bmp");
    prompt.paths.enqueue(path);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 1");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveMeasurementPicture, dir.path());

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::SaveFile);
    QCOMPARE(prompt.shown.at(0).title, QString("保存到图像文件"));
    QCOMPARE(prompt.shown.at(0).text, QString("Image File(*.bmp)"));
    QImage saved;
    // The path ends in .bmp and is read back as BMP to prove the file holds an image.
    QVERIFY(saved.load(path, "BMP"));
    // What the label shows: the picture scaled to the label.
    QCOMPARE(saved.size(), QSize(60, 120));

    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    prompt.paths.enqueue(dir.filePath("screen.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, dir.path());
    QVERIFY(saved.load(dir.filePath("screen.bmp"), "BMP"));
    // The screen picture is saved at its decoded size. The second save adds exactly one more
    // dialog, for two in all.
    QCOMPARE(saved.size(), QSize(6, 5));
    QCOMPARE(prompt.shown.size(), 2);
}

void TestPicturePanel::saveWithoutSuffixWritesBmp()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    prompt.paths.enqueue(dir.filePath("nosuffix"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, dir.path());
    QImage saved;
    // A chosen path without a suffix gets ".bmp" appended before writing.
    QVERIFY(saved.load(dir.filePath("nosuffix.bmp"), "BMP"));
    QCOMPARE(prompt.shown.size(), 1);
}

void TestPicturePanel::saveFailureShowsBox()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    // The folder does not exist, so writing fails and an information box with an empty title
    // follows the save dialog.
    prompt.paths.enqueue(dir.filePath("missing-folder/screen.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, dir.path());
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.shown.at(1).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt.shown.at(1).title, QString());
    QCOMPARE(prompt.shown.at(1).text, QString("无法创建文件，请使用管理员权限运行程序。"));
}

void TestPicturePanel::saveWithoutPictureWritesNothing()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    prompt.paths.enqueue(dir.filePath("empty.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, dir.path());
    // With no screen picture the save dialog still opens, but no file is written and no box
    // follows.
    QVERIFY(!QFile::exists(dir.filePath("empty.bmp")));
    QCOMPARE(prompt.shown.size(), 1);
    // A cancelled dialog: nothing more.
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 1");
    // The queue is now empty, so this dialog acts as cancelled and adds only itself to the shown
    // list.
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveMeasurementPicture, dir.path());
    QCOMPARE(prompt.shown.size(), 2);
}

QTEST_MAIN(TestPicturePanel)
#include "test_picturepanel.moc"
