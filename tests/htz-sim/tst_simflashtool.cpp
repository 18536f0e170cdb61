// flashtool's connection object against the htz-sim program over a real pseudo-terminal: the
// identification, then a whole 256 KB upgrade in blocks of 256 bytes (long frames on flashtool's
// side), saved by the simulator and compared byte for byte.
#include "crc32.h"
#include "flashserialhandle.h"
#include "pseudorandom.h"
#include "simrun.h"
#include "upgradeprotocol.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int blockWaitMs = 5000;
constexpr quint32 imageVersion = 20240717;

QByteArray image256k()
{
    return pseudoRandomBytes(256 * 1024, 0x2545F491);
}

struct Notice
{
    int type;
    int code;
    QString info;
};

QList<Notice> notices(const QSignalSpy &spy)
{
    QList<Notice> list;
    for (const QList<QVariant> &arguments : spy)
        list.append({ arguments.at(0).value<uint16_t>(), arguments.at(1).value<uint16_t>(),
            arguments.at(2).toString() });
    return list;
}

// The latest notice of this type; code -1 and no text while none came.
Notice latest(const QSignalSpy &spy, int type)
{
    Notice found { type, -1, QString() };
    for (const Notice &notice : notices(spy)) {
        if (notice.type == type)
            found = notice;
    }
    return found;
}

} // namespace

class TestSimFlashtool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<uint16_t>("uint16_t");
        qRegisterMetaType<flashtool::UpgradeOutcome>();
    }
    void upgrade_data();
    void upgrade();
};

void TestSimFlashtool::upgrade_data()
{
    QTest::addColumn<bool>("corruptBlocks");
    QTest::newRow("image arrives intact") << false;
    QTest::newRow("--corrupt-blocks: status 3") << true;
}

void TestSimFlashtool::upgrade()
{
    QFETCH(bool, corruptBlocks);
    QTemporaryDir dir;
    const QString saved = dir.filePath("firmware.bin");
    SimRun sim;
    // The instrument restarts after a verified image and comes back behind the same name.
    const QString link = dir.filePath("port");
    QStringList arguments { "--save-firmware", saved, "--return-after", "300", "--link", link };
    if (corruptBlocks)
        arguments.append("--corrupt-blocks");
    QVERIFY(sim.start(arguments));

    flashtool::SerialHandle handle("port_name_1");
    QSignalSpy info(&handle, &flashtool::SerialHandle::deviceInfo);
    QSignalSpy progress(&handle, &flashtool::SerialHandle::updatePicPercent);
    QSignalSpy ended(&handle, &flashtool::SerialHandle::upgradeEnded);
    QVERIFY2(handle.openPort(link, 256000), qPrintable(link));

    QVERIFY(handle.sendFrame(flashtool::payloads::hello()));
    QVERIFY(handle.sendFrame(flashtool::payloads::deviceInfoRequest()));
    QTRY_COMPARE(latest(info, 0x15).info, QStringLiteral("320045000E51373130383639"));
    QTRY_COMPARE(latest(info, 0x13).info, QStringLiteral("20240301"));

    const QByteArray image = image256k();
    handle.setFirmwareData(image);
    const quint32 crc = flashtool::calcCrc32(0, image.constData(), static_cast<quint32>(image.size()));
    QVERIFY(handle.startUpgrade(crc, imageVersion));

    // A real event loop between the blocks: the QTRY macros would sleep 10 ms after each one.
    while ((progress.isEmpty() || progress.last().first().toInt() < 100) && progress.wait(blockWaitMs)) { }
    // The image as the simulator stored it.
    QTRY_VERIFY(QFile::exists(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray received = file.readAll();
    QCOMPARE(received.size(), image.size());
    // The share of the image sent, as it grows.
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).first().toInt() >= progress.at(i - 1).first().toInt());
    QCOMPARE(progress.last().first().toInt(), 100);

    // Finished once the instrument has restarted, come back and told its new version.
    QVERIFY(!ended.isEmpty() || ended.wait(8000));
    const flashtool::UpgradeOutcome outcome = ended.first().first().value<flashtool::UpgradeOutcome>();
    QCOMPARE(outcome.sentBytes, qint64(image.size()));
    QCOMPARE(outcome.versionBefore, QStringLiteral("20240301"));
    if (corruptBlocks) {
        QCOMPARE(outcome.kind, flashtool::UpgradeOutcome::Kind::Rejected);
        QCOMPARE(outcome.statusText, QStringLiteral("CRCERR"));
        QVERIFY(received != image);
    } else {
        QCOMPARE(outcome.kind, flashtool::UpgradeOutcome::Kind::Finished);
        QCOMPARE(outcome.versionAfter, QStringLiteral("20240717"));
        QVERIFY(received == image);
        QTRY_COMPARE(latest(info, 0x13).info, QStringLiteral("20240717"));
    }
    handle.closePort();
}

QTEST_GUILESS_MAIN(TestSimFlashtool)
#include "tst_simflashtool.moc"
