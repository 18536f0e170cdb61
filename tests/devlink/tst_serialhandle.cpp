/*
 * Tests how SerialHandle picks, caches and opens the serial port of an instrument, and how
 * readDeviceIds gets vendor and product ids from an INI file. Most tests give setPortLister a
 * lambda that returns a fixed list and counts each time it is called, so a test can check both
 * which ports are chosen and how many listings a call took. PortListCache is tested on its own:
 * the test drives its clock and its change stamp by hand. Other tests check connect results,
 * sending on a closed port, the periodic state signal, and which ids are written back to the file.
 */
#include "portdiscovery.h"
#include "portpoll.h"
#include "serialhandle.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// QFETCH and addColumn need QList<SerialPortEntry_T> registered as a metatype, or the data-driven
// tests fail to compile.
Q_DECLARE_METATYPE(QList<SerialPortEntry_T>)

namespace {

// 0x5656 and 0x1001 are 22102 and 4097, the ids that readDeviceIds gives for a fresh installation
// in readsDeviceIds_data.
constexpr quint16 kVid = 0x5656;
constexpr quint16 kPid = 0x1001;

// With hasIds false, matching vendor and product values are still not enough: the "identifiers not
// reported" row expects such a port to be skipped.
SerialPortEntry_T port(const char *name, quint16 vid, quint16 pid, bool busy = false, bool hasIds = true)
{
    SerialPortEntry_T entry;
    entry.portName = QString::fromLatin1(name);
    entry.hasIdentifiers = hasIds;
    entry.vendorId = vid;
    entry.productId = pid;
    entry.busy = busy;
    return entry;
}

// An unopened QFile reads as empty, so a missing file compares equal to an empty string.
QString readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// QtTest runs each slot named X_data first and feeds its rows to slot X, one run per row.
class TestSerialHandle : public QObject
{
    Q_OBJECT

private slots:
    void findsTheInstrumentPort_data();
    void findsTheInstrumentPort();
    void portOverrideIsTheMatchingPort();
    void portListIsTakenAgainOnlyAfterAChange_data();
    void portListIsTakenAgainOnlyAfterAChange();
    void presentPortsOfAReplacedListing();
    void presentPortsFollowTheDeviceOfAPortGiven();
    void connectReportsMissingDevice_data();
    void connectReportsMissingDevice();
    void connectReportsPortThatWillNotOpen();
    void sendingWithClosedPortWritesNothing();
    void reportsConnectionStateEvery20ms();
    void readsDeviceIds_data();
    void readsDeviceIds();
};

void TestSerialHandle::findsTheInstrumentPort_data()
{
    QTest::addColumn<QList<SerialPortEntry_T>>("ports");
    QTest::addColumn<QStringList>("matching");

    // The result keeps the listing's order (ttyACM1 before ttyACM0), and ttyS0 is dropped because
    // it reports no identifiers.
    QTest::newRow("two instruments: list order") << QList<SerialPortEntry_T> {
        port("ttyS0", 0, 0, false, false), port("ttyACM1", kVid, kPid), port("ttyACM0", kVid, kPid)
    } << QStringList { "ttyACM1", "ttyACM0" };
    QTest::newRow("busy port skipped") << QList<SerialPortEntry_T> { port("ttyACM0", kVid, kPid, true),
        port("ttyACM1", kVid, kPid) } << QStringList { "ttyACM1" };
    QTest::newRow("only a busy port")
        << QList<SerialPortEntry_T> { port("ttyACM0", kVid, kPid, true) } << QStringList();
    // A port matches only when both ids match: one has the wrong product, the other the wrong
    // vendor.
    QTest::newRow("other product or vendor") << QList<SerialPortEntry_T> { port("ttyUSB0", kVid, 0x1002),
        port("ttyUSB1", 0x0403, kPid) } << QStringList();
    QTest::newRow("identifiers not reported")
        << QList<SerialPortEntry_T> { port("ttyS1", kVid, kPid, false, false) } << QStringList();
}

void TestSerialHandle::findsTheInstrumentPort()
{
    QFETCH(QList<SerialPortEntry_T>, ports);
    QFETCH(QStringList, matching);
    SerialHandle handle(QStringLiteral("link"));
    int listings = 0;
    handle.setPortLister([&] {
        ++listings;
        return ports;
    });
    QCOMPARE(handle.matchingPorts(kVid, kPid), matching);
    // One call to matchingPorts takes exactly one listing, whatever the number of ports in it.
    QCOMPARE(listings, 1);
}

void TestSerialHandle::portOverrideIsTheMatchingPort()
{
    SerialHandle handle(QStringLiteral("link"));
    handle.setPortLister([] { return QList<SerialPortEntry_T> { port("ttyACM0", kVid, kPid) }; });
    // The override is the only match whatever ids are asked for, even 1 and 2, and an empty string
    // turns it off again.
    handle.setPortOverride(QStringLiteral("/dev/pts/7"));
    QCOMPARE(handle.matchingPorts(kVid, kPid), QStringList { "/dev/pts/7" });
    QCOMPARE(handle.matchingPorts(1, 2), QStringList { "/dev/pts/7" });
    handle.setPortOverride(QString());
    QCOMPARE(handle.matchingPorts(kVid, kPid), QStringList { "ttyACM0" });
}

void TestSerialHandle::portListIsTakenAgainOnlyAfterAChange_data()
{
    // Calls at these times (ms) with this stamp; whether each one lists.
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QStringList>("stamps");
    QTest::addColumn<QList<bool>>("lists");

    QTest::newRow("nothing changes") << QList<qint64> { 0, 1000, 2000, 29000 }
                                     << QStringList { "a", "a", "a", "a" }
                                     << QList<bool> { true, false, false, false };
    // After the change to "b" at 2000 ms, calls at 2000 and 3999 list again, and calls from 4000
    // on do not, so the data sets that window at 2000 ms after the change.
    QTest::newRow("a change, then calls while it settles")
        << QList<qint64> { 0, 1000, 2000, 3999, 4000, 5000 } << QStringList { "a", "a", "b", "b", "b", "b" }
        << QList<bool> { true, false, true, true, false, false };
    // The 30 s refresh counts from the last listing: 29999 does not list, 30000 does, 31000 does
    // not, 60000 does.
    QTest::newRow("every 30 s in any case")
        << QList<qint64> { 0, 29999, 30000, 31000, 60000 } << QStringList { "a", "a", "a", "a", "a" }
        << QList<bool> { true, false, true, false, true };
    // Only the last stamp counts, so going back from "b" to "a" is seen as a new change.
    QTest::newRow("back to an earlier stamp is a change") << QList<qint64> { 0, 5000,
        10000 } << QStringList { "a", "b", "a" } << QList<bool> { true, true, true };
}

void TestSerialHandle::portListIsTakenAgainOnlyAfterAChange()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QStringList, stamps);
    QFETCH(QList<bool>, lists);
    qint64 now = 0;
    QByteArray stamp;
    int listings = 0;
    // Each listing names its port ttyACM<count>, so the name returned shows which listing the
    // cache handed out. For example, after three listings it is ttyACM3.
    PortListCache cache(
        [&] {
            ++listings;
            return QList<SerialPortEntry_T> { port(
                qPrintable(QStringLiteral("ttyACM%1").arg(listings)), kVid, kPid) };
        },
        [&] { return stamp; }, [&] { return now; });
    for (int i = 0; i < times.size(); ++i) {
        now = times.at(i);
        stamp = stamps.at(i).toLatin1();
        const int before = listings;
        const QList<SerialPortEntry_T> ports = cache.ports();
        // The call index in the message points to the row's failing entry.
        QVERIFY2((listings > before) == lists.at(i), qPrintable(QStringLiteral("call %1").arg(i)));
        // What it gives is the last list taken.
        QCOMPARE(ports.size(), 1);
        QCOMPARE(ports.first().portName, QStringLiteral("ttyACM%1").arg(listings));
    }
}

