// The htz-sim program itself, talked to over its pseudo-terminal with plain open/read/write.
#include "framescan.h"
#include "simrun.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>

namespace {

// All records, read up to the end frame, or up to frameCount frames when the end frame may be damaged.
QByteArray downloadAll(const QStringList &arguments, int frameCount = 0)
{
    // SimRun starts the simulator, opens its line and sends the request. If any step fails an
    // empty array comes back, so the caller's comparisons fail rather than hang.
    SimRun sim;
    if (!sim.start(arguments) || !sim.openLine() || !sim.send(hexBytes(allRecordsRequest)))
        return {};
    // readDownload reads up to the end frame. A fixed frame count is used where that frame's sum
    // may be corrupted.
    return frameCount > 0 ? sim.readFrames(frameCount) : sim.readDownload();
}

long cpuTicks(qint64 pid)
{
    // In /proc/<pid>/stat the command name sits in parentheses and may contain spaces. The text is
    // therefore split at ')' and the rest on spaces, so index 0 is the state field.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    // After the name, indexes 11 and 12 are the 14th and 15th fields overall: user and system time
    // in clock ticks. -1 means the file could not be opened.
    return fields.value(11).toLong() + fields.value(12).toLong(); // utime and stime
}

quint32 bitwiseCrc32(const QByteArray &bytes)
{
    // This is reflected CRC-32 with polynomial 0xEDB88320, an all-ones start value and a final
    // inversion. For "123456789" it gives 0xCBF43926, which the firmware requests carry as 26 39
    // F4 CB.
    quint32 crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

QByteArray littleEndian32(quint32 value)
{
    // Writes the value low byte first, the layout the firmware start request uses for its length
    // and CRC; 2048 becomes 00 08 00 00.
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>(value >> (8 * i)));
    return bytes;
}

} // namespace

class TestSimProcess : public QObject
{
    Q_OBJECT

private slots:
    void firstLineIsAPortThatAnswers();
    void recordsDownload();
    void deliveryOptionsKeepTheBytes_data();
    void deliveryOptionsKeepTheBytes();
    void pacedDownloadIsTheUnpacedStream();
    void hangupAfterFrames();
    void linkNamesTheLineWhileItIsThere();
    void corruptedSums();
    void recordFaults_data();
    void recordFaults();
    void chosenFramesCorruptedOnce();
    void chosenFramesDroppedOnce();
    void stallKeepsTheLineOpen();
    void cutFrameComesInTwoBursts();
    void endlessValuesFrames();
    void floodsAfterTheFirstSettingsAnswer_data();
    void floodsAfterTheFirstSettingsAnswer();
    void hugeBmpClaims();
    void consoleCommands();
    void reopenedLineStartsFresh();
    void firmwareUpgrade_data();
    void firmwareUpgrade();
    void unansweredBlockRequest();
    void pacedUpgradeCarriesEveryByteBothWays();
    void stdinEnd_data();
    void stdinEnd();
    void idleCostsNoCpu();
    void badArguments_data();
    void badArguments();
};

