// The main window's own settings: reading config.cfg at construction, the
// language it is started in, and new settings from the settings dialog.
#include "appsettings.h"
#include "mainwindow.h"
#include "scriptedprompt.h"
#include "startup.h"
#include "uiconfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is run by QTest; init and cleanup wrap every test function and every data row,
// so each case starts in the same temporary working directory with no config.cfg in it.
class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsWithoutConfigFile_data();
    void defaultsWithoutConfigFile();
    void readsConfigFile();
    void settingUpdate_data();
    void settingUpdate();
    void malformedUpdateIsIgnored();
    void languageWidensToolBar_data();
    void languageWidensToolBar();
    void settingsDialogOpensOverTheWindow();
    void languageChosenInDialogAppliesAtNextStart();

private:
    // Created once with the test object and shared by every test function, so a config.cfg written
    // by one case stays there until init removes it.
    QTemporaryDir workDir;
    QString previousDir;
};

namespace {

// The note expected when the language is changed to Chinese; kEnglishNote is the one expected for
// a change to English.
const QString kChineseNote = QStringLiteral("语言设置会在软件下次启动时生效");
const QString kEnglishNote
    = QStringLiteral("The language Settings take effect the next time the software starts");

// Replaces config.cfg in the current directory with exactly these bytes. A failed QVERIFY here
// returns only from this helper, so the failure is recorded but the caller goes on to build the
// window.
void writeConfig(const QByteArray &fileBytes)
{
    QFile file(QString::fromLatin1(kConfigFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileBytes);
}

} // namespace

// The window reads "config.cfg" from the current directory.
void TestMainWindowSettings::init()
{
    // Saved so cleanup can restore the directory that the test runner started in.
    previousDir = QDir::currentPath();
    // The window resolves the relative config file name against the current directory, so
    // switching here keeps every case away from any real config.cfg.
    QVERIFY(QDir::setCurrent(workDir.path()));
    // Removes a file left by an earlier case, because workDir outlives each test function.
    QFile::remove(QString::fromLatin1(kConfigFileName));
}

void TestMainWindowSettings::cleanup()
{
    QDir::setCurrent(previousDir);
}

// "no file" writes nothing; the other rows write a file whose contents must still leave every
// setting at its built-in default.
void TestMainWindowSettings::defaultsWithoutConfigFile_data()
{
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty array") << QByteArray::fromHex("00000000") << true;
    QTest::newRow("cut short") << QByteArray::fromHex("0000002a0000000000000004") << true;
}

void TestMainWindowSettings::defaultsWithoutConfigFile()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, fileThere);
    if (fileThere)
        writeConfig(fileBytes);
    MainWindow window;
    const AppSettings &settings = window.settings();
    QVERIFY(settings.pdfLogo.isNull());
    QCOMPARE(settings.tester, QStringLiteral("tester"));
    QCOMPARE(settings.company, QStringLiteral("company"));
    // The default data directory sits under the executable's directory and keeps a trailing slash.
    QCOMPARE(settings.dataDir, QCoreApplication::applicationDirPath() + QStringLiteral("/data/"));
    QCOMPARE(settings.pdfChart, 3);
    QCOMPARE(settings.pdfPicture, 0);
    // The default language follows the system locale: index 0 when it is Chinese, 1 otherwise.
    QCOMPARE(settings.language, QLocale::system().language() == QLocale::Chinese ? 0 : 1);
}

void TestMainWindowSettings::readsConfigFile()
{
    // Null logo; "Wu"; "Co"; "/x/"; 1, 0, 1.
    writeConfig(QByteArray::fromHex("0000002a"
                                    "00000000"
                                    "0000000400570075"
                                    "000000040043006f"
                                    "00000006002f0078002f"
                                    "00000001"
                                    "00000000"
                                    "00000001"));
    // The file must be written before construction, because the window reads it only then.
    MainWindow window;
    QCOMPARE(window.settings().tester, QStringLiteral("Wu"));
    QCOMPARE(window.settings().company, QStringLiteral("Co"));
    QCOMPARE(window.settings().dataDir, QStringLiteral("/x/"));
    QCOMPARE(window.settings().pdfChart, 1);
    QCOMPARE(window.settings().language, 0);
    QCOMPARE(window.settings().pdfPicture, 1);
}

