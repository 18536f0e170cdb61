// Old and half bytes on the line, through the port layer and the worker against the instrument
// simulator on a pseudo-terminal: what an earlier exchange left behind never answers a new one,
// and a frame the splitter holds incomplete is asked for again instead of waited out.
#include "programprocess.h"
#include "recordcodec.h"
#include "serialhandle.h"
#include "serialthread.h"

#include <QtTest>
#include <atomic>
#include <optional>

namespace {

constexpr int kWaitMs = 30000;

// The end of a record download, AA BB 04 03 00 and the sum 0x16C.
const QByteArray kRecordsEnd = QByteArray::fromHex("aabb040300016c");

// A connection to the simulator, with the outcomes of its exchanges in order.
struct SimLink
{
    explicit SimLink(const QStringList &faults)
        : simulator(faults)
    {
        QObject::connect(&handle, &SerialHandle::transferFinished, &handle,
            [this](const TransferOutcome_T &outcome) { outcomes.append(outcome); });
        QObject::connect(&handle, &SerialHandle::updateSetting, &handle,
            [this](const QByteArray &block) { settingsBlocks.append(block); });
        QObject::connect(&handle, &SerialHandle::readFromDev, &handle,
            [this](const QByteArray &archive) { archives.append(archive); });
    }

    bool connect()
    {
        handle.setPortOverride(simulator.port());
        return !simulator.port().isEmpty()
            && handle.connectDevice(0x5656, 0x1001) == SerialHandle::ConnectResult::Connected;
    }

    // The outcome of the next exchange of this kind to end, after `before` outcomes.
    bool waitForOutcome(TransferKind kind, int before, TransferOutcome_T *outcome)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs) {
            for (int i = before; i < outcomes.size(); ++i) {
                if (outcomes.at(i).kind == kind) {
                    *outcome = outcomes.at(i);
                    return true;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }

    bool download(TransferOutcome_T *outcome)
    {
        const int before = outcomes.size();
        handle.clearReaddataList();
        return handle.send(QByteArray::fromHex("310101"))
            && waitForOutcome(TransferKind::Records, before, outcome);
    }

    QStringList lastArchiveNames() const
    {
        Archive_T archive(Qt::Uninitialized);
        if (archives.isEmpty() || !decodeArchive(archives.last(), &archive))
            return {};
        QStringList names;
        for (const Measurement_T &measurement : archive.measurements)
            names.append(measurement.name);
        return names;
    }

    SimulatorProcess simulator;
    SerialHandle handle { QStringLiteral("oldbytes") };
    QList<TransferOutcome_T> outcomes;
    QList<QByteArray> settingsBlocks;
    QList<QByteArray> archives;
};

QStringList numberNames(int from, int to)
{
    QStringList names;
    for (int n = from; n <= to; ++n)
        names.append(QString::number(n));
    return names;
}

// The unit byte of a settings block (byte 5 after the command byte).
int unitOf(const QByteArray &block)
{
    return block.size() > 5 ? quint8(block.at(5)) : -1;
}

} // namespace

class TestLinkOldBytes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesWaitingAtOpenAnswerNothing();
    void secondDownloadIsNotAnsweredByTheFirstsLateEnd();
    void endFrameLaterThanItsWaitEndsTheDownloadAndSpoilsNothing();
    void frameHeldIncompleteIsAskedForAgain();
};

void TestLinkOldBytes::initTestCase()
{
    qRegisterMetaType<TransferOutcome_T>();
}

// The line holds a settings answer for unit 4 (HV) that an earlier program never read; the
// instrument's own unit is 1 (HL). The connect's settings read must get the instrument's.
void TestLinkOldBytes::bytesWaitingAtOpenAnswerNothing()
{
    SimLink link({ "--stale-on-open", "--unit", "1" });
    QVERIFY(link.connect());
    TransferOutcome_T outcome;
    QVERIFY(link.waitForOutcome(TransferKind::Settings, 0, &outcome));
    QCOMPARE(outcome.result, TransferResult::Complete);
    QCOMPARE(link.settingsBlocks.size(), 1);
    QCOMPARE(unitOf(link.settingsBlocks.first()), 1);
}