void TestSimProcess::firstLineIsAPortThatAnswers()
{
    SimRun sim;
    QVERIFY(sim.start({}));
    QVERIFY2(sim.path.startsWith("/dev/pts/"), qPrintable(sim.path));
    QVERIFY2(sim.openLine(), qPrintable(sim.path));
    QVERIFY(sim.send(hexBytes(readSettingsRequest)));
    // The default settings answer must match byte for byte.
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes(defaultSettingsFrame).toHex());

    // terminate sends SIGTERM, and the simulator must end normally with exit code 0.
    sim.process.terminate();
    QVERIFY(sim.process.waitForFinished(3000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
}

void TestSimProcess::recordsDownload()
{
    const QByteArray stream = downloadAll({ "--seed", "5", "--records", "12" });
    int covered = 0;
    const QList<ScannedFrame> frames = scanFrames(stream, &covered);
    // covered counts the bytes taken up by frames. Equal to the stream size, it means no stray
    // bytes lie between frames.
    QCOMPARE(covered, stream.size());
    // 12 records times two frames, plus the end frame, gives 25.
    QCOMPARE(frames.size(), 25);
    for (int i = 0; i < 12; ++i) {
        const ScannedFrame &header = frames.at(2 * i);
        QVERIFY(header.sumOk && frames.at(2 * i + 1).sumOk);
        QCOMPARE(header.command, quint8(0x03));
        // The first seven data bytes are 3D, then 0000, then first number 0001 and last number
        // 000C = 12.
        QCOMPARE(header.data.toHex().left(14), QByteArray("3d0000000100 0c").replace(' ', ""));
        // Data bytes 7–8 hold the record's own number, 1 to 12 in order.
        QCOMPARE(header.data.mid(7, 2).toHex().toInt(nullptr, 16), i + 1);
        QCOMPARE(frames.at(2 * i + 1).command, quint8(0x04));
    }
    QCOMPARE(frames.last().raw, recordsEnd);
}

void TestSimProcess::deliveryOptionsKeepTheBytes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("fragments of 7") << QStringList { "--fragment", "7" };
    QTest::newRow("fragments of 1") << QStringList { "--fragment", "1" };
    QTest::newRow("paced") << QStringList { "--pace" };
}

void TestSimProcess::deliveryOptionsKeepTheBytes()
{
    QFETCH(QStringList, options);
    const QStringList records { "--seed", "8", "--records", "6" };
    // Reference stream without delivery options; the same seed gives the same records.
    const QByteArray plain = downloadAll(records);
    QVERIFY(plain.endsWith(recordsEnd));
    // Fragmenting or pacing may change only the timing, never the bytes.
    QCOMPARE(downloadAll(records + options).toHex(), plain.toHex());
}

