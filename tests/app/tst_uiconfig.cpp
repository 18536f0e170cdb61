/*
 * Tests the settings window UI_Config from loading to confirming. loadSettings fills the widgets
 * from an encoded settings blob; clicking pushButton_confirm emits handleSettingConfig with a
 * newly encoded blob, writes config.cfg in the current directory and hides the window, while
 * cancel, Esc and close send and write nothing. ScriptedPrompt answers the window's dialogs: paths
 * queued beforehand are returned in turn and each prompt shown is recorded with its kind, title
 * and text. init moves into a temporary directory and removes config.cfg before every test, and
 * cleanup moves back, so files read from the current directory never carry over.
 */
#include "appsettings.h"
#include "filelocations.h"
#include "navbutton.h"
#include "scriptedprompt.h"
#include "uiconfig.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// ARGB32, so the round trip in loadedSettingsAreShownAndConfirmedUnchanged can compare both images
// in one format.
QImage filledImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 10));
    image.setPixelColor(0, 0, Qt::blue); // not uniform, so a mirrored or shifted logo shows
    return image;
}

// dataDir lies under the program's directory, so the window shows it as ./data/; chart 2 and
// picture 1 differ from a default index of 0.
AppSettings sampleSettings()
{
    AppSettings s;
    s.pdfLogo = QPixmap::fromImage(filledImage(30, 20));
    s.tester = QStringLiteral("张三");
    s.company = QStringLiteral("华测检测");
    s.dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data/");
    s.pdfChart = 2;
    s.language = SettingsLanguage::Chinese;
    s.pdfPicture = 1;
    return s;
}

// Decodes the blob only when exactly one signal came; otherwise default AppSettings come back and
// the field comparisons fail instead of reading an empty spy.
AppSettings emittedSettings(const QSignalSpy &spy)
{
    AppSettings settings;
    if (spy.size() == 1)
        decodeSettingsBlob(spy.first().first().toByteArray(), &settings);
    return settings;
}

// qFatal stops the whole run when no widget has that objectName, since every test here would
// dereference it next.
template <typename T> T *child(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s in the settings window", name);
    return widget;
}

} // namespace

class TestUiConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadedSettingsAreShownAndConfirmedUnchanged();
    void typedTesterAndCompanyAreSent();
    void chosenDirectoryIsShownRelativeToTheProgram_data();
    void chosenDirectoryIsShownRelativeToTheProgram();
    void logoIsShownAtMostFiftyPixelsHigh_data();
    void logoIsShownAtMostFiftyPixelsHigh();
    void logoThatDoesNotLoadKeepsLogo();
    void largeLogoIsScaledAndReadsBack();
    void settingsLocationAndLogoRowSayWhatTheyAre();
    void logoPreviewShowsWhole_data();
    void logoPreviewShowsWhole();
    void chosenLanguageIsSentAndStored_data();
    void chosenLanguageIsSentAndStored();
    void cancelDiscardsTheEdits_data();
    void cancelDiscardsTheEdits();
    void unwritableConfigIsReportedAndSettingsStillSent();
    void styleSheetComesFromTheCurrentDirectory();
    void everyTextShowsWhole_data();
    void everyTextShowsWhole();

private:
    // Lives as long as the test object, so all tests share it; init clears config.cfg between
    // them.
    QTemporaryDir workDir;
    // Working directory before init, put back by cleanup.
    QString previousDir;
};

