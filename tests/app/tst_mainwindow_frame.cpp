// The window's own frame and tool bar: its widgets by name, maximising,
// dragging, the style sheet, the export launcher and the upgrade program.
#include "codetables.h"
#include "mainwindowdriver.h"
#include "navbutton.h"
#include "recordcodec.h"
#include "scriptedprompt.h"
#include "startup.h"
#include "treenamedelegate.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

class TestMainWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namedWidgets();
    void maximiseTwiceRestoresSize();
    void maximiseFollowsTheWindowsRealState();
    void maximiseNotCarriedOutKeepsTheWindowNormal();
    void fitsALaptopScreen_data();
    void fitsALaptopScreen();
    void fitsAScreenSmallerThanItsContents_data();
    void fitsAScreenSmallerThanItsContents();
    void centredOnTheFreeArea_data();
    void centredOnTheFreeArea();
    void treeNamesShowWholeAndTreeWidens();
    void incompleteMarkStaysInView_data();
    void incompleteMarkStaysInView();
    void tilesKeepTheirLabelsWhenTheTreeWidens_data();
    void tilesKeepTheirLabelsWhenTheTreeWidens();
    void dragging_data();
    void dragging();
    void styleSheetFile_data();
    void styleSheetFile();
    void englishWidensToolBar();
    void exportLauncher_data();
    void exportLauncher();
    void missingUpgradeProgramIsReported();
    void titleButtons();

private:
    QTemporaryDir *workDir = nullptr;
    QString previousDir;
    ScriptedPrompt *prompt = nullptr;
};

namespace {

void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, const QPoint &globalPos)
{
    const QPoint local = target->mapFromGlobal(globalPos);
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, globalPos, type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
    QApplication::sendEvent(target, &event);
}

// Pressed on the title text (which leaves the press to the window), moved, released.
void dragTitle(MainWindow &window, const QPoint &by)
{
    auto *title = driver::widget<QLabel>(window, "label_title");
    const QPoint grab = title->mapToGlobal(QPoint(5, 5));
    sendMouse(title, QEvent::MouseButtonPress, Qt::LeftButton, grab);
    sendMouse(title, QEvent::MouseMove, Qt::LeftButton, grab + by);
    sendMouse(title, QEvent::MouseButtonRelease, Qt::LeftButton, grab + by);
}

} // namespace

void TestMainWindowFrame::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    prompt = new ScriptedPrompt;
}

void TestMainWindowFrame::cleanup()
{
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

// Other code and the style sheet find the widgets by these names.
void TestMainWindowFrame::namedWidgets()
{
    MainWindow window;
    const QStringList navButtons { "pushButton_minwindow", "pushButton_maxwindow", "pushButton_closewindow",
        "pushButton_open", "pushButton_new", "pushButton_save", "pushButton_export", "pushButton_connect",
        "pushButton_read_data", "pushButton_read_pic", "pushButton_data_dir", "pushButton_setting",
        "pushButton_download", "pushButton_hardrank_type", "pushButton_material_type",
        "pushButton_hardrank_unit", "pushButton_impact_dev", "pushButton_impact_direction",
        "pushButton_read_setting", "pushButton_write_setting", "pushButton_insert", "pushButton_mov_up",
        "pushButton_rename", "pushButton_delete", "pushButton_max", "pushButton_min", "pushButton_avg",
        "pushButton_dev", "pushButton_data", "pushButton_histogram", "pushButton_linechart",
        "pushButton_import_pic", "pushButton_del_pic", "pushButton_verify" };
    QCOMPARE(navButtons.size(), 34);
    QStringList found;
    for (NavButton *button : window.findChildren<NavButton *>()) {
        if (button->objectName().startsWith(QStringLiteral("pushButton_")))
            found << button->objectName();
    }
    found.sort();
    QStringList expected = navButtons;
    expected.sort();
    QCOMPARE(found, expected);

    const QStringList labels { "label_logo", "label_title", "label_18", "label_3", "label_4", "label_5",
        "label_6", "label_7", "label_16", "label_17", "label_COMinfo", "label_8", "label_10", "label_value",
        "label_value2", "label_12", "label_test_time", "label_picinfo", "label_9", "label_screen_print",
        "label" };
    for (const QString &name : labels)
        QVERIFY2(window.findChild<QLabel *>(name), qPrintable(name));
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("widget_title")));
    QCOMPARE(driver::widget<QLabel>(window, "label_title")->text(), QStringLiteral("HTZ-710 里氏硬度计"));
    QCOMPARE(driver::widget<QPlainTextEdit>(window, "plainTextEdit")->placeholderText(),
        QStringLiteral("记录一些备注信息...."));
    QCOMPARE(driver::widget<QTabWidget>(window, "tabWidget_data")->count(), 4);
}

