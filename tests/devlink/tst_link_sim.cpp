// The connection against the instrument simulator over a real pseudo-terminal: the
// worker thread, the port layer, bursts cut by the 1024-byte limit and the decoders
// all take part.
#include "programprocess.h"
#include "recordcodec.h"
#include "residentmemory.h"
#include "serialhandle.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

// Both enums must be registered so they can serve as table columns and QVariant values in
// faultyInstrumentOrLine.
Q_DECLARE_METATYPE(TransferResult)
Q_DECLARE_METATYPE(InterruptCause)

namespace {

constexpr int kVid = 0x5656;
constexpr int kPid = 0x1001;
// Limit for each single signal wait; transfer allows four times this for a whole exchange.
constexpr int kWaitMs = 15000;

using Simulator = SimulatorProcess;

// Points the handle at the simulator's pseudo-terminal; an empty port name fails at once, and any
// connect result other than Connected counts as failure.
bool connectTo(SerialHandle &handle, const Simulator &simulator)
{
    handle.setPortOverride(simulator.port());
    return !simulator.port().isEmpty()
        && handle.connectDevice(kVid, kPid) == SerialHandle::ConnectResult::Connected;
}

// The spies exist before send so a quick answer is not missed; only the first archive is decoded,
// and progress texts are copied out only when the caller passes a list.
bool download(
    SerialHandle &handle, const QByteArray &payload, Archive_T *archive, QStringList *messages = nullptr)
{
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy texts(&handle, &SerialHandle::printMsg);
    handle.clearReaddataList();
    // Fails when send refuses the request or no archive arrives within kWaitMs.
    if (!handle.send(payload) || !archives.wait(kWaitMs))
        return false;
    if (messages) {
        for (const QVariantList &text : texts)
            messages->append(text.at(0).toString());
    }
    return decodeArchive(archives.first().first().toByteArray(), archive);
}

// Turns a record into text, one line of its fields and then one line per reading, so a failed
// QCOMPARE points at the first line that differs.
QStringList describe(const Measurement_T &measurement)
{
    // The two-string arg fills %1 and %2, and each later arg fills the lowest marker left, so the
    // order of the calls is the order of the fields.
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

// Whatever the connection does on its own (asking again) needs the event loop: the outcome
// of the transfer started by `payload`, with the archive it handed over (if any).
bool transfer(SerialHandle &handle, const QByteArray &payload, TransferOutcome_T *outcome, Archive_T *archive)
{
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    handle.clearReaddataList();
    if (!handle.send(payload))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Polls for up to four times kWaitMs; outcomes of other kinds, such as a settings read ending
    // after the connect, are skipped, and the first Records outcome decides.
    while (clock.elapsed() < 4 * kWaitMs) {
        for (const QVariantList &finished : outcomes) {
            *outcome = finished.first().value<TransferOutcome_T>();
            if (outcome->kind != TransferKind::Records)
                continue;
            // A Records outcome with no archive handed over returns true without calling
            // decodeArchive, so *archive stays as the caller built it.
            return archives.isEmpty() || decodeArchive(archives.first().first().toByteArray(), archive);
        }
        // QSignalSpy::wait runs the event loop until a new outcome or 200 ms, which the
        // connection's own repeated requests need.
        outcomes.wait(200);
    }
    return false;
}

// The archive of the same instrument downloaded over a clean line.
QList<Measurement_T> reference(const QStringList &instrument)
{
    // A separate simulator with the same options and no fault; any failure returns an empty list,
    // which the callers' size checks catch.
    Simulator simulator(instrument);
    SerialHandle handle(QStringLiteral("reference"));
    Archive_T archive(Qt::Uninitialized);
    if (!connectTo(handle, simulator) || !download(handle, QByteArray::fromHex("310101"), &archive))
        return {};
    return archive.measurements;
}

// Drops each record whose name, read as a number, is in numbers; a name that is not a number reads
// as 0.
QList<Measurement_T> without(QList<Measurement_T> measurements, const QList<int> &numbers)
{
    measurements.erase(std::remove_if(measurements.begin(), measurements.end(),
                           [&numbers](const Measurement_T &m) { return numbers.contains(m.name.toInt()); }),
        measurements.end());
    return measurements;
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
    // 54 bytes is the smallest BMP with the usual 14-byte file header and 40-byte info header;
    // bytes 2 to 5 hold the file size, little-endian, and it must equal the byte count exactly.
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return false;
    const auto *size = reinterpret_cast<const uchar *>(bytes.constData() + 2);
    return qFromLittleEndian<quint32>(size) == quint32(bytes.size());
}

} // namespace

// Each slot starts its own simulator process, so no slot sees bytes another slot left on a line.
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
    void faultyInstrumentOrLine_data();
    void faultyInstrumentOrLine();
    void corruptedLineGivesTheRecordsOrTheMissingNumbers();
    void unaskedFloodChangesNothing();
    void endlessValuesEndWithBoundedMemory();
    void damagedPicturesAreAskedForAgain_data();
    void damagedPicturesAreAskedForAgain();
    void picturesOverAPoorLineComeWhole();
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
    // The last updateCOMInfo state must be 1 once connected; hangUpDuringDownloadKeepsWhatArrived
    // expects 0 after the line drops.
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
    // Clearing after sendSettings leaves the spy for the answer to the 30 4E read alone.
    settings.clear();
    QVERIFY(handle.send(QByteArray::fromHex("304e")));
    QVERIFY(settings.wait(kWaitMs));
    const auto block = parseSettingsBlock(settings.first().first().toByteArray());
    QVERIFY(block.has_value());
    // Material, direction and unit come back one above the panel's indices (2 to 3, 1 to 2, 3 to
    // 4), while scale kind and impact count come back as set.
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
    // 31 01 01 asks for every record.
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &all, &messages));
    QCOMPARE(names(all), numberNames(1, 100));
    QVERIFY(all.name.startsWith(QStringLiteral("从设备上传")));
    QCOMPARE(all.time, all.measurements.first().time);
    // One progress text per record: the first 99 count up, and the last is five spaces.
    QCOMPARE(messages.size(), 100);
    QCOMPARE(messages.first(), QStringLiteral("正在读取第1/100条数据"));
    QCOMPARE(messages.at(98), QStringLiteral("正在读取第99/100条数据"));
    QCOMPARE(messages.last(), QStringLiteral("     "));
    for (const Measurement_T &measurement : all.measurements)
        QVERIFY2(!measurement.readings.isEmpty(), qPrintable(measurement.name));

    Archive_T range(Qt::Uninitialized);
    // 31 02 00 0A 00 14 asks for records 10 to 20, indices 9 to 19 of the full download, hence
    // mid(9, 11); the range archive takes the time of its own first record.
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
    // Same seed, so the same records; only the --fragment option differs, and any difference in
    // the decoded records comes from how the bytes arrive.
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
    // Chunk sizes below, at and above 512, passed to the simulator's --chunk option.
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
    // Picture state is cleared before 33 01 01, the request for stored pictures; updatePic's first
    // value is 2 here and 1 for a screenshot.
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
    // Progress ends at 100 and never leaves 0 to 100.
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
    // The simulator starts the screenshot itself; the handle sends no request for it.
    simulator.command("screenshot");
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(finished.first(), (QVariantList { 1, QString() }));
    QCOMPARE(handle.screenshotName(), QStringLiteral("SCREEN01.BMP"));
    QVERIFY(isWholeBmp(handle.screenshotBuffer()));
    // The raw buffer must be a whole BMP by size, and QImage reads it only after
    // repairScreenshotColours.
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
    // The handle closes on its own once the simulator hangs up.
    QTRY_VERIFY_WITH_TIMEOUT(!handle.isOpen(), kWaitMs);
    QTRY_VERIFY(states.last().at(0).toInt() == 0);
    QVERIFY(hangingUp.waitForExit(5000));
    QTRY_COMPARE(outcomes.count(), 2); // the settings read, then the download
    const auto outcome = outcomes.at(1).at(0).value<TransferOutcome_T>();
    QCOMPARE(outcome.kind, TransferKind::Records);
    QCOMPARE(outcome.result, TransferResult::Interrupted);
    QCOMPARE(outcome.cause, InterruptCause::Disconnected);
    // 100 expected minus 29 received leaves 71 missing, starting with record 30, whose header came
    // without its values.
    QCOMPARE(outcome.received, 29);
    QCOMPARE(outcome.expected, 100);
    QCOMPARE(outcome.missing.first(), 30);
    QCOMPARE(outcome.missing.size(), 71);
    QCOMPARE(archives.count(), 1);
    Archive_T kept(Qt::Uninitialized);
    QVERIFY(decodeArchive(archives.first().first().toByteArray(), &kept));
    QCOMPARE(names(kept), numberNames(1, 29));
    // The kept archive carries the same name suffix that faultyInstrumentOrLine expects for any
    // archive with missing records.
    QVERIFY(kept.name.endsWith(QStringLiteral("（不完整）")));
    // The download tells of the lost line itself.
    QCOMPARE(lost.count(), 0);

    // The same handle connects to a fresh simulator and downloads all 100, so a dropped line
    // leaves the handle usable.
    Simulator simulator({ "--records", "100", "--seed", "5" });
    QVERIFY(connectTo(handle, simulator));
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &archive));
    QCOMPARE(names(archive), numberNames(1, 100));
}

