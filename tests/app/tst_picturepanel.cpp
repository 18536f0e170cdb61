// The picture panel and the measurement view refresh: placeholder and
// measurement pictures, the summary labels, import and delete, the
// instrument picture list, and copying and saving from the two picture menus.
#include "archivedocument.h"
#include "scriptedprompt.h"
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

// The hint label's two-line text with no measurement. Tests tell this state apart from the " \n "
// blank that stands in for it while a measurement is shown.
const QString kHint = QStringLiteral("暂无图片显示，\n快去导入图片吧");
// Qt resource path of the placeholder picture. Tests load it to get the placeholder's natural size
// and its pixels for comparison.
const QString kResource = QStringLiteral(":/resource/RQ518C/im_sjqs.png");

// A solid colour lets a test check scaling by size alone and check content by sampling any single
// pixel.
QImage filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Encodes the image as BMP in memory, the byte form in which showInstrumentPicture receives its
// pictures.
QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Every reading gets unit 1. unitOfReadingsWhenMeasurementHasNone overrides it to show that the
// unit label follows the readings when the measurement's own unit is left at its default.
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
    QWidget window;
    // Parent of every widget below, which the window's child list owns. Declared first so it
    // exists before the initializers that take it as parent run. Being a member, it is destroyed
    // after dataTable and panel, which hold pointers to its children.
    QTableWidget *table = new QTableWidget(&window);
    // The four statistic buttons show "value\ncaption". An empty or unreadable measurement shows
    // "--" as the value.
    NavButton *max = new NavButton(&window);
    NavButton *min = new NavButton(&window);
    NavButton *avg = new NavButton(&window);
    NavButton *dev = new NavButton(&window);
    QLabel *picture = new QLabel(&window);
    QLabel *hint = new QLabel(kHint, &window);
    // Both start with text a refresh must overwrite ("old", "-/-"), so a test can see whether it
    // did.
    QLabel *average = new QLabel("old", &window);
    QLabel *unit = new QLabel(&window);
    QLabel *count = new QLabel("-/-", &window);
    // Each item's text is a number; showInstrumentPicture matches it against the numbers list it
    // is given.
    QListWidget *list = new QListWidget(&window);
    // Receives the instrument picture; copying and saving the screen picture read from it.
    QLabel *screen = new QLabel(&window);
    // Destroyed before panel is? No: members go in reverse order, so panel is destroyed first,
    // then dataTable, and both go before window deletes the widgets they point at.
    std::unique_ptr<DataTable> dataTable;
    std::unique_ptr<PicturePanel> panel;

    PanelFixture()
    {
        // The box that pictures are fitted into, keeping their shape. For example, 100x100 becomes
        // 120x120 (height-bound), 30x20 becomes 180x120, and 50x100 becomes 60x120.
        picture->resize(240, 120);
        // The table, the statistics and the average, unit and count labels; the panel gets the
        // same three labels, so both write to one set.
        dataTable = std::make_unique<DataTable>(table, DataTable::StatisticsButtons { max, min, avg, dev },
            DataTable::ReadingLabels { average, unit, count });
        // The panel also gets dataTable, so one refreshMeasurementView updates the picture,
        // labels, table and statistics together.
        panel = std::make_unique<PicturePanel>(
            PicturePanel::Widgets { picture, hint, average, unit, count, list, screen }, dataTable.get(),
            &window);
    }

    // The measurement as the window holds it, current in a document; what the
    // panel did to it is read back from there.
    ArchiveDocument document;
    bool importInto(Measurement_T &m) { return runOn(m, &PicturePanel::importPicture); }
    bool deleteFrom(Measurement_T &m) { return runOn(m, &PicturePanel::deletePicture); }
    // Puts m in a fresh archive as its only measurement, so opening the document makes it current.
    // It then runs the panel action and copies the current measurement back into m, so the caller
    // sees any change. Each call reopens the document, dropping earlier state.
    bool runOn(Measurement_T &m, bool (PicturePanel::*action)(ArchiveDocument *))
    {
        Archive_T archive;
        archive.measurements = { m };
        document.open({ archive }, QString());
        const bool changed = (panel.get()->*action)(&document);
        // Depends on open having made the archive's only measurement current.
        m = *document.currentMeasurement();
        return changed;
    }

    // Items are added in order and duplicates are kept; instrumentPictureByNumber relies on both.
    void addInstrumentItems(const QStringList &texts)
    {
        for (const QString &text : texts)
            list->addItem(text);
    }
};

} // namespace

class TestPicturePanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, including once per data row.
    void init();

    void withoutMeasurementShowsPlaceholderAndHint();
    void measurementWithoutPictureShowsScaledPlaceholder();
    void measurementPictureScaledToLabel();
    void refreshFillsTableStatisticsAndLabels();
    void labelsBlankWithoutNumbers();
    void unitOfReadingsWhenMeasurementHasNone();
    void chartsRedrawnOnlyForMeasurement();

    void importPicture();
    void failedImportKeepsPicture_data();
    void failedImportKeepsPicture();
    void importScalesDownLargePicture();
    void importCancelledStillRefreshes();
    void withoutMeasurementImportAndDeleteChangeNothing();
    void deletePictureAsksFirst_data();
    void deletePictureAsksFirst();

    void instrumentPictureByNumber_data();
    void instrumentPictureByNumber();
    void instrumentPictureCountsOutOfStep();

    void menusAndTheirCodes();
    void contextMenusOpen();
    void copyScreenPicture();
    void copyMeasurementPicture();
    void savePicture();
    void typedSuffixDecidesFormat_data();
    void typedSuffixDecidesFormat();
    void suffixAddedBeforeReplaceQuestion();
    void saveFailureShowsBox();
    void saveWithoutPictureWritesNothing();

private:
    // One folder shared by all tests. Files such as import.png are overwritten by later tests, and
    // everything is removed when the test object is destroyed.
    QTemporaryDir dir;
};

void TestPicturePanel::init()
{
    // A known text in the clipboard. A copy test sees "nothing copied" by finding this text still
    // there and no image.
    QGuiApplication::clipboard()->setText("before");
}

void TestPicturePanel::withoutMeasurementShowsPlaceholderAndHint()
{
    PanelFixture f;
    // A null measurement is the no-selection state: the natural-size placeholder, the hint and
    // "-/-".
    f.panel->refreshMeasurementView(nullptr);
    const QPixmap shown = f.picture->pixmap(Qt::ReturnByValue);
    const QImage expected(kResource);
    QVERIFY(!expected.isNull());
    QCOMPARE(shown.size(), expected.size());
    // Both sides are converted to ARGB32 so a pixel-format difference between the pixmap and the
    // loaded file cannot fail the comparison.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
        expected.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(f.hint->text(), kHint);
    QCOMPARE(f.count->text(), QString("-/-"));
    // With no measurement the table still has 64 rows.
    QCOMPARE(f.table->rowCount(), 64);
}

void TestPicturePanel::measurementWithoutPictureShowsScaledPlaceholder()
{
    PanelFixture f;
    Measurement_T m;
    f.panel->refreshMeasurementView(&m);
    const QSize natural = QImage(kResource).size();
    // With a measurement but no picture, the placeholder is fitted into 240x120, while with none
    // it keeps its natural size.
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), natural.scaled(240, 120, Qt::KeepAspectRatio));
    // A blank of the hint's two lines, so the layout keeps its height.
    QCOMPARE(f.hint->text(), QString(" \n "));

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
    // 100x100 into 240x120 keeping shape is bound by the height, giving 120x120. The centre pixel
    // (60, 60) stays red.
    QCOMPARE(shown.size(), QSize(120, 120));
    QCOMPARE(QColor(shown.pixel(60, 60)), QColor(Qt::red));
    // Scaling touches only the label's copy; the measurement's picture stays 100x100.
    QCOMPARE(m.picture.size(), QSize(100, 100));
}

