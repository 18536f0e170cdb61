// The PDF test report of one measurement as the window exports it and as
// htz-cli export writes it, from the same settings file: the same text and
// the charts the settings' choice names, in the same order. (The pictures are
// not compared pixel for pixel: the two processes lay out chart labels with
// slightly different font metrics.)
#include "appsettings.h"
#include "datfile.h"
#include "fileviewer.h"
#include "mainwindowdriver.h"
#include "pdfreader.h"
#include "programprocess.h"
#include "reportsamples.h"
#include "scriptedprompt.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// The bars of readings above the upper limit; the line chart has none.
const QColor kHighBar(0xfc, 0x47, 0x15);

} // namespace

class TestReportSame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndCommandLineWriteOneReport_data();
    void windowAndCommandLineWriteOneReport();

private:
    QString windowReport();
    QString commandLineReport();
    // The report's pictures in page order, each named by its kind: "直方图"
    // for the bar chart (it has a bar above the upper limit), else "折线图".
    QStringList chartKinds(const QString &pdf, const QString &prefix);

    QString previousDir;
    QTemporaryDir *workDir = nullptr;
    ScriptedPrompt *prompt = nullptr;
    QString dataDir;
    QString datPath;
};

void TestReportSame::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    dataDir = workDir->filePath(QStringLiteral("data")) + QLatin1Char('/');
    datPath = workDir->filePath(QStringLiteral("samples.dat"));
    QVERIFY(writeDatFile(datPath, samples::archives()));
    prompt = new ScriptedPrompt;
    setViewerOpener([](const QUrl &) { return true; });
}

void TestReportSame::cleanup()
{
    setViewerOpener(nullptr);
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

// Captions in the report's order. 1365 x 1024 report charts: one alone fits 1024 x 768 keeping its shape
// (768 * 1365 / 1024 = 1023.75, cut to 1023), two side by side are stretched
// to exactly 1024 x 768. A choice outside 1..3 shows none.
void TestReportSame::windowAndCommandLineWriteOneReport_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sizes");
    QTest::newRow("none") << 0 << QStringList() << QStringList();
    QTest::newRow("histogram") << 1 << QStringList { "直方图" } << QStringList { "1023x768" };
    QTest::newRow("line chart") << 2 << QStringList { "折线图" } << QStringList { "1023x768" };
    QTest::newRow("both") << 3 << QStringList { "直方图", "折线图" }
                          << QStringList { "1024x768", "1024x768" };
    QTest::newRow("outside the choices") << 7 << QStringList() << QStringList();
}

void TestReportSame::windowAndCommandLineWriteOneReport()
{
    QFETCH(int, chart);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sizes);
    AppSettings settings;
    settings.company = QStringLiteral("Quorvex 实验室");
    settings.tester = QStringLiteral("张三");
    settings.dataDir = dataDir;
    settings.pdfChart = chart;
    settings.language = SettingsLanguage::Chinese;
    QVERIFY(writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings)));
    // htz-cli loads the settings' language; the window here is given the same.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("ZH.qm"), QStringLiteral(HTZ_BIN_DIR)));
    QCoreApplication::installTranslator(&translator);

    const QString fromWindow = windowReport();
    QVERIFY(!fromWindow.isEmpty());
    const QString fromCommandLine = commandLineReport();
    QVERIFY(!fromCommandLine.isEmpty());
    QCoreApplication::removeTranslator(&translator);

    const QString text = pdfreader::text(fromWindow);
    QCOMPARE(pdfreader::text(fromCommandLine), text);
    for (const QString &caption : { QStringLiteral("直方图"), QStringLiteral("折线图") })
        QCOMPARE(text.contains(caption), captions.contains(caption));
    QVERIFY(text.contains(settings.company));
    QCOMPARE(pdfreader::imageSizes(fromWindow), sizes);
    QCOMPARE(pdfreader::imageSizes(fromCommandLine), sizes);
    QCOMPARE(chartKinds(fromWindow, QStringLiteral("window")), captions);
    QCOMPARE(chartKinds(fromCommandLine, QStringLiteral("cli")), captions);
}

// Opens the samples and exports the first measurement through the export
// dialog, as a user does; the one file in the data folder.
QString TestReportSame::windowReport()
{
    MainWindow window;
    prompt->paths.enqueue(datPath);
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_open");
    if (driver::currentPosition(window) != QLatin1String("0/0"))
        return QString();
    driver::onNextDialog([](QDialog *dialog) {
        dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(1); // PDF
        driver::fillAndClick(dialog, QString(), "pushButton");
    });
    driver::click(window, "pushButton_export");
    const QStringList files = QDir(dataDir).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    return files.size() == 1 ? dataDir + files.first() : QString();
}

QString TestReportSame::commandLineReport()
{
    const QString pdf = workDir->filePath(QStringLiteral("cli.pdf"));
    const ProgramRun run = htzCli({ "export", datPath, "--pdf", pdf, "--archive", "1", "--measurement", "1",
        "--config", workDir->filePath(QString::fromLatin1(kConfigFileName)) });
    if (run.exitCode != 0)
        qWarning() << run.err;
    return run.exitCode == 0 ? pdf : QString();
}

QStringList TestReportSame::chartKinds(const QString &pdf, const QString &prefix)
{
    const QString root = workDir->filePath(prefix);
    if (!pdfreader::run(QStringLiteral("pdfimages"), { QStringLiteral("-png"), pdf, root }))
        return { QStringLiteral("pdfimages failed") };
    QStringList kinds;
    const QStringList files = QDir(workDir->path()).entryList({ prefix + "-*.png" }, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const bool bars = pdfreader::shareOf(QImage(workDir->filePath(file)), kHighBar) > 0.01;
        kinds << (bars ? QStringLiteral("直方图") : QStringLiteral("折线图"));
    }
    return kinds;
}

QTEST_MAIN(TestReportSame)
#include "tst_reportsame.moc"
