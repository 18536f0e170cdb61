// htz-cli watch against htz-sim: the simulator started with --link is the instrument plugged
// in under a fixed name, stopped it is unplugged. The simulator's generated memory is numbered
// 1 to N (--records N), the same records for the same seed however many there are, so the
// numbers each plug-in must bring are known from the options alone.
#include "clirun.h"
#include "datfile.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "serial.h"
#include "uucplock.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

constexpr int kEventMs = 10000;

// htz-cli watch running beside the test; its events read line by line.
class Watcher
{
public:
    Watcher(const QString &dir, const QString &port, const QStringList &extra = {})
    {
        m_process.setProcessEnvironment(commandLineEnvironment());
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"),
            QStringList { "watch", "--dir", dir, "--port", port, "--timeout", "1" } + extra);
        m_process.waitForStarted(5000);
    }
    // Stopped as a user stops it, so it leaves no lock file behind.
    ~Watcher()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // The next event containing `text`, with the time stamp cut off; empty after kEventMs.
    // Events before it are kept in skipped().
    QString waitFor(const QString &text)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed().mid(20);
                if (line.contains(text))
                    return line;
                m_skipped << line;
            }
            if (waited.elapsed() > kEventMs || m_process.state() == QProcess::NotRunning)
                return QString();
            m_process.waitForReadyRead(100);
        }
    }
    QStringList skipped() const { return m_skipped; }
    // What it wrote on stderr so far: every failure is an event, so nothing.
    QByteArray errors() { return m_process.readAllStandardError(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QStringList m_skipped;
};

// The record numbers of every .dat file in dir, oldest file first.
QStringList downloadedNumbers(const QString &dir, int *files = nullptr)
{
    QStringList numbers;
    const QStringList names = QDir(dir).entryList({ "*.dat" }, QDir::Files, QDir::Time | QDir::Reversed);
    if (files)
        *files = names.size();
    for (const QString &name : names) {
        QList<Archive_T> archives;
        if (readDatFile(QDir(dir).filePath(name), &archives) != DatReadResult::Ok || archives.size() != 1)
            return { "unreadable " + name };
        for (const Measurement_T &measurement : archives.first().measurements)
            numbers << measurement.name;
    }
    return numbers;
}

int stateNumber(const QString &dir)
{
    QFile file(QDir(dir).filePath("htz-watch.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(file.readAll()).object().value("last_record").toInt(-1);
}

QStringList numbers(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n)
        list << QString::number(n);
    return list;
}

} // namespace

class TestCliWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void downloadsEachRecordOnce();
    void secondPlugIn_data();
    void secondPlugIn();
    void failedDownloadIsTriedAgain_data();
    void failedDownloadIsTriedAgain();
    void reportsNeverOverwritten();
    void stopsCleanlyWhileConnected();
    void refusesAStateFileItCannotRead();
    void refusesAFolderItCannotWrite();
    void archiveNamedAfterItsFirstRecord_data();
    void archiveNamedAfterItsFirstRecord();
    void failedExportKeepsTheState_data();
    void failedExportKeepsTheState();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_dir;
    QString m_link;
};

void TestCliWatch::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_dir = m_temp->filePath("records");
    m_link = m_temp->filePath("ttyHTZ");
}

// Plugged in, unplugged, plugged in with more records: the first time every record, then only
// the new ones, each in a file of its own beside its CSV; unplugging is said and watched on.
void TestCliWatch::downloadsEachRecordOnce()
{
    Watcher watch(m_dir, m_link, { "--csv" });
    QCOMPARE(watch.waitFor("waiting"), "waiting for the instrument on " + m_link);
    const QString dated = QDir(m_dir).filePath("records-" + QDate::currentDate().toString(Qt::ISODate));
    {
        Simulator simulator({ "--records", "5", "--link", m_link });
        QCOMPARE(watch.waitFor("connected"), "connected on " + m_link);
        QCOMPARE(watch.waitFor("downloaded"), "downloaded 5 records 1-5 to " + dated + ".dat");
        QCOMPARE(watch.waitFor("wrote"), "wrote " + dated + ".csv");
        QCOMPARE(stateNumber(m_dir), 5);
    }
    QCOMPARE(watch.waitFor("unplugged"), QString("unplugged"));
    QVERIFY(watch.waitFor("waiting").startsWith("waiting for the instrument"));
    QVERIFY(watch.isRunning());
    {
        Simulator simulator({ "--records", "8", "--link", m_link });
        QCOMPARE(watch.waitFor("downloaded"), "downloaded 3 records 6-8 to " + dated + "-2.dat");
        QCOMPARE(stateNumber(m_dir), 8);
    }
    QCOMPARE(watch.waitFor("unplugged"), QString("unplugged"));
    int files = 0;
    QCOMPARE(downloadedNumbers(m_dir, &files), numbers(1, 8));
    QCOMPARE(files, 2);
    // One CSV row per reading, under a header row.
    QList<Archive_T> first;
    QCOMPARE(readDatFile(dated + ".dat", &first), DatReadResult::Ok);
    int readings = 0;
    for (const Measurement_T &measurement : first.first().measurements)
        readings += measurement.readings.size();
    QFile csv(dated + ".csv");
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), readings + 1);
}

