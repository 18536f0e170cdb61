// The verification log: what a reader finds after a writer was killed at any point of an
// entry, and which verification a report names.
#include "traceability.h"
#include "verificationlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Checks the append-only verification log end to end. appendVerification writes one entry per
// call, readVerificationLog returns the whole entries in file order and counts the damaged ones,
// and latestVerificationFor and latestLoggedVerification pick the entry a report names for an
// impact device and a day. The tests cut the file at every byte, change one byte inside an entry,
// and SIGKILL a real writer. That writer is this same executable started again with
// --append-forever, so main runs appendForever instead of the tests. entry builds a record whose
// block id, time, impacts and pass state all follow from its number, so each check can predict
// what reads back.
VerificationRecord_T entry(int number, quint8 impactDevice = 1, const QDateTime &time = {})
{
    VerificationRecord_T record;
    // Without a valid time, entries are one minute apart from a fixed base, so entry(2) is two
    // minutes after it; latestVerification passes explicit times instead.
    record.time = time.isValid() ? time : QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(number * 60);
    record.operatorName = QStringLiteral("技术员 %1").arg(number);
    record.instrument.port = QStringLiteral("/dev/ttyACM0");
    record.instrument.serialNumber = QStringLiteral("SN-00%1").arg(number);
    record.instrument.vendorId = 0x5656;
    record.instrument.productId = 0x1001;
    record.source = QStringLiteral("instrument");
    record.material = 1;
    record.scaleKind = 1;
    record.impactDevice = impactDevice;
    record.impactDirection = 1;
    record.unit = 1;
    record.block.id = QStringLiteral("B%1").arg(number);
    record.block.value = 450;
    record.block.unit = 1;
    record.block.tolerance = 12;
    record.block.spreadLimit = 15;
    record.block.due = QDate(2027, 1, 1);
    // The last impact is 450 plus number, so entry(2) gives 448, 452, 452 and a mean of 1352 / 3,
    // about 450.67, with a deviation of about +0.67; the CSV test expects these as 450.7 and +0.7.
    record.impacts = { 448.0, 452.0, 450.0 + number };
    record.mean = (900.0 + 450.0 + number) / 3;
    record.deviation = record.mean - 450;
    record.spread = 4;
    // Odd numbers fail with a deviation failure and even numbers pass, so entry(1) and entry(2)
    // cover both states.
    record.passed = number % 2 == 0;
    if (!record.passed)
        record.failures = QStringList { QStringLiteral("deviation") };
    // The findings hold a comma and double quotes, so the CSV export has to quote the field and
    // double the inner quotes.
    record.findings = QStringList { QStringLiteral("偏差, \"引号\"") };
    record.programVersion = QStringLiteral("1.0.0");
    return record;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty array rather than a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate replaces the whole file, so each cut or altered version holds exactly these bytes
    // and nothing from before.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList blockIds(const VerificationLog_T &log)
{
    QStringList ids;
    for (const VerificationRecord_T &record : log.entries)
        ids.append(record.block.id);
    return ids;
}

// The child of killedWriterLeavesEarlierEntries: appends entries until it is killed.
int appendForever(const QString &path)
{
    // Entry numbers count up from 1, giving block ids B1, B2 and so on, which the parent checks in
    // order.
    for (int number = 1;; ++number) {
        QString error;
        // On a failed append the child prints the error and exits with 1 instead of looping.
        if (!appendVerification(path, entry(number), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // A number is printed only after its append has returned, and the flush sends it through
        // the pipe at once, so every number the parent reads names an entry that is already in the
        // log.
        std::printf("%d\n", number);
        std::fflush(stdout);
    }
}

} // namespace

class TestVerificationLog : public QObject
{
    Q_OBJECT

private slots:
    void entriesReadBackWhole();
    void tornLastEntryAtEveryByte();
    void damagedEntryInTheMiddleIsSkipped();
    void killedWriterLeavesEarlierEntries();
    void refusesWhatIsNotAFile();
    void latestVerification_data();
    void latestVerification();
    void csvQuotesWhatNeedsIt();
    void reportSwitchInConfigIni();
};

void TestVerificationLog::entriesReadBackWhole()
{
    QTemporaryDir dir;
    // Given a directory with a trailing slash, the log path is that directory plus
    // verifications.log.
    const QString path = verificationLogPath(dir.path() + QLatin1Char('/'));
    QCOMPARE(path, dir.path() + QStringLiteral("/verifications.log"));
    QString error;
    for (int number = 1; number <= 3; ++number)
        QVERIFY2(appendVerification(path, entry(number), &error), qPrintable(error));

    VerificationLog_T log;
    QVERIFY(readVerificationLog(path, &log, &error));
    QCOMPARE(log.damaged, 0);
    QCOMPARE(blockIds(log), QStringList({ "B1", "B2", "B3" }));
    // The second entry is checked field by field against a freshly built entry(2): times,
    // non-ASCII text, optional limits and the list of impacts.
    const VerificationRecord_T &second = log.entries.at(1);
    const VerificationRecord_T expected = entry(2);
    QCOMPARE(second.time, expected.time);
    QCOMPARE(second.operatorName, expected.operatorName);
    QCOMPARE(second.instrument.serialNumber, QStringLiteral("SN-002"));
    QCOMPARE(second.instrument.vendorId, quint16(0x5656));
    QCOMPARE(second.impactDevice, quint8(1));
    QCOMPARE(second.block.due, QDate(2027, 1, 1));
    QCOMPARE(second.block.spreadLimit, std::optional<double>(15));
    QCOMPARE(second.impacts, QList<double>({ 448.0, 452.0, 452.0 }));
    QCOMPARE(second.mean, expected.mean);
    QVERIFY(second.passed);
    // Entry 1 is the failed one, so its failures list must also survive the round trip.
    QVERIFY(!log.entries.at(0).passed);
    QCOMPARE(log.entries.at(0).failures, QStringList { "deviation" });
    QCOMPARE(second.findings, expected.findings);
    QCOMPARE(second.programVersion, QStringLiteral("1.0.0"));
}

// A kill during an append leaves the log cut somewhere inside its last entry: every cut
// keeps the earlier entries, and the next append is read whole after it. Cut just before
// its line break, the last entry is whole and counts.
void TestVerificationLog::tornLastEntryAtEveryByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verifications.log"));
    QString error;
    QVERIFY(appendVerification(path, entry(1), &error));
    QVERIFY(appendVerification(path, entry(2), &error));
    // The file size after two appends marks where the third entry begins.
    const int earlier = fileBytes(path).size();
    QVERIFY(appendVerification(path, entry(3), &error));
    const QByteArray whole = fileBytes(path);

    // Each cut is tried, from one byte into the third entry up to one byte short of the whole
    // file; a cut exactly at the boundary would leave two whole entries and is not tried.
    for (int cut = earlier + 1; cut < whole.size(); ++cut) {
        // When only the final byte is missing, the cut dropped just the third entry's line break.
        const bool lastWhole = cut == whole.size() - 1;
        const QStringList kept = lastWhole ? QStringList { "B1", "B2", "B3" } : QStringList { "B1", "B2" };
        writeBytes(path, whole.left(cut));
        VerificationLog_T log;
        QVERIFY(readVerificationLog(path, &log, &error));
        QVERIFY2(blockIds(log) == kept, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // A torn tail counts as one damaged entry, while a missing line break alone counts as
        // none.
        QCOMPARE(log.damaged, lastWhole ? 0 : 1);

        // Appending after a torn tail must not join the new entry onto the torn bytes: entry 4 has
        // to read back whole after whatever was kept.
        QVERIFY(appendVerification(path, entry(4), &error));
        QVERIFY(readVerificationLog(path, &log, &error));
        QVERIFY2(blockIds(log) == kept + QStringList { "B4" },
            qPrintable(QStringLiteral("cut at %1 of %2: %3")
                           .arg(cut)
                           .arg(whole.size())
                           .arg(blockIds(log).join(" "))));
    }
}

void TestVerificationLog::damagedEntryInTheMiddleIsSkipped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verifications.log"));
    QString error;
    for (int number = 1; number <= 3; ++number)
        QVERIFY(appendVerification(path, entry(number), &error));
    QByteArray bytes = fileBytes(path);
    // Finds the quoted block id of the second entry; the +2 below steps over the quote and the B
    // to reach the digit.
    const int second = bytes.indexOf("\"B2\"");
    QVERIFY(second > 0);
    bytes[second + 2] = '7'; // one flipped byte: "B7" would pass for a real identifier
    writeBytes(path, bytes);

    VerificationLog_T log;
    QVERIFY(readVerificationLog(path, &log, &error));
    // The entries on either side of the altered one still read, and the altered one is counted
    // rather than returned.
    QCOMPARE(blockIds(log), QStringList({ "B1", "B3" }));
    QCOMPARE(log.damaged, 1);
}

// A writer killed while it appends, wherever the kill lands: every entry before the one
// being written reads back whole, at most that last one is lost.
void TestVerificationLog::killedWriterLeavesEarlierEntries()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verifications.log"));
    QProcess writer;
    // Starts this same test binary as the writer; main sees the two arguments and runs
    // appendForever.
    writer.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--append-forever"), path });
    QVERIFY(writer.waitForStarted(5000));
    int reported = 0;
    // Reads until the child has reported at least 40 appends, and gives up if no output arrives
    // for ten seconds.
    while (reported < 40 && writer.waitForReadyRead(10000)) {
        while (writer.canReadLine())
            reported = writer.readLine().trimmed().toInt();
    }
    QVERIFY2(reported >= 40, "the writer did not get going");
    ::kill(pid_t(writer.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child stops wherever it is, possibly partway through an
    // entry; waiting for it to end lets the lines it printed before dying still be drained.
    QVERIFY(writer.waitForFinished(5000));
    while (writer.canReadLine())
        reported = writer.readLine().trimmed().toInt();

    VerificationLog_T log;
    QString error;
    QVERIFY(readVerificationLog(path, &log, &error));
    QVERIFY(log.damaged <= 1);
    QVERIFY(log.entries.size() >= reported); // every append it reported done is there
    // The ids must run B1, B2 and so on with no gap or repeat, so no entry was lost, duplicated or
    // reordered; the log may hold one more entry than reported if the kill landed between an
    // append and its print.
    for (int i = 0; i < log.entries.size(); ++i)
        QCOMPARE(log.entries.at(i).block.id, QStringLiteral("B%1").arg(i + 1));
}

void TestVerificationLog::refusesWhatIsNotAFile()
{
    QTemporaryDir dir;
    QString error;
    // A directory path is refused, and the error message starts with the path that was refused.
    QVERIFY(!appendVerification(dir.path(), entry(1), &error));
    QVERIFY(error.startsWith(dir.path()));
    const QString fifo = dir.filePath(QStringLiteral("verifications.log"));
    // This puts a FIFO under the log's name; opening a FIFO for reading blocks until a writer
    // appears, so these checks also require both functions to refuse it without hanging.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    error.clear();
    QVERIFY(!appendVerification(fifo, entry(1), &error));
    QVERIFY(!error.isEmpty());
    VerificationLog_T log;
    QVERIFY(!readVerificationLog(fifo, &log, &error));
}

void TestVerificationLog::latestVerification_data()
{
    QTest::addColumn<quint8>("impactDevice");
    QTest::addColumn<QDate>("measurementDay");
    QTest::addColumn<QString>("expected"); // block id, empty for none

    // B1 device 1 on 03-01 09:00, B2 device 2 on 03-02 08:00, B3 device 1 on 03-02 17:00,
    // B4 device 1 on 03-05 07:00.
    QTest::newRow("same day, later in the day") << quint8(1) << QDate(2026, 3, 2) << "B3";
    // B4 falls on a later day, so the latest device 1 entry on or before the asked day is still
    // B3.
    QTest::newRow("a day with none: the one before") << quint8(1) << QDate(2026, 3, 4) << "B3";
    QTest::newRow("first day") << quint8(1) << QDate(2026, 3, 1) << "B1";
    // Device 2 has only B2, from a day earlier; device 1 entries are ignored for it.
    QTest::newRow("other device on the day") << quint8(2) << QDate(2026, 3, 3) << "B2";
    QTest::newRow("before any") << quint8(1) << QDate(2026, 2, 28) << "";
    QTest::newRow("device never verified") << quint8(5) << QDate(2026, 3, 9) << "";
    QTest::newRow("after the last") << quint8(1) << QDate(2026, 4, 1) << "B4";
}

void TestVerificationLog::latestVerification()
{
    QFETCH(quint8, impactDevice);
    QFETCH(QDate, measurementDay);
    QFETCH(QString, expected);
    // Written out of time order, as two programs appending to one log might.
    const QList<VerificationRecord_T> entries {
        entry(4, 1, QDateTime(QDate(2026, 3, 5), QTime(7, 0))),
        entry(1, 1, QDateTime(QDate(2026, 3, 1), QTime(9, 0))),
        entry(3, 1, QDateTime(QDate(2026, 3, 2), QTime(17, 0))),
        entry(2, 2, QDateTime(QDate(2026, 3, 2), QTime(8, 0))),
    };
    // The list is out of time order, so the choice must go by each entry's time and not its
    // position; for device 1 on the second day, B3 in the evening wins over B1 and over B4 from a
    // later day.
    const std::optional<VerificationRecord_T> found
        = latestVerificationFor(entries, impactDevice, measurementDay);
    QCOMPARE(found ? found->block.id : QString(), expected);

    // The same from the file, where a later entry of device 1 is damaged: its head still
    // qualifies it, its checksum does not.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("verifications.log"));
    QString error;
    for (const VerificationRecord_T &record : entries)
        QVERIFY(appendVerification(path, record, &error));
    // B5 is a device 1 entry one hour after B3 on the same day, so if it were undamaged it would
    // replace B3 in two of the rows.
    QVERIFY(appendVerification(path, entry(5, 1, QDateTime(QDate(2026, 3, 2), QTime(18, 0))), &error));
    QByteArray bytes = fileBytes(path);
    // The byte after the quote and the B is the id's digit; changing it is the only damage, and
    // the rest of the entry stays readable.
    bytes[bytes.indexOf("\"B5\"") + 2] = '6';
    writeBytes(path, bytes);
    const std::optional<VerificationRecord_T> logged
        = latestLoggedVerification(path, impactDevice, measurementDay);
    QCOMPARE(logged ? logged->block.id : QString(), expected);
}

void TestVerificationLog::csvQuotesWhatNeedsIt()
{
    const QList<QByteArray> lines = verificationsCsv({ entry(2) }).split('\n');
    QCOMPARE(lines.size(), 3); // header, one row, nothing after the last CRLF
    QVERIFY(lines.at(0).startsWith("time,operator,block,certified,unit,tolerance,"));
    const QString row = QString::fromUtf8(lines.at(1));
    // Rows end in CRLF, so splitting on line feeds leaves the carriage return at the end of each
    // row.
    QVERIFY(row.endsWith(QLatin1Char('\r')));
    // From entry(2): block B2, certified 450 HL, tolerance 12, spread limit 15, impacts joined by
    // spaces, mean and signed deviation to one decimal, PASS, findings quoted with inner quotes
    // doubled, the impact device as its label, then source, port, serial, vendor and product ids
    // in hex, and the program version.
    QVERIFY2(row.contains(QStringLiteral(
                 ",B2,450,HL,12,15,2027-01-01,448 452 452,450.7,+0.7,4,PASS,"
                 "\"偏差, \"\"引号\"\"\",D型探头,instrument,/dev/ttyACM0,SN-002,5656:1001,1.0.0")),
        qPrintable(row));
}

// On unless turned off; config.ini's other groups stay; a FIFO in its place is neither read
// nor replaced.
void TestVerificationLog::reportSwitchInConfigIni()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // A config.ini that does not exist leaves the switch on.
    QVERIFY(traceabilityEnabled(ini));
    writeBytes(ini, "[PIDVID]\nVID=22102\nPID=4097\n");
    // A file that holds only other groups still reads as on.
    QVERIFY(traceabilityEnabled(ini));
    QVERIFY(setTraceabilityEnabled(ini, false));
    QVERIFY(!traceabilityEnabled(ini));
    const QByteArray written = fileBytes(ini);
    // Turning the switch off rewrites the file, but the other group's keys must stay.
    QVERIFY2(written.contains("VID=22102") && written.contains("PID=4097"), written.constData());
    QVERIFY(setTraceabilityEnabled(ini, true));
    QVERIFY(traceabilityEnabled(ini));

    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO reads as the default, on, and writing through it fails; afterwards it must still
    // exist and must not have been replaced by a regular file.
    QVERIFY(traceabilityEnabled(fifo));
    QVERIFY(!setTraceabilityEnabled(fifo, false));
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(fifo).exists());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Two arguments starting with --append-forever mean this process is the writer child started
    // by killedWriterLeavesEarlierEntries; anything else runs the tests.
    if (argc == 3 && qstrcmp(argv[1], "--append-forever") == 0)
        return appendForever(QString::fromLocal8Bit(argv[2]));
    TestVerificationLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_verificationlog.moc"