void TestPicturePanel::refreshFillsTableStatisticsAndLabels()
{
    PanelFixture f;
    Measurement_T m;
    m.unit = 5;
    // Two valid readings and one invalid. Max is 520.6 and the average is (500 + 520.6) / 2 =
    // 510.3. The invalid reading is left out of both but counted in "-/3".
    m.readings = { reading(500), reading(520.6f), reading(0, false) };
    f.panel->refreshMeasurementView(&m);
    // 67 rows here against 64 with no measurement.
    QCOMPARE(f.table->rowCount(), 67);
    QCOMPARE(f.max->text(), QString("520.6\n最大值"));
    QCOMPARE(f.avg->text(), QString("510.3\n平均值"));
    QCOMPARE(f.count->text(), QString("-/3"));
    QCOMPARE(f.average->text(), QString("510.3"));
    // Unit code 5 is shown as HB, the measurement's own unit.
    QCOMPARE(f.unit->text(), QString("HB"));
    // The refresh writes the reading count, invalid ones included, back into the measurement.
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

    // The first measurement fills every label, so any stale value would show in the steps that
    // follow.
    f.panel->refreshMeasurementView(&first);
    QCOMPARE(f.average->text(), QString("612.3"));
    QCOMPARE(f.avg->text(), QString("612.3\n平均值"));

    // With only invalid readings there is no average ("---", "--"), but the unit (4 shows HV) and
    // the count of 2 still come from the measurement.
    f.panel->refreshMeasurementView(&invalidOnly);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("HV"));
    QCOMPARE(f.count->text(), QString("-/2"));
    QCOMPARE(f.avg->text(), QString("--\n平均值"));

    // first is shown again before each blank case, so the blanks cannot be left over from the case
    // before.
    f.panel->refreshMeasurementView(&first);
    f.panel->refreshMeasurementView(&empty);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("--"));
    QCOMPARE(f.count->text(), QString("-/0"));
    QCOMPARE(f.max->text(), QString("--\n最大值"));

    f.panel->refreshMeasurementView(&first);
    // With no measurement the count returns to "-/-" rather than "-/0".
    f.panel->refreshMeasurementView(nullptr);
    QCOMPARE(f.average->text(), QString("---"));
    QCOMPARE(f.unit->text(), QString("--"));
    QCOMPARE(f.count->text(), QString("-/-"));
    QCOMPARE(f.dev->text(), QString("--\nS.Dev"));
}

// A new measurement has no unit of its own; its readings say which one it is.
void TestPicturePanel::unitOfReadingsWhenMeasurementHasNone()
{
    PanelFixture f;
    Measurement_T fresh;
    // The measurement's unit stays at its default and only the reading carries unit 5. The label
    // shows HB, and the single value 350 is shown with one decimal as 350.0.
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
    QList<const Measurement_T *> drawn;
    // Records the address each emission passes. Comparing it with &m requires the signal to refer
    // to m itself.
    connect(
        f.panel.get(), &PicturePanel::redrawCharts, [&drawn](const Measurement_T &m) { drawn.append(&m); });
    Measurement_T m;
    f.panel->refreshMeasurementView(nullptr);
    f.panel->refreshMeasurementView(&m);
    // The null refresh emits nothing and the refresh with m emits once.
    QCOMPARE(drawn, (QList<const Measurement_T *> { &m }));
}

void TestPicturePanel::importPicture()
{
    PanelFixture f;
    // While it exists, the panel's prompts are answered from its queues (paths for file dialogs,
    // buttons for questions) and recorded in order in shown, with kind, title and text.
    ScriptedPrompt prompt;
    const QString path = dir.filePath("import.png");
    QVERIFY(filled(30, 20, Qt::green).save(path));
    // The answer the open-file dialog will give.
    prompt.paths.enqueue(path);
    Measurement_T m;
    f.importInto(m);

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::OpenFile);
    QCOMPARE(prompt.shown.at(0).title, QString("打开图像文件."));
    QCOMPARE(prompt.shown.at(0).text, QString("Image Files(*.bmp *.jpg *.png)"));
    QCOMPARE(m.picture.size(), QSize(30, 20));
    // 30x20 fitted into 240x120 is bound by the height (factor 6), giving 180x120. The hint
    // becomes the two-line blank.
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), QSize(180, 120));
    QCOMPARE(f.hint->text(), QString(" \n "));
}