void TestCliWatch::secondPlugIn_data()
{
    QTest::addColumn<QStringList>("second"); // the simulator's options the second time
    QTest::addColumn<QString>("note"); // an event before the download; empty: none
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("numbers"); // of every file, in order
    QTest::addColumn<int>("state");

    QTest::newRow("nothing new") << QStringList { "--records", "5" } << QString()
                                 << "nothing new (last record downloaded: 5)" << numbers(1, 5) << 5;
    QTest::newRow("memory cleared, fewer records")
        << QStringList { "--records", "3" }
        << "the instrument's numbers start again (it holds up to 3, 5 was downloaded)"
        << "downloaded 3 records 1-3" << numbers(1, 5) + numbers(1, 3) << 3;
    QTest::newRow("memory cleared and filled again")
        << QStringList { "--records", "7", "--seed", "2" }
        << "record 5 is not the one downloaded (the instrument's memory was cleared)"
        << "downloaded 7 records 1-7" << numbers(1, 5) + numbers(1, 7) << 7;
}

// The second time the instrument comes, what it holds is weighed against the state.
void TestCliWatch::secondPlugIn()
{
    QFETCH(QStringList, second);
    QFETCH(QString, note);
    QFETCH(QString, result);
    QFETCH(QStringList, numbers);
    QFETCH(int, state);
    Watcher watch(m_dir, m_link);
    {
        Simulator simulator({ "--records", "5", "--link", m_link });
        QVERIFY(watch.waitFor("downloaded").startsWith("downloaded 5 records 1-5"));
    }
    QVERIFY(!watch.waitFor("unplugged").isEmpty());
    Simulator simulator(second + QStringList { "--link", m_link });
    if (!note.isEmpty())
        QVERIFY2(watch.waitFor(note).startsWith(note), qPrintable(watch.skipped().join('|')));
    QVERIFY2(watch.waitFor(result).startsWith(result), qPrintable(watch.skipped().join('|')));
    QCOMPARE(downloadedNumbers(m_dir), numbers);
    QCOMPARE(stateNumber(m_dir), state);
}

// The .dat taken away (filed elsewhere) and the instrument's memory cleared: the new records 1-2
// would have the reports of the old ones' names, so the download takes the next free name.
void TestCliWatch::reportsNeverOverwritten()
{
    const QString dated = QDir(m_dir).filePath("records-" + QDate::currentDate().toString(Qt::ISODate));
    Watcher watch(m_dir, m_link, { "--pdf" });
    {
        Simulator simulator({ "--records", "2", "--link", m_link });
        QCOMPARE(watch.waitFor("downloaded"), "downloaded 2 records 1-2 to " + dated + ".dat");
        QCOMPARE(watch.waitFor("wrote"), "wrote " + dated + "-record-1.pdf");
        QCOMPARE(watch.waitFor("wrote"), "wrote " + dated + "-record-2.pdf");
    }
    QVERIFY(!watch.waitFor("unplugged").isEmpty());
    const QByteArray firstReport = fileBytes(dated + "-record-1.pdf");
    QVERIFY(firstReport.startsWith("%PDF"));
    QVERIFY(QFile::remove(dated + ".dat"));

    Simulator simulator({ "--records", "2", "--seed", "2", "--link", m_link });
    QVERIFY(watch.waitFor("record 2 is not").startsWith("record 2 is not the one downloaded"));
    QCOMPARE(watch.waitFor("downloaded"), "downloaded 2 records 1-2 to " + dated + "-2.dat");
    QCOMPARE(watch.waitFor("wrote"), "wrote " + dated + "-2-record-1.pdf");
    QCOMPARE(watch.waitFor("wrote"), "wrote " + dated + "-2-record-2.pdf");
    QCOMPARE(fileBytes(dated + "-record-1.pdf"), firstReport);
}

