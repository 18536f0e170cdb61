// Receiving from the instrument: frames reassembled across bursts and cut by
// their length, and the messages decoded from them. Frames are hand-built.
#include "frameassembler.h"
#include "upgradeprotocol.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace flashtool;
using Bursts = QList<QByteArray>;

namespace {

// fromHex skips characters that are not hex digits, so spaces only separate the fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Block requests: block 2 of length 4, block 0xBBAA of length 4 (its number is
// a second header pair), block 0 of length 256.
const QByteArray request2 = hex("AABB08 3731 0200 0400 01DB");
// The block number AA BB is a second header pair, which must not be taken for a new frame's start;
// the sum is AA+BB+08+37+31+AA+BB+04 = 0x33E.
const QByteArray requestAABB = hex("AABB08 3731 AABB 0400 033E");
// Length 256 is written 00 01, low byte first; the sum is 0x1D6.
const QByteArray request0 = hex("AABB08 3731 0000 0001 01D6");

// Feeds the bursts in order to one assembler and joins the frames each feed returns; bytes still
// pending at the end are not in the result.
QList<QByteArray> feedAll(FrameAssembler &assembler, const Bursts &bursts)
{
    QList<QByteArray> out;
    for (const QByteArray &burst : bursts)
        out += assembler.feed(burst);
    return out;
}

} // namespace

// Lets IncomingMessage::Kind serve as a QTest column type.
Q_DECLARE_METATYPE(IncomingMessage::Kind)

class TestFlashReceive : public QObject
{
    Q_OBJECT

private slots:
    void framesFromBursts_data()
    {
        QTest::addColumn<Bursts>("bursts");
        QTest::addColumn<Bursts>("frames");
        QTest::newRow("one request") << Bursts { request2 } << Bursts { request2 };
        QTest::newRow("two back to back") << Bursts { request2 + request0 } << Bursts { request2, request0 };
        QTest::newRow("AA BB inside the data") << Bursts { requestAABB } << Bursts { requestAABB };
        // The first burst ends with the AA of the block number, so the BB arrives in the next one.
        QTest::newRow("AA BB pair split across bursts")
            << Bursts { requestAABB.left(6), requestAABB.mid(6) } << Bursts { requestAABB };
        QTest::newRow("three pieces")
            << Bursts { request2.left(3), request2.mid(3, 4), request2.mid(7) } << Bursts { request2 };
        // 00 AA, then BB and the rest: the header begins at the last byte of a burst, after a
        // garbage byte.
        QTest::newRow("header split") << Bursts { hex("00AA"), request2.mid(1) } << Bursts { request2 };
        QTest::newRow("garbage before") << Bursts { hex("0011AA") + request2 } << Bursts { request2 };
        // AA AA BB: the first AA must be skipped without losing the header right behind it.
        QTest::newRow("stray AA before header") << Bursts { hex("AA") + request2 } << Bursts { request2 };
        QTest::newRow("garbage between")
            << Bursts { request2 + hex("00") + request0 } << Bursts { request2, request0 };
        // request2 with its last sum byte DC instead of DB fails the check and yields nothing,
        // while request0 right behind it still comes out.
        QTest::newRow("bad sum dropped, next kept")
            << Bursts { request2.left(10) + hex("DC") + request0 } << Bursts { request0 };
        // A correct sum (0x19D) with command 31 instead of 37 yields no frame.
        QTest::newRow("main program's command ignored")
            << Bursts { hex("AABB05310101019D") + request2 } << Bursts { request2 };
        // L = 03 leaves only the command byte; the sum 0x19F is right, yet no frame comes out.
        QTest::newRow("command byte only")
            << Bursts { hex("AABB0337019F") + request2 } << Bursts { request2 };
        // An AA 55 frame with a correct sum of 0x175 yields nothing; only the short request after
        // it is returned.
        QTest::newRow("long frame ignored")
            << Bursts { hex("AA550008 3731 0200 0400 0175") + request2 } << Bursts { request2 };
        // AA BB 08 37 31 announces an 11-byte frame that would reach into request2, which starts
        // at offset 5; request2 must still come out whole, so bytes inside a rejected frame are
        // searched again for a header.
        QTest::newRow("cut-off frame, then a whole one")
            << Bursts { request0.left(5), request2 } << Bursts { request2 };
        QTest::newRow("cut-off frame, then one split")
            << Bursts { request0.left(5), request2.left(4), request2.mid(4) } << Bursts { request2 };
        // Ten of request2's eleven bytes: no frame until the last sum byte arrives.
        QTest::newRow("nothing yet") << Bursts { request2.left(10) } << Bursts {};
    }

