// htz-cli blocks, verify and verifications against htz-sim: the simulator sends the live
// readings the test types on its console, exactly as given, so the mean of each case lies
// where the case says. Each case runs in a folder of its own with a config.cfg that puts
// the data folder (and the log) there too.
#include "appsettings.h"
#include "clirun.h"
#include "datfile.h"
#include "verificationlog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared limit for waiting on verify's output and on its exit, so a case that hangs fails after
// this time instead of blocking the run.
constexpr int kWaitMs = 15000;

// A folder set up as a user's: settings naming the tester and the data folder, the blocks.
bool prepareFolder(const QTemporaryDir &dir)
{
    // Settings start from the defaults for the C locale, so the numbers in the figures are
    // formatted the same on every machine.
    AppSettings settings = mainWindowDefaults(dir.path(), QLocale::c());
    settings.tester = QStringLiteral("Li Wei");
    // The data folder lies inside the temporary folder, so each case has its own blocks list and
    // verification log, and the case's cleanup removes them.
    settings.dataDir = dir.path() + QStringLiteral("/data/");
    if (!writeConfigFile(dir.filePath(QStringLiteral("config.cfg")), encodeSettingsBlob(settings)))
        return false;
    // B450 has a spread limit of 10. C60 has no spread limit. OLD matches B450 except for a
    // certificate due date that has already passed, which drives the past-due case.
    const QList<QStringList> blocks {
        { "add", "B450", "--value", "450", "--unit", "HL", "--tolerance", "12", "--spread", "10" },
        { "add", "C60", "--value", "60", "--unit", "HRC", "--tolerance", "0.3" },
        { "add", "OLD", "--value", "450", "--unit", "HL", "--tolerance", "12", "--due", "2020-01-31" },
    };
    for (const QStringList &arguments : blocks) {
        // Each block is added by a separate htz-cli run. Any nonzero exit fails the whole setup,
        // so later checks never run against a partial list.
        if (htzCli(QStringList { "blocks" } + arguments, 30000, dir.path()).exitCode != 0)
            return false;
    }
    return true;
}

// htz-cli verify running beside the test, its output read line by line.
class Verify
{
public:
    // Starts htz-cli verify asynchronously, unlike htzCli, which runs to completion; the test must
    // be free to type readings into the simulator while verify is still waiting for impacts.
    Verify(const QString &dir, const QStringList &arguments)
    {
        m_process.setProcessEnvironment(commandLineEnvironment());
        m_process.setWorkingDirectory(dir);
        m_process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), QStringList { "verify" } + arguments);
        // Gives the program up to five seconds to start before the caller begins waiting for its
        // output.
        m_process.waitForStarted(5000);
    }
    ~Verify()
    {
        // A failed QVERIFY returns from the test early, so the destructor kills a verify still
        // running; otherwise it would outlive the case and keep the simulator port open.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // True once a line containing `text` came out.
    bool waitFor(const QString &text)
    {
        // Reads stdout line by line in chunks of at most 100 ms until the overall kWaitMs limit.
        // Every line read is kept in m_lines, matched or not. It stops at the first match, leaving
        // later lines unread for finish().
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kWaitMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.contains(text))
                    return true;
            }
            // Checked only after the buffered lines are drained, so a match printed just before
            // the program exited is still found.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
        return false;
    }

    // The exit code once it ended, every line of its output, its stderr.
    int finish()
    {
        // Returns -1 if the program is still running after kWaitMs. A crash also gives -1, through
        // the exit status check below, so a hang or a crash never passes for a real exit code.
        if (!m_process.waitForFinished(kWaitMs))
            return -1;
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        // Standard error is read on its own channel and never mixed into m_lines, which holds only
        // standard output.
        m_err = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QStringList &lines() const { return m_lines; }
    const QString &err() const { return m_err; }

private:
    QProcess m_process;
    QStringList m_lines;
    QString m_err;
};

// Reads the log from the same data folder that prepareFolder writes into config.cfg. The error
// text is dropped; callers only look at the entries.
VerificationLog_T readLog(const QTemporaryDir &dir)
{
    VerificationLog_T log;
    QString error;
    readVerificationLog(verificationLogPath(dir.path() + QStringLiteral("/data/")), &log, &error);
    return log;
}

} // namespace

