// The verification window of HTZ-710 against htz-sim over its pseudo-terminal: live readings
// the test types on the simulator's console go into the verification, not into an archive;
// the result in large type, the log, the refusal of a block in another unit, a measurement
// taken before, and the history's filter and export.
#include "devicefixture.h"
#include "mainwindowdriver.h"
#include "programprocess.h"
#include "referenceblock.h"
#include "scriptedprompt.h"
#include "serialhandle.h"
#include "traceabilityblock.h"
#include "verificationhistory.h"
#include "verificationwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

QString text(const QWidget &window, const char *name)
{
    return driver::widget<QLabel>(window, name)->text();
}

ReferenceBlock_T block(const QString &id, double value, quint8 unit, double tolerance)
{
    ReferenceBlock_T b;
    b.id = id;
    b.value = value;
    b.unit = unit;
    b.tolerance = tolerance;
    return b;
}

// Adds up the readings of every measurement in every archive, so that any reading filed into any
// archive changes the count.
int readingCount(const MainWindow &window)
{
    int count = 0;
    for (const Archive_T &archive : window.archiveList()) {
        for (const Measurement_T &measurement : archive.measurements)
            count += measurement.readings.size();
    }
    return count;
}

// A folder of its own with two blocks and the window, its exports and log in data/.
class Folder
{
public:
    Folder()
    {
        QString error;
        // B450 is a unit-1 block of 450 with tolerance 12, and C60 is a unit-2 block of 60 with
        // tolerance 0.3. `ok` records whether the blocks could be written, and every test checks
        // it before going on.
        ok = writeReferenceBlocks(referenceBlocksPath(fileLocations()),
            { block("B450", 450, 1, 12), block("C60", 60, 2, 0.3) }, &error);
        device::setDataDir(window, dataDir());
    }

    QString dataDir() const { return workDir.path() + QStringLiteral("/data/"); }
    // Reads the verification log from the data folder, with read errors ignored, so a missing log
    // comes back as an empty log.
    VerificationLog_T log() const
    {
        VerificationLog_T read;
        QString error;
        readVerificationLog(verificationLogPath(dataDir()), &read, &error);
        return read;
    }
    // Clicking the main window's verify button creates the verification window as its child;
    // findChild returns null if none was created.
    VerificationWindow *openVerification()
    {
        driver::click(window, "pushButton_verify");
        return window.findChild<VerificationWindow *>();
    }

    // workDir is declared before the window, so it is built first and removed last, after the
    // window is gone.
    device::WorkDir workDir;
    ScriptedPrompt prompt;
    MainWindow window;
    bool ok = false;
};

// The same with the window connected to a simulator in `unit`.
class Bench : public Folder
{
public:
    explicit Bench(const QString &unit = QStringLiteral("1"))
        : simulator(
            QStringList { QStringLiteral("--unit"), unit, QStringLiteral("--records"), QStringLiteral("2") })
    {
        // The instrument's settings have been read once the panel shows its 5 impacts.
        driver::widget<QSpinBox>(window, "spinBox_times")->setValue(9);
        // The simulator is already running here, because members are built before the constructor
        // body, so its port can be given to the window before connecting.
        window.setPortOverride(simulator.port());
        driver::click(window, "pushButton_connect");
    }

    SimulatorProcess simulator;
};

void chooseBlock(VerificationWindow &verification, const QString &id)
{
    auto *blocks = driver::widget<QComboBox>(verification, "comboBox_block");
    // findData gives −1 for an unknown id, which clears the selection; the QCOMPARE below then
    // fails the test.
    blocks->setCurrentIndex(blocks->findData(id));
    QCOMPARE(blocks->currentData().toString(), id);
}

} // namespace

class TestVerificationWindow : public QObject
{
    Q_OBJECT

private slots:
    void impactsGoToTheVerification_data();
    void impactsGoToTheVerification();
    void blockOfAnotherUnitIsRefused();
    void measurementTakenBefore();
    void notConnected();
    void historyFiltersAndExports();
};

void TestVerificationWindow::impactsGoToTheVerification_data()
{
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("figures");

    // The five numeric readings sum to 2310, giving a mean of 462.0. The deviation from 450 is
    // +12.0, exactly the tolerance, so the result is PASS, and the spread is 464 − 460 = 4. The
    // "-----" line is not counted as an impact.
    QTest::newRow("mean exactly at +tolerance")
        << QStringList { "460", "464", "462", "461", "-----", "463" } << "PASS"
        << "平均值 462.0 HL    偏差 +12.0 HL    离散 4 HL";
    // Four 462s and one 463 sum to 2311, giving a mean of 462.2 and a deviation of +12.2. That is
    // beyond the tolerance of 12, so the result is FAIL, with a spread of 1.
    QTest::newRow("a fifth beyond") << QStringList { "462", "462", "462", "462", "463" } << "FAIL"
                                    << "平均值 462.2 HL    偏差 +12.2 HL    离散 1 HL";
}