void TestUiConfig::init()
{
    QVERIFY(workDir.isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    // A leftover config.cfg would otherwise make cancelDiscardsTheEdits see a file it never wrote.
    QFile::remove(workDir.filePath("config.cfg"));
}

void TestUiConfig::cleanup()
{
    QDir::setCurrent(previousDir);
}

void TestUiConfig::loadedSettingsAreShownAndConfirmedUnchanged()
{
    const AppSettings sample = sampleSettings();
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sample));
    window.show();

    QCOMPARE(window.windowTitle(), QStringLiteral("设置"));
    QCOMPARE(child<QComboBox>(window, "comboBox_chart")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(window, "comboBox_tester")->currentText(), sample.tester);
    QCOMPARE(child<QComboBox>(window, "comboBox_com_name")->currentText(), sample.company);
    QCOMPARE(child<QComboBox>(window, "comboBox_log_pic")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(window, "comboBox_lange")->currentIndex(), 0);
    QVERIFY(child<QComboBox>(window, "comboBox_lange")->isEnabled());
    // The path is shown relative to the program's directory, not as the full dataDir.
    QCOMPARE(child<NavButton>(window, "PB_path2")->text(), QStringLiteral("./data/"));

    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);

    QCOMPARE(sent.size(), 1);
    const AppSettings back = emittedSettings(sent);
    // Both sides are converted, since the pixmap's format after decoding may differ from the one
    // encoded.
    QCOMPARE(back.pdfLogo.toImage().convertToFormat(QImage::Format_ARGB32),
        sample.pdfLogo.toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(back.tester, sample.tester);
    QCOMPARE(back.company, sample.company);
    QCOMPARE(back.dataDir, sample.dataDir);
    QCOMPARE(back.pdfChart, 2);
    QCOMPARE(back.language, SettingsLanguage::Chinese);
    QCOMPARE(back.pdfPicture, 1);

    // config.cfg holds the same blob, as one QByteArray.
    QFile file(workDir.filePath("config.cfg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDataStream in(&file);
    in.setVersion(18);
    QByteArray stored;
    in >> stored;
    // The file holds exactly the bytes that were sent, so reading it back gives the same settings.
    QCOMPARE(stored, sent.first().first().toByteArray());
    QVERIFY(!window.isVisible());
}

void TestUiConfig::typedTesterAndCompanyAreSent()
{
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    QLineEdit *tester = child<QComboBox>(window, "comboBox_tester")->lineEdit();
    QLineEdit *company = child<QComboBox>(window, "comboBox_com_name")->lineEdit();
    // Cleared first so the typed name replaces the loaded one rather than being added to it.
    tester->clear();
    QTest::keyClicks(tester, QStringLiteral("Li Wei"));
    // End then Backspace drops the company's last character before " GmbH" is added to the rest.
    QTest::keyClick(company, Qt::Key_End);
    QTest::keyClick(company, Qt::Key_Backspace);
    QTest::keyClicks(company, QStringLiteral(" GmbH"));

    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);

    QCOMPARE(emittedSettings(sent).tester, QStringLiteral("Li Wei"));
    QCOMPARE(emittedSettings(sent).company, QStringLiteral("华测检 GmbH"));
}

void TestUiConfig::chosenDirectoryIsShownRelativeToTheProgram_data()
{
    const QString app = QCoreApplication::applicationDirPath();
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("dataDir");

    // The shown text depends on where the path lies: under the program it starts with ./, the
    // program's own folder is ., under the home folder it starts with ~, elsewhere it stays
    // absolute. dataDir always gets a trailing slash.
    QTest::newRow("below the program") << app + "/exports/2024"
                                       << "./exports/2024" << app + "/exports/2024/";
    QTest::newRow("the program's own") << app << "." << app + "/";
    QTest::newRow("elsewhere") << "/srv/hardness"
                               << "/srv/hardness"
                               << "/srv/hardness/";
    // This path starts with the program's path as a string but is not inside it, so it stays
    // absolute.
    QTest::newRow("beside it, same prefix") << app + "-old/x" << app + "-old/x" << app + "-old/x/";
    QTest::newRow("in the user's home") << QDir::homePath() + "/Documents/HTZ-710"
                                        << "~/Documents/HTZ-710" << QDir::homePath() + "/Documents/HTZ-710/";
    // An empty answer is a cancelled dialog and keeps the loaded ./data/.
    QTest::newRow("cancelled") << ""
                               << "./data/" << app + "/data/";
}

void TestUiConfig::chosenDirectoryIsShownRelativeToTheProgram()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(QString, dataDir);

    // Made before the click, so the directory dialog PB_path2 opens gets the queued path.
    ScriptedPrompt prompts;
    prompts.paths.enqueue(chosen);
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    QTest::mouseClick(child<NavButton>(window, "PB_path2"), Qt::LeftButton);

    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().kind, ScriptedPrompt::Directory);
    QCOMPARE(prompts.shown.first().title, QStringLiteral("选择保存的文件路径"));
    QCOMPARE(child<NavButton>(window, "PB_path2")->text(), shown);

    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);
    QCOMPARE(emittedSettings(sent).dataDir, dataDir);
}

