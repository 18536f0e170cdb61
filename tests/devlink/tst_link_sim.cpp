// The connection against the instrument simulator over a real pseudo-terminal: the
// worker thread, the port layer, bursts cut by the 1024-byte limit and the decoders
// all take part.
#include "programprocess.h"
#include "recordcodec.h"
#include "serialhandle.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kVid = 0x5656;
constexpr int kPid = 0x1001;
constexpr int kWaitMs = 15000;

using Simulator = SimulatorProcess;

bool connectTo(SerialHandle &handle, const Simulator &simulator)
{
    handle.setPortOverride(simulator.port());
    return !simulator.port().isEmpty()
        && handle.connectDevice(kVid, kPid) == SerialHandle::ConnectResult::Connected;
}

bool download(
    SerialHandle &handle, const QByteArray &payload, Archive_T *archive, QStringList *messages = nullptr)
{
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy texts(&handle, &SerialHandle::printMsg);
    handle.clearReaddataList();
    if (!handle.send(payload) || !archives.wait(kWaitMs))
        return false;
    if (messages) {
        for (const QVariantList &text : texts)
            messages->append(text.at(0).toString());
    }
    return decodeArchive(archives.first().first().toByteArray(), archive);
}

QStringList describe(const Measurement_T &measurement)
{
    QStringList lines { QStringLiteral("%1 %2 %3/%4/%5/%6/%7 %8 %9")
                            .arg(measurement.name, measurement.time.toString(Qt::ISODate))
                            .arg(measurement.material)
                            .arg(measurement.scaleKind)
                            .arg(measurement.impactDevice)
                            .arg(measurement.impactDirection)
                            .arg(measurement.unit)
                            .arg(measurement.upperLimit)
                            .arg(measurement.lowerLimit) };
    for (const MeasureData_T &reading : measurement.readings)
        lines.append(
            QStringLiteral("%1 %2 '%3'").arg(double(reading.value)).arg(reading.valid).arg(reading.text));
    return lines;
}

QStringList describe(const QList<Measurement_T> &measurements)
{
    QStringList lines;
    for (const Measurement_T &measurement : measurements)
        lines += describe(measurement);
    return lines;
}

QStringList names(const Archive_T &archive)
{
    QStringList list;
    for (const Measurement_T &measurement : archive.measurements)
        list.append(measurement.name);
    return list;
}

QStringList numberNames(int from, int to)
{
    QStringList list;
    for (int n = from; n <= to; ++n)
        list.append(QString::number(n));
    return list;
}

// A whole BMP file: "BM" and the file size its header announces.
bool isWholeBmp(const QByteArray &bytes)
{
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return false;
    const auto *size = reinterpret_cast<const uchar *>(bytes.constData() + 2);
    return qFromLittleEndian<quint32>(size) == quint32(bytes.size());
}

} // namespace

class TestLinkSim : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReadsSettings();
    void downloadsAllRecordsAndARange();
    void fragmentedDownloadArrivesWhole();
    void downloadsStoredPictures_data();
    void downloadsStoredPictures();
    void receivesScreenshot();
    void hangUpDuringDownloadKeepsWhatArrived();
    void busyPortIsNotOpened();
};

void TestLinkSim::writesAndReadsSettings()
{
    Simulator simulator({});
    SerialHandle handle(QStringLiteral("link"));
    QSignalSpy states(&handle, &SerialHandle::updateCOMInfo);
    QSignalSpy settings(&handle, &SerialHandle::updateSetting);
    QVERIFY(connectTo(handle, simulator));
    QVERIFY(settings.wait(kWaitMs)); // the connect itself asks for the settings
    QTRY_VERIFY(!states.isEmpty() && states.last().at(0).toInt() == 1);

    SettingsPanel_T panel;
    panel.scaleKind = 1;
    panel.materialIndex = 2;
    panel.directionIndex = 1;
    panel.impactCount = 7;
    panel.unitIndex = 3;
    panel.upperLimit = 900.0;
    panel.lowerLimit = 100.0;
    handle.sendSettings(panel);
    settings.clear();
    QVERIFY(handle.send(QByteArray::fromHex("304e")));
    QVERIFY(settings.wait(kWaitMs));
    const auto block = parseSettingsBlock(settings.first().first().toByteArray());
    QVERIFY(block.has_value());
    QCOMPARE(QList<int>({ block->scaleKind, block->material, block->impactDirection, block->impactCount,
                 block->unit }),
        QList<int>({ 1, 3, 2, 7, 4 }));
    QCOMPARE(block->upperLimit, 900.0);
    QCOMPARE(block->lowerLimit, 100.0);
}

void TestLinkSim::downloadsAllRecordsAndARange()
{
    Simulator simulator({ "--records", "100", "--seed", "7" });
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(connectTo(handle, simulator));

    Archive_T all(Qt::Uninitialized);
    QStringList messages;
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &all, &messages));
    QCOMPARE(names(all), numberNames(1, 100));
    QVERIFY(all.name.startsWith(QStringLiteral("从设备上传")));
    QCOMPARE(all.time, all.measurements.first().time);
    QCOMPARE(messages.size(), 100);
    QCOMPARE(messages.first(), QStringLiteral("正在读取第1/100条数据"));
    QCOMPARE(messages.at(98), QStringLiteral("正在读取第99/100条数据"));
    QCOMPARE(messages.last(), QStringLiteral("     "));
    for (const Measurement_T &measurement : all.measurements)
        QVERIFY2(!measurement.readings.isEmpty(), qPrintable(measurement.name));

    Archive_T range(Qt::Uninitialized);
    QVERIFY(download(handle, QByteArray::fromHex("3102000a0014"), &range));
    QCOMPARE(names(range), numberNames(10, 20));
    QCOMPARE(describe(range.measurements), describe(all.measurements.mid(9, 11)));
    QCOMPARE(range.time, all.measurements.at(9).time);
}