void TestLinkSim::faultyInstrumentOrLine_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<TransferResult>("result");
    QTest::addColumn<InterruptCause>("cause");
    QTest::addColumn<QList<int>>("missing");

    const auto complete = TransferResult::Complete;
    const auto none = InterruptCause::None;
    // Frame 1 is the settings answer of the connect; record n's header is frame 2n, its values 2n + 1.
    QTest::newRow("header corrupted")
        << QStringList { "--corrupt-frame", "20" } << complete << none << QList<int>();
    QTest::newRow("values corrupted")
        << QStringList { "--corrupt-frame", "21" } << complete << none << QList<int>();
    QTest::newRow("neighbours corrupted")
        << QStringList { "--corrupt-frame", "20,22,25,26" } << complete << none << QList<int>();
    // 40 records end at frame 81, so the end frame is 82.
    QTest::newRow("end frame corrupted")
        << QStringList { "--corrupt-frame", "82" } << complete << none << QList<int>();
    // Frame 31 is record 15's values, cut after one to four bytes.
    for (int bytes = 1; bytes <= 4; ++bytes)
        QTest::addRow("frame cut %d bytes in", bytes)
            << QStringList { "--cut-frame", QStringLiteral("31:%1").arg(bytes) } << complete << none
            << QList<int>();
    QTest::newRow("end frame cut") << QStringList { "--cut-frame", "82:2" } << complete << none
                                   << QList<int>();
    QTest::newRow("end frame lost without a trace")
        << QStringList { "--drop-frame", "82" } << complete << none << QList<int>();
    QTest::newRow("end frame repeated") << QStringList { "--repeat-end" } << complete << none << QList<int>();
    // The repeat comes after the request for the lost record went out: it ends nothing.
    QTest::newRow("values corrupted, end frame repeated")
        << QStringList { "--corrupt-frame", "21", "--repeat-end" } << complete << none << QList<int>();
    QTest::newRow("header corrupted, end frame repeated")
        << QStringList { "--corrupt-frame", "20", "--repeat-end" } << complete << none << QList<int>();
    QTest::newRow("header never sent")
        << QStringList { "--drop-header", "7" } << TransferResult::Incomplete << none << QList<int> { 7 };
    QTest::newRow("values never sent") << QStringList { "--drop-values", "7,8,40" }
                                       << TransferResult::Incomplete << none << QList<int> { 7, 8, 40 };
    // Frames 1 to 61 are the settings answer and records 1 to 30, so records 31 to 40 never come.
    QTest::newRow("instrument stalls")
        << QStringList { "--stall-after", "61" } << TransferResult::Interrupted << InterruptCause::Stalled
        << QList<int> { 31, 32, 33, 34, 35, 36, 37, 38, 39, 40 };
}

