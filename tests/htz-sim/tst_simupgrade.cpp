// The simulated instrument's firmware side, driven with flashtool's frames. Every expected frame
// is written out by hand; the test builds flashtool's block replies with its own frame writer.
#include "framescan.h"
#include "instrument.h"

#include <QtTest>

using sim::Instrument;

namespace {

// Writes the value low byte first, the order used by every multi-byte number in these frames. For
// example, 9 becomes 09 00 00 00 and 20240717 becomes 4D D9 34 01, which is the version field of
// nineByteRequest.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
    return bytes;
}

// Standard reflected CRC-32: polynomial 0xEDB88320, start value all ones, result inverted. It is
// computed bit by bit, so the test does not share the instrument's checksum code. For "123456789"
// it gives 0xCBF43926, which appears low byte first as 2639F4CB in nineByteRequest.
quint32 bitwiseCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

// Builds the upgrade request body: sub-command 20, then image length, CRC, a fixed 01 byte and the
// version, each number low byte first. The test's own writer adds header, length and sum.
QByteArray upgradeRequest(quint32 length, quint32 crc, quint32 version)
{
    return TestFrames::upgradeFrame(hexBytes("3720") + littleEndian32(length) + littleEndian32(crc)
        + hexBytes("01") + littleEndian32(version));
}

// Upper-case hex lets results compare directly with the constants below once their spaces are
// removed. Several answers are joined with '|', so an expected "A | B" becomes "A|B" after
// spaceless.
QString hexFrames(const QList<QByteArray> &frames)
{
    QStringList out;
    for (const QByteArray &f : frames)
        out.append(QString::fromLatin1(f.toHex().toUpper()));
    return out.join(QLatin1Char('|'));
}

QString spaceless(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// Frames of the nine-byte image 123456789, version 20240717, in blocks of four bytes.
const char *const nineByteRequest = "AABB11 3720 09000000 2639F4CB 01 4DD93401 0550";
// Each frame is a header, a length byte counting every byte after it, command 37 and a
// sub-command, the payload, then a 16-bit sum of all earlier bytes with the high byte first. For
// blockReply0: AA+BB+0A+37+30+00+00+31+32+33+34 = 0x02A0. Block numbers follow the sub-command,
// low byte first.
const char *const blockReply0 = "AABB0A 3730 0000 31323334 02A0";
const char *const blockReply1 = "AABB0A 3730 0100 35363738 02B1";
const char *const blockReply2 = "AABB07 3730 0200 39 020E";
// A block request names the block number and the block length, here 4, both low byte first.
const char *const blockRequest0 = "AABB08 3731 0000 0400 01D9";
const char *const blockRequest1 = "AABB08 3731 0100 0400 01DA";
const char *const blockRequest2 = "AABB08 3731 0200 0400 01DB";

const char *const versionPoll = "AABB04 3712 01B2";
const char *const factoryVersion = "AABB0C 3713 3230323430333031 0347"; // "20240301"
const char *const upgradedVersion = "AABB0C 3713 3230323430373137 0352"; // "20240717"

const char *const statusBoot = "AABB0B 3711 01 424F4F540000 02ED";
const char *const statusReceiving = "AABB0B 3711 02 524543560000 02EA";
const char *const statusDone = "AABB0B 3711 00 4F4B00000000 0252";
const char *const statusCrcError = "AABB0B 3711 03 435243455252 037C";
const char *const statusLengthError = "AABB0B 3711 03 4C454E455252 0383";
const char *const statusTimeout = "AABB0B 3711 03 54494D4F5554 039D";

// Holds what the boot loader hands to its image sink. count records how many times the sink ran,
// so a test can tell one save from none or several.
struct SavedImage
{
    QByteArray bytes;
    bool verified = false;
    int count = 0;
};

// The lambda keeps the raw pointer, so the SavedImage must still exist whenever the instrument may
// call the sink.
void catchImages(Instrument *instrument, SavedImage *saved)
{
    instrument->bootLoader().setImageSink([saved](const QByteArray &image, bool verified) {
        saved->bytes = image;
        saved->verified = verified;
        ++saved->count;
    });
}

// QByteArray::fromHex skips characters that are not hex digits, so the spaced constants can be
// passed as written. The result lists every frame the instrument answers with at time nowMs.
QString answer(Instrument &instrument, const QByteArray &frameHex, qint64 nowMs = 0)
{
    return hexFrames(instrument.receive(QByteArray::fromHex(frameHex), nowMs));
}

} // namespace

class TestSimUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void versionAndIdentifier_data();
    void versionAndIdentifier();
    void upgradeExchange_data();
    void upgradeExchange();
    void longBlockReplies();
    void wholeImage_data();
    void wholeImage();
    void refusedUpgradeRequests_data();
    void refusedUpgradeRequests();
    void watchdog();
    void newRequestStartsOver();
    void lostLastReplyIsAskedForAgain();
    void everyRequestTwice();
    void checkTakesTime_data();
    void checkTakesTime();
};

// An empty expected string means the instrument stays silent. This covers a boot loader request
// with another argument, a block reply with no upgrade running, and an unknown sub-command.
void TestSimUpgrade::versionAndIdentifier_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");

    QTest::newRow("poll") << versionPoll << factoryVersion;
    QTest::newRow("version request") << "AABB05 3712 01 01B4" << factoryVersion;
    QTest::newRow("identifier") << "AABB05 3714 01 01B6"
                                << "AABB10 3715 320045000E51373130383639 03D6";
    QTest::newRow("enter the boot loader") << "AABB06 3710 0100 01B3" << statusBoot;
    QTest::newRow("boot loader request with another argument") << "AABB06 3710 0101 01B4"
                                                               << "";
    QTest::newRow("block outside an upgrade") << blockReply0 << "";
    QTest::newRow("unknown sub-command") << "AABB04 3799 0239"
                                         << "";
}

void TestSimUpgrade::versionAndIdentifier()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);

    // A fresh instrument per row, so every answer comes from the factory state.
    Instrument instrument({});
    QCOMPARE(answer(instrument, request.toLatin1()), spaceless(expected));
}

void TestSimUpgrade::upgradeExchange_data()
{
    QTest::addColumn<bool>("corruptBlocks");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("expected"); // the answer to each request
    QTest::addColumn<QByteArray>("savedImage");
    QTest::addColumn<bool>("verified");

    // The requests are sent at ten milliseconds times their position, far inside the 3000 ms block
    // time-out, so no block is asked for twice during the exchange.
    const QStringList requests { nineByteRequest, blockReply0, blockReply1, blockReply2, versionPoll };
    const QString started = QStringLiteral("%1 | %2").arg(statusReceiving, blockRequest0);
    QTest::newRow("image arrives intact")
        << false << requests
        << QStringList { started, blockRequest1, blockRequest2, statusDone, upgradedVersion }
        << QByteArray("123456789") << true;
    // One bit flipped at the start of every block.
    QTest::newRow("blocks corrupted")
        << true << requests
        << QStringList { started, blockRequest1, blockRequest2, statusCrcError, factoryVersion }
        << QByteArray("023446788") << false;
    // Swaps the last block reply for one carrying two payload bytes, which puts ten bytes into a
    // nine-byte image. The test expects the length error status, and the nine declared bytes saved
    // unverified.
    QStringList tooLong = requests;
    tooLong[3] = QStringLiteral("AABB08 3730 0200 3939 0248");
    QTest::newRow("last block a byte too long")
        << false << tooLong
        << QStringList { started, blockRequest1, blockRequest2, statusLengthError, factoryVersion }
        << QByteArray("123456789") << false;
}