void TestPicturePanel::failedImportKeepsPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Each row gives the bytes written under the name import.png and the information text expected
    // after the refused import.
    QTest::newRow("text named .png") << QByteArray("not a picture")
                                     << QString("无法读取 import.png：它不是能读取的 BMP、JPEG 或 PNG 图片。"
                                                "测量的图片没有改变。");
    QTest::newRow("GIF named .png") << QByteArray::fromBase64(
        "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=")
                                    << QString("无法读取 import.png：它不是能读取的 BMP、JPEG 或 PNG 图片。"
                                               "测量的图片没有改变。");
    // A header claiming 20000 x 20000 pixels: refused before decoding.
    QTest::newRow("too large")
        << QByteArray::fromHex("89504e470d0a1a0a 0000000d49484452 00004e20 00004e20 0800000000 c61b19e5"
                               "0000000c49444154 789c6360a00c000000400001 b7347cef 0000000049454e44ae426082")
        << QString("图片 import.png 有 20000 × 20000 像素，太大，无法导入。测量的图片没有改变。");
}

// A file that gives no picture leaves the measurement's own and says why.
void TestPicturePanel::failedImportKeepsPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    PanelFixture f;
    ScriptedPrompt prompt;
    const QString path = dir.filePath("import.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    prompt.paths.enqueue(path);
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    // A refused import returns false and leaves the 10x10 red picture untouched.
    QVERIFY(!f.importInto(m));
    QCOMPARE(m.picture.size(), QSize(10, 10));
    QCOMPARE(QColor(m.picture.toImage().pixel(5, 5)), QColor(Qt::red));
    // Two prompts: the open-file dialog, then the information box at index 1.
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.shown.at(1).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt.shown.at(1).text, message);
}

// 9000 x 9000 pixels (324 MB at 32 bits) are more than a measurement keeps:
// scaled to 16 megapixels, keeping the shape, and said so.
void TestPicturePanel::importScalesDownLargePicture()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    const QString path = dir.filePath("large.png");
    {
        // An 8-bit grey image keeps the file written to disk small while still being 9000 x 9000 =
        // 81,000,000 pixels.
        QImage large(9000, 9000, QImage::Format_Grayscale8);
        large.fill(200);
        QVERIFY(large.save(path));
    }
    prompt.paths.enqueue(path);
    Measurement_T m;
    QVERIFY(f.importInto(m));
    const QSize kept = m.picture.size();
    // 4 bytes per pixel within 64 MiB means at most 16,777,216 pixels, which is 4096 x 4096 for a
    // square. The check for at least 4090 allows for rounding, and width equals height keeps the
    // shape.
    QVERIFY2(qint64(kept.width()) * kept.height() * 4 <= qint64(64) << 20,
        qPrintable(QString::number(kept.width())));
    QVERIFY(kept.width() >= 4090 && kept.width() == kept.height());
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.shown.at(1).text,
        QString("图片 large.png 有 9000 × 9000 像素，已缩小为 %1 × %2 像素后导入。")
            .arg(kept.width())
            .arg(kept.height()));
}

void TestPicturePanel::importCancelledStillRefreshes()
{
    PanelFixture f;
    // Nothing is queued, so the open-file dialog gives no path, as if cancelled.
    ScriptedPrompt prompt;
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    m.readings = { reading(400) };
    f.importInto(m);
    QCOMPARE(m.picture.size(), QSize(10, 10));
    // Even without a new picture the view is refreshed, so the count shows the single reading.
    QCOMPARE(f.count->text(), QString("-/1"));
}

void TestPicturePanel::withoutMeasurementImportAndDeleteChangeNothing()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    // Never opened, so the document has no current measurement. Neither call may show a prompt or
    // change the view.
    ArchiveDocument nothingCurrent;
    f.panel->importPicture(&nothingCurrent);
    f.panel->deletePicture(&nothingCurrent);
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(f.hint->text(), kHint);
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), QImage(kResource).size());
}

void TestPicturePanel::deletePictureAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // The answer to the question, and whether the picture is then gone. Closing the box (NoButton)
    // counts as no.
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("box closed") << int(QMessageBox::NoButton) << false;
}