// The archive is exactly the instrument's records, or the outcome names what is missing and
// the archive is the rest, never anything else.
void TestLinkSim::faultyInstrumentOrLine()
{
    QFETCH(QStringList, fault);
    QFETCH(TransferResult, result);
    QFETCH(InterruptCause, cause);
    QFETCH(QList<int>, missing);
    const QStringList instrument { "--records", "40", "--seed", "21" };
    // The clean download minus the numbers the row expects to be missing.
    const QList<Measurement_T> expected = without(reference(instrument), missing);
    // Also catches a failed reference run, which gives an empty list.
    QCOMPARE(expected.size(), 40 - missing.size());

    Simulator simulator(instrument + fault);
    SerialHandle handle(QStringLiteral("link"));
    handle.setStallTimeout(1500);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    QVERIFY(connectTo(handle, simulator));
    TransferOutcome_T outcome;
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(transfer(handle, QByteArray::fromHex("310101"), &outcome, &archive));
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.cause, cause);
    QCOMPARE(outcome.missing, missing);
    QCOMPARE(outcome.expected, 40);
    QCOMPARE(describe(archive.measurements), describe(expected));
    // The suffix is in the name exactly when some record is missing.
    QCOMPARE(archive.name.endsWith(QStringLiteral("（不完整）")), !missing.isEmpty());
    // One outcome for the settings read of the connect, one for the download; repeats add none.
    QTest::qWait(100);
    QCOMPARE(outcomes.size(), 2);
}