class TestCliVerify : public QObject
{
    Q_OBJECT

private slots:
    void verifyOnTheBlock_data();
    void verifyOnTheBlock();
    void unitOfTheInstrumentDiffers();
    void noInstrument();
    void unknownBlock();
    void blocksUsage_data();
    void blocksUsage();
    void exportPrintsTheTraceabilityBlock();
};

void TestCliVerify::verifyOnTheBlock_data()
{
    QTest::addColumn<QString>("block");
    // 1 selects HL and 2 selects HRC, as the expected "impact 5/5" line below shows.
    QTest::addColumn<int>("unit"); // the simulated instrument's
    QTest::addColumn<QStringList>("readings"); // as typed on the simulator's console
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QStringList>("failures");

    // Means worked out by hand; the spread limit of B450 is 10.
    QTest::newRow("mean exactly at +tolerance")
        << "B450" << 1 << QStringList { "460", "464", "462", "461", "463" } << 0
        << "Mean 462.0 HL, deviation +12.0 HL, spread 4 HL" << QStringList();
    // Five readings of 438 give a mean of 438, a deviation of 450 - 12 = -12, and a spread of 0.
    // The lower edge also counts as passing.
    QTest::newRow("mean exactly at -tolerance")
        << "B450" << 1 << QStringList { "438", "438", "438", "438", "438" } << 0
        << "Mean 438.0 HL, deviation -12.0 HL, spread 0 HL" << QStringList();
    // Four readings of 462 and one of 463 sum to 2311, so the mean is 462.2. The deviation of
    // +12.2 is just over the tolerance of 12. Only the deviation fails, and the exit code is 3.
    QTest::newRow("a fifth beyond +tolerance")
        << "B450" << 1 << QStringList { "462", "462", "462", "462", "463" } << 3
        << "Mean 462.2 HL, deviation +12.2 HL, spread 1 HL" << QStringList { "deviation" };
    // The dashed reading is skipped, and the remaining five sum to 301.5. That gives a mean of
    // 60.30 and a deviation of +0.30, exactly at C60's tolerance, with a spread of 60.4 - 60.2 =
    // 0.2.
    QTest::newRow("tenths exactly at the edge, an unreadable impact passed over")
        << "C60" << 2 << QStringList { "60.2", "-----", "60.4", "60.3", "60.4", "60.2" } << 0
        << "Mean 60.30 HRC, deviation +0.30 HRC, spread 0.2 HRC" << QStringList();
    // The mean is 2250 / 5 = 450 with no deviation. The spread is 455 - 444 = 11, over B450's
    // limit of 10, so only the spread fails.
    QTest::newRow("spread over its limit")
        << "B450" << 1 << QStringList { "444", "455", "450", "451", "450" } << 3
        << "Mean 450.0 HL, deviation +0.0 HL, spread 11 HL" << QStringList { "spread" };
    // A past-due certificate still passes with exit code 0. The warning shows up in the output and
    // the log, not in the failures.
    QTest::newRow("certificate past due: a warning")
        << "OLD" << 1 << QStringList { "451", "449", "450", "450", "450" } << 0
        << "Mean 450.0 HL, deviation +0.0 HL, spread 2 HL" << QStringList();
}