void TestMainWindowFrame::maximiseTwiceRestoresSize()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect normal = window.geometry();

    driver::click(window, "pushButton_maxwindow");
    QTRY_VERIFY(window.isMaximized());
    driver::click(window, "pushButton_maxwindow");
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.geometry(), normal);
}

// A window manager may refuse a maximise or undo one; the button and the
// dragging follow the window's real state, not a flag of the window's own.
void TestMainWindowFrame::maximiseFollowsTheWindowsRealState()
{
    MainWindow window;
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Maximised by the window manager (a double click on a panel, say): one
    // click on the button restores it.
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    driver::click(window, "pushButton_maxwindow");
    QTRY_VERIFY(!window.isMaximized());

    // Maximised by the button, then restored by the window manager: the
    // window is normal, so it drags, and the next click maximises it.
    driver::click(window, "pushButton_maxwindow");
    QTRY_VERIFY(window.isMaximized());
    window.showNormal();
    QTRY_VERIFY(!window.isMaximized());
    const QPoint start = window.pos();
    dragTitle(window, QPoint(30, 20));
    QTRY_COMPARE(window.pos(), start + QPoint(30, 20));
    driver::click(window, "pushButton_maxwindow");
    QTRY_VERIFY(window.isMaximized());
}

// A maximise the window manager never carried out (or a desktop without one)
// leaves Qt's state saying "maximised" on a window of its normal size: the
// window still drags, and the button asks for the maximise again instead of
// "restoring" a window that is normal already.
void TestMainWindowFrame::maximiseNotCarriedOutKeepsTheWindowNormal()
{
    MainWindow window;
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Smaller than the test screen (800 x 600), as a normal window is on a
    // desktop; the window's minimum is larger than that screen.
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window.setMinimumSize(0, 0);
    window.resize(400, 300);
    QCOMPARE(window.size(), QSize(400, 300));
    const QRect normal = window.geometry();
    // The state Qt reports after a refused request; the window itself stays put.
    window.overrideWindowState(Qt::WindowMaximized);
    QVERIFY(window.isMaximized());
    QCOMPARE(window.geometry(), normal);

    const QPoint start = window.pos();
    dragTitle(window, QPoint(30, 20));
    QTRY_COMPARE(window.pos(), start + QPoint(30, 20));

    driver::click(window, "pushButton_maxwindow");
    const QRect screen = window.windowHandle()->screen()->availableGeometry();
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY2(window.frameGeometry().contains(screen),
        qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
}

// The program's style sheet in the working folder, its translations and its font for a
// language, as the program starts with them; all undone at the end of the scope.
class DressedAs
{
public:
    explicit DressedAs(int language)
        : m_styleSheet(QFile::copy(QStringLiteral(HTZ_BIN_DIR "/main.qss"), QStringLiteral("main.qss")))
        , m_applicationFont(QApplication::font())
    {
        loadTranslators(&m_translators, QStringLiteral(HTZ_BIN_DIR));
        installTranslators(&m_translators, language);
        setApplicationFont(language);
    }
    ~DressedAs()
    {
        QApplication::setFont(m_applicationFont);
        QFile::remove(QStringLiteral("main.qss"));
    }
    bool hasStyleSheet() const { return m_styleSheet; }

private:
    bool m_styleSheet;
    QFont m_applicationFont;
    Translators m_translators;
};

void TestMainWindowFrame::fitsALaptopScreen_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(SettingsLanguage::Chinese);
    QTest::newRow("English") << int(SettingsLanguage::English);
}