// Over many seeds a line that damages one frame in a hundred: every download is the
// instrument's records, or says which are missing and holds the others.
void TestLinkSim::corruptedLineGivesTheRecordsOrTheMissingNumbers()
{
    int whole = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        const QStringList instrument { "--records", "150", "--seed", QString::number(seed) };
        const QList<Measurement_T> expected = reference(instrument);
        QCOMPARE(expected.size(), 150);
        Simulator simulator(instrument + QStringList { "--corrupt", "0.01" });
        SerialHandle handle(QStringLiteral("link"));
        handle.setStallTimeout(500);
        QVERIFY(connectTo(handle, simulator));
        TransferOutcome_T outcome;
        Archive_T archive(Qt::Uninitialized);
        QVERIFY2(transfer(handle, QByteArray::fromHex("310101"), &outcome, &archive),
            qPrintable(QString::number(seed)));
        // Every record is either received or named missing, and the archive holds exactly the
        // received ones.
        QCOMPARE(outcome.received + outcome.missing.size(), 150);
        QCOMPARE(describe(archive.measurements), describe(without(expected, outcome.missing)));
        QCOMPARE(outcome.isComplete(), outcome.missing.isEmpty());
        whole += outcome.isComplete() ? 1 : 0;
    }
    // Asking again makes nearly every download whole; a few may lose their end frame as well.
    QVERIFY2(whole >= 10, qPrintable(QString::number(whole)));
}

// Thousands of frames that answer nothing (end of download, no pictures, end of pictures)
// start nothing, end nothing and leave no archive; a download afterwards is whole.
void TestLinkSim::unaskedFloodChangesNothing()
{
    Simulator simulator({ "--records", "5", "--flood-unasked", "3000" });
    SerialHandle handle(QStringLiteral("link"));
    QSignalSpy archives(&handle, &SerialHandle::readFromDev);
    QSignalSpy pictures(&handle, &SerialHandle::updatePic);
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    QVERIFY(connectTo(handle, simulator));
    // Only the settings read of the connect may end; the 3000 unasked frames must add no outcome.
    QTRY_VERIFY_WITH_TIMEOUT(outcomes.size() == 1, kWaitMs); // the settings read
    // Gives the rest of the flood a second to arrive before checking that it started nothing.
    QTest::qWait(1000);
    QCOMPARE(archives.size() + pictures.size(), 0);
    QCOMPARE(outcomes.size(), 1);
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(download(handle, QByteArray::fromHex("310101"), &archive));
    QCOMPARE(names(archive), numberNames(1, 5));
}

// One header, then its values frame again and again: nothing after record 1 lands anywhere,
// the download ends once it makes no progress, and memory stays where it was.
void TestLinkSim::endlessValuesEndWithBoundedMemory()
{
    Simulator simulator({ "--records", "3", "--endless-values" });
    SerialHandle handle(QStringLiteral("link"));
    handle.setStallTimeout(400);
    QVERIFY(connectTo(handle, simulator));
    // Measured after the connect, so only the download's own growth counts; 20 * 1024 KB allows 20
    // MB.
    const qint64 before = residentKilobytes();
    TransferOutcome_T outcome;
    Archive_T archive(Qt::Uninitialized);
    QVERIFY(transfer(handle, QByteArray::fromHex("310101"), &outcome, &archive));
    QCOMPARE(outcome.result, TransferResult::Interrupted);
    QCOMPARE(outcome.cause, InterruptCause::Stalled);
    QCOMPARE(outcome.missing, (QList<int> { 2, 3 }));
    // Record 1 is kept, and records 2 and 3 never begin.
    QCOMPARE(names(archive), QStringList { "1" });
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 20 * 1024, qPrintable(QStringLiteral("%1 KB more").arg(grown)));
}