void TestUiConfig::logoIsShownAtMostFiftyPixelsHigh_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<bool>("chosenFromFile");

    // The shorter side is brought down to 50 keeping the aspect ratio: 200 x 100 gives 100 x 50
    // and 60 x 120 gives 50 x 100; 80 x 40 and 300 x 50 keep their size.
    QTest::newRow("40 high, loaded") << QSize(80, 40) << QSize(80, 40) << false;
    QTest::newRow("200 x 100, loaded") << QSize(200, 100) << QSize(100, 50) << false;
    QTest::newRow("60 x 120, loaded") << QSize(60, 120) << QSize(50, 100) << false;
    QTest::newRow("200 x 100, chosen") << QSize(200, 100) << QSize(100, 50) << true;
    QTest::newRow("50 high, chosen") << QSize(300, 50) << QSize(300, 50) << true;
}

void TestUiConfig::logoIsShownAtMostFiftyPixelsHigh()
{
    QFETCH(QSize, logo);
    QFETCH(QSize, icon);
    QFETCH(bool, chosenFromFile);

    const QImage image = filledImage(logo.width(), logo.height());
    ScriptedPrompt prompts;
    UI_Config window;
    // A chosen logo goes through the open-file dialog after default settings are loaded; a loaded
    // one comes in the blob.
    if (chosenFromFile) {
        const QString path = workDir.filePath("logo.png");
        QVERIFY(image.save(path));
        prompts.paths.enqueue(path);
        window.loadSettings(encodeSettingsBlob(AppSettings()));
        QTest::mouseClick(child<NavButton>(window, "PB_pdf_logo_2"), Qt::LeftButton);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().kind, ScriptedPrompt::OpenFile);
        QCOMPARE(prompts.shown.first().title, QStringLiteral("打开图像文件."));
        QCOMPARE(prompts.shown.first().text, QStringLiteral("Image Files(*.jpg *.png)"));
    } else {
        AppSettings settings;
        settings.pdfLogo = QPixmap::fromImage(image);
        window.loadSettings(encodeSettingsBlob(settings));
    }

    const NavButton *button = child<NavButton>(window, "PB_pdf_logo_2");
    // The icon size and both the normal and hover icons follow the same scaled size.
    QCOMPARE(button->getIconSize(), icon);
    QCOMPARE(button->getIconNormal().size(), icon);
    QCOMPARE(button->getIconHover().size(), icon);

    // Only the icon is scaled: the report gets the logo as it is.
    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);
    QCOMPARE(emittedSettings(sent).pdfLogo.size(), logo);
}

// The location of the settings reads as a folder ("Settings are kept in: ." said
// nothing), and the logo row offers a choice before there is a logo.
void TestUiConfig::settingsLocationAndLogoRowSayWhatTheyAre()
{
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(AppSettings()));
    const QString folder = fileLocations().configDir;
    // The label shows the absolute folder with the platform's separators.
    QVERIFY(QDir::isAbsolutePath(folder));
    QCOMPARE(child<QLabel>(window, "label_settings_location")->text(),
        QStringLiteral("设置文件保存在：") + QDir::toNativeSeparators(folder));
    QCOMPARE(child<NavButton>(window, "PB_pdf_logo_2")->text(), QStringLiteral("选择图片..."));

    AppSettings withLogo;
    withLogo.pdfLogo = QPixmap::fromImage(filledImage(30, 20));
    window.loadSettings(encodeSettingsBlob(withLogo));
    // Once there is a logo the button shows its icon and no text.
    QCOMPARE(child<NavButton>(window, "PB_pdf_logo_2")->text(), QString());
}