void TestMainWindowSettings::settingUpdate_data()
{
    // An empty title, text and button in a row means no note is expected, which happens only when
    // the language stays the same.
    QTest::addColumn<int>("startLanguage");
    QTest::addColumn<int>("newLanguage");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("only tester, English") << 1 << 1 << QString() << QString() << QString();
    QTest::newRow("only tester, Chinese") << 0 << 0 << QString() << QString() << QString();
    QTest::newRow("Chinese to English") << 0 << 1 << QStringLiteral("Note") << kEnglishNote << "OK";
    QTest::newRow("English to Chinese") << 1 << 0 << QStringLiteral("信息") << kChineseNote << "确定";
}

void TestMainWindowSettings::settingUpdate()
{
    QFETCH(int, startLanguage);
    QFETCH(int, newLanguage);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, button);
    // The box's button speaks the note's language, not the running interface's.
    class ButtonPrompt : public ScriptedPrompt
    {
    public:
        // Collects the button text of every information box, since ScriptedPrompt records only the
        // kind, title and text.
        QStringList buttonTexts;
        void informationWithButtonText(
            QWidget *parent, const QString &title, const QString &text, const QString &buttonText) override
        {
            buttonTexts << buttonText;
            // Forwards to the base class so the box still lands in prompt.shown.
            ScriptedPrompt::informationWithButtonText(parent, title, text, buttonText);
        }
    } prompt;
    // prompt is declared first, so it is destroyed after the window.
    MainWindow window;
    // Sets the starting language explicitly, so the row's change is measured from startLanguage
    // and not from the default derived from the locale.
    window.setLanguage(startLanguage);

    // A copy of the window's own settings, so the blob differs only in tester and language.
    AppSettings fromDialog = window.settings();
    fromDialog.tester = QStringLiteral("新测试员");
    fromDialog.language = newLanguage;
    window.handleSettingConfig(encodeSettingsBlob(fromDialog));

    QCOMPARE(window.settings().tester, QStringLiteral("新测试员"));
    QCOMPARE(window.settings().language, newLanguage);
    if (text.isEmpty()) {
        QCOMPARE(prompt.shown.size(), 0);
    } else {
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].kind, ScriptedPrompt::Information);
        QCOMPARE(prompt.shown[0].title, title);
        QCOMPARE(prompt.shown[0].text, text);
        QCOMPARE(prompt.buttonTexts, QStringList { button });
    }
}

void TestMainWindowSettings::malformedUpdateIsIgnored()
{
    ScriptedPrompt prompt;
    MainWindow window;
    window.setLanguage(1);
    AppSettings fromDialog = window.settings();
    fromDialog.tester = QStringLiteral("someone");
    fromDialog.language = 0;
    const QByteArray blob = encodeSettingsBlob(fromDialog);

    // Must be set before the call. QTest also fails the case if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings not applied")));
    // Dropping the last 6 bytes makes the blob short. Nothing from it may apply, not even the
    // fields encoded before the cut.
    window.handleSettingConfig(blob.left(blob.size() - 6));
    QCOMPARE(window.settings().tester, QStringLiteral("tester"));
    QCOMPARE(window.settings().language, 1);
    QCOMPARE(window.settings().pdfChart, 3);
    // Exactly one box, the unreadable-settings message, appears in place of a language note, even
    // though the blob asked for Chinese.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.at(0).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt.shown.at(0).text, QStringLiteral("设置无法读取，没有生效。"));
}

void TestMainWindowSettings::languageWidensToolBar_data()
{
    QTest::addColumn<int>("language");
    // The widths follow the order of the names array in languageWidensToolBar.
    QTest::addColumn<QList<int>>("widths"); // download, read_data, read_pic, connect, open
    QTest::newRow("English") << 1 << QList<int> { 150, 150, 150, 120, 60 };
    QTest::newRow("Chinese") << 0 << QList<int> { 60, 60, 60, 60, 60 };
    // An index outside 0 and 1, here 7, leaves the buttons as they are for Chinese.
    QTest::newRow("unknown") << 7 << QList<int> { 60, 60, 60, 60, 60 };
}