// While the verification takes impacts no archive grows; once it is done, live readings go
// where they went before.
void TestVerificationWindow::impactsGoToTheVerification()
{
    QFETCH(QStringList, readings);
    Bench bench;
    QVERIFY(bench.ok);
    // The panel was set to 9 impacts before connecting, so waiting for it to show 5 proves the
    // instrument's settings have arrived; without this wait the verification could open before the
    // connection is ready.
    QTRY_COMPARE(driver::widget<QSpinBox>(bench.window, "spinBox_times")->value(), 5); // settings read
    VerificationWindow *verification = bench.openVerification();
    QVERIFY(verification);
    QTRY_VERIFY(verification->isVisible());
    chooseBlock(*verification, "B450");
    // Archived readings are counted now, so the test can later show that impacts taken for the
    // verification add nothing to any archive.
    const int before = readingCount(bench.window);

    driver::click(*verification, "pushButton_start");
    QVERIFY(verification->isTakingImpacts());
    // Each reading is typed on the simulator's console as "live <value>", which the window
    // receives as a live reading over the port.
    for (const QString &reading : readings)
        bench.simulator.command(qPrintable(QStringLiteral("live ") + reading));
    QFETCH(QString, result);
    // QTRY_COMPARE polls until the last reading has come through the port and the result is shown.
    QTRY_COMPARE(text(*verification, "label_result"), result);
    QTEST(text(*verification, "label_figures"), "figures");
    // The list shows every line the instrument sent, "-----" included, so the first row lists 6
    // entries while the log below holds only the 5 numeric impacts.
    QCOMPARE(driver::widget<QListWidget>(*verification, "listWidget_impacts")->count(), readings.size());
    QCOMPARE(readingCount(bench.window), before);
    // With five impacts taken the window has stopped taking impacts on its own, without any click.
    QVERIFY(!verification->isTakingImpacts());

    const VerificationLog_T log = bench.log();
    QCOMPARE(log.entries.size(), 1);
    QCOMPARE(log.entries.first().impacts.size(), 5);
    QCOMPARE(log.entries.first().passed, result == QLatin1String("PASS"));
    QCOMPARE(log.entries.first().impactDevice, quint8(1));
    // The log entry records the simulator's port as the instrument it was taken with.
    QCOMPARE(log.entries.first().instrument.port, bench.simulator.port());

    // Once the verification is done, the same kind of live reading goes back into the archive and
    // does not add a second log entry.
    bench.simulator.command("live 470");
    QTRY_COMPARE(readingCount(bench.window), before + 1);
    QCOMPARE(bench.log().entries.size(), 1);

    // The measurement that reading went into, once it carries the instrument's settings (its
    // impact device), is reported with this verification behind it.
    bench.window.handle_tree_view_menu_clicked(4); // synchronise settings
    const Measurement_T *measured = bench.window.currentMeasurementData();
    QVERIFY(measured);
    QCOMPARE(measured->impactDevice, quint8(1));
    // The traceability text has three lines; the second names the block and ends with this
    // verification's result.
    const QStringList traceability = reportTraceability(*measured, bench.window.settings().dataDir);
    QCOMPARE(traceability.size(), 3);
    QVERIFY2(
        traceability.at(1).contains(QStringLiteral("标准块 B450")) && traceability.at(1).endsWith(result),
        qPrintable(traceability.join('\n')));
}

void TestVerificationWindow::blockOfAnotherUnitIsRefused()
{
    // This simulator runs in unit 2, while B450 is a unit-1 block, so starting with B450 has to be
    // refused.
    Bench bench(QStringLiteral("2"));
    QVERIFY(bench.ok);
    QTRY_COMPARE(driver::widget<QSpinBox>(bench.window, "spinBox_times")->value(), 5);
    VerificationWindow *verification = bench.openVerification();
    chooseBlock(*verification, "B450");
    driver::click(*verification, "pushButton_start");
    // The refusal is checked without QTRY, because it is shown as soon as start is clicked and no
    // reading is awaited.
    QCOMPARE(text(*verification, "label_result"), QStringLiteral("FAIL"));
    QVERIFY2(text(*verification, "label_findings").contains(QStringLiteral("HRC")),
        qPrintable(text(*verification, "label_findings")));
    QVERIFY(!verification->isTakingImpacts());
    // A refused start writes nothing to the log.
    QVERIFY(bench.log().entries.isEmpty());

    // The block of the instrument's unit is taken.
    chooseBlock(*verification, "C60");
    driver::click(*verification, "pushButton_start");
    QVERIFY(verification->isTakingImpacts());
    // 60.2, 60.4, 60.3, 60.4 and 60.2 sum to 301.5, giving a mean of 60.30. The deviation is
    // +0.30, which equals C60's tolerance of 0.3, so the result is PASS, and the spread is 60.4 −
    // 60.2 = 0.2.
    for (const char *reading : { "live 60.2", "live 60.4", "live 60.3", "live 60.4", "live 60.2" })
        bench.simulator.command(reading);
    QTRY_COMPARE(text(*verification, "label_result"), QStringLiteral("PASS"));
    QCOMPARE(text(*verification, "label_figures"),
        QStringLiteral("平均值 60.30 HRC    偏差 +0.30 HRC    离散 0.2 HRC"));
}

