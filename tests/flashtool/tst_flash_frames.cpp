// Frames flashtool sends: every message byte for byte, the short/long frame
// boundary, block replies and the progress value. Expected bytes are worked
// out by hand (sums are plain byte sums).
#include "upgradeprotocol.h"

#include <QtTest>

using namespace flashtool;

// Data-driven checks of frames::buildFrame, payloads and blockProgress. Each expected frame is AA
// BB (AA 55 when long), the length, the payload, then a two-byte sum, high byte first, of every
// byte before it.
class TestFlashFrames : public QObject
{
    Q_OBJECT

private:
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
    // frames only set the fields apart.
    static QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

private slots:
    void messagesAreFramedExactly_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("frame");
        // Payload 37 14 01 is three bytes and L is 05, so L counts the payload plus the two sum
        // bytes; the sum is AA+BB+05+37+14+01 = 0x1B6.
        QTest::newRow("hello") << payloads::hello() << hex("AABB05371401 01B6");
        QTest::newRow("device info request") << payloads::deviceInfoRequest() << hex("AABB05371201 01B4");
        QTest::newRow("poll") << payloads::poll() << hex("AABB043712 01B2");
        QTest::newRow("goto bootloader") << payloads::gotoBootloader() << hex("AABB0637100100 01B3");
        // 123456789: length 9, CRC CBF43926, version 20240717 = 0x0134D94D.
        QTest::newRow("upgrade request") << payloads::upgradeRequest(9, 0xCBF43926u, 20240717u)
                                         << hex("AABB11 3720 09000000 2639F4CB 01 4DD93401 0550");
        // Block 2 of 4 starts at offset 8 of the nine-byte image, so only the byte 39 is left; L =
        // 2 + 2 + 1 + 2 = 7 and the sum is 0x20E.
        QTest::newRow("block 2 of length 4, last and short")
            << payloads::blockReply("123456789", 2, 4) << hex("AABB07 3730 0200 39 020E");
        QTest::newRow("block 0 of length 4")
            << payloads::blockReply("123456789", 0, 4) << hex("AABB0A 3730 0000 31323334 02A0");
        // Block 3 starts at offset 12, past the ninth byte, so the reply is the command and block
        // number alone.
        QTest::newRow("block past the end carries no data")
            << payloads::blockReply("123456789", 3, 4) << hex("AABB06 3730 0300 01D5");
        // 0x0102 goes out as 02 01; its offset 258 lies far past the image, so it carries no data.
        QTest::newRow("block number low byte first")
            << payloads::blockReply("123456789", 0x0102, 1) << hex("AABB06 3730 0201 01D5");
    }

    // Compares spaced hex so that a failure prints both frames field by field.
    void messagesAreFramedExactly()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, frame);
        QCOMPARE(frames::buildFrame(payload).toHex(' '), frame.toHex(' '));
    }

    // Images of zero bytes keep the hand-worked sums short: only header,
    // length, command and block number count.
    void shortAndLongFrameBoundary_data()
    {
        QTest::addColumn<int>("blockLength");
        QTest::addColumn<int>("blockNumber");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<QByteArray>("sum");
        // 249 data bytes: payload 253, L = 255, still short.
        QTest::newRow("249 bytes") << 249 << 0 << hex("AABBFF37300000") << 258 << hex("02CB");
        // 250 data bytes: L = 256, long frame with the length low byte first.
        QTest::newRow("250 bytes") << 250 << 0 << hex("AA55000137300000") << 260 << hex("0167");
        // Block 1 of 256 zero bytes: payload 260, L = 262 = 0x0106 written 06 01, and the sum is
        // AA+55+06+01+37+30+01 = 0x16E.
        QTest::newRow("256 bytes") << 256 << 1 << hex("AA55060137300100") << 266 << hex("016E");
    }

    void shortAndLongFrameBoundary()
    {
        QFETCH(int, blockLength);
        QFETCH(int, blockNumber);
        QFETCH(QByteArray, head);
        QFETCH(int, frameSize);
        QFETCH(QByteArray, sum);
        // A 1024-byte zero image holds four whole 256-byte blocks, so every row reads data that
        // exists, and the data bytes add nothing to the sum.
        const QByteArray image(1024, '\0');
        const QByteArray frame
            = frames::buildFrame(payloads::blockReply(image, quint16(blockNumber), quint16(blockLength)));
        // Short frames are L + 3 bytes (258 = 255 + 3) and long ones L + 4 (260 = 256 + 4), the
        // extra byte being the second length byte.
        QCOMPARE(frame.size(), frameSize);
        QCOMPARE(frame.left(head.size()).toHex(' '), head.toHex(' '));
        QCOMPARE(frame.right(2).toHex(), sum.toHex());
        // The bytes between the head and the sum must be exactly the block's zeros, with no
        // padding.
        QCOMPARE(frame.mid(head.size(), frameSize - head.size() - 2), QByteArray(blockLength, '\0'));
    }

    void blockReplyTakesTheRightSliceOfALargeImage()
    {
        // Offsets beyond 16 bits: block 0xBBAA of length 4 of a 256 KB image.
        QByteArray image(256 * 1024, '\0');
        // A varying pattern, so a slice taken from the wrong offset would not compare equal.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + (i >> 8));
        // 0xBBAA × 4 = 192168 needs more than 16 bits, so an offset computed in 16 bits would pick
        // other bytes.
        const qint64 offset = 0xBBAA * 4;
        const QByteArray payload = payloads::blockReply(image, 0xBBAA, 4);
        // Command 37 30, then block number AA BB, low byte first.
        QCOMPARE(payload.left(4), hex("3730AABB"));
        QCOMPARE(payload.mid(4), image.mid(int(offset), 4));
    }

    void oversizedPayloadBuildsNoFrame()
    {
        // A payload of 0xFFFF − 2 bytes gives L = 0xFFFF, the largest that fits; the frame is 2 +
        // 2 + payload + 2 = 0xFFFF + 4 bytes.
        QVERIFY(frames::buildFrame(QByteArray(0xFFFF - 2, 'x')).size() == 0xFFFF + 4);
        // One more byte gives L = 0x10000, which two length bytes cannot hold, and buildFrame
        // returns an empty array.
        QVERIFY(frames::buildFrame(QByteArray(0xFFFF - 1, 'x')).isEmpty());
    }

    void progressValue_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("imageLength");
        QTest::addColumn<qint64>("progress");
        // The expected values fit number × length × 100 / imageLength, truncated, plus one: block
        // 0 gives 1, and 2 × 4 × 100 / 9 = 88 gives 89.
        QTest::newRow("first block") << 0 << 4 << qint64(9) << qint64(1);
        QTest::newRow("truncating division") << 2 << 4 << qint64(9) << qint64(89);
        // 3 × 4 × 100 / 9 = 133, so 134 is expected; the value is not capped at 100.
        QTest::newRow("past the end") << 3 << 4 << qint64(9) << qint64(134);
        // 1023 × 256 × 100 / 262144 = 99.99…, truncated to 99, plus one is 100.
        QTest::newRow("last of 256 KB") << 1023 << 256 << qint64(262144) << qint64(100);
        // 65535 x 65535 x 100 overflows 32 bits.
        QTest::newRow("no overflow") << 65535 << 65535 << qint64(1) << qint64(429483622501);
    }

    void progressValue()
    {
        QFETCH(int, number);
        QFETCH(int, length);
        QFETCH(qint64, imageLength);
        QFETCH(qint64, progress);
        QCOMPARE(blockProgress(quint16(number), quint16(length), imageLength), progress);
    }
};

// Runs without a GUI application object; the moc include below is needed because this Q_OBJECT
// class is declared in the .cpp.
QTEST_GUILESS_MAIN(TestFlashFrames)
#include "tst_flash_frames.moc"