void TestMainWindowSettings::languageWidensToolBar()
{
    QFETCH(int, language);
    QFETCH(QList<int>, widths);
    MainWindow window;
    // As in the designer form: the buttons sit inside the central widget.
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    const char *names[] = { "pushButton_download", "pushButton_read_data", "pushButton_read_pic",
        "pushButton_connect", "pushButton_open" };
    QList<QPushButton *> buttons;
    for (const char *name : names) {
        auto *button = new QPushButton(central);
        button->setObjectName(QLatin1String(name));
        // Every button starts at 60, so a row expecting 60 means the width is unchanged.
        button->setMinimumWidth(60);
        buttons.append(button);
    }

    window.setLanguage(language);
    // The index is stored as given, even the unknown 7.
    QCOMPARE(window.settings().language, language);
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->minimumWidth(), widths[i]);
}

// The settings window opened in the screen's corner: it opens over the main window.
void TestMainWindowSettings::settingsDialogOpensOverTheWindow()
{
    ScriptedPrompt prompt;
    MainWindow window;
    window.show();
    // Waits until the window is exposed, so that its geometry is real before it is set and
    // compared.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setMinimumSize(300, 300);
    // Places the window away from the screen's corner, so a dialog opened there would fail the
    // centre check.
    window.setGeometry(60, 40, 680, 520);
    window.findChild<QAbstractButton *>(QStringLiteral("pushButton_setting"))->click();
    UI_Config *dialog = nullptr;
    // Keeps the first UI_Config found among the top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        dialog = dialog ? dialog : qobject_cast<UI_Config *>(top);
    QVERIFY(dialog && dialog->isVisible());
    const QPoint offset = dialog->geometry().center() - window.geometry().center();
    // Centres must match within 4 pixels in Manhattan distance. On failure, the dialog's top-left
    // corner is printed.
    QVERIFY2(offset.manhattanLength() <= 4,
        qPrintable(QStringLiteral("%1,%2").arg(dialog->geometry().x()).arg(dialog->geometry().y())));
    // Closed so the dialog does not stay among the top-level widgets seen by later cases.
    dialog->close();
}

// The user picks English in the settings dialog: the window says it applies
// at the next start, config.cfg keeps it, and the next start (the entry
// point's steps, with the built translation files) comes up in English.
void TestMainWindowSettings::languageChosenInDialogAppliesAtNextStart()
{
    // One prompt serves both the first window and the restarted one.
    ScriptedPrompt prompt;
    {
        // Scoped so the first window is destroyed before the next start is simulated.
        MainWindow window;
        window.setLanguage(SettingsLanguage::Chinese);
        window.findChild<QAbstractButton *>(QStringLiteral("pushButton_setting"))->click();
        UI_Config *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            dialog = dialog ? dialog : qobject_cast<UI_Config *>(top);
        QVERIFY(dialog && dialog->isVisible());
        auto *languages = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_lange"));
        QVERIFY(languages->isEnabled());
        // The combo box index equals the SettingsLanguage value.
        QCOMPARE(languages->currentIndex(), SettingsLanguage::Chinese);
        languages->setCurrentIndex(SettingsLanguage::English);
        dialog->findChild<QAbstractButton *>(QStringLiteral("pushButton_confirm"))->click();

        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].text, kEnglishNote);
        QCOMPARE(window.settings().language, SettingsLanguage::English);
        // The running window keeps its language.
        QCOMPARE(window.findChild<QAbstractButton *>(QStringLiteral("pushButton_open"))->text().trimmed(),
            QStringLiteral("打开"));
    }

    // The fallback locale is Chinese, so English can only come from what was stored in config.cfg.
    const AppSettings next
        = readStartupSettings(QString::fromLatin1(kConfigFileName), QLocale(QLocale::Chinese));
    QCOMPARE(next.language, SettingsLanguage::English);
    Translators translators;
    // HTZ_BIN_DIR is a build-time macro naming the directory that holds the built translation
    // files.
    loadTranslators(&translators, QStringLiteral(HTZ_BIN_DIR));
    // Installed before the restarted window is built, so its texts come up translated.
    installTranslators(&translators, next.language);
    MainWindow restarted;
    restarted.setLanguage(next.language);
    QCOMPARE(restarted.findChild<QAbstractButton *>(QStringLiteral("pushButton_open"))->text().trimmed(),
        QStringLiteral("Open"));
    QCOMPARE(restarted.settings().language, SettingsLanguage::English);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowSettings)
#include "tst_mainwindow_settings.moc"