// 1366 x 768 less a panel of 30 pixels: the window's minimum fits, and at
// that size every name the settings' drop-down buttons can show fits them
// whole (in English "Chromium-manganese-silicon steel" was cut).
void TestMainWindowFrame::fitsALaptopScreen()
{
    QFETCH(int, language);
    const DressedAs dressed(language);
    QVERIFY(dressed.hasStyleSheet());
    {
        MainWindow window;
        window.setLanguage(language);
        QVERIFY2(window.minimumSize().width() <= 1366 && window.minimumSize().height() <= 738,
            qPrintable(QStringLiteral("%1 x %2")
                           .arg(window.minimumSize().width())
                           .arg(window.minimumSize().height())));
        window.resize(1366, 738);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const CodeTables codes;
        const struct
        {
            const char *button;
            QStringList texts;
        } dropDowns[] = {
            { "pushButton_hardrank_type", codes.scaleKinds() },
            { "pushButton_material_type", codes.hardnessMaterials() + codes.strengthMaterials() },
            { "pushButton_hardrank_unit", codes.units() },
            { "pushButton_impact_dev", codes.impactDevices() },
            { "pushButton_impact_direction", codes.directions() },
        };
        for (const auto &dropDown : dropDowns) {
            auto *button = driver::widget<NavButton>(window, dropDown.button);
            const int room = button->width() - button->getPaddingLeft() - button->getPaddingRight();
            for (const QString &text : dropDown.texts)
                QVERIFY2(button->fontMetrics().horizontalAdvance(text) <= room,
                    qPrintable(text + QStringLiteral(" on ") + QLatin1String(dropDown.button)));
        }
        auto *status = driver::widget<QWidget>(window, "label_COMinfo");
        QVERIFY(window.rect().contains(QRect(status->mapTo(&window, QPoint(0, 0)), status->size())));
    }
}

void TestMainWindowFrame::fitsAScreenSmallerThanItsContents_data()
{
    fitsALaptopScreen_data();
}

// The test screen is 800 x 600, smaller than the window's contents, as a
// screen of 1920 x 1080 is at a scale factor of 2 (960 x 540): the window
// was larger than the screen and could not be shrunk, its own title bar
// buttons off the screen. It fits; what is below the title area scrolls.
void TestMainWindowFrame::fitsAScreenSmallerThanItsContents()
{
    QFETCH(int, language);
    const DressedAs dressed(language);
    MainWindow window;
    window.setLanguage(language);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.windowHandle()->screen()->availableGeometry();
    QVERIFY2(available.width() < 1000 && available.height() < 800, "a screen larger than the window");

    QVERIFY2(available.contains(window.frameGeometry()),
        qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    QVERIFY(window.minimumWidth() <= available.width() && window.minimumHeight() <= available.height());
    for (const char *name : { "pushButton_minwindow", "pushButton_maxwindow", "pushButton_closewindow" }) {
        auto *button = driver::widget<QWidget>(window, name);
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(available.contains(onScreen), name);
    }
    auto *contents = driver::widget<QScrollArea>(window, "scrollArea_contents");
    QVERIFY(contents->horizontalScrollBar()->maximum() > 0 || contents->verticalScrollBar()->maximum() > 0);
    // Scrolled to its end, the last tool-bar button is reachable.
    contents->horizontalScrollBar()->setValue(contents->horizontalScrollBar()->maximum());
    auto *upgrade = driver::widget<QWidget>(window, "pushButton_download");
    const QRect shown(upgrade->mapTo(contents->viewport(), QPoint(0, 0)), upgrade->size());
    QVERIFY(contents->viewport()->rect().contains(shown));
}

// A long archive name shows whole in its tool tip, and the tree can be
// dragged wider than it starts.
void TestMainWindowFrame::centredOnTheFreeArea_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("laptop, full height") << QRect(0, 0, 1366, 768) << QSize(1292, 768) << QPoint(37, 0);
    QTest::newRow("panel on top") << QRect(0, 30, 1366, 738) << QSize(1292, 738) << QPoint(37, 30);
    QTest::newRow("large screen") << QRect(0, 0, 1920, 1080) << QSize(1292, 832) << QPoint(314, 124);
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(1000, 800) << QPoint(2060, 112);
    // Its minimum is larger than a small screen: the title bar stays on it.
    QTest::newRow("too large") << QRect(0, 0, 800, 600) << QSize(1168, 633) << QPoint(0, 0);
}

void TestMainWindowFrame::centredOnTheFreeArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    QCOMPARE(MainWindow::centredOn(available, size), topLeft);
}