void TestLinkSim::damagedPicturesAreAskedForAgain_data()
{
    QTest::addColumn<QStringList>("fault");
    // Frame 1: settings; picture 1: searching (2), follows (3), its 12 chunks (4 to 15);
    // picture 2: searching (16), follows (17), chunks (18 to 29); the end header (30).
    QTest::newRow("two chunks of one picture") << QStringList { "--corrupt-frame", "5,9" };
    // The repeated end header comes after the first picture was asked for again: it must not
    // end that request, or every later request is answered by the one before it.
    QTest::newRow("a chunk of each picture, end header repeated")
        << QStringList { "--corrupt-frame", "5,20", "--repeat-end" };
}

// Chunks of stored pictures damaged on the line: the pictures are asked for by number until
// they come whole, and only whole ones are handed on.
void TestLinkSim::damagedPicturesAreAskedForAgain()
{
    QFETCH(QStringList, fault);
    Simulator simulator(
        QStringList { "--pictures", "2", "--picture-size", "40x30", "--chunk", "200" } + fault);
    SerialHandle handle(QStringLiteral("link"));
    QVERIFY(connectTo(handle, simulator));
    QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
    handle.clearPictureState();
    QVERIFY(handle.send(QByteArray::fromHex("330101")));
    // Finds the first Pictures outcome so far; outcomes of other kinds are passed over.
    const auto picturesOutcome = [&outcomes] {
        for (const QVariantList &signal : outcomes) {
            const auto outcome = signal.first().value<TransferOutcome_T>();
            if (outcome.kind == TransferKind::Pictures)
                return std::optional<TransferOutcome_T>(outcome);
        }
        return std::optional<TransferOutcome_T>();
    };
    // Retries the lookup until it finds the outcome or kWaitMs has passed.
    QTRY_VERIFY_WITH_TIMEOUT(picturesOutcome().has_value(), kWaitMs);
    const TransferOutcome_T outcome = *picturesOutcome();
    QVERIFY(outcome.isComplete());
    QCOMPARE(outcome.received, 2);
    QCOMPARE(handle.pictures().size(), 2);
    for (const QByteArray &picture : handle.pictures())
        QVERIFY(isWholeBmp(picture));
}

// Screen pictures of some 150 chunks each over a line that damages 3 % of the frames: hardly
// an attempt comes through whole, but the holes of one attempt are filled from the next, so
// the pictures arrive byte for byte as the instrument holds them.
void TestLinkSim::picturesOverAPoorLineComeWhole()
{
    // Runs one instrument until its Pictures outcome and returns the handle's pictures, or an
    // empty list if the connect fails or no such outcome comes within four times kWaitMs.
    const auto picturesOf = [](const QStringList &instrument, TransferOutcome_T *outcome) {
        Simulator simulator(instrument);
        SerialHandle handle(QStringLiteral("link"));
        QSignalSpy outcomes(&handle, &SerialHandle::transferFinished);
        if (!connectTo(handle, simulator))
            return QList<QByteArray>();
        handle.clearPictureState();
        handle.send(QByteArray::fromHex("330101"));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4 * kWaitMs) {
            for (const QVariantList &signal : outcomes) {
                *outcome = signal.first().value<TransferOutcome_T>();
                if (outcome->kind == TransferKind::Pictures)
                    return handle.pictures();
            }
            outcomes.wait(200);
        }
        return QList<QByteArray>();
    };
    // The clean run is the reference that the run over the damaging line must match.
    for (const char *seed : { "1", "2" }) {
        const QStringList instrument { "--pictures", "3", "--seed", seed };
        TransferOutcome_T outcome;
        const QList<QByteArray> clean = picturesOf(instrument, &outcome);
        QCOMPARE(clean.size(), 3);
        const QList<QByteArray> received
            = picturesOf(instrument + QStringList { "--corrupt", "0.03" }, &outcome);
        // On failure the message gives the missing numbers as runs.
        QVERIFY2(outcome.isComplete(), qPrintable(numberRuns(outcome.missing)));
        QCOMPARE(received, clean);
    }
}

void TestLinkSim::busyPortIsNotOpened()
{
    Simulator simulator({});
    SerialHandle holder(QStringLiteral("holder"));
    QVERIFY(connectTo(holder, simulator));
    SerialHandle second(QStringLiteral("second"));
    second.setPortOverride(simulator.port());
    // A second handle on a port another handle already holds gets Busy and stays closed, and the
    // holder keeps its line.
    QCOMPARE(second.connectDevice(kVid, kPid), SerialHandle::ConnectResult::Busy);
    QVERIFY(!second.isOpen());
    QVERIFY(holder.isOpen());
}

// QTEST_MAIN creates the application object whose event loop the signal waits and QTRY checks run.
QTEST_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