void TestCliWatch::failedDownloadIsTriedAgain_data()
{
    QTest::addColumn<int>("before"); // records downloaded by a first, clean plug-in (0: none)
    QTest::addColumn<QStringList>("fault"); // the simulator's options when it goes wrong
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("after"); // the download of the next clean plug-in of 6 records

    // Frame 1 answers the settings request of the connection, frame 2 the stored numbers; then
    // each record is a header and a values frame.
    QTest::newRow("unplugged during the download")
        << 0 << QStringList { "--records", "6", "--hangup-after", "6" }
        << "interrupted: 2 of 6 records read; the instrument was disconnected; numbers 3-6 are missing"
        << "downloaded 6 records 1-6";
    QTest::newRow("instrument stops answering")
        << 0 << QStringList { "--records", "6", "--stall-after", "6" }
        << "interrupted: 2 of 6 records read; the instrument stopped answering"
        << "downloaded 6 records 1-6";
    QTest::newRow("a record that never comes whole")
        << 0 << QStringList { "--records", "6", "--drop-header", "3" }
        << "incomplete: 5 of 6 records read; number 3 is missing"
        << "downloaded 6 records 1-6";
    QTest::newRow("new records, one never whole")
        << 3 << QStringList { "--records", "6", "--drop-values", "5" } << "incomplete:"
        << "downloaded 3 records 4-6";
}

// A download that fails saves nothing and leaves the state where it was: the next plug-in
// brings the same records again.
void TestCliWatch::failedDownloadIsTriedAgain()
{
    QFETCH(int, before);
    QFETCH(QStringList, fault);
    QFETCH(QString, event);
    QFETCH(QString, after);
    Watcher watch(m_dir, m_link);
    if (before > 0) {
        Simulator simulator({ "--records", QString::number(before), "--link", m_link });
        QVERIFY(watch.waitFor("downloaded").startsWith(QStringLiteral("downloaded %1 records").arg(before)));
    }
    {
        Simulator simulator(fault + QStringList { "--link", m_link });
        const QString line = watch.waitFor(event);
        QVERIFY2(line.startsWith(event), qPrintable(watch.skipped().join('|')));
        QVERIFY2(line.endsWith("nothing saved, tried again at the next plug-in"), qPrintable(line));
        QCOMPARE(stateNumber(m_dir), before > 0 ? before : -1);
        QCOMPARE(downloadedNumbers(m_dir), numbers(1, before));
    }
    QVERIFY(!watch.waitFor("unplugged").isEmpty());
    Simulator simulator({ "--records", "6", "--link", m_link });
    QVERIFY2(watch.waitFor(after).startsWith(after), qPrintable(watch.skipped().join('|')));
    QCOMPARE(downloadedNumbers(m_dir), numbers(1, 6));
    QCOMPARE(stateNumber(m_dir), 6);
}

// SIGTERM (and SIGINT) while the port is held: a last line, status 0, the port's lock file gone.
void TestCliWatch::stopsCleanlyWhileConnected()
{
    for (const int signal : { SIGTERM, SIGINT }) {
        Watcher watch(m_dir, m_link);
        Simulator simulator({ "--records", "2", "--link", m_link });
        QVERIFY(!watch.waitFor("connected").isEmpty());
        // The port is opened by the name it was given.
        const QString lock
            = QString::fromStdString(UucpLock::lockFilePath(serial::devicePath(m_link.toStdString())));
        QVERIFY2(QFile::exists(lock), qPrintable(lock));
        QVERIFY(::kill(pid_t(watch.pid()), signal) == 0);
        QVERIFY(watch.process().waitForFinished(5000));
        QCOMPARE(watch.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch.process().exitCode(), 0);
        const QList<QByteArray> lines = watch.process().readAllStandardOutput().trimmed().split('\n');
        QVERIFY(lines.last().endsWith(" stopped"));
        QVERIFY(!QFile::exists(lock));
    }
}

// A state file that says something else is not guessed at: watch does not start.
void TestCliWatch::refusesAStateFileItCannotRead()
{
    QVERIFY(QDir().mkpath(m_dir));
    QFile state(QDir(m_dir).filePath("htz-watch.json"));
    QVERIFY(state.open(QIODevice::WriteOnly));
    state.write("{\"last_record\": \"twelve\"}");
    state.close();
    const ProgramRun run = htzCli({ "watch", "--dir", m_dir, "--port", m_link }, 10000);
    QVERIFY(failedWithOneLine(run));
    QVERIFY(run.err.contains("htz-watch.json: not a state file of watch"));
}

// A folder that takes no new file is found at start, not at the first download.
void TestCliWatch::refusesAFolderItCannotWrite()
{
    QVERIFY(QDir().mkpath(m_dir));
    const FolderRefusingNewFiles locked(m_dir);
    if (!locked.isActive())
        QSKIP("this file system cannot lock a folder for this user");
    const ProgramRun run = htzCli({ "watch", "--dir", m_dir, "--port", m_link }, 10000);
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QVERIFY2(run.err.startsWith("htz-cli: " + QFile::encodeName(m_dir) + ": cannot write in the folder: "),
        run.err.constData());
}