void TestLinkSim::fragmentedDownloadArrivesWhole()
{
    Archive_T reference(Qt::Uninitialized);
    {
        Simulator simulator({ "--records", "100", "--seed", "11" });
        SerialHandle handle(QStringLiteral("link"));
        QVERIFY(connectTo(handle, simulator));
        QVERIFY(download(handle, QByteArray::fromHex("310101"), &reference));
    }
    Simulator simulator({ "--records", "100", "--seed", "11", "--fragment", "7" });
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(connectTo(handle, simulator));
    Archive_T fragmented(Qt::Uninitialized);
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &fragmented));
    QCOMPARE(fragmented.measurements.size(), 100);
    QCOMPARE(describe(fragmented.measurements), describe(reference.measurements));
}

void TestLinkSim::downloadsStoredPictures_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::newRow("short frames") << "200";
    QTest::newRow("default chunks") << "512";
    QTest::newRow("long frames") << "3000";
}

void TestLinkSim::downloadsStoredPictures()
{
    QFETCH(QString, chunk);
    Simulator simulator({ "--pictures", "3", "--chunk", chunk });
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(connectTo(handle, simulator));
    QSignalSpy finished(&handle, &SerialHandle::updatePic);
    QSignalSpy percent(&handle, &SerialHandle::updatePicPercent);
    handle.clearPictureState();
    QVERIFY(handle.send(QByteArray::fromHex("330101")));
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first().first().toInt(), 2);
    QCOMPARE(handle.pictureNumbers().size(), 3);
    QCOMPARE(handle.pictures().size(), 3);
    for (const QByteArray &picture : handle.pictures()) {
        QVERIFY(isWholeBmp(picture));
        QVERIFY(!QImage::fromData(picture, "BMP").isNull());
    }
    QCOMPARE(percent.last().first().toInt(), 100);
    for (const QVariantList &value : percent)
        QVERIFY(value.first().toInt() >= 0 && value.first().toInt() <= 100);
}

void TestLinkSim::receivesScreenshot()
{
    Simulator simulator({});
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(connectTo(handle, simulator));
    QSignalSpy finished(&handle, &SerialHandle::updatePic);
    simulator.command("screenshot");
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first(), (QVariantList { 1, QString() }));
    QCOMPARE(handle.screenshotName(), QStringLiteral("SCREEN01.BMP"));
    QVERIFY(isWholeBmp(handle.screenshotBuffer()));
    QVERIFY(!QImage::fromData(repairScreenshotColours(handle.screenshotBuffer()), "BMP").isNull());
}

// The line goes dead after 60 frames: the settings answer of the connect, then 29 whole
// records and the header of record 30. The 29 are kept, marked, and the rest named missing.
void TestLinkSim::hangUpDuringDownloadKeepsWhatArrived()
{
    Simulator hangingUp({ "--records", "100", "--seed", "5", "--hangup-after", "60" });
    SerialHandle handle(QStringLiteral("link"));
    QSignalSpy states(&handle, &SerialHandle::updateCOMInfo);
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    QSignalSpy lost(&handle, &SerialHandle::connectionLost);
    QVERIFY(connectTo(handle, hangingUp));
    handle.clearReaddataList();
    QVERIFY(handle.send(QByteArray::fromHex("310101")));
    QTRY_VERIFY_WITH_TIMEOUT(!handle.isOpen(), kWaitMs);
    QTRY_VERIFY(states.last().at(0).toInt() == 0);
    QVERIFY(hangingUp.waitForExit(5000));
    QTRY_COMPARE(outcomes.count(), 2); // the settings read, then the download
    const auto outcome = outcomes.at(1).at(0).value<TransferOutcome_T>();
    QCOMPARE(outcome.kind, TransferKind::Records);
    QCOMPARE(outcome.result, TransferResult::Interrupted);
    QCOMPARE(outcome.cause, InterruptCause::Disconnected);
    QCOMPARE(outcome.received, 29);
    QCOMPARE(outcome.expected, 100);
    QCOMPARE(outcome.missing.first(), 30);
    QCOMPARE(outcome.missing.size(), 71);
    QCOMPARE(archives.count(), 1);
    Archive_T kept(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.first().first().toByteArray(), &kept));
    QCOMPARE(names(kept), numberNames(1, 29));
    QVERIFY(kept.name.endsWith(QStringLiteral("（不完整）")));
    // The download tells of the lost line itself.
    QCOMPARE(lost.count(), 0);

    Simulator simulator({ "--records", "100", "--seed", "5" });
    QVERIFY(connectTo(handle, simulator));
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &archive));
    QCOMPARE(names(archive), numberNames(1, 100));
}

void TestLinkSim::busyPortIsNotOpened()
{
    Simulator simulator({});
    SerialHandle holder(QStringLiteral("holder"));
    QVERIFY(connectTo(holder, simulator));
    SerialHandle second(QStringLiteral("second"));
    second.setPortOverride(simulator.port());
    QCOMPARE(second.connectDevice(kVid, kPid), SerialHandle::ConnectResult::Busy);
    QVERIFY(!second.isOpen());
    QVERIFY(holder.isOpen());
}

QTEST_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