void TestMainWindowFrame::treeNamesShowWholeAndTreeWidens()
{
    MainWindow window;
    Archive_T archive;
    archive.name = QStringLiteral("从设备上传2024-03-04 北区 3 号机组 主轴承座");
    archive.measurements.append(Measurement_T());
    archive.measurements[0].name = QStringLiteral("Live measurement 2024-03-04 10:11:12");
    window.handleReadFromDev(encodeArchive(archive));
    window.resize(1366, 738);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTreeWidgetItem *item = driver::tree(window)->topLevelItem(1);
    QCOMPARE(item->toolTip(0), archive.name);
    QCOMPARE(item->child(0)->toolTip(0), archive.measurements[0].name);

    auto *splitter = driver::widget<QSplitter>(window, "splitter_body");
    auto *tree = driver::widget<QWidget>(window, "widget_tree");
    QCOMPARE(splitter->indexOf(tree), 0);
    const int before = tree->width();
    const QList<int> sizes = splitter->sizes();
    splitter->setSizes({ sizes[0] + 150, sizes[1] - 150 });
    QTRY_COMPARE(tree->width(), before + 150);
}

void TestMainWindowFrame::incompleteMarkStaysInView_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name"); // as a download names an archive it could not finish
    QTest::addColumn<QString>("mark");
    QTest::newRow("Chinese") << int(SettingsLanguage::Chinese) << "从设备上传2024-05-01（不完整）"
                             << "（不完整）";
    QTest::newRow("English") << int(SettingsLanguage::English)
                             << "Uploaded from device 2024-05-01 (incomplete)"
                             << " (incomplete)";
    // Saved by a Chinese window, opened in an English one.
    QTest::newRow("Chinese name, English window")
        << int(SettingsLanguage::English) << "从设备上传2024-05-01 北区 3 号机组（不完整）"
        << "（不完整）";
}

// An archive that a download could not finish is marked at the end of its
// name, which the tree cut off at its starting width: the mark stays, and
// the name before it is shortened.
void TestMainWindowFrame::incompleteMarkStaysInView()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QString, mark);
    const DressedAs dressed(language);
    MainWindow window;
    window.setLanguage(language);
    Archive_T archive;
    archive.name = name;
    archive.measurements.append(Measurement_T());
    window.handleReadFromDev(encodeArchive(archive));
    window.resize(window.minimumSize());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTreeWidget *tree = driver::tree(window);
    QTreeWidgetItem *item = tree->topLevelItem(1);
    const QFontMetrics metrics(tree->font());
    QVERIFY2(metrics.horizontalAdvance(name) > tree->visualItemRect(item).width(), "the name fits whole");
    auto *delegate = qobject_cast<TreeNameDelegate *>(tree->itemDelegate());
    QVERIFY(delegate);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.widget = tree;
    option.font = tree->font();
    option.rect = tree->visualItemRect(item);
    const QString shown = delegate->textShown(option, tree->model()->index(1, 0));
    QVERIFY2(shown.endsWith(mark) && shown.size() > mark.size(), qPrintable(shown));
    QVERIFY2(metrics.horizontalAdvance(shown) <= option.rect.width(), qPrintable(shown));
}

void TestMainWindowFrame::tilesKeepTheirLabelsWhenTheTreeWidens_data()
{
    fitsALaptopScreen_data();
}

// The tree dragged as wide as the splitter lets it go, on a laptop screen:
// every statistics tile still has room for its label beside its icon.
void TestMainWindowFrame::tilesKeepTheirLabelsWhenTheTreeWidens()
{
    QFETCH(int, language);
    const DressedAs dressed(language);
    QVERIFY(dressed.hasStyleSheet());
    {
        MainWindow window;
        window.setLanguage(language);
        window.resize(1366, 738);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *splitter = driver::widget<QSplitter>(window, "splitter_body");
        splitter->setSizes({ 2000, 0 });
        QTRY_VERIFY(splitter->sizes().at(0) > 300);
        for (const char *name : { "pushButton_max", "pushButton_min", "pushButton_avg", "pushButton_dev" }) {
            auto *tile = driver::widget<NavButton>(window, name);
            const QString label = tile->text().section(QLatin1Char('\n'), 1, 1);
            const int room = tile->width() - tile->getPaddingLeft() - tile->getPaddingRight();
            QVERIFY2(tile->fontMetrics().horizontalAdvance(label) <= room,
                qPrintable(QStringLiteral("%1: '%2' in %3 px").arg(QLatin1String(name), label).arg(room)));
        }
    }
}