void TestUiConfig::logoPreviewShowsWhole_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QSize>("shown");
    // The same rule as the icon: 200 x 100 shows as 100 x 50, while 40 x 40 and 20 x 10 are
    // already small enough.
    QTest::newRow("200 x 100 shown 100 x 50") << QSize(200, 100) << QSize(100, 50);
    QTest::newRow("40 x 40 as it is") << QSize(40, 40) << QSize(40, 40);
    QTest::newRow("20 x 10 as it is") << QSize(20, 10) << QSize(20, 10);
}

// The preview is drawn whole, not cut to the 30-pixel row: every row and
// column of the shown logo has its colour on screen.
void TestUiConfig::logoPreviewShowsWhole()
{
    QFETCH(QSize, logo);
    QFETCH(QSize, shown);
    // A uniform fill without the blue corner, so every pixel of the drawn logo matches the colour
    // test below.
    QImage image(logo, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    AppSettings settings;
    settings.pdfLogo = QPixmap::fromImage(image);
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(settings));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The logo button sits on page 1; the events are processed so the page is laid out before it
    // is grabbed.
    child<QStackedWidget>(window, "stackedWidget")->setCurrentIndex(1);
    QApplication::processEvents();

    const QImage face = child<NavButton>(window, "PB_pdf_logo_2")->grab().toImage();
    // The union of one-pixel rectangles for every pixel within 30 of the fill colour, summed over
    // the channels; its size is the bounding box of the drawn logo.
    QRect painted;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor c = face.pixelColor(x, y);
            if (qAbs(c.red() - 200) + qAbs(c.green() - 40) + qAbs(c.blue() - 10) < 30)
                painted |= QRect(x, y, 1, 1);
        }
    QCOMPARE(painted.size(), shown);
}

// A file that gives no picture leaves the logo there was, and says so.
void TestUiConfig::logoThatDoesNotLoadKeepsLogo()
{
    const QString path = workDir.filePath("broken.png");
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    ScriptedPrompt prompts;
    prompts.paths.enqueue(path);
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));

    QTest::mouseClick(child<NavButton>(window, "PB_pdf_logo_2"), Qt::LeftButton);

    // Two prompts: the open-file dialog, then the message that the picture could not be read.
    QCOMPARE(prompts.shown.size(), 2);
    QCOMPARE(prompts.shown.at(1).kind, ScriptedPrompt::Information);
    QCOMPARE(prompts.shown.at(1).text, QStringLiteral("无法读取这个图片文件。标志没有改变。"));
    // The sample's 30 x 20 logo is still the icon and is still what is sent.
    QCOMPARE(child<NavButton>(window, "PB_pdf_logo_2")->getIconNormal().size(), QSize(30, 20));
    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);
    QCOMPARE(emittedSettings(sent).pdfLogo.size(), QSize(30, 20));
    QCOMPARE(emittedSettings(sent).tester, sampleSettings().tester);
}

// An 8200 x 8200 logo (269 MB of pixels) once made settings that did not
// read back, so every setting was lost at the next start. It is scaled to
// 1024 pixels a side when chosen; what is sent and saved reads back whole.
void TestUiConfig::largeLogoIsScaledAndReadsBack()
{
    const QString path = workDir.filePath("large logo.png");
    {
        // Grayscale8 keeps the test image at one byte a pixel; the grey 90 is checked at the
        // centre after scaling.
        QImage large(8200, 8200, QImage::Format_Grayscale8);
        large.fill(90);
        QVERIFY(large.save(path));
    }
    ScriptedPrompt prompts;
    prompts.paths.enqueue(path);
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    QTest::mouseClick(child<NavButton>(window, "PB_pdf_logo_2"), Qt::LeftButton);
    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);

    // Only the open-file dialog shows: the large logo is scaled without asking.
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(sent.size(), 1);
    const QSize logo = emittedSettings(sent).pdfLogo.size();
    // The square 8200 x 8200 logo comes down to 1024 on both sides.
    QCOMPARE(logo, QSize(1024, 1024));
    AppSettings fromFile;
    // The saved file must read back whole, with the scaled logo and the other settings.
    QCOMPARE(loadConfigFile(workDir.filePath("config.cfg"), &fromFile), ConfigFileResult::Applied);
    QCOMPARE(fromFile.pdfLogo.size(), logo);
    QCOMPARE(fromFile.tester, sampleSettings().tester);
    QCOMPARE(
        QColor(fromFile.pdfLogo.toImage().pixel(logo.width() / 2, logo.height() / 2)), QColor(90, 90, 90));
}