void TestPicturePanel::deletePictureAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    PanelFixture f;
    ScriptedPrompt prompt;
    // The one answer queued for the delete question.
    prompt.buttons.enqueue(QMessageBox::StandardButton(answer));
    Measurement_T m;
    m.picture = QPixmap::fromImage(filled(10, 10, Qt::red));
    f.panel->refreshMeasurementView(&m);
    QCOMPARE(f.deleteFrom(m), deleted);
    QCOMPARE(m.picture.isNull(), deleted);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt.shown.at(0).title, QString("数据删除提示"));
    // The question names the measurement; a default-constructed one is named "新建测量".
    QCOMPARE(prompt.shown.at(0).text, QString("要删除测量“新建测量”的图片吗？删除后无法恢复。"));
    const QSize shown
        = deleted ? QImage(kResource).size().scaled(240, 120, Qt::KeepAspectRatio) : QSize(120, 120);
    QCOMPARE(f.picture->pixmap(Qt::ReturnByValue).size(), shown);

    // No picture: nothing to ask about.
    Measurement_T withoutPicture;
    // deleteFrom reopens the document with this measurement. Without a picture there is nothing to
    // ask about, and no prompt is added.
    QVERIFY(!f.deleteFrom(withoutPicture));
    QCOMPARE(prompt.shown.size(), 1);
}

void TestPicturePanel::instrumentPictureByNumber_data()
{
    // Row into the list; its text is the number looked up.
    QTest::addColumn<int>("item");
    QTest::addColumn<QSize>("size"); // empty: nothing shown

    // Items "3", "5", "3", "7" over the numbers 3, 5, 3 (pictures 4x3, 6x5, 8x7).
    QTest::newRow("first 3") << 0 << QSize(4, 3);
    // Pictures and numbers run in parallel by index. The first index whose number equals the
    // item's text picks the picture, so the third picture (8x7) is never reached, and "7" matches
    // nothing.
    QTest::newRow("5") << 1 << QSize(6, 5);
    QTest::newRow("second 3 shows the first") << 2 << QSize(4, 3);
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
    // The instrument picture is shown at its own size, not fitted to the label.
    f.panel->showInstrumentPicture(f.list->item(item), pictures, { 3, 5, 3 });
    const QPixmap shown = f.screen->pixmap(Qt::ReturnByValue);
    if (size.isEmpty()) {
        // When no number matches, the screen label is left without a pixmap.
        QVERIFY(shown.isNull());
        return;
    }
    QCOMPARE(shown.size(), size);
}

void TestPicturePanel::instrumentPictureCountsOutOfStep()
{
    PanelFixture f;
    f.addInstrumentItems({ "3" });
    // One picture against two numbers: the panel logs the two counts and shows nothing.
    // ignoreMessage also fails the test if the line is not logged.
    QTest::ignoreMessage(QtDebugMsg, "数量对不上 1 2");
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(4, 3, Qt::red)) }, { 3, 4 });
    QVERIFY(f.screen->pixmap(Qt::ReturnByValue).isNull());
    // A null item with empty lists also shows nothing.
    f.panel->showInstrumentPicture(nullptr, {}, {});
    QVERIFY(f.screen->pixmap(Qt::ReturnByValue).isNull());
}