// A measurement already in the tree stands in for the impacts: its readings, its settings.
void TestVerificationWindow::measurementTakenBefore()
{
    Folder folder;
    QVERIFY(folder.ok);
    VerificationWindow *verification = folder.openVerification();
    Measurement_T measurement;
    measurement.name = QStringLiteral("Morning");
    measurement.impactDevice = 2;
    measurement.unit = 1;
    // The three readings 440, 444 and 445 give a mean of 443.0 against the block's 450. That is a
    // deviation of −7.0, within ±12, so the result is PASS, with a spread of 445 − 440 = 5.
    for (const float value : { 440.0f, 444.0f, 445.0f }) {
        MeasureData_T reading;
        reading.value = value;
        reading.unit = 1;
        measurement.readings.append(reading);
    }
    // Each measurement is offered under a label, and the label comes back in the log entry's
    // source.
    verification->setMeasurements({ { QStringLiteral("Lab / Morning"), measurement } });
    driver::widget<QRadioButton>(*verification, "radioButton_measurement")->setChecked(true);
    driver::click(*verification, "pushButton_start");
    QCOMPARE(text(*verification, "label_result"), QStringLiteral("PASS"));
    QCOMPARE(
        text(*verification, "label_figures"), QStringLiteral("平均值 443.0 HL    偏差 -7.0 HL    离散 5 HL"));

    const VerificationLog_T log = folder.log();
    QCOMPARE(log.entries.size(), 1);
    QCOMPARE(log.entries.first().impactDevice, quint8(2));
    QVERIFY(log.entries.first().source.contains(QStringLiteral("Lab / Morning")));
    // With no simulator connected, the entry carries no instrument port, and its impact device
    // comes from the measurement's own settings.
    QVERIFY(log.entries.first().instrument.port.isEmpty());
}

void TestVerificationWindow::notConnected()
{
    Folder folder;
    QVERIFY(folder.ok);
    VerificationWindow *verification = folder.openVerification();
    // Starting live impacts with no instrument connected takes nothing and shows one prompt, which
    // ScriptedPrompt records instead of displaying.
    driver::click(*verification, "pushButton_start");
    QVERIFY(!verification->isTakingImpacts());
    QCOMPARE(folder.prompt.shown.size(), 1);
    QCOMPARE(folder.prompt.shown.first().text, QStringLiteral("请先连接设备"));
}

void TestVerificationWindow::historyFiltersAndExports()
{
    QTemporaryDir dir;
    const QString logFile = verificationLogPath(dir.path());
    QString error;
    // The three records differ only in block id and pass flag, so filtering by result can be told
    // apart by id.
    for (const auto &[id, passed] :
        { std::pair { "B1", true }, std::pair { "B2", false }, std::pair { "B3", true } }) {
        VerificationRecord_T record;
        // The digit in the id is added as days, so B1, B2 and B3 fall on successive days and B3 is
        // the newest.
        record.time = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addDays(QByteArray(id).mid(1).toInt());
        record.block = block(QString::fromLatin1(id), 450, 1, 12);
        record.operatorName = QStringLiteral("Li");
        record.impacts = { 450 };
        record.mean = 450;
        record.passed = passed;
        QVERIFY(appendVerification(logFile, record, &error));
    }
    ScriptedPrompt prompt;
    VerificationHistory history(logFile);
    auto *table = driver::widget<QTableWidget>(history, "tableWidget");
    // All three records show while no filter is chosen.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("B3")); // newest first
    driver::widget<QComboBox>(history, "comboBox_result")->setCurrentIndex(2); // FAIL only
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("B2"));

    const QString csv = dir.filePath(QStringLiteral("fail.csv"));
    // ScriptedPrompt answers the save dialog with this queued path, so no dialog waits for a user.
    prompt.paths.enqueue(csv);
    driver::click(history, "pushButton_export_csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().trimmed().split('\n');
    // A header line plus the one FAIL record that passes the filter makes 2 rows.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(1).contains(",B2,") && rows.at(1).contains(",FAIL,"));

    const QString pdf = dir.filePath(QStringLiteral("fail.pdf"));
    prompt.paths.enqueue(pdf);
    driver::click(history, "pushButton_export_pdf");
    QProcess pdftotext;
    // The PDF is read back as text with the external pdftotext tool, where "-" sends the text to
    // standard output. This shows the export kept the FAIL filter: B2 is present and B3 is absent.
    pdftotext.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString shown = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(
        shown.contains(QStringLiteral("B2")) && !shown.contains(QStringLiteral("B3")), qPrintable(shown));
}

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestVerificationWindow)
#include "tst_verificationwindow.moc"