// The language is chosen here like any other setting: sent and stored on
// "确认" (the main window then says it applies at the next start).
void TestUiConfig::chosenLanguageIsSentAndStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("chosen");
    // Language 0 is Chinese and 1 English, the combo box index that stores them.
    QTest::newRow("Chinese to English") << 0 << 1;
    QTest::newRow("English to Chinese") << 1 << 0;
}

void TestUiConfig::chosenLanguageIsSentAndStored()
{
    QFETCH(int, stored);
    QFETCH(int, chosen);
    AppSettings settings = sampleSettings();
    settings.language = stored;
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(settings));
    window.show();
    auto *languages = child<QComboBox>(window, "comboBox_lange");
    QVERIFY(languages->isEnabled());
    QCOMPARE(languages->currentIndex(), stored);
    languages->setCurrentIndex(chosen);

    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);
    QCOMPARE(emittedSettings(sent).language, chosen);
    AppSettings inFile;
    QCOMPARE(loadConfigFile(workDir.filePath("config.cfg"), &inFile), ConfigFileResult::Applied);
    QCOMPARE(inFile.language, chosen);
    QCOMPARE(inFile.tester, settings.tester);
}

// "取消", Esc and the window's close button send nothing and write nothing.
void TestUiConfig::cancelDiscardsTheEdits_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close") << "close";
}

void TestUiConfig::cancelDiscardsTheEdits()
{
    QFETCH(QString, how);
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    window.show();
    // The window must be active so Esc reaches it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(child<NavButton>(window, "pushButton_cancel")->text(), QStringLiteral("取消"));
    // Edits made before cancelling, none of which may reach the signal or the file.
    child<QComboBox>(window, "comboBox_lange")->setCurrentIndex(1);
    child<QComboBox>(window, "comboBox_tester")->setCurrentText(QStringLiteral("someone else"));

    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);
    if (how == "button")
        QTest::mouseClick(child<NavButton>(window, "pushButton_cancel"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(sent.size(), 0);
    // init removed config.cfg, so any write would show here.
    QVERIFY(!QFile::exists(workDir.filePath("config.cfg")));
}

// A directory where the file should be: it cannot be replaced.
void TestUiConfig::unwritableConfigIsReportedAndSettingsStillSent()
{
    // A folder named config.cfg makes writing the file fail.
    QVERIFY(QDir(workDir.path()).mkdir("config.cfg"));
    ScriptedPrompt prompts;
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    window.show();
    QSignalSpy sent(&window, &UI_Config::handleSettingConfig);

    QTest::mouseClick(child<NavButton>(window, "pushButton_confirm"), Qt::LeftButton);

    QCOMPARE(sent.size(), 1);
    QCOMPARE(emittedSettings(sent).tester, sampleSettings().tester);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().kind, ScriptedPrompt::Information);
    QCOMPARE(prompts.shown.first().title, QString());
    // The message names the path and the reason; the title is empty.
    QCOMPARE(prompts.shown.first().text,
        QStringLiteral("无法写入文件 %1：it is a folder").arg(workDir.filePath("config.cfg")));
    QVERIFY(QFileInfo(workDir.filePath("config.cfg")).isDir());
    QVERIFY(!window.isVisible());
    // Removed here because init removes only files, and the directory is shared with later tests.
    QVERIFY(QDir(workDir.path()).rmdir("config.cfg"));
}