// A listing put in place of the system's is asked at every look: it has no stamp.
void TestSerialHandle::presentPortsOfAReplacedListing()
{
    SerialHandle handle(QStringLiteral("link"));
    QList<SerialPortEntry_T> ports;
    int listings = 0;
    handle.setPortLister([&] {
        ++listings;
        return ports;
    });
    // The listing is empty, so no port is present.
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList());
    ports = { port("ttyACM0", kVid, kPid, true), port("ttyACM1", kVid, kPid) };
    // The busy ttyACM0 is left out, and ttyACM1 is present.
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList { "ttyACM1" });
    ports.clear();
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList());
    // Three calls took three listings: a lister given by setPortLister is not cached.
    QCOMPARE(listings, 3);
}

// A port named on the command line is present while its device exists, whatever the listing.
void TestSerialHandle::presentPortsFollowTheDeviceOfAPortGiven()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyHTZ"));
    SerialHandle handle(QStringLiteral("link"));
    handle.setPortLister([] { return QList<SerialPortEntry_T> { port("ttyACM0", kVid, kPid) }; });
    handle.setPortOverride(device);
    // The device file does not exist yet, so nothing is present even though the listing has a
    // matching ttyACM0.
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList());
    // A symlink to /dev/null makes the given path an existing device.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), device));
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList { device });
    QVERIFY(QFile::remove(device));
    // A link whose device is gone is no port.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), device));
    QCOMPARE(handle.presentPorts(kVid, kPid), QStringList());
}

