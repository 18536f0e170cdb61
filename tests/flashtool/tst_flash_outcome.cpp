// The upgrade exchange on a clock the test sets, fed the instrument's frames and what the port
// does: which requests count as progress, when it waits for the restarted instrument, that it is
// finished only once the instrument came back and told its version, one outcome only, and the
// sentence both programs print for each outcome.
#include "testframes.h"
#include "upgradeexchange.h"

#include <QtTest>

using namespace flashtool;

Q_DECLARE_METATYPE(UpgradeOutcome::Kind)
Q_DECLARE_METATYPE(UpgradeOutcome::Cause)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray blockRequest(quint16 number, quint16 length)
{
    return TestFrames::frame(
        hex("3731") + char(number & 0xFF) + char(number >> 8) + char(length & 0xFF) + char(length >> 8));
}

QByteArray versionMessage(const QByteArray &version)
{
    return TestFrames::frame(hex("3713") + version.leftJustified(8, '\0', true));
}

const QByteArray nineBytes = "123456789";
// The upgrade request for 123456789 with version 20240717 (CRC 0xCBF43926), and the replies to
// block 0 and block 2 of 4 bytes, each worked out by hand.
const QByteArray nineByteUpgrade = hex("AABB11 3720 09000000 2639F4CB 01 4DD93401 0550");
const QByteArray reply0 = hex("AABB0A 3730 0000 31323334 02A0");
const QByteArray reply2 = hex("AABB07 3730 0200 39 020E");
// 37 12 01: the version question, as sent 600 ms after opening the port.
const QByteArray versionQuestion = hex("AABB05 371201 01B4");
const QString versionBefore = QStringLiteral("20240301");

// Drives one exchange through steps written as words: "ask N" (block N of 4 bytes asked for,
// replies written), "ask N gone" / "ask N stuck" (its reply fails: port gone / not read), "close", "open",
// "version TEXT", "status", "stop" and "at MS" (the clock moves on and the exchange ticks). The clock starts
// at 0.
class Script
{
public:
    Script() { exchange.start(nineBytes, 0xCBF43926, 20240717, versionBefore, UpgradeTimings(), 0); }

    void run(const QString &step)
    {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.first();
        if (verb == QLatin1String("at")) {
            now = words.at(1).toLongLong();
            exchange.tick(now);
        } else if (verb == QLatin1String("ask")) {
            exchange.receive(blockRequest(quint16(words.at(1).toInt()), 4), now);
        } else if (verb == QLatin1String("close")) {
            exchange.portClosed(now);
        } else if (verb == QLatin1String("open")) {
            exchange.portReopened(now);
        } else if (verb == QLatin1String("version")) {
            exchange.receive(versionMessage(words.at(1).toLatin1()), now);
        } else if (verb == QLatin1String("status")) {
            exchange.receive(TestFrames::frame(hex("3711 03 435243455252")), now);
        } else if (verb == QLatin1String("stop")) {
            exchange.stoppedByUser();
        }
        writeSends(words.value(2));
        if (const auto ended = exchange.takeOutcome()) {
            outcomes << *ended;
            endedAtStep = stepCount;
        }
        ++stepCount;
    }

    void writeSends(const QString &how)
    {
        for (const UpgradeSend &send : exchange.takeSends()) {
            frames << send.frame;
            if (how == QLatin1String("gone"))
                exchange.writeFailed(send, WriteFailure::PortGone, now);
            else if (how == QLatin1String("stuck"))
                exchange.writeFailed(send, WriteFailure::NotReading, now);
            else
                exchange.written(send, now);
        }
    }

    UpgradeExchange exchange;
    qint64 now = 0;
    QList<QByteArray> frames; // every frame written or tried, in order
    QList<UpgradeOutcome> outcomes;
    int stepCount = 0;
    int endedAtStep = -1;
};

const QStringList allBlocks { "at 100", "ask 0", "ask 1", "ask 2" };

} // namespace

