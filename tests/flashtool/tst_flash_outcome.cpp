// How an upgrade ends, on a clock the test sets: the 5 s quiet times, which requests count as
// progress, one outcome only, and the sentence both programs print for it.
#include "upgradetransfer.h"

#include <QtTest>

using namespace flashtool;

Q_DECLARE_METATYPE(UpgradeOutcome::Kind)
Q_DECLARE_METATYPE(UpgradeOutcome::Cause)

namespace {

// 1000 bytes in blocks of 100: blocks 0 to 9.
constexpr qint64 imageLength = 1000;
constexpr quint16 blockLength = 100;

UpgradeTransfer startedAt(qint64 nowMs)
{
    UpgradeTransfer transfer;
    transfer.start(imageLength, UpgradeTimings(), nowMs);
    return transfer;
}

void sendBlocks(UpgradeTransfer &transfer, int first, int last, qint64 nowMs)
{
    for (int block = first; block <= last; ++block)
        transfer.replySent(quint16(block), blockLength, nowMs);
}

} // namespace

class TestFlashOutcome : public QObject
{
    Q_OBJECT

private slots:
    void finishedOnceTheInstrumentIsQuiet()
    {
        UpgradeTransfer transfer = startedAt(0);
        sendBlocks(transfer, 0, 9, 100);
        QCOMPARE(transfer.percent(), 100);
        QVERIFY(!transfer.check(5099));
        const auto outcome = transfer.check(5100);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, UpgradeOutcome::Kind::Finished);
        QCOMPARE(outcome->cause, UpgradeOutcome::Cause::InstrumentDone);
        QCOMPARE(outcome->sentBytes, imageLength);
        QVERIFY(!transfer.running());
    }

    // A lost last reply is asked for again 3 s later: the quiet time starts over.
    void askedAgainAfterTheLastBytePutsTheEndOff()
    {
        UpgradeTransfer transfer = startedAt(0);
        sendBlocks(transfer, 0, 9, 100);
        transfer.replySent(9, blockLength, 3100);
        QVERIFY(!transfer.check(8099));
        QVERIFY(transfer.check(8100));
    }

    // Asking for bytes already sent is no progress: the stall time runs from the last new byte.
    void repeatedRequestsAreNoProgress()
    {
        UpgradeTransfer transfer = startedAt(0);
        sendBlocks(transfer, 0, 3, 100);
        for (qint64 at = 1000; at <= 5000; at += 1000)
            sendBlocks(transfer, 2, 3, at);
        QCOMPARE(transfer.sentBytes(), qint64(400));
        QVERIFY(!transfer.check(5099));
        const auto outcome = transfer.check(5100);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, UpgradeOutcome::Kind::Interrupted);
        QCOMPARE(outcome->cause, UpgradeOutcome::Cause::NoRequests);
        QCOMPARE(outcome->percent(), 40);
        QCOMPARE(outcome->quietMs, 5000);
    }

    void nothingAskedForAfterTheRequest()
    {
        UpgradeTransfer transfer = startedAt(1000);
        QVERIFY(!transfer.check(5999));
        QCOMPARE(transfer.check(6000)->percent(), 0);
    }

    void portGoingAway_data()
    {
        QTest::addColumn<int>("lastBlock");
        QTest::addColumn<bool>("whileSending"); // during the reply to a request
        QTest::addColumn<UpgradeOutcome::Kind>("kind");
        QTest::addColumn<UpgradeOutcome::Cause>("cause");
        QTest::newRow("after the last byte: the instrument restarts")
            << 9 << false << UpgradeOutcome::Kind::Finished << UpgradeOutcome::Cause::InstrumentRestarted;
        QTest::newRow("before: lost")
            << 8 << false << UpgradeOutcome::Kind::Interrupted << UpgradeOutcome::Cause::PortLost;
        // The last block asked for again, and the line hangs up under its reply.
        QTest::newRow("after the last byte, answering a request again")
            << 9 << true << UpgradeOutcome::Kind::Interrupted << UpgradeOutcome::Cause::PortLost;
    }

    void portGoingAway()
    {
        QFETCH(int, lastBlock);
        QFETCH(bool, whileSending);
        QFETCH(UpgradeOutcome::Kind, kind);
        QFETCH(UpgradeOutcome::Cause, cause);
        UpgradeTransfer transfer = startedAt(0);
        sendBlocks(transfer, 0, lastBlock, 100);
        const auto outcome = whileSending ? transfer.portClosedWhileSending() : transfer.portClosed();
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, kind);
        QCOMPARE(outcome->cause, cause);
    }

    // The first way the upgrade ends is its outcome; nothing after it changes anything.
    void endsOnce()
    {
        UpgradeTransfer transfer = startedAt(0);
        sendBlocks(transfer, 0, 9, 100);
        const auto rejected = transfer.rejected(QStringLiteral("CRCERR"));
        QVERIFY(rejected);
        QCOMPARE(rejected->kind, UpgradeOutcome::Kind::Rejected);
        QCOMPARE(rejected->statusText, QStringLiteral("CRCERR"));
        QVERIFY(!transfer.portClosed());
        QVERIFY(!transfer.check(60000));
        QVERIFY(!transfer.stoppedByUser());
        QVERIFY(!transfer.writeFailed(true));
        QVERIFY(!transfer.unanswerable(0, 65535));

        UpgradeTransfer never;
        QVERIFY(!never.running());
        QVERIFY(!never.portClosed());
        never.replySent(0, blockLength, 0);
        QCOMPARE(never.sentBytes(), qint64(0));
    }

    void sentences_data()
    {
        QTest::addColumn<UpgradeOutcome>("outcome");
        QTest::addColumn<QString>("sentence");
        UpgradeOutcome outcome;
        outcome.imageLength = 300000;
        outcome.sentBytes = 300000;
        outcome.kind = UpgradeOutcome::Kind::Finished;
        outcome.cause = UpgradeOutcome::Cause::InstrumentRestarted;
        QTest::newRow("finished, restarted")
            << outcome << "upgrade finished: the instrument fetched all 300000 bytes and restarted";
        outcome.cause = UpgradeOutcome::Cause::InstrumentDone;
        outcome.quietMs = 5000;
        QTest::newRow("finished, quiet")
            << outcome
            << "upgrade finished: the instrument fetched all 300000 bytes and asked for nothing more for 5 s";
        outcome.kind = UpgradeOutcome::Kind::Rejected;
        outcome.cause = UpgradeOutcome::Cause::StatusThree;
        outcome.statusText = "LENERR";
        QTest::newRow("rejected")
            << outcome << "the instrument rejected the image: LENERR (firmware verification error)";
        outcome.kind = UpgradeOutcome::Kind::Interrupted;
        outcome.cause = UpgradeOutcome::Cause::NoRequests;
        outcome.sentBytes = 120000;
        outcome.quietMs = 2500;
        QTest::newRow("interrupted, silence")
            << outcome
            << "upgrade interrupted at 40 % (no block request from the "
               "instrument for 2.5 s): reconnect the instrument and upgrade again";
        outcome.sentBytes = 119999;
        outcome.cause = UpgradeOutcome::Cause::StoppedByUser;
        QTest::newRow("interrupted by the user, rounded down")
            << outcome
            << "upgrade interrupted at 39 % (stopped by the user): reconnect the instrument and upgrade "
               "again";
        outcome.kind = UpgradeOutcome::Kind::Impossible;
        outcome.cause = UpgradeOutcome::Cause::BlockTooLong;
        outcome.blockNumber = 3;
        outcome.blockLength = 65530;
        QTest::newRow("impossible") << outcome
                                    << "upgrade stopped: the instrument asked for block 3 of 65530 bytes, "
                                       "more than a reply can carry (65529)";
    }

    void sentences()
    {
        QFETCH(UpgradeOutcome, outcome);
        QFETCH(QString, sentence);
        QCOMPARE(describeOutcome(outcome), sentence);
    }
};

QTEST_GUILESS_MAIN(TestFlashOutcome)
#include "tst_flash_outcome.moc"