void TestMainWindowFrame::dragging_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left button drags") << int(Qt::LeftButton) << QPoint(40, 25);
    QTest::newRow("right button does not") << int(Qt::RightButton) << QPoint(0, 0);
}

// Pressed on the title text, which leaves the press to the window.
void TestMainWindowFrame::dragging()
{
    QFETCH(int, button);
    QFETCH(QPoint, moved);
    MainWindow window;
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    auto *title = driver::widget<QLabel>(window, "label_title");
    const QPoint grab = title->mapToGlobal(QPoint(5, 5));

    sendMouse(title, QEvent::MouseButtonPress, Qt::MouseButton(button), grab);
    sendMouse(title, QEvent::MouseMove, Qt::MouseButton(button), grab + QPoint(40, 25));
    QTRY_COMPARE(window.pos(), start + moved);
    sendMouse(title, QEvent::MouseButtonRelease, Qt::MouseButton(button), grab + QPoint(40, 25));

    // After the release, moving the mouse leaves the window where it is.
    const QPoint after = window.pos();
    sendMouse(window.centralWidget(), QEvent::MouseMove, Qt::NoButton, grab + QPoint(90, 90));
    QCOMPARE(window.pos(), after);
}

void TestMainWindowFrame::styleSheetFile_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("main.qss present") << true;
    QTest::newRow("main.qss missing") << false;
}

// The file replaces the designer's sheet; without it the designer's stays and
// nothing is said.
void TestMainWindowFrame::styleSheetFile()
{
    QFETCH(bool, present);
    const QByteArray sheet("QLabel#label_title { color: #123456; } /* caf\xe9 */");
    if (present) {
        QFile file(QStringLiteral("main.qss"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sheet);
    }
    MainWindow window;
    if (present)
        QCOMPARE(window.styleSheet(), QString::fromLatin1(sheet));
    else
        QVERIFY(window.styleSheet().contains(QStringLiteral("QWidget#widget_title")));
    QCOMPARE(prompt->shown.size(), 0);
}

void TestMainWindowFrame::englishWidensToolBar()
{
    MainWindow window;
    window.setLanguage(1);
    QVERIFY(driver::widget<QWidget>(window, "pushButton_download")->minimumWidth() >= 150);
    QVERIFY(driver::widget<QWidget>(window, "pushButton_read_data")->minimumWidth() >= 150);
    QVERIFY(driver::widget<QWidget>(window, "pushButton_read_pic")->minimumWidth() >= 150);
    QVERIFY(driver::widget<QWidget>(window, "pushButton_connect")->minimumWidth() >= 120);
}

void TestMainWindowFrame::exportLauncher_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("measurementSelected");
    QTest::newRow("cancelled") << 0 << false << true;
    QTest::newRow("PDF without a measurement") << 1 << true << false;
}

// A cancelled dialog shows nothing; a PDF without a measurement says that
// one must be selected first; the dialog does not outlive its use.
void TestMainWindowFrame::exportLauncher()
{
    QFETCH(int, item);
    QFETCH(bool, confirm);
    QFETCH(bool, measurementSelected);
    MainWindow window;
    if (!measurementSelected)
        driver::selectItem(window, 0);
    QString title;
    driver::onNextDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(item);
        driver::fillAndClick(dialog, QString(), confirm ? "pushButton" : "pushButton_2");
    });
    driver::click(window, "pushButton_export");
    QCOMPARE(title, QStringLiteral("导出数据"));
    QCOMPARE(prompt->shown.size(), measurementSelected ? 0 : 1);
    if (!measurementSelected)
        QCOMPARE(prompt->shown.first().text, QStringLiteral("请选择需要导出的list数据"));
    QTRY_COMPARE(window.findChildren<QDialog *>().size(), 0);
}

// The test programs' folder holds no upgrade program.
void TestMainWindowFrame::missingUpgradeProgramIsReported()
{
    MainWindow window;
    driver::click(window, "pushButton_download");
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::Warning);
    QVERIFY2(prompt->shown[0].text.contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())),
        qPrintable(prompt->shown[0].text));
}

void TestMainWindowFrame::titleButtons()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    driver::click(window, "pushButton_minwindow");
    QTRY_VERIFY(window.isMinimized());
    window.showNormal();
    driver::click(window, "pushButton_closewindow");
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(TestMainWindowFrame)
#include "tst_mainwindow_frame.moc"