// Paced, the download is the same stream as unpaced, only spread over the link's time (how
// long it takes is measured by bench_linkpaced, against the wire time of its bytes).
void TestSimProcess::pacedDownloadIsTheUnpacedStream()
{
    const QByteArray unpaced = downloadAll({ "--seed", "2", "--records", "30" });
    SimRun sim;
    QVERIFY(sim.start({ "--pace", "--seed", "2", "--records", "30" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    const QByteArray stream = sim.readDownload();
    QVERIFY(stream.endsWith(recordsEnd));
    QCOMPARE(stream.toHex(), unpaced.toHex());
}

void TestSimProcess::hangupAfterFrames()
{
    SimRun sim;
    QVERIFY(sim.start({ "--records", "10", "--hangup-after", "5" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    // A predicate that never holds makes readUntil read until the timeout or the hang-up,
    // whichever comes first.
    const QByteArray stream = sim.readUntil([](const QByteArray &) { return false; }, 5000);
    int covered = 0;
    const QList<ScannedFrame> frames = scanFrames(stream, &covered);
    // With --hangup-after 5 exactly five whole frames come, and no partial frame precedes the
    // hang-up.
    QCOMPARE(frames.size(), 5);
    QCOMPARE(covered, stream.size());
    QVERIFY(sim.lastEvents & POLLHUP);

    char byte;
    // After the hang-up, reading the line returns end of file or fails with EIO; both are
    // accepted.
    const ssize_t n = ::read(sim.fd, &byte, 1);
    QVERIFY2(n == 0 || (n < 0 && errno == EIO), qPrintable(QString::number(n)));
    QVERIFY(sim.process.waitForFinished(3000));
    QCOMPARE(sim.process.exitCode(), 0);
}

// --link: a fixed name for the line, gone before the line goes (quit, SIGTERM, a hang-up), so
// that nobody opens a pseudo-terminal of another program under it. A stale link is replaced,
// any other file refused.
void TestSimProcess::linkNamesTheLineWhileItIsThere()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyHTZ"));
    // A link to a file that does not exist stands for a stale link, which the simulator must
    // replace.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("stale")), link));
    {
        SimRun sim;
        QVERIFY(sim.start({ "--link", link }));
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.path);
        // The quit command goes in on the simulator's stdin.
        sim.type("quit\n");
        QVERIFY(sim.process.waitForFinished(3000));
        QVERIFY(!QFileInfo(link).isSymLink());
    }
    {
        SimRun sim;
        QVERIFY(sim.start({ "--link", link }));
        sim.process.terminate();
        QVERIFY(sim.process.waitForFinished(3000));
        QVERIFY(!QFileInfo(link).isSymLink());
    }
    {
        SimRun sim;
        QVERIFY(sim.start({ "--records", "3", "--hangup-after", "2", "--link", link }));
        QVERIFY(sim.openLine());
        QVERIFY(sim.send(hexBytes(allRecordsRequest)));
        sim.readUntil([](const QByteArray &) { return false; }, 3000);
        QVERIFY(sim.lastEvents & POLLHUP);
        QVERIFY(!QFileInfo(link).isSymLink());
    }
    // A plain file at the link's path must make the simulator refuse with exit code 1 and a
    // reason. The file must be left untouched, still of size 0.
    QFile file(link);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcess refused;
    refused.start(simulatorPath, { "--link", link });
    QVERIFY(refused.waitForFinished(5000));
    QCOMPARE(refused.exitCode(), 1);
    QVERIFY2(refused.readAllStandardError().contains("a file of that name exists"), "no reason given");
    QCOMPARE(QFileInfo(link).size(), 0);
}

void TestSimProcess::corruptedSums()
{
    // A rate of 1 corrupts every sum. The seven frames are read by count because the end frame is
    // bad too.
    const QList<ScannedFrame> all = scanFrames(downloadAll({ "--records", "3", "--corrupt", "1" }, 7));
    QCOMPARE(all.size(), 7);
    for (const ScannedFrame &frame : all)
        QVERIFY(!frame.sumOk);

    // 30 records give 61 frames. A rate of 0.3 with seed 4 must corrupt some of them but not all.
    const QList<ScannedFrame> some
        = scanFrames(downloadAll({ "--records", "30", "--corrupt", "0.3", "--seed", "4" }, 61));
    QCOMPARE(some.size(), 61);
    const auto bad = std::count_if(some.begin(), some.end(), [](const ScannedFrame &f) { return !f.sumOk; });
    QVERIFY2(bad > 0 && bad < some.size(), qPrintable(QString::number(bad)));
}

namespace {

// "H2" header of record 2, "V2" its values, "E" the end frame: the frames of a download as the
// test reads them off the line.
QStringList describeRecords(const QList<ScannedFrame> &frames)
{
    QStringList described;
    for (const ScannedFrame &frame : frames) {
        // A header's data begins with 0x3D ('='). The end frame shares command 0x03 but not that
        // byte, and values frames get a plain "V".
        if (frame.command == 0x03 && frame.data.startsWith('='))
            described << QStringLiteral("H%1").arg(frame.data.mid(7, 2).toHex().toInt(nullptr, 16));
        else if (frame.command == 0x03)
            described << QStringLiteral("E");
        else if (frame.command == 0x04)
            described << QStringLiteral("V");
    }
    return described;
}

} // namespace

void TestSimProcess::recordFaults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("frames");
    // Record 2's header is missing while its values still come, hence two V in a row.
    QTest::newRow("--drop-header 2") << QStringList { "--drop-header", "2" }
                                     << QStringList { "H1", "V", "V", "H3", "V", "E" };
    QTest::newRow("--drop-values 1,3")
        << QStringList { "--drop-values", "1,3" } << QStringList { "H1", "H2", "V", "H3", "E" };
    // The end frame goes out twice.
    QTest::newRow("--repeat-end") << QStringList { "--repeat-end" }
                                  << QStringList { "H1", "V", "H2", "V", "H3", "V", "E", "E" };
}

// The instrument's own faults, every time it is asked.
void TestSimProcess::recordFaults()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, frames);
    SimRun sim;
    QVERIFY(sim.start(QStringList { "--records", "3" } + options));
    QVERIFY(sim.openLine());
    // The same faults must recur on the second request. The 100 ms read then must find nothing
    // beyond the listed frames.
    for (int request = 0; request < 2; ++request) {
        QVERIFY(sim.send(hexBytes(allRecordsRequest)));
        const QList<ScannedFrame> read = scanFrames(sim.readFrames(frames.size()));
        QCOMPARE(describeRecords(read), frames);
        QVERIFY(std::all_of(read.begin(), read.end(), [](const ScannedFrame &f) { return f.sumOk; }));
        QCOMPARE(sim.readUntil([](const QByteArray &) { return false; }, 100), QByteArray());
    }
}

// Frames counted from the first one sent: the 2nd and 5th carry a wrong sum, the first time
// only, as a line error does.
void TestSimProcess::chosenFramesCorruptedOnce()
{
    SimRun sim;
    QVERIFY(sim.start({ "--records", "3", "--corrupt-frame", "2,5" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    QList<ScannedFrame> read = scanFrames(sim.readDownload());
    QCOMPARE(read.size(), 7);
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(read.at(i).sumOk, i != 1 && i != 4);
    // The second download must arrive clean.
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    read = scanFrames(sim.readDownload());
    QCOMPARE(read.size(), 7);
    QVERIFY(std::all_of(read.begin(), read.end(), [](const ScannedFrame &f) { return f.sumOk; }));
}

// Frames 2 and 5 (record 1's values, record 3's header) never go out, the first time only.
void TestSimProcess::chosenFramesDroppedOnce()
{
    SimRun sim;
    QVERIFY(sim.start({ "--records", "3", "--drop-frame", "2,5" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    QList<ScannedFrame> read = scanFrames(sim.readDownload());
    QList<int> commands;
    for (const ScannedFrame &frame : read)
        commands << frame.command;
    // Of H1 V1 H2 V2 H3 V3 E, dropping the 2nd and 5th leaves H1 H2 V2 V3 E, which is commands 03
    // 03 04 04 03.
    QCOMPARE(commands, (QList<int> { 0x03, 0x03, 0x04, 0x04, 0x03 }));
    QVERIFY(std::all_of(read.begin(), read.end(), [](const ScannedFrame &f) { return f.sumOk; }));
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    // On the repeated request all seven frames come.
    QCOMPARE(scanFrames(sim.readDownload()).size(), 7);
}

void TestSimProcess::stallKeepsTheLineOpen()
{
    SimRun sim;
    QVERIFY(sim.start({ "--records", "5", "--stall-after", "3" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    // Three frames arrive, and then the simulator stops sending.
    QCOMPARE(scanFrames(sim.readFrames(3)).size(), 3);
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    // A new request during the stall gets nothing within 300 ms. Yet the line is not hung up and
    // the process keeps running.
    QCOMPARE(sim.readUntil([](const QByteArray &) { return false; }, 300), QByteArray());
    QVERIFY(!(sim.lastEvents & POLLHUP));
    QCOMPARE(sim.process.state(), QProcess::Running);
}

// Frame 2 is cut after 3 bytes (inside its header): the bytes stay the same, with a pause
// after its third byte long enough for a reader to take the two pieces as two bursts.
void TestSimProcess::cutFrameComesInTwoBursts()
{
    const QByteArray plain = downloadAll({ "--records", "2" });
    SimRun sim;
    QVERIFY(sim.start({ "--records", "2", "--cut-frame", "2:3" }));
    QVERIFY(sim.openLine());
    // The cut point is the size of the first frame in the plain stream plus three bytes into the
    // second frame.
    const int firstFrame = scanFrames(plain).first().raw.size();
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    const QByteArray before
        = sim.readUntil([&](const QByteArray &b) { return b.size() >= firstFrame + 3; }, 2000);
    // Only the first piece had come when the reader stopped at it: the rest follows the pause.
    QCOMPARE(before, plain.left(firstFrame + 3));
    const QByteArray rest = sim.readDownload();
    QCOMPARE(before + rest, plain);
}

void TestSimProcess::endlessValuesFrames()
{
    SimRun sim;
    QVERIFY(sim.start({ "--records", "3", "--endless-values" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(allRecordsRequest)));
    // There is no end frame, so frames are read by count with a 10 s limit. After H1 every frame
    // must be a values frame.
    const QStringList read = describeRecords(scanFrames(sim.readFrames(301, 10000)));
    QVERIFY(read.size() >= 301);
    QCOMPARE(read.first(), QStringLiteral("H1"));
    QCOMPARE(read.mid(1).count(QStringLiteral("V")), read.size() - 1);
}

void TestSimProcess::floodsAfterTheFirstSettingsAnswer_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("frames"); // command byte and first data bytes, after the settings frame
    QTest::newRow("--flood-unasked 4")
        << QStringList { "--flood-unasked", "4" } << QStringList { "03:00", "33:10ff", "33:1003", "03:00" };
    QTest::newRow("--flood-live 3") << QStringList { "--flood-live", "3" }
                                    << QStringList { "01:3d", "01:3d", "01:3d" };
}

void TestSimProcess::floodsAfterTheFirstSettingsAnswer()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, frames);
    SimRun sim;
    QVERIFY(sim.start(options));
    QVERIFY(sim.openLine());
    for (int request = 0; request < 2; ++request) {
        QVERIFY(sim.send(hexBytes(readSettingsRequest)));
        // The first settings answer is followed by the flood frames; the second request gets only
        // the settings frame.
        const QList<ScannedFrame> read = scanFrames(sim.readFrames(request == 0 ? 1 + frames.size() : 1));
        QCOMPARE(read.first().raw, hexBytes(defaultSettingsFrame));
        QStringList described;
        for (const ScannedFrame &frame : read.mid(1))
            described << QString::number(frame.command, 16).rightJustified(2, '0') + ':'
                    + frame.data.left(frame.command == 0x01             ? 1
                                        : frame.data.startsWith('\x10') ? 2
                                                                        : 1)
                          .toHex();
        QCOMPARE(described, request == 0 ? frames : QStringList());
        // After the expected frames nothing more may arrive within 100 ms.
        QCOMPARE(sim.readUntil([](const QByteArray &) { return false; }, 100), QByteArray());
    }
}

// The BMP headers claim 16000 x 16000 pixels; the bytes sent are as many as the picture's.
void TestSimProcess::hugeBmpClaims()
{
    SimRun sim;
    QVERIFY(sim.start({ "--pictures", "1", "--huge-bmp" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes("AABB05330101019F")));
    // This is the start of the state 03 picture frame that ends the transfer.
    const QByteArray end = hexBytes("AABB0B331003");
    QList<ScannedFrame> read
        = scanFrames(sim.readUntil([&](const QByteArray &b) { return b.contains(end); }, 5000));
    QByteArray bmp;
    for (const ScannedFrame &frame : read) {
        if (frame.command == 0x33 && frame.data.startsWith('\x20'))
            bmp += frame.data.mid(1);
    }
    // Frame 1 is the state 02 frame, whose data bytes 4–7 hold the picture size big-endian.
    const quint32 announced = qFromBigEndian<quint32>(read.at(1).data.constData() + 4);
    QCOMPARE(quint32(bmp.size()), announced);
    // In a BMP file the width and height are little-endian at offsets 18 and 22.
    QCOMPARE(qFromLittleEndian<qint32>(bmp.constData() + 18), 16000);
    QCOMPARE(qFromLittleEndian<qint32>(bmp.constData() + 22), 16000);
}

void TestSimProcess::consoleCommands()
{
    SimRun sim;
    QVERIFY(sim.start({ "--pictures", "0" }));
    QVERIFY(sim.openLine());
    sim.type("live 345.6\n");
    // The frame must equal the "HL" row of liveReading, so the console command builds live frames
    // the same way.
    QCOMPARE(sim.readFrames(1).toHex(' '), hexBytes("AABB0E013D203334352E36202020410372").toHex(' '));

    sim.type("screenshot\n");
    const QByteArray stream = sim.readUntil(
        [](const QByteArray &b) {
            const QList<ScannedFrame> f = scanFrames(b);
            // Reading stops once the last scanned frame is the 10 02 end frame.
            return !f.isEmpty() && f.last().data.startsWith(hexBytes("1002"));
        },
        5000);
    const QList<ScannedFrame> frames = scanFrames(stream);
    QVERIFY(frames.size() >= 3);
    QByteArray image;
    for (const ScannedFrame &f : frames) {
        QCOMPARE(f.command, quint8(0x32));
        QVERIFY(f.sumOk);
        if (f.data.at(0) == 0x20)
            image += f.data.mid(1);
    }
    const QByteArray start = frames.first().data;
    // 26 data bytes: the 10 01 bytes, the 20-byte name, and the four-byte size at offset 22.
    QCOMPARE(start.size(), 26);
    QCOMPARE(start.left(2), hexBytes("1001"));
    const quint32 announced = qFromBigEndian<quint32>(start.constData() + 22);
    QCOMPARE(quint32(image.size()), announced);
    QVERIFY(image.size() >= 4151);
    QVERIFY(image.startsWith("BM"));
    // The end frame repeats the start frame's name and size after its two leading bytes.
    QCOMPARE(frames.last().data.mid(2), start.mid(2));
}

void TestSimProcess::reopenedLineStartsFresh()
{
    // Like a cable pulled and plugged again: nothing sent while the line was closed shows up later.
    SimRun sim;
    QVERIFY(sim.start({}));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(readSettingsRequest)));
    QCOMPARE(scanFrames(sim.readFrames(1)).size(), 1);
    sim.closeLine();
    // The pauses give the simulator time to see the line closed and to handle the typed command
    // before the line is reopened.
    QTest::qWait(150);
    sim.type("live 111.1\n");
    QTest::qWait(150);
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes(readSettingsRequest)));
    // The first frame after reopening must be the settings answer, not the live reading typed
    // while the line was closed.
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes(defaultSettingsFrame).toHex());
    sim.type("live 222.2\n");
    const QList<ScannedFrame> live = scanFrames(sim.readFrames(1));
    QCOMPARE(live.size(), 1);
    // The live frame's data is a leading byte followed by the text.
    QCOMPARE(live.first().data.mid(1, 6), QByteArray(" 222.2"));
}

void TestSimProcess::firmwareUpgrade_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("saved");
    // Final status frames are 37 11 followed by a state byte, 00 when intact and 03 with corrupted
    // blocks, then further bytes and the sum.
    QTest::newRow("intact") << QStringList {} << hexBytes("AABB0B371100 4F4B00000000 0252")
                            << QByteArray("123456789");
    QTest::newRow("--corrupt-blocks")
        << QStringList { "--corrupt-blocks" } << hexBytes("AABB0B371103 435243455252 037C")
        << QByteArray("023446788");
}

void TestSimProcess::firmwareUpgrade()
{
    // The nine-byte image 123456789 in blocks of four, answered the way flashtool answers.
    QFETCH(QStringList, options);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath("received.bin");
    SimRun sim;
    QVERIFY(sim.start(options + QStringList { "--block-length", "4", "--save-firmware", file }));
    QVERIFY(sim.openLine());
    // The start request is 37 20, then the image length 9 and its CRC-32 (both low byte first),
    // then further fields.
    QVERIFY(sim.send(hexBytes("AABB11 3720 09000000 2639F4CB 01 4DD93401 0550")));
    QCOMPARE(sim.readFrames(2).toHex(),
        hexBytes("AABB0B371102524543560000 02EA AABB08 3731 0000 0400 01D9").toHex());
    // Each reply is 37 30, the block number it answers, then the block's bytes, here 1234.
    QVERIFY(sim.send(hexBytes("AABB0A 3730 0000 31323334 02A0")));
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes("AABB08 3731 0100 0400 01DA").toHex());
    QVERIFY(sim.send(hexBytes("AABB0A 3730 0100 35363738 02B1")));
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes("AABB08 3731 0200 0400 01DB").toHex());
    // The last block holds the one remaining byte; only after it does the final status come.
    QVERIFY(sim.send(hexBytes("AABB07 3730 0200 39 020E")));
    QCOMPARE(sim.readFrames(1).toHex(), status.toHex());
    QFile image(file);
    QVERIFY(image.open(QIODevice::ReadOnly));
    // The saved file holds what the simulator assembled, either the bytes sent or the corrupted
    // ones.
    QCOMPARE(image.readAll(), saved);
}

void TestSimProcess::unansweredBlockRequest()
{
    SimRun sim;
    QVERIFY(sim.start({ "--block-length", "4", "--block-timeout", "300" }));
    QVERIFY(sim.openLine());
    QVERIFY(sim.send(hexBytes("AABB11 3720 09000000 2639F4CB 01 4DD93401 0550")));
    const QByteArray blockRequest = hexBytes("AABB08 3731 0000 0400 01D9");
    QCOMPARE(sim.readFrames(2).toHex(), (hexBytes("AABB0B371102524543560000 02EA") + blockRequest).toHex());
    // Asked once more, then given up with the failure status flashtool shows.
    QCOMPARE(sim.readFrames(1).toHex(), blockRequest.toHex());
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes("AABB0B371103 54494D4F5554 039D").toHex());
    // After the failure status nothing more is sent for 800 ms.
    QCOMPARE(sim.readUntil([](const QByteArray &) { return false; }, 800).toHex(), QByteArray());
}

