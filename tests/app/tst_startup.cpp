// The entry point's steps: command line, start-up settings, translators.
#include "startup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Global because a QtMessageHandler is a plain function pointer and cannot carry state; cleared
// before each use.
QStringList debugLines;

// Keeps debug messages only and passes nothing on, so every other message is dropped while it is
// installed.
void collectDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugLines.append(message);
}

// The --port description as written in the source; the English comes from EN.qm.
const char *const kPortDescription
    = "启动时连接指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。";

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void startupSettings_data();
    void startupSettings();
    void translators_data();
    void translators();
    void applicationFontFollowsLanguage_data();
    void applicationFontFollowsLanguage();

private:
    // Shared by all startupSettings rows; each row writes to a file named after its data tag, so
    // rows never read each other's files.
    QTemporaryDir dir;
};

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("datFile");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("help");
    // A null QString for rows that give no port or file.
    const QString none;
    // The first argument stands for the program name and is neither an option nor a file.
    QTest::newRow("nothing") << QStringList { "HTZ-710" } << none << none << false << false;
    QTest::newRow("--port PATH") << QStringList { "HTZ-710", "--port", "/dev/pts/7" } << "/dev/pts/7" << none
                                 << false << false;
    // The =PATH form keeps a space inside the path, since it arrives as one argument.
    QTest::newRow("--port=PATH") << QStringList { "HTZ-710", "--port=/tmp/sim tty" } << "/tmp/sim tty" << none
                                 << false << false;
    QTest::newRow("--port without a path")
        << QStringList { "HTZ-710", "--port" } << none << none << true << false;
    QTest::newRow("unknown option") << QStringList { "HTZ-710", "--bogus" } << none << none << true << false;
    // A file manager passes an absolute path; a shell may pass a relative one,
    // which means the working directory's file.
    QTest::newRow("file, absolute") << QStringList { "HTZ-710", "/home/li/数据 1.dat" } << none
                                    << "/home/li/数据 1.dat" << false << false;
    // A relative path is resolved against the working directory and compared as an absolute path.
    QTest::newRow("file, relative") << QStringList { "HTZ-710", "sub/file.dat" } << none
                                    << QDir::currentPath() + "/sub/file.dat" << false << false;
    QTest::newRow("file and port") << QStringList { "HTZ-710", "/a.dat", "--port", "/dev/pts/7" }
                                   << "/dev/pts/7"
                                   << "/a.dat" << false << false;
    // Only one file is accepted; a second one is an error.
    QTest::newRow("two files") << QStringList { "HTZ-710", "/a.dat", "/b.dat" } << none << none << true
                               << false;
    QTest::newRow("help") << QStringList { "HTZ-710", "--help" } << none << none << false << true;
    QTest::newRow("-h") << QStringList { "HTZ-710", "-h" } << none << none << false << true;
    QTest::newRow("help-all") << QStringList { "HTZ-710", "--help-all" } << none << none << false << true;
    // The value after --port is taken as it is, so -h here is a path and no help is requested.
    QTest::newRow("-h as the port's path")
        << QStringList { "HTZ-710", "--port", "-h" } << "-h" << none << false << false;
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, port);
    QFETCH(QString, datFile);
    QFETCH(bool, error);
    QFETCH(bool, help);
    const CommandLine parsed = parseCommandLine(arguments);
    QCOMPARE(parsed.portPath, port);
    // The file is compared only for rows that parse; after an error its value is not checked.
    if (!error)
        QCOMPARE(parsed.datFile, datFile);
    QCOMPARE(!parsed.error.isEmpty(), error);
    QCOMPARE(parsed.helpRequested, help);
    // Every row, even without --help, gets a help text naming the --port option and the optional
    // file.
    QVERIFY(parsed.helpText.contains(QLatin1String("--port <")));
    QVERIFY(parsed.helpText.contains(QLatin1String("[FILE.dat]")));
}