class TestFlashOutcome : public QObject
{
    Q_OBJECT

private slots:
    // The frames on the line for a whole upgrade: request, the replies, the version question.
    void framesOfAnUpgrade()
    {
        Script script;
        for (const QString &step : allBlocks + QStringList { "at 500", "close", "at 2500", "open" })
            script.run(step);
        QCOMPARE(script.frames.size(), 5);
        QCOMPARE(script.frames.at(0), nineByteUpgrade);
        QCOMPARE(script.frames.at(1), reply0);
        QCOMPARE(script.frames.at(3), reply2);
        QCOMPARE(script.frames.at(4), versionQuestion);
        QCOMPARE(script.exchange.percent(), 100);
        QVERIFY(script.outcomes.isEmpty());
        // Asked again every second until it answers.
        script.run("at 3499");
        QCOMPARE(script.frames.size(), 5);
        script.run("at 3500");
        QCOMPARE(script.frames.size(), 6);
        QCOMPARE(script.frames.last(), versionQuestion);
    }

    void outcomes_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<UpgradeOutcome::Kind>("kind");
        QTest::addColumn<UpgradeOutcome::Cause>("cause");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<QString>("versionAfter");
        using Kind = UpgradeOutcome::Kind;
        using Cause = UpgradeOutcome::Cause;
        const QStringList restartAndReturn { "at 400", "close", "at 3000", "open" };
        QTest::newRow("restarted, came back, told the new version")
            << allBlocks + restartAndReturn + QStringList { "at 3050", "version 20240717" } << Kind::Finished
            << Cause::InstrumentReturned << qint64(9) << "20240717";
        QTest::newRow("came back with the version it had")
            << allBlocks + restartAndReturn + QStringList { "version 20240301" } << Kind::Finished
            << Cause::InstrumentReturned << qint64(9) << "20240301";
        QTest::newRow("came back, answered only the second question")
            << allBlocks + restartAndReturn + QStringList { "at 4000", "at 4010", "version 20240717" }
            << Kind::Finished << Cause::InstrumentReturned << qint64(9) << "20240717";
        QTest::newRow("status 3 six seconds after the last block")
            << allBlocks + QStringList { "at 6100", "status" } << Kind::Rejected << Cause::StatusThree
            << qint64(9) << "";
        QTest::newRow("status 3 once back, before its version")
            << allBlocks + restartAndReturn + QStringList { "status" } << Kind::Rejected << Cause::StatusThree
            << qint64(9) << "";
        QTest::newRow("status 3 before any block")
            << QStringList { "status" } << Kind::Rejected << Cause::StatusThree << qint64(0) << "";
        // The port closes right after the last request: every byte went out, nothing more is known.
        QTest::newRow("gone after the last block, never back")
            << allBlocks + QStringList { "at 200", "close", "at 30199", "at 30200" } << Kind::Unconfirmed
            << Cause::NotBack << qint64(9) << "";
        QTest::newRow("never restarts") << allBlocks + QStringList { "at 30099", "at 30100" }
                                        << Kind::Unconfirmed << Cause::NotBack << qint64(9) << "";
        // The old version, answering a poll before the restart, proves nothing.
        QTest::newRow("old version before the restart")
            << allBlocks + QStringList { "version 20240301", "at 30099", "at 30100" } << Kind::Unconfirmed
            << Cause::NotBack << qint64(9) << "";
        QTest::newRow("back but silent")
            << allBlocks + restartAndReturn + QStringList { "at 7999", "at 8000" } << Kind::Unconfirmed
            << Cause::NotBack << qint64(9) << "";
        QTest::newRow("back, gone again, never back")
            << allBlocks + restartAndReturn + QStringList { "close", "at 30399", "at 30400" }
            << Kind::Unconfirmed << Cause::NotBack << qint64(9) << "";
        // A lost last reply, asked for again 3 s later: the wait for the restart starts over.
        QTest::newRow("last block asked again")
            << allBlocks + QStringList { "at 3100", "ask 2", "at 33099", "at 33100" } << Kind::Unconfirmed
            << Cause::NotBack << qint64(9) << "";
        QTest::newRow("stopped while waiting for the return")
            << allBlocks + QStringList { "close", "stop" } << Kind::Unconfirmed << Cause::StoppedByUser
            << qint64(9) << "";
        QTest::newRow("hang-up after the first block")
            << QStringList { "ask 0", "close" } << Kind::Interrupted << Cause::PortLost << qint64(4) << "";
        QTest::newRow("the last reply cannot go out: port gone")
            << QStringList { "ask 0", "ask 1", "ask 2 gone" } << Kind::Interrupted << Cause::PortLost
            << qint64(8) << "";
        QTest::newRow("the instrument stops reading")
            << QStringList { "ask 0", "ask 1 stuck" } << Kind::Interrupted << Cause::NotReading << qint64(4)
            << "";
        QTest::newRow("silence after the first block")
            << QStringList { "ask 0", "at 4999", "at 5000" } << Kind::Interrupted << Cause::NoRequests
            << qint64(4) << "";
        // Asked for over and over, the same bytes are no progress.
        QTest::newRow("the first block over and over")
            << QStringList { "ask 0", "at 2000", "ask 0", "at 4000", "ask 0", "at 5000" } << Kind::Interrupted
            << Cause::NoRequests << qint64(4) << "";
        QTest::newRow("stopped by the user") << QStringList { "ask 0", "stop" } << Kind::Interrupted
                                             << Cause::StoppedByUser << qint64(4) << "";
    }

    // Each outcome comes at the last step, once; nothing after it changes anything.
    void outcomes()
    {
        QFETCH(QStringList, steps);
        QFETCH(UpgradeOutcome::Kind, kind);
        QFETCH(UpgradeOutcome::Cause, cause);
        QFETCH(qint64, sent);
        QFETCH(QString, versionAfter);
        Script script;
        for (const QString &step : steps)
            script.run(step);
        QCOMPARE(script.outcomes.size(), 1);
        QCOMPARE(script.endedAtStep, steps.size() - 1);
        const UpgradeOutcome outcome = script.outcomes.first();
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.cause, cause);
        QCOMPARE(outcome.sentBytes, sent);
        QCOMPARE(outcome.imageLength, qint64(9));
        QCOMPARE(outcome.versionBefore, versionBefore);
        QCOMPARE(outcome.versionAfter, versionAfter);
        QCOMPARE(outcome.sameVersion(), versionAfter == versionBefore);
        if (kind == UpgradeOutcome::Kind::Rejected)
            QCOMPARE(outcome.statusText, QString("CRCERR"));
        QVERIFY(!script.exchange.running());

        const int written = script.frames.size();
        for (const QString &after : { "status", "close", "open", "version 20240717", "ask 0", "at 999999" })
            script.run(after);
        QCOMPARE(script.outcomes.size(), 1);
        QCOMPARE(script.frames.size(), written);
    }

    // Once the port has gone the image is the instrument's: a returned boot loader asking for a
    // block gets nothing.
    void noRepliesOnceThePortHasGone()
    {
        Script script;
        for (const QString &step : allBlocks + QStringList { "close", "ask 0", "open", "ask 1" })
            script.run(step);
        QCOMPARE(script.frames.size(), 5);
        QCOMPARE(script.frames.last(), versionQuestion);
    }

    void sentences_data()
    {
        QTest::addColumn<UpgradeOutcome>("outcome");
        QTest::addColumn<QString>("sentence");
        UpgradeOutcome outcome;
        outcome.imageLength = 300000;
        outcome.sentBytes = 300000;
        outcome.kind = UpgradeOutcome::Kind::Finished;
        outcome.cause = UpgradeOutcome::Cause::InstrumentReturned;
        outcome.versionBefore = "20240301";
        outcome.versionAfter = "20240717";
        QTest::newRow("finished")
            << outcome << "upgrade finished: the instrument restarted with firmware version 20240717";
        outcome.versionAfter = "20240301";
        QTest::newRow("finished, same version")
            << outcome
            << "upgrade finished: the instrument restarted with firmware version 20240301, the version it "
               "had "
               "before: the same image again, or an upgrade that did not take";
        outcome.versionBefore.clear();
        QTest::newRow("finished, version before not told")
            << outcome << "upgrade finished: the instrument restarted with firmware version 20240301";
        outcome.kind = UpgradeOutcome::Kind::Unconfirmed;
        outcome.cause = UpgradeOutcome::Cause::NotBack;
        QTest::newRow("unconfirmed")
            << outcome << "all blocks sent; the instrument has not come back, so the upgrade is unconfirmed";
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