void TestSimUpgrade::upgradeExchange()
{
    QFETCH(bool, corruptBlocks);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, savedImage);
    QFETCH(bool, verified);

    Instrument instrument({});
    // The options are block length, whether to corrupt blocks, and the block time-out in
    // milliseconds, as the timings in the watchdog test show.
    instrument.bootLoader().setOptions({ 4, corruptBlocks, 3000 });
    SavedImage saved;
    catchImages(&instrument, &saved);
    for (int i = 0; i < requests.size(); ++i)
        QCOMPARE(answer(instrument, requests.at(i).toLatin1(), 10 * i), spaceless(expected.at(i)));
    // In every row the sink runs exactly once, including the refused images, which arrive with
    // verified false.
    QCOMPARE(saved.count, 1);
    QCOMPARE(saved.bytes, savedImage);
    QCOMPARE(saved.verified, verified);
    QVERIFY(!instrument.bootLoader().upgradeRunning());
}

void TestSimUpgrade::longBlockReplies()
{
    // 300 bytes of 5A in blocks of 256: the first reply is a long frame, the second a short one.
    const char *const request = "AABB11 3720 2C010000 73D681FC 01 4DD93401 061C";
    // 256 payload bytes do not fit a one-byte length, so this reply uses the AA55 header with a
    // two-byte length, low byte first. That length is 256 data + 4 command and block bytes + 2 sum
    // bytes = 262 = 0x0106. The short reply counts 44 + 6 = 50 = 0x32.
    const QByteArray longReply = hexBytes("AA550601 3730 0000") + QByteArray(256, '\x5A') + hexBytes("5B6D");
    const QByteArray shortReply = hexBytes("AABB32 3730 0100") + QByteArray(44, '\x5A') + hexBytes("1177");

    Instrument instrument({});
    SavedImage saved;
    catchImages(&instrument, &saved);
    QCOMPARE(answer(instrument, request),
        spaceless(QStringLiteral("%1 | AABB08 3731 0000 0001 01D6").arg(statusReceiving)));
    // The long reply comes in three pieces, the first cut inside its length field.
    QCOMPARE(hexFrames(instrument.receive(longReply.left(3), 1)), QString());
    QCOMPARE(hexFrames(instrument.receive(longReply.mid(3, 100), 2)), QString());
    // Block 1 is requested only once the third piece completes the frame.
    QCOMPARE(hexFrames(instrument.receive(longReply.mid(103), 3)), spaceless("AABB08 3731 0100 0001 01D7"));
    QCOMPARE(hexFrames(instrument.receive(shortReply, 4)), spaceless(statusDone));
    QCOMPARE(saved.bytes, QByteArray(300, '\x5A'));
    QVERIFY(saved.verified);
}

void TestSimUpgrade::wholeImage_data()
{
    QTest::addColumn<bool>("corruptBlocks");
    QTest::addColumn<QString>("finalStatus");
    QTest::newRow("CRC matches") << false << statusDone;
    QTest::newRow("CRC mismatch") << true << statusCrcError;
}