void TestSimProcess::pacedUpgradeCarriesEveryByteBothWays()
{
    // Eight blocks of 256 answered at once: paced in both directions, the instrument has each
    // reply only once its 266 bytes have crossed the line, and asks for the next block after it.
    QByteArray image;
    // 2048 bytes make eight blocks of 256; the value wraps as it is stored in a char.
    for (int i = 0; i < 2048; ++i)
        image.append(static_cast<char>(i * 7));
    SimRun sim;
    QVERIFY(sim.start({ "--pace", "--block-length", "256" }));
    QVERIFY(sim.openLine());
    // Length 2048 and the CRC-32 go low byte first, as in the unpaced start request; the frame is
    // 20 bytes long.
    const QByteArray request = TestFrames::upgradeFrame(hexBytes("3720") + littleEndian32(2048)
        + littleEndian32(bitwiseCrc32(image)) + hexBytes("01") + littleEndian32(20240717));
    QVERIFY(sim.send(request));
    qint64 sent = request.size();
    QByteArray received;
    for (int block = 0; block < 8; ++block) {
        // The block request names the block, then the length 00 01, which is 256 read low byte
        // first.
        const QByteArray ask
            = TestFrames::upgradeFrame(hexBytes("3731") + static_cast<char>(block) + hexBytes("00 0001"));
        // The request is looked for at the end of everything read so far, so reading stops as soon
        // as this block's request has arrived.
        received += sim.readUntil([&](const QByteArray &b) { return (received + b).endsWith(ask); }, 5000);
        QVERIFY2(received.endsWith(ask), qPrintable(received.toHex()));
        const QByteArray reply = TestFrames::upgradeFrame(
            hexBytes("3730") + static_cast<char>(block) + '\0' + image.mid(block * 256, 256));
        QCOMPARE(reply.size(), 266);
        QVERIFY(sim.send(reply));
        sent += reply.size();
    }
    const QByteArray done = hexBytes("AABB0B371100 4F4B00000000 0252");
    received += sim.readUntil([&](const QByteArray &b) { return b.endsWith(done); }, 5000);
    QVERIFY2(received.endsWith(done), qPrintable(received.toHex()));
    // 20 + 8 x 266 bytes out, 14 + 8 x 11 + 14 back: 2,264 bytes, each request only after
    // the reply before it.
    QCOMPARE(sent + received.size(), 2264);
}