void TestPicturePanel::menusAndTheirCodes()
{
    PanelFixture f;
    // Records the code each menu action emits.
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
    // Codes 0 and 1 are copy and save on the measurement picture menu, and 2 and 3 are the same on
    // the screen picture menu. They match the numbers handlePictureMunuRightClicked logs for each
    // PicturePanel code below.
    QCOMPARE(codes, (QList<int> { 0, 1, 2, 3 }));
    // Both labels ask for custom context menus, which the panel answers with its own two menus.
    QCOMPARE(f.picture->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(f.screen->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestPicturePanel::contextMenusOpen()
{
    PanelFixture f;
    // The window must be shown for a popup menu to open from it.
    f.window.show();
    QList<QWidget *> opened;
    // The zero-delay timer runs at the next turn of the event loop. It records whichever popup is
    // active then and closes it, so each show call returns.
    auto closeWhenOpen = [&opened] {
        QTimer::singleShot(0, [&opened] {
            opened.append(QApplication::activePopupWidget());
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
    };
    closeWhenOpen();
    f.panel->showMeasurementPictureMenu(QPoint(10, 10), true);
    closeWhenOpen();
    f.panel->showScreenPictureMenu(QPoint(10, 10));
    // Each menu was the active popup in turn, in the order they were asked for.
    QCOMPARE(opened, (QList<QWidget *> { f.panel->measurementPictureMenu(), f.panel->screenPictureMenu() }));
}

void TestPicturePanel::copyScreenPicture()
{
    PanelFixture f;
    // The handler logs its code. An expected message that does not arrive fails the test.
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 2");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyScreenPicture, nullptr, dir.path());
    // Nothing is shown on the screen label yet, so nothing is copied and the clipboard keeps
    // "before".
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    f.addInstrumentItems({ "9" });
    // Once a 6x5 blue picture is shown, copying puts that image on the clipboard at its own size.
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 9 });
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 2");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyScreenPicture, nullptr, dir.path());
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(6, 5));
    QCOMPARE(QColor(copied.pixel(2, 2)), QColor(Qt::blue));
}

// The measurement's own picture at its own size, not what the label shows;
// no picture, nothing copied.
void TestPicturePanel::copyMeasurementPicture()
{
    PanelFixture f;
    Measurement_T m;
    f.panel->refreshMeasurementView(&m);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 0");
    // A measurement without a picture and a null measurement both copy nothing.
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyMeasurementPicture, &m, dir.path());
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 0");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyMeasurementPicture, nullptr, dir.path());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

    m.picture = QPixmap::fromImage(filled(50, 100, Qt::red));
    f.panel->refreshMeasurementView(&m);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 0");
    f.panel->handlePictureMunuRightClicked(PicturePanel::CopyMeasurementPicture, &m, dir.path());
    // The copy is the measurement's own 50x100 picture, not the 60x120 the label shows.
    const QPixmap copied = QGuiApplication::clipboard()->pixmap();
    QCOMPARE(copied.size(), QSize(50, 100));
}

// A panorama of 16400 x 40 pixels is saved as it is, not as the 240-pixel
// thumbnail the label shows.
void TestPicturePanel::savePicture()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    Measurement_T m;
    // The single blue pixel in the last corner shows whether the saved file was scaled or cropped.
    QImage panorama = filled(16400, 40, Qt::red);
    panorama.setPixel(16399, 39, qRgb(0, 0, 255));
    m.picture = QPixmap::fromImage(panorama);
    f.panel->refreshMeasurementView(&m);
    const QString path = dir.filePath("measurement.bmp");
    prompt.paths.enqueue(path);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 1");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveMeasurementPicture, &m, dir.path());

    // Only the save dialog: the path does not exist yet, so there is no replace question.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::SaveFile);
    QCOMPARE(prompt.shown.at(0).title, QString("保存到图像文件"));
    QCOMPARE(prompt.shown.at(0).text, QString("Image File(*.bmp *.png *.jpg *.jpeg)"));
    QImage saved;
    // Loaded explicitly as BMP, the format its .bmp suffix chose.
    QVERIFY(saved.load(path, "BMP"));
    QCOMPARE(saved.size(), QSize(16400, 40));
    QCOMPARE(saved.pixel(16399, 39), qRgb(0, 0, 255));

    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    prompt.paths.enqueue(dir.filePath("screen.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, dir.path());
    QVERIFY(saved.load(dir.filePath("screen.bmp"), "BMP"));
    QCOMPARE(saved.size(), QSize(6, 5));
    QCOMPARE(prompt.shown.size(), 2);
    // Written whole and renamed into place: nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("screen"),
        QStringList { "screen.bmp" });
}

void TestPicturePanel::typedSuffixDecidesFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // The first bytes of the format the file must be written in.
    QTest::addColumn<QByteArray>("magic"); // the format's first bytes
    const QByteArray bmp("BM");
    const QByteArray png("\x89PNG");
    const QByteArray jpeg("\xff\xd8");
    QTest::newRow("no suffix") << "nosuffix"
                               << "nosuffix.bmp" << bmp;
    QTest::newRow(".bmp") << "b.bmp"
                          << "b.bmp" << bmp;
    QTest::newRow(".png") << "x.png"
                          << "x.png" << png;
    // The suffix is matched regardless of case, and the name is written as typed.
    QTest::newRow(".PNG") << "y.PNG"
                          << "y.PNG" << png;
    QTest::newRow(".jpg") << "z.jpg"
                          << "z.jpg" << jpeg;
    QTest::newRow(".jpeg") << "w.jpeg"
                           << "w.jpeg" << jpeg;
    // ".v2" is not a picture suffix, so ".bmp" is appended and the file is BMP.
    QTest::newRow("not a picture's suffix") << "notes.v2"
                                            << "notes.v2.bmp" << bmp;
}

