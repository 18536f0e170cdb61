// flashtool's connection object: what a received burst turns into, the port
// report, writing over a real pseudo-terminal, and how an upgrade ends, with
// the instrument played on the pseudo-terminal.
#include "flashserialhandle.h"
#include "instrumentport.h"
#include "ptyinstrument.h"
#include "testframes.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace flashtool;

Q_DECLARE_METATYPE(UpgradeOutcome::Kind)
Q_DECLARE_METATYPE(UpgradeOutcome::Cause)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray nineBytes = "123456789";
// The upgrade request for 123456789 with version 20240717 (CRC 0xCBF43926).
const QByteArray nineByteUpgrade = hex("AABB11 3720 09000000 2639F4CB 01 4DD93401 0550");
constexpr quint32 nineByteCrc = 0xCBF43926;
constexpr quint32 version = 20240717;

const QByteArray request0 = hex("AABB08 3731 0000 0400 01D9");
const QByteArray request2 = hex("AABB08 3731 0200 0400 01DB");
const QByteArray requestAABB = hex("AABB08 3731 AABB 0400 033E");
const QByteArray reply0 = hex("AABB0A 3730 0000 31323334 02A0");
const QByteArray reply2 = hex("AABB07 3730 0200 39 020E");

QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value)) + char(value >> 8);
}

QByteArray blockRequest(quint16 number, quint16 length)
{
    return TestFrames::frame(hex("3731") + le16(number) + le16(length));
}

QByteArray image256k()
{
    QByteArray image(256 * 1024, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 31) ^ (i >> 9));
    return image;
}

QList<int> percents(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toInt();
    return values;
}

QList<int> noticeTypes(const QSignalSpy &spy)
{
    QList<int> types;
    for (const QList<QVariant> &args : spy)
        types << args.at(0).value<uint16_t>();
    return types;
}

UpgradeOutcome outcomeOf(const QSignalSpy &spy)
{
    return spy.isEmpty() ? UpgradeOutcome() : spy.first().first().value<UpgradeOutcome>();
}

// The next frame from the PC that is not the once-a-second poll; events keep running.
QByteArray nextReply(PtyInstrument &instrument, int timeoutMs = 2000)
{
    for (;;) {
        const auto frame = instrument.nextFrame(timeoutMs);
        if (!frame || *frame != hex("AABB04371201B2"))
            return frame.value_or(QByteArray());
    }
}

// Short waits, so that the outcome tests need not wait the instrument's real seconds.
UpgradeTimings quickTimings()
{
    UpgradeTimings timings;
    timings.returnMs = 1000;
    timings.stalledMs = 1000;
    return timings;
}

// What the instrument does after the upgrade request, one step at a time.
enum class Step { AskAll, AskFirst, StatusThree, HangUp, AskFirstOverAndOver };

} // namespace

Q_DECLARE_METATYPE(Step)

class TestFlashConnection : public QObject
{
    Q_OBJECT

private:
    // Connection on a fresh pseudo-terminal with the nine-byte image, upgrade request consumed.
    void startNineByteUpgrade(PtyInstrument &instrument, SerialHandle &handle)
    {
        QVERIFY(instrument.isValid());
        handle.setFirmwareData(nineBytes);
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        QVERIFY(handle.startUpgrade(nineByteCrc, version));
        QCOMPARE(nextReply(instrument), nineByteUpgrade);
        QVERIFY(handle.upgradeRunning());
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<uint16_t>("uint16_t");
        qRegisterMetaType<UpgradeOutcome>();
    }

    void blockRequestsAreAnsweredDuringAnUpgrade_data()
    {
        QTest::addColumn<QList<QByteArray>>("bursts");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QList<int>>("progress"); // share of the image sent after each burst
        QTest::newRow("split over two bursts") << QList<QByteArray> { request2.left(6), request2.mid(6) }
                                               << QList<QByteArray> { reply2 } << QList<int> { 11 };
        // One progress report for the burst.
        QTest::newRow("two in one burst, in order")
            << QList<QByteArray> { request0 + request2 } << QList<QByteArray> { reply0, reply2 }
            << QList<int> { 55 };
        // Asked again: answered again, but the same bytes count once.
        QTest::newRow("the same block twice")
            << QList<QByteArray> { request0, request0 } << QList<QByteArray> { reply0, reply0 }
            << QList<int> { 44, 44 };
        // Bytes 0-3, then 3-5 with three-byte blocks: six bytes in all.
        QTest::newRow("overlapping block lengths")
            << QList<QByteArray> { request0, blockRequest(1, 3) }
            << QList<QByteArray> { reply0, hex("AABB09 3730 0100 343536 0275") } << QList<int> { 44, 66 };
        QTest::newRow("past the end: answered without data, nothing counted")
            << QList<QByteArray> { hex("AABB08 3731 0300 0400 01DC") }
            << QList<QByteArray> { hex("AABB06 3730 0300 01D5") } << QList<int> { 0 };
    }