void TestSerialHandle::connectReportsMissingDevice_data()
{
    QTest::addColumn<QList<SerialPortEntry_T>>("ports");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("port");
    // With no matching port, lastPortName stays empty.
    QTest::newRow("no port of the instrument") << QList<SerialPortEntry_T> { port("ttyUSB0", 0x0403, kPid) }
                                               << int(SerialHandle::ConnectResult::NoDevice) << QString();
    // A busy matching port gives Busy instead of NoDevice, and lastPortName names the busy port.
    QTest::newRow("only a busy one") << QList<SerialPortEntry_T> { port("ttyACM0", kVid, kPid, true) }
                                     << int(SerialHandle::ConnectResult::Busy) << "ttyACM0";
}

// The cause is told apart: nothing plugged in, or another program holds the port.
void TestSerialHandle::connectReportsMissingDevice()
{
    QFETCH(QList<SerialPortEntry_T>, ports);
    QFETCH(int, result);
    QFETCH(QString, port);
    SerialHandle handle(QStringLiteral("link"));
    // The lambda captures ports by value, so the list stays valid for the handle's lifetime.
    handle.setPortLister([ports] { return ports; });
    QCOMPARE(int(handle.connectDevice(kVid, kPid)), result);
    QCOMPARE(handle.lastPortName(), port);
    QVERIFY(!handle.isOpen());
}

// A port named that is not there: the instrument went away (its device node goes with it).
void TestSerialHandle::connectReportsPortThatWillNotOpen()
{
    QTemporaryDir dir;
    SerialHandle handle(QStringLiteral("link"));
    handle.setPortOverride(dir.filePath(QStringLiteral("no-such-tty")));
    // The override names a path that does not exist, so the connect fails with PortGone and still
    // records the name.
    QCOMPARE(handle.connectDevice(kVid, kPid), SerialHandle::ConnectResult::PortGone);
    QCOMPARE(handle.lastPortName(), dir.filePath(QStringLiteral("no-such-tty")));
    QVERIFY(!handle.isOpen());
}

void TestSerialHandle::sendingWithClosedPortWritesNothing()
{
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(!handle.isOpen());
    // send returns false when the port is closed.
    QVERIFY(!handle.send(QByteArray::fromHex("304e")));
}

void TestSerialHandle::reportsConnectionStateEvery20ms()
{
    SerialHandle handle(QStringLiteral("link"));
    // QSignalSpy records each updateCOMInfo emission together with its arguments, for checking
    // after the wait.
    QSignalSpy states(&handle, &SerialHandle::updateCOMInfo);
    QTest::qWait(300);
    // Timers on a loaded machine fire late, never early: at most 300 / 20 reports.
    QVERIFY2(states.count() >= 3 && states.count() <= 15, qPrintable(QString::number(states.count())));
    for (const QVariantList &state : states)
        QCOMPARE(state.at(0).toInt(), 0);
}

void TestSerialHandle::readsDeviceIds_data()
{
    QTest::addColumn<QString>("initial"); // empty: no file
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("writtenVid"); // empty: the file is left alone
    QTest::addColumn<QString>("writtenPid");

    // With no file at all, both defaults are used and written out.
    QTest::newRow("fresh installation") << QString() << 22102 << 4097 << "22102"
                                        << "4097";
    QTest::newRow("VID set, PID missing") << "[PIDVID]\nVID=1234\n"
                                          << 1234 << 4097 << "1234"
                                          << "4097";
    // A PID of 0 is treated like a missing key: the default 4097 is used and written, and VID 1234
    // is kept.
    QTest::newRow("PID 0 counts as missing") << "[PIDVID]\nVID=1234\nPID=0\n"
                                             << 1234 << 4097 << "1234"
                                             << "4097";
    // A VID of 0 falls back to 22102 while PID 77 is used, and the file is left exactly as it was.
    QTest::newRow("VID 0 keeps the default") << "[PIDVID]\nVID=0\nPID=77\n"
                                             << 22102 << 77 << QString() << QString();
    QTest::newRow("both set") << "[PIDVID]\nVID=1027\nPID=24577\n" << 1027 << 24577 << QString() << QString();
}

void TestSerialHandle::readsDeviceIds()
{
    QFETCH(QString, initial);
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(QString, writtenVid);
    QFETCH(QString, writtenPid);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    // An empty initial column means no file is created before the read.
    if (!initial.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(initial.toUtf8());
    }

    const DeviceIds_T ids = readDeviceIds(path);
    QCOMPARE(ids.vendorId, vid);
    QCOMPARE(ids.productId, pid);

    // With nothing expected to be written, the file must be byte-for-byte what the row put there.
    if (writtenVid.isEmpty()) {
        QCOMPARE(readFile(path), initial);
        return;
    }
    // The written values are read back through QSettings, so key order and formatting do not
    // matter.
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("PIDVID/VID")).toString(), writtenVid);
    QCOMPARE(ini.value(QStringLiteral("PIDVID/PID")).toString(), writtenPid);
}

// A Q_OBJECT class defined in a .cpp needs its generated moc file included here.
QTEST_MAIN(TestSerialHandle)
#include "tst_serialhandle.moc"