// x.png was written as x.png.bmp: the suffix typed decides the format, and
// ".bmp" is added only when none of the pictures' suffixes was typed.
void TestPicturePanel::typedSuffixDecidesFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    PanelFixture f;
    ScriptedPrompt prompt;
    // A folder of its own per row, so the listing below sees only what this save wrote.
    QTemporaryDir folder;
    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    prompt.paths.enqueue(folder.filePath(typed));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, folder.path());
    // Exactly one file under the expected name, with nothing left beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { written });
    QFile file(folder.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    QImage saved;
    QVERIFY(saved.load(folder.filePath(written)));
    QCOMPARE(saved.size(), QSize(6, 5));
    // Only the save dialog, since no file of that name existed.
    QCOMPARE(prompt.shown.size(), 1);
}

// "old" typed into the dialog means old.bmp, which exists: the dialog did not
// ask about that name, so the panel does; "No" opens the dialog again.
void TestPicturePanel::suffixAddedBeforeReplaceQuestion()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    const QString existing = dir.filePath("old.bmp");
    // Clears any old.bmp already in the shared folder before writing the bytes the test checks
    // for.
    QFile::remove(existing);
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });

    prompt.paths.enqueue(dir.filePath("old"));
    // No refuses the replace. The dialog then opens again, and with no path queued it is
    // cancelled, making 3 prompts: save, question, save.
    prompt.buttons.enqueue(QMessageBox::No); // then the dialog again, cancelled
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, dir.path());
    QCOMPARE(prompt.shown.size(), 3);
    QCOMPARE(prompt.shown.at(1).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt.shown.at(1).text, QString("old.bmp 已存在。\n要替换它吗？"));
    QCOMPARE(prompt.shown.at(2).kind, ScriptedPrompt::SaveFile);
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Refusing the replace leaves the existing file's bytes as they were.
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    kept.close();

    prompt.paths.enqueue(dir.filePath("old"));
    // The same name answered with Yes overwrites old.bmp with the 6x5 BMP.
    prompt.buttons.enqueue(QMessageBox::Yes);
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, dir.path());
    QImage saved;
    QVERIFY(saved.load(existing, "BMP"));
    QCOMPARE(saved.size(), QSize(6, 5));
}

void TestPicturePanel::saveFailureShowsBox()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    f.addInstrumentItems({ "1" });
    f.panel->showInstrumentPicture(f.list->item(0), { bmpBytes(filled(6, 5, Qt::blue)) }, { 1 });
    // The folder does not exist, so the write fails. A warning is logged and an untitled
    // information box shows the path and the system's error text.
    prompt.paths.enqueue(dir.filePath("missing-folder/screen.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("picture not saved"));
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, dir.path());
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.shown.at(1).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt.shown.at(1).title, QString());
    QCOMPARE(prompt.shown.at(1).text,
        QString("无法写入文件 %1：No such file or directory").arg(dir.filePath("missing-folder/screen.bmp")));
}

// No picture shown, none of the measurement: no dialog, no file.
void TestPicturePanel::saveWithoutPictureWritesNothing()
{
    PanelFixture f;
    ScriptedPrompt prompt;
    Measurement_T m;
    // Neither a shown screen picture nor a measurement picture exists.
    f.panel->refreshMeasurementView(&m);
    prompt.paths.enqueue(dir.filePath("empty.bmp"));
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 3");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveScreenPicture, nullptr, dir.path());
    QTest::ignoreMessage(QtDebugMsg, "handlePictureMunuRightClicked 1");
    f.panel->handlePictureMunuRightClicked(PicturePanel::SaveMeasurementPicture, &m, dir.path());
    // Neither save opened a dialog, so the queued path was never used and no file exists.
    QVERIFY(!QFile::exists(dir.filePath("empty.bmp")));
    QVERIFY(prompt.shown.isEmpty());
}

// Creates the application object that the widgets and clipboard need, then runs the private slots
// as tests.
QTEST_MAIN(TestPicturePanel)
#include "tst_picturepanel.moc"