    void blockRequestsAreAnsweredDuringAnUpgrade()
    {
        QFETCH(QList<QByteArray>, bursts);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QList<int>, progress);
        PtyInstrument instrument;
        SerialHandle handle("port_name_1");
        startNineByteUpgrade(instrument, handle);
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        for (const QByteArray &burst : bursts)
            handle.handleRead_RX(burst, QDateTime::currentDateTime());
        for (const QByteArray &reply : replies)
            QCOMPARE(nextReply(instrument).toHex(' '), reply.toHex(' '));
        QCOMPARE(instrument.drain(50), QByteArray());
        QCOMPARE(percents(percent), progress);
        QCOMPARE(noticeTypes(notices), QVector<int>(progress.size(), 0xFFFF).toList());
    }

    void aaBbInTheBlockNumberIsOneRequest()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        const QByteArray image = image256k();
        handle.setFirmwareData(image);
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        QVERIFY(handle.startUpgrade(0, version));
        nextReply(instrument);
        QSignalSpy progress(&handle, &SerialHandle::upgradeProgress);
        handle.handleRead_RX(requestAABB.left(5), {});
        handle.handleRead_RX(requestAABB.mid(5), {});
        const int offset = 0xBBAA * 4;
        QCOMPARE(nextReply(instrument), TestFrames::frame(hex("3730 AABB") + image.mid(offset, 4)));
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first(), (QList<QVariant> { qint64(4), qint64(image.size()) }));
    }

    // Without the upgrade request the instrument knows neither length nor CRC of the image.
    void noAnswersOutsideAnUpgrade()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        QVERIFY(!handle.startUpgrade(nineByteCrc, version)); // no image yet
        handle.setFirmwareData(nineBytes);
        handle.handleRead_RX(request2, {});
        QCOMPARE(instrument.drain(100), QByteArray());
        QVERIFY(percent.isEmpty());
    }

    void notificationsFromMessages()
    {
        SerialHandle handle("port_name_1");
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        handle.handleRead_RX(TestFrames::frame(hex("37 11 01 435243455252")), {});
        handle.handleRead_RX(TestFrames::frame(hex("37 13 56322E3100 585859")), {});
        handle.handleRead_RX(TestFrames::frame(hex("37 11 03 435243455252")), {});
        handle.handleRead_RX(TestFrames::frame(hex("37 15 0123456789ABCDEFFEDCBA98")), {});
        QCOMPARE(notices.size(), 3);
        QCOMPARE(notices[0],
            (QList<QVariant> {
                QVariant::fromValue<uint16_t>(0x13), QVariant::fromValue<uint16_t>(0), QString("V2.1") }));
        QCOMPARE(notices[1],
            (QList<QVariant> {
                QVariant::fromValue<uint16_t>(0x11), QVariant::fromValue<uint16_t>(3), QString("CRCERR") }));
        QCOMPARE(notices[2],
            (QList<QVariant> { QVariant::fromValue<uint16_t>(0x15), QVariant::fromValue<uint16_t>(0),
                QString("0123456789ABCDEFFEDCBA98") }));
    }

    void closedPortReportsAndRefusesToSend()
    {
        SerialHandle handle("port_name_1");
        handle.setFirmwareData(nineBytes);
        QSignalSpy report(&handle, &SerialHandle::updateCOMInfo);
        QVERIFY(!handle.sendFrame(hex("3712")));
        QVERIFY(!handle.startUpgrade(nineByteCrc, version));
        QVERIFY(!handle.upgradeRunning());
        handle.closePort();
        QTRY_VERIFY_WITH_TIMEOUT(report.size() >= 10, 2000);
        for (const QList<QVariant> &args : report)
            QCOMPARE(args.at(0).toInt(), 0);
    }

    void writesOverAPseudoTerminal()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        QSignalSpy report(&handle, &SerialHandle::updateCOMInfo);
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        QTRY_VERIFY(!report.isEmpty() && report.last().at(0).toInt() == 1);

        QVERIFY(handle.sendFrame(hex("37100100")));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB0637100100 01B3"));
        // Unframed bytes pass through as they are.
        handle.handleWrite_Rx(hex("0102AA03"));
        QCOMPARE(instrument.drain(100), hex("0102AA03"));

        handle.setFirmwareData(nineBytes);
        QVERIFY(handle.startUpgrade(nineByteCrc, version));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), nineByteUpgrade);
        instrument.write(request2.left(4));
        instrument.drain(20);
        instrument.write(request2.mid(4));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), reply2);
        QCOMPARE(instrument.drain(100), QByteArray());

        handle.closePort();
        QTRY_VERIFY(report.last().at(0).toInt() == 0);
        QVERIFY(!handle.sendFrame(hex("3712")));
    }

    void blockRepliesDoNotWaitForTheEventLoop()
    {
        // A busy GUI thread (a repaint, a dialog) must not hold the upgrade up:
        // the reply goes out while this thread runs no events at all.
        PtyInstrument instrument;
        SerialHandle handle("port_name_1");
        startNineByteUpgrade(instrument, handle);
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        instrument.write(request2);
        QCOMPARE(instrument.nextFrame(2000, false).value_or(QByteArray()), reply2);
        instrument.write(TestFrames::frame(hex("37 13 56322E3100 585859")));
        instrument.write(request0);
        QCOMPARE(instrument.nextFrame(2000, false).value_or(QByteArray()), reply0);
        QVERIFY(percent.isEmpty() && notices.isEmpty());

        // What the bursts meant reaches the window in the GUI thread, in order: the progress of
        // the first reply (alone, or with the second's) before the notice that came after it.
        QTRY_VERIFY(!percent.isEmpty() && percents(percent).last() == 55);
        const QList<int> types = noticeTypes(notices);
        QVERIFY(types.size() == 2 || types.size() == 3);
        QCOMPARE(types.first(), 0xFFFF);
        QCOMPARE(types.at(1), 0x13);
        QCOMPARE(notices[1].at(2).toString(), QString("V2.1"));
        QCOMPARE(percents(percent).first(), types.size() == 2 ? 55 : 11);
    }

    void unpluggedInstrumentIsReportedClosed()
    {
        auto instrument = std::make_unique<PtyInstrument>();
        SerialHandle handle("port_name_1");
        QSignalSpy report(&handle, &SerialHandle::updateCOMInfo);
        QVERIFY(handle.openPort(instrument->portPath(), 256000));
        QTRY_VERIFY(!report.isEmpty() && report.last().at(0).toInt() == 1);
        // Closing the master hangs the port up, as pulling the USB cable does.
        instrument.reset();
        QTRY_VERIFY_WITH_TIMEOUT(report.last().at(0).toInt() == 0, 2000);
        QVERIFY(!handle.isPortOpen());
    }

    void upgradeOutcomes_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<UpgradeOutcome::Kind>("kind");
        QTest::addColumn<UpgradeOutcome::Cause>("cause");
        QTest::addColumn<qint64>("sent");
        using Kind = UpgradeOutcome::Kind;
        using Cause = UpgradeOutcome::Cause;
        // Without the instrument's return nothing proves that it took the image.
        QTest::newRow("every block, then nothing more asked")
            << QList<Step> { Step::AskAll } << Kind::Unconfirmed << Cause::NotBack << qint64(9);
        QTest::newRow("every block, then the port goes for good")
            << QList<Step> { Step::AskAll, Step::HangUp } << Kind::Unconfirmed << Cause::NotBack << qint64(9);
        QTest::newRow("every block, then status 3") << QList<Step> { Step::AskAll, Step::StatusThree }
                                                    << Kind::Rejected << Cause::StatusThree << qint64(9);
        QTest::newRow("status 3 before any block")
            << QList<Step> { Step::StatusThree } << Kind::Rejected << Cause::StatusThree << qint64(0);
        QTest::newRow("hang-up after the first block") << QList<Step> { Step::AskFirst, Step::HangUp }
                                                       << Kind::Interrupted << Cause::PortLost << qint64(4);
        QTest::newRow("silence after the first block")
            << QList<Step> { Step::AskFirst } << Kind::Interrupted << Cause::NoRequests << qint64(4);
        // Asked for over and over, the same bytes are no progress.
        QTest::newRow("the first block over and over") << QList<Step> { Step::AskFirstOverAndOver }
                                                       << Kind::Interrupted << Cause::NoRequests << qint64(4);
    }

    void upgradeOutcomes()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(UpgradeOutcome::Kind, kind);
        QFETCH(UpgradeOutcome::Cause, cause);
        QFETCH(qint64, sent);
        auto instrument = std::make_unique<PtyInstrument>();
        SerialHandle handle("port_name_1");
        handle.setUpgradeTimings(quickTimings());
        startNineByteUpgrade(*instrument, handle);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        for (const Step step : steps) {
            switch (step) {
            case Step::AskAll:
                for (quint16 block = 0; block < 3; ++block) {
                    instrument->write(blockRequest(block, 4));
                    QVERIFY(!nextReply(*instrument).isEmpty());
                }
                break;
            case Step::AskFirst:
                instrument->write(request0);
                QCOMPARE(nextReply(*instrument), reply0);
                break;
            case Step::AskFirstOverAndOver:
                // Every 100 ms for twice the stall time: it ends all the same, and after that
                // nothing is answered.
                for (int round = 0; round < 15; ++round) {
                    instrument->write(request0);
                    instrument->drain(100);
                }
                break;
            case Step::StatusThree:
                instrument->write(TestFrames::frame(hex("3711 03 435243455252")));
                break;
            case Step::HangUp:
                instrument.reset();
                break;
            }
        }
        QVERIFY(!ended.isEmpty() || ended.wait(3000));
        const UpgradeOutcome outcome = outcomeOf(ended);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.cause, cause);
        QCOMPARE(outcome.sentBytes, sent);
        QCOMPARE(outcome.imageLength, qint64(9));
        if (kind == UpgradeOutcome::Kind::Rejected)
            QCOMPARE(outcome.statusText, QString("CRCERR"));
        QVERIFY(!handle.upgradeRunning());
        QTest::qWait(100);
        QCOMPARE(ended.size(), 1);
    }

    // The instrument restarts after the last block and comes back as another port with its USB
    // identifiers: that port is opened, asked for the version, and the upgrade is finished with it.
    void instrumentComingBackFinishesTheUpgrade()
    {
        auto before = std::make_unique<PtyInstrument>();
        SerialHandle handle("port_name_1");
        // Time enough for the return on a busy machine: the return, not a time-out, ends it.
        UpgradeTimings timings;
        timings.returnMs = 20000;
        handle.setUpgradeTimings(timings);
        handle.setFirmwareData(nineBytes);
        QVERIFY(handle.openPort(before->portPath(), 256000));
        before->write(TestFrames::frame(hex("3713") + "20240301"));
        QTRY_COMPARE(handle.firmwareVersionTold(), QString("20240301"));
        QVERIFY(handle.startUpgrade(nineByteCrc, version));
        QCOMPARE(nextReply(*before), nineByteUpgrade);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        for (quint16 block = 0; block < 3; ++block) {
            before->write(blockRequest(block, 4));
            QVERIFY(!nextReply(*before).isEmpty());
        }
        before.reset();
        PtyInstrument after;
        QVERIFY(after.isValid());
        const SerialPortEntry_T entry = instrumentPort(after.portPath());
        handle.setReturnSearch(0x5656, 0x1001, [entry] { return QList<SerialPortEntry_T> { entry }; });
        QCOMPARE(nextReply(after, 3000), hex("AABB05 371201 01B4"));
        QVERIFY(ended.isEmpty());
        after.write(TestFrames::frame(hex("3713") + "20240717"));
        QVERIFY(ended.wait(2000));
        const UpgradeOutcome outcome = outcomeOf(ended);
        QCOMPARE(outcome.kind, UpgradeOutcome::Kind::Finished);
        QCOMPARE(outcome.versionBefore, QString("20240301"));
        QCOMPARE(outcome.versionAfter, QString("20240717"));
    }

    // 65535-byte blocks of a 256 KB image: no frame carries the reply. Nothing goes out for it
    // and nothing counts; the upgrade stops, and later requests are not answered.
    void blockTooLongForAReply()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        handle.setFirmwareData(image256k());
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        QVERIFY(handle.startUpgrade(0, version));
        nextReply(instrument);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        instrument.write(blockRequest(0, 65535));
        QVERIFY(ended.wait(2000));
        const UpgradeOutcome outcome = outcomeOf(ended);
        QCOMPARE(outcome.kind, UpgradeOutcome::Kind::Impossible);
        QCOMPARE(outcome.blockNumber, quint16(0));
        QCOMPARE(outcome.blockLength, quint16(65535));
        QCOMPARE(outcome.sentBytes, qint64(0));
        QCOMPARE(instrument.drain(100), QByteArray());
        instrument.write(blockRequest(0, 256));
        QCOMPARE(instrument.drain(200), QByteArray());
        QVERIFY(percent.isEmpty());
    }

    // The reply to the last block was lost and the instrument asks for it again: the wait for
    // the restart starts over with that request.
    void lastBlockAskedAgainPutsTheEndOff()
    {
        PtyInstrument instrument;
        SerialHandle handle("port_name_1");
        handle.setUpgradeTimings(quickTimings());
        startNineByteUpgrade(instrument, handle);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        for (quint16 block = 0; block < 3; ++block) {
            instrument.write(blockRequest(block, 4));
            QVERIFY(!nextReply(instrument).isEmpty());
        }
        instrument.drain(600);
        QVERIFY(ended.isEmpty());
        instrument.write(request2);
        QCOMPARE(nextReply(instrument), reply2);
        // Answered, not ended: the end comes after the reply to the repeated request. How long
        // the wait then lasts is checked on the exchange's own clock (tst_flash_outcome).
        QVERIFY(ended.isEmpty());
        QVERIFY(ended.wait(3000));
        QCOMPARE(outcomeOf(ended).kind, UpgradeOutcome::Kind::Unconfirmed);
    }

    void stoppedByTheUser()
    {
        PtyInstrument instrument;
        SerialHandle handle("port_name_1");
        startNineByteUpgrade(instrument, handle);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        instrument.write(request0);
        QCOMPARE(nextReply(instrument), reply0);
        QTest::qWait(50);
        handle.stopUpgrade();
        QVERIFY(!handle.upgradeRunning());
        QVERIFY(ended.wait(1000));
        QCOMPARE(outcomeOf(ended).cause, UpgradeOutcome::Cause::StoppedByUser);
        QCOMPARE(outcomeOf(ended).percent(), 44);
        instrument.write(request2);
        QCOMPARE(instrument.drain(200), QByteArray());
    }

    // The instrument stops reading while a long reply goes out: the write gives up at the
    // port's limit, and meanwhile the GUI thread's calls come back at once.
    void instrumentThatStopsReading()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        handle.setFirmwareData(image256k());
        // 65006 bytes take 163 ms at this rate: the write may take 1326 ms.
        QVERIFY(handle.openPort(instrument.portPath(), 4000000));
        QVERIFY(handle.startUpgrade(0, version));
        nextReply(instrument);
        QSignalSpy ended(&handle, &SerialHandle::upgradeEnded);
        instrument.write(blockRequest(0, 65000));
        QTest::qWait(300);

        QVERIFY(handle.upgradeRunning());
        QVERIFY(handle.isPortOpen());
        handle.sendFrame(hex("3712"));
        // Still running after those calls: none of them waited for the write to give up.
        QVERIFY(handle.upgradeRunning());

        QVERIFY(ended.wait(5000));
        QCOMPARE(outcomeOf(ended).kind, UpgradeOutcome::Kind::Interrupted);
        QCOMPARE(outcomeOf(ended).cause, UpgradeOutcome::Cause::NotReading);
        QCOMPARE(outcomeOf(ended).sentBytes, qint64(0));
        QTRY_VERIFY(!handle.isPortOpen());
    }
};

QTEST_GUILESS_MAIN(TestFlashConnection)
#include "tst_flash_connection.moc"
