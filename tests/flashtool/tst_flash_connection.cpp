// flashtool's connection object: what a received burst turns into, the
// 2 ms port report, and writing over a real pseudo-terminal.
#include "ptyinstrument.h"
#include "serialhandle.h"

#include <QSignalSpy>
#include <QtTest>

using namespace flashtool;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QByteArray request2 = hex("AABB08 3731 0200 0400 01DB");
const QByteArray requestAABB = hex("AABB08 3731 AABB 0400 033E");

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

} // namespace

class TestFlashConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<uint16_t>("uint16_t"); }

    void blockRequestsAreAnsweredOnceEach_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QList<QByteArray>>("bursts");
        QTest::addColumn<QList<int>>("progress");
        QTest::newRow("split over two bursts")
            << QByteArray("123456789") << QList<QByteArray> { request2.left(6), request2.mid(6) }
            << QList<int> { 89 };
        // 4 x 0xBBAA x 100 / 262144 + 1
        QTest::newRow("AA BB in the block number")
            << image256k() << QList<QByteArray> { requestAABB.left(5), requestAABB.mid(5) }
            << QList<int> { 74 };
        QTest::newRow("two in one burst, in order")
            << QByteArray("123456789") << QList<QByteArray> { hex("AABB08 3731 0000 0400 01D9") + request2 }
            << QList<int> { 1, 89 };
        QTest::newRow("past the end")
            << QByteArray("123456789") << QList<QByteArray> { hex("AABB08 3731 0300 0400 01DC") }
            << QList<int> { 134 };
        QTest::newRow("no image, no answer")
            << QByteArray() << QList<QByteArray> { request2 } << QList<int> {};
    }

    void blockRequestsAreAnsweredOnceEach()
    {
        QFETCH(QByteArray, image);
        QFETCH(QList<QByteArray>, bursts);
        QFETCH(QList<int>, progress);
        SerialHandle handle("port_name_1");
        handle.setFirmwareData(image);
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        for (const QByteArray &burst : bursts)
            handle.handleRead_RX(burst, QDateTime::currentDateTime());
        QCOMPARE(percents(percent), progress);
        QCOMPARE(noticeTypes(notices), QVector<int>(progress.size(), 0xFFFF).toList());
    }

    void notificationsFromMessages()
    {
        SerialHandle handle("port_name_1");
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        handle.handleRead_RX(instrumentFrame(hex("37 11 01 435243455252")), {});
        handle.handleRead_RX(instrumentFrame(hex("37 13 56322E3100 585859")), {});
        handle.handleRead_RX(instrumentFrame(hex("37 11 03 435243455252")), {});
        handle.handleRead_RX(instrumentFrame(hex("37 15 0123456789ABCDEFFEDCBA98")), {});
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
        QSignalSpy report(&handle, &SerialHandle::updateCOMInfo);
        QVERIFY(!handle.sendFrame(hex("3712")));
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

        handle.setFirmwareData("123456789");
        instrument.write(request2.left(4));
        instrument.drain(20);
        instrument.write(request2.mid(4));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB07 3730 0200 39 020E"));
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
        QVERIFY(instrument.isValid());
        SerialHandle handle("port_name_1");
        handle.setFirmwareData("123456789");
        QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
        QSignalSpy notices(&handle, &SerialHandle::deviceInfo);
        QVERIFY(handle.openPort(instrument.portPath(), 256000));
        instrument.write(request2);
        QCOMPARE(instrument.nextFrame(2000, false).value_or(QByteArray()), hex("AABB07 3730 0200 39 020E"));
        instrument.write(instrumentFrame(hex("37 13 56322E3100 585859")));
        instrument.write(hex("AABB08 3731 0000 0400 01D9"));
        QCOMPARE(
            instrument.nextFrame(2000, false).value_or(QByteArray()), hex("AABB0A 3730 0000 31323334 02A0"));
        QVERIFY(percent.isEmpty() && notices.isEmpty());

        // What the bursts meant reaches the window in the GUI thread, in order.
        QTRY_COMPARE(percents(percent), QList<int>({ 89, 1 }));
        QCOMPARE(noticeTypes(notices), QList<int>({ 0xFFFF, 0x13, 0xFFFF }));
        QCOMPARE(notices[1].at(2).toString(), QString("V2.1"));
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
};

QTEST_GUILESS_MAIN(TestFlashConnection)
#include "tst_flash_connection.moc"