void TestSimUpgrade::wholeImage()
{
    QFETCH(bool, corruptBlocks);
    QFETCH(QString, finalStatus);

    // Each byte mixes its index with its block number i/256, so a block stored in the wrong place
    // would change the image and its CRC.
    QByteArray image(4096, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    Instrument instrument({});
    instrument.bootLoader().setOptions({ 256, corruptBlocks, 3000 });
    SavedImage saved;
    catchImages(&instrument, &saved);

    // Play flashtool: answer every block request with the requested slice, each reply cut in two.
    QList<int> requested;
    QByteArray status;
    // Answers are queued in pending and fed back one at a time, as a host would reply to each
    // request in turn.
    QList<QByteArray> pending = instrument.receive(upgradeRequest(4096, bitwiseCrc32(image), 20240717), 0);
    // The limit of 100 steps ends the loop if the instrument never stops asking. The clock
    // advances one millisecond per step, far below the time-out.
    for (qint64 now = 1; !pending.isEmpty() && now < 100; ++now) {
        const QList<ScannedFrame> frames = scanFrames(pending.takeFirst());
        QCOMPARE(frames.size(), 1);
        const QByteArray data = frames.first().data;
        QCOMPARE(frames.first().command, quint8(0x37));
        // A status frame carries no request to answer. Its raw bytes are kept for the final
        // comparison and nothing is sent back.
        if (data.at(0) == 0x11) {
            status = frames.first().raw;
            continue;
        }
        QCOMPARE(data.toHex().left(2), QByteArray("31"));
        // Block number, low byte first, read from the two bytes after the sub-command.
        const int number = static_cast<quint8>(data.at(1)) | static_cast<quint8>(data.at(2)) << 8;
        QCOMPARE(data.mid(3).toHex(), QByteArray("0001")); // block length 256, low byte first
        requested.append(number);
        const QByteArray reply
            = TestFrames::upgradeFrame(hexBytes("3730") + data.mid(1, 2) + image.mid(number * 256, 256));
        // A 256-byte payload must make the test's writer choose the long header.
        QCOMPARE(reply.left(4).toHex(), QByteArray("aa550601"));
        // The first 200 bytes stop inside the payload, so no answer may come before the rest is
        // delivered.
        QVERIFY(instrument.receive(reply.left(200), now).isEmpty());
        pending += instrument.receive(reply.mid(200), now);
    }
    QList<int> allBlocks;
    for (int i = 0; i < 16; ++i)
        allBlocks.append(i);
    // 4096 bytes in blocks of 256 make sixteen blocks, numbered 0 to 15, each asked for once and
    // in order.
    QCOMPARE(requested, allBlocks);
    QCOMPARE(QString::fromLatin1(status.toHex().toUpper()), spaceless(finalStatus));
    QCOMPARE(saved.count, 1);
    QCOMPARE(saved.verified, !corruptBlocks);
    int differing = 0;
    // With corruption, only the first byte of a block may differ, and only in its lowest bit. The
    // summed differences therefore equal the block count, 16.
    for (int i = 0; i < image.size(); ++i) {
        const int flipped = (image.at(i) ^ saved.bytes.at(i)) & 0xFF;
        QVERIFY(flipped == 0 || (flipped == 1 && i % 256 == 0));
        differing += flipped;
    }
    QCOMPARE(differing, corruptBlocks ? 16 : 0);
}

void TestSimUpgrade::refusedUpgradeRequests_data()
{
    QTest::addColumn<int>("blockLength");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("accepted");

    // A zero-length image is refused with the length error status and leaves no upgrade running.
    QTest::newRow("empty image") << 256 << upgradeRequest(0, 0, 20240717) << statusLengthError << false;
    // One byte over 0x1000000 is refused, while the row below with exactly 0x1000000 bytes is
    // accepted.
    QTest::newRow("larger than the flash")
        << 256 << upgradeRequest(0x1000001, 0, 20240717) << statusLengthError << false;
    // With one-byte blocks, 0x10001 bytes need 65537 blocks, one more than a 16-bit block number
    // can count.
    QTest::newRow("more blocks than block numbers")
        << 1 << upgradeRequest(0x10001, 0, 20240717) << statusLengthError << false;
    QTest::newRow("as large as the flash")
        << 256 << upgradeRequest(0x1000000, 0, 20240717)
        << QStringLiteral("%1 | AABB08 3731 0000 0001 01D6").arg(statusReceiving) << true;
    // A version field one byte short gets no answer at all and starts nothing, unlike the refused
    // lengths, which get a status.
    QTest::newRow("version a byte short: ignored")
        << 256 << TestFrames::upgradeFrame(hexBytes("3720 09000000 2639F4CB 01 4DD934")) << "" << false;
}

void TestSimUpgrade::refusedUpgradeRequests()
{
    QFETCH(int, blockLength);
    QFETCH(QByteArray, request);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);

    Instrument instrument({});
    instrument.bootLoader().setOptions({ blockLength, false, 3000 });
    QCOMPARE(hexFrames(instrument.receive(request, 0)), spaceless(expected));
    QCOMPARE(instrument.bootLoader().upgradeRunning(), accepted);
}