void TestStartup::startupSettings_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("fileBytes"); // empty: no file
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("tester");
    QTest::addColumn<bool>("loadFailLogged");
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // Null logo; "Li"; null company and folder; charts 0, language 0, picture 1.
    const QByteArray chineseFile = QByteArray::fromHex("00000020"
                                                       "00000000"
                                                       "00000004004c0069"
                                                       "ffffffff"
                                                       "ffffffff"
                                                       "00000000"
                                                       "00000000"
                                                       "00000001");
    // Without a file nothing is logged and the system locale decides: 0 for Chinese, 1 for
    // English.
    QTest::newRow("no file, Chinese system") << chinese << QByteArray() << 0 << QString() << false;
    QTest::newRow("no file, English system") << english << QByteArray() << 1 << QString() << false;
    // A readable file wins over the locale: it gives 0 and the tester's name even on an English
    // system.
    QTest::newRow("file says Chinese, English system") << english << chineseFile << 0 << "Li" << false;
    QTest::newRow("empty array, English system")
        << english << QByteArray::fromHex("00000000") << 1 << QString() << false;
    // Only the first 30 bytes: the read fails, the failure is logged, and the locale decides.
    QTest::newRow("cut short, Chinese system") << chinese << chineseFile.left(30) << 0 << QString() << true;
    QTest::newRow("garbage, English system") << english << QByteArray("garbage!") << 1 << QString() << true;
}

void TestStartup::startupSettings()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, fileBytes);
    QFETCH(int, language);
    QFETCH(QString, tester);
    QFETCH(bool, loadFailLogged);
    const QString path = dir.filePath(QLatin1String(QTest::currentDataTag()));
    // An empty fileBytes writes nothing, so readStartupSettings is given a path that does not
    // exist.
    if (!fileBytes.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
    }

    debugLines.clear();
    // The handler is swapped in only around the call and the previous one put back, so QtTest's
    // own output is not swallowed.
    const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
    const AppSettings settings = readStartupSettings(path, locale);
    qInstallMessageHandler(previous);

    QCOMPARE(settings.language, language);
    QCOMPARE(settings.tester, tester);
    // Only the exact debug line "file load fail" counts as a logged failure.
    QCOMPARE(debugLines.contains(QStringLiteral("file load fail")), loadFailLogged);
}

void TestStartup::translators_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("ownText");
    QTest::addColumn<QString>("qtText");
    // Without a matching translation the Chinese source text comes back unchanged.
    const QString chinese = QString::fromUtf8(kPortDescription);
    QTest::newRow("English")
        << 1
        << "Connect at start to this serial device (for example the simulator's pseudo-terminal) instead of "
           "searching for the instrument by its USB identifiers."
        << "Cancel";
    QTest::newRow("Chinese") << 0 << chinese << "取消";
    // Language 2 matches neither, so the program's text stays in the source Chinese and Qt's
    // Cancel stays English.
    QTest::newRow("unknown") << 2 << chinese << "Cancel";
}

// The translation files as the build puts them next to the program.
void TestStartup::translators()
{
    QFETCH(int, language);
    QFETCH(QString, ownText);
    QFETCH(QString, qtText);
    // Checked first so a missing build output fails with its file name instead of a text mismatch.
    for (const char *name : { "EN.qm", "ZH.qm", "widgets_zh_cn.qm" })
        QVERIFY2(QFile::exists(QStringLiteral(HTZ_BIN_DIR "/") + QLatin1String(name)), name);

    // Holds the loaded translators; it lives to the end of the test, past the translate calls
    // below.
    Translators translators;
    loadTranslators(&translators, QStringLiteral(HTZ_BIN_DIR));
    installTranslators(&translators, language);
    QCOMPARE(QCoreApplication::translate("Startup", kPortDescription), ownText);
    // Qt's own button texts come from the QPlatformTheme context, so this checks that Qt's
    // translation file is loaded as well.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), qtText);
}

void TestStartup::applicationFontFollowsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("family");
    QTest::newRow("Chinese: Consolas, as laid out") << 0 << QStringLiteral("Consolas");
    QTest::newRow("English: the font of the Chinese texts") << 1 << QStringLiteral("WenQuanYi Micro Hei");
}

// English text set in a monospace font looked like a terminal. In English the
// interface takes the font that also draws the Chinese texts, whose Latin
// letters are proportional. The font asked for is checked, not what
// fontconfig puts in its place: that differs with the fonts installed.
void TestStartup::applicationFontFollowsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, family);
    // The font in use is saved and put back right after reading, so every row and later test
    // starts from the same font; both languages ask for 12 points.
    const QFont before = QApplication::font();
    setApplicationFont(language);
    const QFont asked = QApplication::font();
    QApplication::setFont(before);
    QCOMPARE(asked.pointSize(), 12);
    QCOMPARE(asked.family(), family);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