    void framesFromBursts()
    {
        QFETCH(Bursts, bursts);
        QFETCH(Bursts, frames);
        FrameAssembler assembler;
        QCOMPARE(feedAll(assembler, bursts), frames);
    }

    // Cuts each frame at every inner position, including between the AA and BB of requestAABB's
    // number; the first part alone yields nothing, and the whole frame comes out exactly once with
    // nothing left pending.
    void requestSplitAtEveryByteIsReassembledOnce()
    {
        for (const QByteArray &frame : { request2, requestAABB }) {
            for (int cut = 1; cut < frame.size(); ++cut) {
                FrameAssembler assembler;
                QVERIFY(assembler.feed(frame.left(cut)).isEmpty());
                QCOMPARE(assembler.feed(frame.mid(cut)), Bursts { frame });
                QCOMPARE(assembler.pendingSize(), 0);
            }
        }
    }

    void pendingTailStaysBoundedAndRecovers()
    {
        FrameAssembler assembler;
        // A header announcing 255 bytes that never come.
        assembler.feed(hex("AABBFF37") + QByteArray(200, '\x01'));
        // The stale header's frame would be 255 + 3 = 258 bytes, so no more than that may be held.
        QVERIFY(assembler.pendingSize() <= 258);
        // request2 must come out at once, even though the 204 held bytes plus its 11 fall short of
        // the 258 announced.
        QCOMPARE(assembler.feed(request2), Bursts { request2 });

        // A fixed seed gives the same noise on every run.
        QRandomGenerator random(710);
        for (int i = 0; i < 2000; ++i) {
            // Bursts of 1 to 63 bytes in which about a quarter are AA and a quarter BB, so fake
            // headers with random lengths and sums come often.
            QByteArray noise(int(random.bounded(1, 64)), '\0');
            for (char &c : noise)
                c = char(random.bounded(4) == 0 ? 0xAA : random.bounded(3) == 0 ? 0xBB : random.bounded(256));
            assembler.feed(noise);
            // After every burst the held bytes must stay strictly below one whole 258-byte frame;
            // on failure the message prints the size found.
            QVERIFY2(assembler.pendingSize() < 258, qPrintable(QString::number(assembler.pendingSize())));
        }
        // After all the noise, a real frame is still recognised.
        QCOMPARE(assembler.feed(request0), Bursts { request0 });
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<IncomingMessage::Kind>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("info");
        // Fields a row does not use are expected to be 0 or empty.
        const auto block = IncomingMessage::BlockRequest;
        const auto notice = IncomingMessage::Notice;
        const auto ignored = IncomingMessage::Ignored;
        // The data passed to parseMessage starts at the sub-command byte, as the hand-written rows
        // below show.
        QTest::newRow("block request") << messageData(request2) << block << 2 << 4 << 0 << 0 << QString();
        QTest::newRow("block request, AA BB number")
            << messageData(requestAABB) << block << 0xBBAA << 4 << 0 << 0 << QString();
        QTest::newRow("block request, length high byte")
            << messageData(request0) << block << 0 << 256 << 0 << 0 << QString();
        // Four bytes, sub-command included, still make a block request of length 4; three bytes
        // are ignored.
        QTest::newRow("block request of four bytes")
            << hex("31020004") << block << 2 << 4 << 0 << 0 << QString();
        QTest::newRow("block request too short") << hex("310200") << ignored << 0 << 0 << 0 << 0 << QString();
        // The version is the eight bytes after 13, cut at the first zero byte.
        QTest::newRow("version cut at zero")
            << hex("13 56322E3100 58595A") << notice << 0 << 0 << 0x13 << 0 << QString("V2.1");
        // The version bytes are decoded as UTF-8.
        QTest::newRow("version utf-8")
            << hex("13 E59BBAE4BBB6 0000") << notice << 0 << 0 << 0x13 << 0 << QString("固件");
        // A ninth byte is dropped; seven bytes are too few and the message is ignored.
        QTest::newRow("version full eight")
            << hex("13 3132333435363738 39") << notice << 0 << 0 << 0x13 << 0 << QString("12345678");
        QTest::newRow("version too short")
            << hex("13 31323334353637") << ignored << 0 << 0 << 0 << 0 << QString();
        // A status is a code byte and six text bytes; only code 3 gives a notice, which carries
        // the code and the text.
        QTest::newRow("status 3") << hex("11 03 435243455252") << notice << 0 << 0 << 0x11 << 3
                                  << QString("CRCERR");
        // The text is cut at its first zero byte.
        QTest::newRow("status 3 short text")
            << hex("11 03 4F4B00000000") << notice << 0 << 0 << 0x11 << 3 << QString("OK");
        // Codes 0, 1, 2 and 4 are all ignored.
        QTest::newRow("status 0") << hex("11 00 435243455252") << ignored << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("status 1") << hex("11 01 435243455252") << ignored << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("status 2") << hex("11 02 435243455252") << ignored << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("status 4") << hex("11 04 435243455252") << ignored << 0 << 0 << 0 << 0 << QString();
        // Five text bytes are too few.
        QTest::newRow("status too short")
            << hex("11 03 4352434552") << ignored << 0 << 0 << 0 << 0 << QString();
        // An identifier is twelve bytes, shown as 24 hex digits.
        QTest::newRow("identifier") << hex("15 0123456789ABCDEFFEDCBA98") << notice << 0 << 0 << 0x15 << 0
                                    << QString("0123456789ABCDEFFEDCBA98");
        // Lower-case hex in the row gives the same bytes; the digits come out upper case and a
        // thirteenth byte is dropped.
        QTest::newRow("identifier lower bytes upper digits")
            << hex("15 aabbccddeeff001122334455 66") << notice << 0 << 0 << 0x15 << 0
            << QString("AABBCCDDEEFF001122334455");
        // Eleven bytes are too few.
        QTest::newRow("identifier too short")
            << hex("15 0123456789ABCDEFFEDCBA") << ignored << 0 << 0 << 0 << 0 << QString();
        // Sub-command 40 is unknown and is ignored whatever follows it.
        QTest::newRow("unknown sub-command")
            << hex("40 0102030405060708090A0B0C") << ignored << 0 << 0 << 0 << 0 << QString();
    }

    void messages()
    {
        QFETCH(QByteArray, data);
        QFETCH(IncomingMessage::Kind, kind);
        QFETCH(int, number);
        QFETCH(int, length);
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QString, info);
        // For a notice, type holds the sub-command byte and code holds the status code.
        const IncomingMessage message = parseMessage(data);
        QCOMPARE(message.kind, kind);
        QCOMPARE(int(message.blockNumber), number);
        QCOMPARE(int(message.blockLength), length);
        QCOMPARE(int(message.type), type);
        QCOMPARE(int(message.code), code);
        QCOMPARE(message.info, info);
    }
};

// The moc include below is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_GUILESS_MAIN(TestFlashReceive)
#include "tst_flash_receive.moc"