// The instrument sends each end frame 100 ms after its records, within the time a download
// waits for it. The second download, asked for right after the first ended, must not take
// the first one's end frame for its own (an empty answer: "no records").
void TestLinkOldBytes::secondDownloadIsNotAnsweredByTheFirstsLateEnd()
{
    SimLink link({ "--records", "12", "--late-end", "100" });
    QVERIFY(link.connect());
    for (int run = 1; run <= 2; ++run) {
        TransferOutcome_T outcome;
        QVERIFY(link.download(&outcome));
        QCOMPARE(outcome.result, TransferResult::Complete);
        QCOMPARE(outcome.received, 12);
        QCOMPARE(link.archives.size(), run);
        QCOMPARE(link.lastArchiveNames(), numberNames(1, 12));
    }
}

// An end frame 3 s late: the download ends once its wait for it is over, before the frame comes
// (the stall time is far longer), and the settings read that follows meets the late frame on
// the line and still gets the instrument's settings.
void TestLinkOldBytes::endFrameLaterThanItsWaitEndsTheDownloadAndSpoilsNothing()
{
    SimLink link({ "--records", "5", "--late-end", "3000", "--unit", "2" });
    link.handle.setStallTimeout(20000);
    std::atomic<bool> endFrameRead { false };
    SerialThread *worker = link.handle.findChild<SerialThread *>();
    QVERIFY(worker);
    // In the worker's thread, before the connection sees the burst.
    QObject::connect(
        worker, &SerialThread::response, worker,
        [&endFrameRead](const QByteArray &burst) {
            if (burst.contains(kRecordsEnd))
                endFrameRead = true;
        },
        Qt::DirectConnection);
    // Whether the end frame had been read when the download ended.
    std::optional<bool> endFrameBeforeOutcome;
    QObject::connect(
        &link.handle, &SerialHandle::transferFinished, &link.handle, [&](const TransferOutcome_T &ended) {
            if (ended.kind == TransferKind::Records)
                endFrameBeforeOutcome = endFrameRead.load();
        });
    QVERIFY(link.connect());
    TransferOutcome_T settingsAtConnect;
    QVERIFY(link.waitForOutcome(TransferKind::Settings, 0, &settingsAtConnect));

    TransferOutcome_T outcome;
    QVERIFY(link.download(&outcome));
    QCOMPARE(endFrameBeforeOutcome, std::optional<bool>(false));
    QCOMPARE(outcome.result, TransferResult::Complete);
    QCOMPARE(outcome.received, 5);
    QCOMPARE(link.lastArchiveNames(), numberNames(1, 5));

    const int before = link.outcomes.size();
    link.settingsBlocks.clear();
    QVERIFY(link.handle.readSettings());
    TransferOutcome_T settings;
    QVERIFY(link.waitForOutcome(TransferKind::Settings, before, &settings));
    QVERIFY(endFrameRead);
    QCOMPARE(settings.result, TransferResult::Complete);
    QCOMPARE(link.settingsBlocks.size(), 1);
    QCOMPARE(unitOf(link.settingsBlocks.first()), 2);
}

// Frames: 1 the settings answer of the connect, then header and values of records 1 to 3
// (2 to 7) and the end frame (8). The last values frame and the end frame come with a length
// byte that promises more than they hold: the splitter keeps them, waiting, and nothing more
// comes. That is a damaged answer, not silence: record 3 is asked for again and arrives.
void TestLinkOldBytes::frameHeldIncompleteIsAskedForAgain()
{
    SimLink link({ "--records", "3", "--readings", "5", "--damage-length", "7,8" });
    link.handle.setStallTimeout(1500);
    QVERIFY(link.connect());
    TransferOutcome_T outcome;
    QVERIFY(link.download(&outcome));
    QCOMPARE(outcome.result, TransferResult::Complete);
    QCOMPARE(outcome.received, 3);
    QCOMPARE(outcome.missing, QList<int>());
    QCOMPARE(link.lastArchiveNames(), numberNames(1, 3));
}

QTEST_MAIN(TestLinkOldBytes)
#include "tst_link_oldbytes.moc"