void TestCliVerify::verifyOnTheBlock()
{
    QFETCH(QString, block);
    QFETCH(int, unit);
    QFETCH(QStringList, readings);
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    // Each case gets a fresh simulator set to the case's unit, so its port is used only by this
    // verify run.
    Simulator simulator({ "--unit", QString::number(unit) });
    QVERIFY(!simulator.port().isEmpty());

    Verify verify(dir.path(), { "--block", block, "--port", simulator.port() });
    // The readings are sent only after verify prompts for impacts, so none arrive before it is
    // listening on the port.
    QVERIFY2(verify.waitFor(QStringLiteral("Make 5 impacts")), qPrintable(verify.lines().join('\n')));
    for (const QString &reading : readings)
        simulator.command(qPrintable(QStringLiteral("live ") + reading));

    const int exitCode = verify.finish();
    QFETCH(QStringList, failures);
    const QString output = verify.lines().join(QLatin1Char('\n'));
    // A timeout or crash (-1) fails here with the whole output attached, before the exit code
    // comparison would hide why.
    QVERIFY2(exitCode >= 0, qPrintable(output));
    QTEST(exitCode, "exitCode");
    // Each case ends on a readable value, so the fifth recorded impact is always the last value
    // typed.
    QVERIFY2(verify.lines().contains(
                 QStringLiteral("impact 5/5: %1 %2")
                     .arg(readings.last(), unit == 1 ? QStringLiteral("HL") : QStringLiteral("HRC"))),
        qPrintable(output));
    QFETCH(QString, figures);
    QVERIFY2(verify.lines().contains(figures), qPrintable(output));
    QVERIFY2(verify.lines().contains(failures.isEmpty() ? QStringLiteral("PASS") : QStringLiteral("FAIL")),
        qPrintable(output));

    // One verify run appends exactly one record, whether it passes or fails.
    const VerificationLog_T log = readLog(dir);
    QCOMPARE(log.entries.size(), 1);
    const VerificationRecord_T &entry = log.entries.first();
    QCOMPARE(entry.block.id, block);
    QCOMPARE(entry.passed, failures.isEmpty());
    QCOMPARE(entry.failures, failures);
    QCOMPARE(entry.impacts.size(), 5);
    QCOMPARE(entry.operatorName, QStringLiteral("Li Wei"));
    QCOMPARE(entry.instrument.port, simulator.port());
    QCOMPARE(entry.impactDevice, quint8(1));
    QCOMPARE(entry.unit, quint8(unit));
    // Only OLD carries a past due date, and for it the output must also quote that due date.
    QCOMPARE(entry.certificatePastDue, block == QLatin1String("OLD"));
    if (entry.certificatePastDue)
        QVERIFY2(output.contains(QStringLiteral("2020-01-31")), qPrintable(output));
}

// Nothing is taken or recorded: the instrument is set to another unit than the block's.
void TestCliVerify::unitOfTheInstrumentDiffers()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    // The simulator reports HRC while B450 is in HL, so verify should refuse before taking any
    // impact.
    Simulator simulator({ "--unit", "2" });
    const ProgramRun run
        = htzCli({ "verify", "--block", "B450", "--port", simulator.port() }, 30000, dir.path());
    // Exit code 4 with a single standard error line naming both the instrument's unit and the
    // block, and no record appended.
    QCOMPARE(run.exitCode, 4);
    QCOMPARE(run.errLines().size(), 1);
    QVERIFY2(run.err.contains("HRC") && run.err.contains("B450"), run.err.constData());
    QVERIFY(readLog(dir).entries.isEmpty());
}

void TestCliVerify::noInstrument()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    const ProgramRun run
        = htzCli({ "verify", "--block", "B450", "--port", dir.filePath("ttyACM9") }, 30000, dir.path());
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY(readLog(dir).entries.isEmpty());
}

void TestCliVerify::unknownBlock()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    // B451 is not in the list. The check only requires that the error line names it, whatever the
    // port.
    const ProgramRun run = htzCli({ "verify", "--block", "B451", "--port", "/dev/null" }, 30000, dir.path());
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY(run.err.contains("B451"));
}

void TestCliVerify::blocksUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row breaks exactly one rule of the blocks command, including calling it with no action
    // at all.
    QTest::newRow("unit the program does not show")
        << QStringList { "add", "X", "--value", "450", "--unit", "HRA", "--tolerance", "5" };
    QTest::newRow("no tolerance") << QStringList { "add", "X", "--value", "450", "--unit", "HL" };
    QTest::newRow("value not a number")
        << QStringList { "add", "X", "--value", "4,5", "--unit", "HL", "--tolerance", "5" };
    QTest::newRow("negative tolerance")
        << QStringList { "add", "X", "--value", "450", "--unit", "HL", "--tolerance", "-5" };
    // The date matches the usual year-month-day pattern but names a day that does not exist, so
    // the pattern alone is not enough to pass.
    QTest::newRow("due not a date") << QStringList { "add", "X", "--value", "450", "--unit", "HL",
        "--tolerance", "5", "--due", "2027-02-30" };
    QTest::newRow("list with figures") << QStringList { "list", "--value", "450" };
    QTest::newRow("no action") << QStringList {};
}