void TestSimUpgrade::watchdog()
{
    Instrument instrument({});
    instrument.bootLoader().setOptions({ 4, false, 3000 });
    QCOMPARE(answer(instrument, nineByteRequest, 0),
        spaceless(QStringLiteral("%1 | %2").arg(statusReceiving, blockRequest0)));
    // Block 0 was requested at 0 with a 3000 ms time-out, so it is asked for again at exactly 3000
    // and not a millisecond earlier.
    QCOMPARE(hexFrames(instrument.poll(2999)), QString());
    QCOMPARE(hexFrames(instrument.poll(3000)), spaceless(blockRequest0));
    // The late reply and the reply to the second request both arrive: only one counts.
    QCOMPARE(answer(instrument, blockReply0, 3500), spaceless(blockRequest1));
    // The duplicate reply to block 0 is ignored, because block 1 is now the one expected.
    QCOMPARE(answer(instrument, blockReply0, 3600), QString());
    // Each block may be asked for twice.
    QCOMPARE(hexFrames(instrument.poll(6499)), QString());
    QCOMPARE(hexFrames(instrument.poll(6500)), spaceless(blockRequest1));
    QCOMPARE(hexFrames(instrument.poll(9499)), QString());
    QCOMPARE(hexFrames(instrument.poll(9500)), spaceless(statusTimeout));
    QVERIFY(!instrument.bootLoader().upgradeRunning());
    // Once the upgrade has given up, late block replies get no answer and the clock triggers
    // nothing more.
    QCOMPARE(answer(instrument, blockReply1, 9600), QString());
    QCOMPARE(hexFrames(instrument.poll(20000)), QString());
}

void TestSimUpgrade::newRequestStartsOver()
{
    Instrument instrument({});
    instrument.bootLoader().setOptions({ 4, false, 3000 });
    SavedImage saved;
    catchImages(&instrument, &saved);
    const QString started = spaceless(QStringLiteral("%1 | %2").arg(statusReceiving, blockRequest0));
    QCOMPARE(answer(instrument, nineByteRequest), started);
    QCOMPARE(answer(instrument, blockReply0), spaceless(blockRequest1));
    // The second upgrade request restarts at block 0, so the block 1 reply the first run was
    // waiting for is now ignored.
    QCOMPARE(answer(instrument, nineByteRequest), started);
    QCOMPARE(answer(instrument, blockReply1), QString());
    // These answers are not checked. They only supply blocks 0 and 1 to the restarted upgrade at
    // time 0.
    for (const char *reply : { blockReply0, blockReply1 })
        instrument.receive(hexBytes(reply), 0);
    QCOMPARE(answer(instrument, blockReply2), spaceless(statusDone));
    // Only the completed run reaches the sink; the abandoned one is never saved.
    QCOMPARE(saved.count, 1);
    QCOMPARE(saved.bytes, QByteArray("123456789"));
}

void TestSimUpgrade::lostLastReplyIsAskedForAgain()
{
    Instrument instrument({});
    sim::UpgradeOptions options { 4, false, 3000 };
    // loseLastBlock makes the instrument drop the reply to the final block, as if it never
    // arrived.
    options.loseLastBlock = true;
    instrument.bootLoader().setOptions(options);
    SavedImage saved;
    catchImages(&instrument, &saved);
    answer(instrument, nineByteRequest, 0);
    QCOMPARE(answer(instrument, blockReply0, 10), spaceless(blockRequest1));
    QCOMPARE(answer(instrument, blockReply1, 20), spaceless(blockRequest2));
    // Gone on the way: no status, and the same block once more after the block time-out.
    QCOMPARE(answer(instrument, blockReply2, 30), QString());
    // Block 2 was requested at 20, so its repeat is due at 3020.
    QCOMPARE(hexFrames(instrument.poll(3019)), QString());
    QCOMPARE(hexFrames(instrument.poll(3020)), spaceless(blockRequest2));
    QCOMPARE(answer(instrument, blockReply2, 3030), spaceless(statusDone));
    QCOMPARE(saved.bytes, QByteArray("123456789"));
    QVERIFY(saved.verified);
}