void TestUiConfig::styleSheetComesFromTheCurrentDirectory()
{
    {
        // With no widget.qss in the current directory the window gets no style sheet.
        UI_Config unstyled;
        QVERIFY(unstyled.styleSheet().isEmpty());
    }
    const QByteArray sheet = "UI_Config { background-color: #ffffff; }\n";
    QFile file(workDir.filePath("widget.qss"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet);
    file.close();
    UI_Config styled;
    // A window built after widget.qss exists takes its text as the style sheet.
    QCOMPARE(styled.styleSheet(), QString::fromLatin1(sheet));
    // Removed so later tests' windows are not styled by it.
    QFile::remove(file.fileName());
}

void TestUiConfig::everyTextShowsWhole_data()
{
    QTest::addColumn<QString>("translation"); // empty: the Chinese texts of the form
    QTest::newRow("Chinese") << QString();
    QTest::newRow("English") << QStringLiteral("EN.qm");
}

// With the program's style sheet, in either language: no label wraps out of its row, every
// choice of the lists fits their text field, and the form's three rows without a name or a
// function are not shown.
void TestUiConfig::everyTextShowsWhole()
{
    QFETCH(QString, translation);
    QFile::remove(workDir.filePath("widget.qss"));
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QVERIFY(QFile::copy(QStringLiteral(HTZ_BIN_DIR "/widget.qss"), workDir.filePath("widget.qss")));
    QTranslator translator; // leaves the application when destroyed
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation, QStringLiteral(HTZ_BIN_DIR)));
        // Installed before the window is built, so the window is built with the English texts.
        QCoreApplication::installTranslator(&translator);
    }
    UI_Config window;
    window.loadSettings(encodeSettingsBlob(sampleSettings()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *stack = child<QStackedWidget>(window, "stackedWidget");

    for (int page = 0; page < 2; ++page) {
        stack->setCurrentIndex(page);
        QApplication::processEvents();
        for (NavButton *label : stack->currentWidget()->findChildren<NavButton *>()) {
            // The path and logo buttons are skipped; their contents are checked in their own
            // tests.
            if (!label->isVisibleTo(&window) || label->objectName() == QLatin1String("PB_path2")
                || label->objectName() == QLatin1String("PB_pdf_logo_2"))
                continue;
            // The text must fit the button's width less its left and right padding.
            const int room = label->width() - label->getPaddingLeft() - label->getPaddingRight();
            QVERIFY2(
                label->fontMetrics().horizontalAdvance(label->text()) <= room, qPrintable(label->text()));
        }
        for (QComboBox *list : stack->currentWidget()->findChildren<QComboBox *>()) {
            if (!list->isVisibleTo(&window))
                continue;
            // The style gives the edit field's rectangle, and every item, not only the current
            // one, must fit its width.
            QStyleOptionComboBox option;
            option.initFrom(list);
            const QRect field = list->style()->subControlRect(
                QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
            for (int i = 0; i < list->count(); ++i)
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width(),
                    qPrintable(list->itemText(i)));
        }
    }
    // On the system page, which is not the current one now.
    auto *systemPage = child<QWidget>(window, "page");
    // isVisibleTo with the system page as the reference checks the page's own rows while another
    // page is current: PB_path shows, PB_path_2 to PB_path_4 do not.
    QVERIFY(child<NavButton>(window, "PB_path")->isVisibleTo(systemPage));
    for (const char *name : { "PB_path_2", "PB_path_3", "PB_path_4" })
        QVERIFY2(!child<NavButton>(window, name)->isVisibleTo(systemPage), name);
    // Removed so later tests do not pick up this style sheet.
    QFile::remove(workDir.filePath("widget.qss"));
}

QTEST_MAIN(TestUiConfig)
#include "tst_uiconfig.moc"