// A mistake changes nothing: the list holds the three blocks it had.
void TestCliVerify::blocksUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    const ProgramRun run = htzCli(QStringList { "blocks" } + arguments, 30000, dir.path());
    // Every usage mistake exits with 2.
    QCOMPARE(run.exitCode, 2);
    const ProgramRun list = htzCli({ "blocks", "list" }, 30000, dir.path());
    // A header plus the three blocks from prepareFolder; a fourth block would show that a rejected
    // add still wrote.
    QCOMPARE(list.out.trimmed().split('\n').size(), 4); // header and three blocks
    // The trailing space matches a row whose id is X, not an X inside another word.
    QVERIFY(!list.out.contains("X "));
}

// The report's closing block, on standard output as in the report: the verification of
// the day before with the measurement's impact device, not the later one nor the DC one.
void TestCliVerify::exportPrintsTheTraceabilityBlock()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir));
    const QString log = verificationLogPath(dir.path() + QStringLiteral("/data/"));
    // Three records for B450 are appended out of time order. A passing one for device 1 the day
    // before the measurement, a failing one two days after, and one for device 2 on the
    // measurement's day, before it.
    VerificationRecord_T verified;
    verified.block.id = QStringLiteral("B450");
    verified.block.value = 450;
    verified.block.unit = 1;
    verified.block.tolerance = 12;
    verified.impacts = { 451 };
    verified.mean = 451;
    verified.passed = true;
    verified.impactDevice = 1;
    verified.time = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
    QString error;
    QVERIFY(appendVerification(log, verified, &error));
    // Later than the measurement, so it must not be picked even though it is the newest.
    VerificationRecord_T later = verified;
    later.time = QDateTime(QDate(2026, 3, 4), QTime(8, 0));
    later.passed = false;
    QVERIFY(appendVerification(log, later, &error));
    // Closer in time to the measurement than the passing record, but for another impact device.
    VerificationRecord_T otherDevice = verified;
    otherDevice.impactDevice = 2;
    otherDevice.time = QDateTime(QDate(2026, 3, 3), QTime(7, 0));
    QVERIFY(appendVerification(log, otherDevice, &error));

    // The measurement uses impact device 1, so only the first record fits both rules.
    Measurement_T measurement;
    measurement.name = QStringLiteral("Shaft");
    measurement.time = QDateTime(QDate(2026, 3, 3), QTime(9, 30));
    measurement.impactDevice = 1;
    measurement.unit = 1;
    MeasureData_T reading;
    reading.value = 455;
    reading.unit = 1;
    measurement.readings = { reading };
    Archive_T archive;
    archive.measurements = { measurement };
    const QString dat = dir.filePath(QStringLiteral("m.dat"));
    QVERIFY(writeDatFile(dat, { archive }));

    // The export writes the PDF and also prints the report text on standard output, which is what
    // is checked here.
    const ProgramRun run = htzCli({ "export", dat, "--pdf", dir.filePath("r.pdf"), "--archive", "1",
                                      "--measurement", "1", "--language", "en" },
        60000, dir.path());
    QCOMPARE(run.exitCode, 0);
    // The traceability block is the last three lines of output: a heading, the verification line,
    // then the software version.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY2(lines.size() >= 3, run.out.constData());
    QCOMPARE(lines.at(lines.size() - 3), QByteArray("Traceability"));
    QCOMPARE(lines.at(lines.size() - 2),
        QByteArray(
            "Instrument verification: 2026-03-02 08:00, block B450, certified 450 HL, mean 451.0 HL, PASS"));
    // Only the prefix is checked, because the version text depends on the build.
    QVERIFY(lines.last().startsWith("Software version: "));
}

QTEST_GUILESS_MAIN(TestCliVerify)
#include "tst_cli_verify.moc"