void TestSimProcess::stdinEnd_data()
{
    QTest::addColumn<bool>("exitOnEof");
    QTest::newRow("keeps running") << false;
    QTest::newRow("--exit-on-eof") << true;
}

void TestSimProcess::stdinEnd()
{
    QFETCH(bool, exitOnEof);
    SimRun sim;
    QVERIFY(sim.start(exitOnEof ? QStringList { "--exit-on-eof" } : QStringList {}));
    QVERIFY(sim.openLine());
    // Closing the write channel gives the simulator end of file on stdin.
    sim.process.closeWriteChannel();
    if (exitOnEof) {
        QVERIFY(sim.process.waitForFinished(3000));
        QCOMPARE(sim.process.exitCode(), 0);
        return;
    }
    // Without --exit-on-eof the simulator must still be running after 300 ms, and still answer
    // requests.
    QVERIFY(!sim.process.waitForFinished(300));
    QVERIFY(sim.send(hexBytes(readSettingsRequest)));
    QCOMPARE(sim.readFrames(1).toHex(), hexBytes(defaultSettingsFrame).toHex());
}

void TestSimProcess::idleCostsNoCpu()
{
    // Waiting for a program, and waiting for requests with stdin at its end, must not spin.
    SimRun sim;
    QVERIFY(sim.start({}));
    // Stdin is closed first, so idle waiting is measured in that state too.
    sim.process.closeWriteChannel();
    const qint64 pid = sim.process.processId();
    const long before = cpuTicks(pid);
    // The first second passes with the line not yet opened, the second with it open.
    QTest::qWait(1000);
    QVERIFY(sim.openLine());
    QTest::qWait(1000);
    const long used = cpuTicks(pid) - before;
    // before >= 0 shows that /proc was readable. Fewer than 20 ticks over both seconds means
    // neither wait spins.
    QVERIFY2(before >= 0 && used < 20, qPrintable(QStringLiteral("%1 ticks in 2 s").arg(used)));
}