void TestSimUpgrade::everyRequestTwice()
{
    Instrument instrument({});
    sim::UpgradeOptions options { 4, false, 3000 };
    // repeatRequests makes the instrument send every request twice, so the host answers each block
    // twice.
    options.repeatRequests = true;
    instrument.bootLoader().setOptions(options);
    SavedImage saved;
    catchImages(&instrument, &saved);
    QCOMPARE(answer(instrument, nineByteRequest, 0),
        spaceless(QStringLiteral("%1 | %2 | %2").arg(statusReceiving, blockRequest0)));
    // The program answers both; the second answer to a block is one too many and ignored.
    QCOMPARE(answer(instrument, blockReply0, 10), spaceless(QStringLiteral("%1 | %1").arg(blockRequest1)));
    // The second copy of a block reply is not counted and brings no further request.
    QCOMPARE(answer(instrument, blockReply0, 11), QString());
    QCOMPARE(answer(instrument, blockReply1, 20), spaceless(QStringLiteral("%1 | %1").arg(blockRequest2)));
    QCOMPARE(answer(instrument, blockReply1, 21), QString());
    QCOMPARE(answer(instrument, blockReply2, 30), spaceless(statusDone));
    // Three blocks make three receptions, so none of the duplicates was stored.
    QCOMPARE(instrument.bootLoader().blocksReceived(), 3);
    QVERIFY(saved.verified);
}

void TestSimUpgrade::checkTakesTime_data()
{
    QTest::addColumn<bool>("corruptBlocks");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("versionAfter");
    QTest::newRow("image checks out") << false << statusDone << upgradedVersion;
    QTest::newRow("status 3, late") << true << statusCrcError << factoryVersion;
}

void TestSimUpgrade::checkTakesTime()
{
    QFETCH(bool, corruptBlocks);
    QFETCH(QString, status);
    QFETCH(QString, versionAfter);
    Instrument instrument({});
    sim::UpgradeOptions options { 4, corruptBlocks, 3000 };
    // verifyDelayMs holds back the check result for 2500 ms after the last block.
    options.verifyDelayMs = 2500;
    instrument.bootLoader().setOptions(options);
    SavedImage saved;
    catchImages(&instrument, &saved);
    for (const char *request : { nineByteRequest, blockReply0, blockReply1 })
        instrument.receive(hexBytes(request), 0);
    // The last block arrives at 100, so the status is expected at 2600. Until then the upgrade
    // still counts as running.
    QCOMPARE(answer(instrument, blockReply2, 100), QString());
    // Still the old firmware and no status while the image is checked.
    QVERIFY(instrument.bootLoader().upgradeRunning());
    QCOMPARE(answer(instrument, versionPoll, 1000), spaceless(factoryVersion));
    QCOMPARE(saved.count, 0);
    QCOMPARE(hexFrames(instrument.poll(2599)), QString());
    // The status appears exactly when the delay ends, and the sink runs at the same moment.
    QCOMPARE(hexFrames(instrument.poll(2600)), spaceless(status));
    QCOMPARE(saved.count, 1);
    QVERIFY(!instrument.bootLoader().upgradeRunning());
    // Only a verified image changes the reported version; a failed check keeps the factory one.
    QCOMPARE(answer(instrument, versionPoll, 2700), spaceless(versionAfter));
    // No block is asked for again meanwhile, nor afterwards.
    QCOMPARE(hexFrames(instrument.poll(20000)), QString());
}

QTEST_GUILESS_MAIN(TestSimUpgrade)
#include "tst_simupgrade.moc"