void TestCliWatch::archiveNamedAfterItsFirstRecord_data()
{
    QTest::addColumn<QByteArray>("locale"); // the system's (LC_ALL)
    QTest::addColumn<QStringList>("exports");
    QTest::addColumn<QString>("name"); // before the date
    QTest::newRow("English, no exports")
        << QByteArray("en_US.UTF-8") << QStringList() << "Uploaded from device ";
    QTest::newRow("English, workbook")
        << QByteArray("en_US.UTF-8") << QStringList { "--xlsx" } << "Uploaded from device ";
    QTest::newRow("Chinese, no exports") << QByteArray("zh_CN.UTF-8") << QStringList() << "从设备上传";
}

// The second plug-in asks for record 5 again only to check it: the archive of records 6-8
// is named and dated after record 6, in the system's language with or without exports.
void TestCliWatch::archiveNamedAfterItsFirstRecord()
{
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, exports);
    QFETCH(QString, name);
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    Watcher watch(m_dir, m_link, exports);
    if (saved.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
    const QString dated = QDir(m_dir).filePath("records-" + QDate::currentDate().toString(Qt::ISODate));
    {
        Simulator simulator({ "--records", "5", "--link", m_link });
        QVERIFY(watch.waitFor("downloaded").startsWith("downloaded 5 records 1-5"));
    }
    QVERIFY(!watch.waitFor("unplugged").isEmpty());
    Simulator simulator({ "--records", "8", "--link", m_link });
    QCOMPARE(watch.waitFor("downloaded"), "downloaded 3 records 6-8 to " + dated + "-2.dat");

    for (const QString &file : { dated + ".dat", dated + "-2.dat" }) {
        QList<Archive_T> archives;
        QCOMPARE(readDatFile(file, &archives), DatReadResult::Ok);
        const Archive_T &archive = archives.first();
        const Measurement_T &first = archive.measurements.first();
        QCOMPARE(first.name, QString(file.endsWith("-2.dat") ? "6" : "1"));
        QCOMPARE(archive.time, first.time);
        QCOMPARE(archive.name, name + first.time.toString("yyyy-MM-dd"));
    }
}

void TestCliWatch::failedExportKeepsTheState_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("failure"); // the event, after the file's name
    QTest::newRow("CSV") << "--csv"
                         << "cannot write the CSV file: No space left on device";
    QTest::newRow("workbook") << "--xlsx"
                              << "cannot write the workbook: No space left on device";
    QTest::newRow("reports") << "--pdf"
                             << "cannot write the report: No space left on device";
}

// A folder that fills up after the .dat file: the export's failure is an event, the state
// stays behind, and the next plug-in brings the same records again with every file.
void TestCliWatch::failedExportKeepsTheState()
{
    QFETCH(QString, option);
    QFETCH(QString, failure);
    QVERIFY(QDir().mkpath(m_dir));
    constexpr int kDiskBytes = 1024 * 1024;
    const TinyFileSystem disk(m_dir, kDiskBytes);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root");
    // Room for the .dat file of five records and the state (a page each), not for the
    // exports (a CSV file or a workbook of five records takes more than a page).
    QFile filler(QDir(m_dir).filePath("filler"));
    const QByteArray taken(kDiskBytes - 2 * 4096, 'x');
    QVERIFY(filler.open(QIODevice::WriteOnly) && filler.write(taken) == taken.size());
    filler.close();
    const QString dated = QDir(m_dir).filePath("records-" + QDate::currentDate().toString(Qt::ISODate));
    Watcher watch(m_dir, m_link, { option });
    {
        Simulator simulator({ "--records", "5", "--link", m_link });
        QCOMPARE(watch.waitFor("downloaded"), "downloaded 5 records 1-5 to " + dated + ".dat");
        const QString failed = watch.waitFor("failed: ");
        QVERIFY2(failed.startsWith("failed: " + dated) && failed.endsWith(failure), qPrintable(failed));
        QCOMPARE(watch.waitFor("not every file"),
            QString("not every file written: records 1-5 come again at the next plug-in"));
        QCOMPARE(stateNumber(m_dir), -1);
    }
    QVERIFY(!watch.waitFor("unplugged").isEmpty());
    QVERIFY(filler.remove());
    Simulator simulator({ "--records", "5", "--link", m_link });
    QCOMPARE(watch.waitFor("downloaded"), "downloaded 5 records 1-5 to " + dated + "-2.dat");
    QVERIFY(watch.waitFor("wrote").startsWith("wrote " + dated + "-2"));
    QTRY_COMPARE_WITH_TIMEOUT(stateNumber(m_dir), 5, kEventMs);
    QCOMPARE(watch.errors(), QByteArray());
}

QTEST_MAIN(TestCliWatch)
#include "tst_cli_watch.moc"