void TestSimProcess::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("fragment 0") << QStringList { "--fragment", "0" } << "--fragment";
    QTest::newRow("corrupt above 1") << QStringList { "--corrupt", "1.5" } << "--corrupt";
    QTest::newRow("records not a number") << QStringList { "--records", "many" } << "--records";
    QTest::newRow("block length 0") << QStringList { "--block-length", "0" } << "--block-length";
    // The length field in a block request is two bytes, so 65536 cannot be named.
    QTest::newRow("block longer than a request names")
        << QStringList { "--block-length", "65536" } << "--block-length";
    QTest::newRow("block timeout 0") << QStringList { "--block-timeout", "0" } << "--block-timeout";
    QTest::newRow("unknown option") << QStringList { "--baud", "9600" } << "baud";
    QTest::newRow("corrupt frame 0") << QStringList { "--corrupt-frame", "0" } << "--corrupt-frame";
    QTest::newRow("drop frame 0") << QStringList { "--drop-frame", "0" } << "--drop-frame";
    QTest::newRow("cut frame without bytes") << QStringList { "--cut-frame", "3" } << "--cut-frame";
    QTest::newRow("drop header of no number") << QStringList { "--drop-header", "x" } << "--drop-header";
}

void TestSimProcess::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    QProcess process;
    process.start(simulatorPath, arguments);
    QVERIFY(process.waitForFinished(5000));
    // Bad arguments end with exit code 2, unlike the 1 of a refused link, and write nothing on
    // stdout.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(error.contains(complaint), qPrintable(error));

    // --help exits with code 0 and lists the options on stdout.
    process.start(simulatorPath, { "--help" });
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("--hangup-after"));
}

QTEST_GUILESS_MAIN(TestSimProcess)
#include "tst_simprocess.moc"
