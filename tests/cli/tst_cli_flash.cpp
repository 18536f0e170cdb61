// htz-cli flash against the htz-sim program, which plays the instrument's boot loader: the image
// must arrive byte for byte (the simulator saves what it received), and every way the upgrade
// can go wrong must end in exit status 1 with a message.
#include "clirun.h"
#include "pseudorandom.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <pty.h>

namespace {

// Every image comes from the same fixed seed, so two calls with the same size ask
// pseudoRandomBytes for the same bytes.
QByteArray pseudoRandomImage(int size)
{
    return pseudoRandomBytes(size, 0x9E3779B9);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only when the file opens and the whole array is written; a short write counts as
    // failure. An empty array writes 0 of 0 bytes and succeeds, which is how empty.bin is made.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a saved copy that was never written
    // compares unequal to any non-empty image.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The plain progress lines ("flash: 40%") in order.
QList<int> progressLines(const QByteArray &err)
{
    // Anchored at both ends, so only a line that is exactly "flash: N%" counts; the terminal bar,
    // whose lines begin with "\rflash [", never matches.
    static const QRegularExpression line(QStringLiteral("^flash: (\\d+)%$"));
    QList<int> percents;
    for (const QByteArray &text : err.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            percents << match.captured(1).toInt();
    }
    return percents;
}

QByteArray lastLine(const QByteArray &err)
{
    // Trimming first drops the final newline, so the last piece is the last message rather than an
    // empty string: "a\nb\n" gives "b".
    return err.trimmed().split('\n').last();
}

} // namespace

// Each test starts its own simulator or silent line, and all of them keep their images and saved
// copies in m_dir.
class TestCliFlash : public QObject
{
    Q_OBJECT

private slots:
    void imageArrivesWhole_data();
    void imageArrivesWhole();
    void rejectedImageFails();
    void hangUpMidUpgradeFails();
    void silentInstrumentFails();
    void unreadableImageFails_data();
    void unreadableImageFails();
    void progressBarOnATerminal();

private:
    // The directory and its files are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestCliFlash::imageArrivesWhole_data()
{
    // 65536 bytes make 256 blocks of 256. 70001 bytes in 1000-byte blocks make 70 full blocks and
    // a last block of 1 byte. 100 bytes fit inside a single 249-byte block.
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("simulatorOptions");
    QTest::newRow("64 KB in 256-byte blocks (long frames)") << 65536 << QStringList();
    QTest::newRow("uneven last block, 1000-byte blocks") << 70001 << QStringList { "--block-length", "1000" };
    QTest::newRow("less than one 249-byte block (short frames)")
        << 100 << QStringList { "--block-length", "249" };
    // As the instrument does: once the image checks out it restarts and its port goes away.
    QTest::newRow("instrument restarts after the upgrade")
        << 65536 << QStringList { "--restart-after-upgrade" };
}

void TestCliFlash::imageArrivesWhole()
{
    QFETCH(int, size);
    QFETCH(QStringList, simulatorOptions);
    const QByteArray image = pseudoRandomImage(size);
    const QString imagePath = m_dir.filePath(QStringLiteral("image-%1.bin").arg(size));
    const QString saved = m_dir.filePath(QStringLiteral("saved-%1.bin").arg(size));
    QVERIFY(writeFile(imagePath, image));

    // The simulator writes every byte it received to saved, which is then compared with the image.
    Simulator simulator(QStringList { "--save-firmware", saved } + simulatorOptions);
    // An empty port name means the simulator did not come up, and the test stops here.
    QVERIFY(!simulator.port().isEmpty());
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(fileBytes(saved), image);
    // Standard output carries only the one success line, with the byte count the instrument
    // fetched.
    QCOMPARE(run.out,
        imagePath.toUtf8() + ": the instrument fetched all " + QByteArray::number(size) + " bytes\n");
    // A successful run writes no "htz-cli:" error line, even though stderr holds progress and
    // version lines.
    QVERIFY2(!run.err.contains("htz-cli:"), run.err.constData());
    QVERIFY2(run.err.contains("flash: instrument firmware version 20240301\n"), run.err.constData());
    // waitForExit returns true only if the simulator ended within 5 s, as an instrument restarting
    // after an accepted image does.
    if (simulatorOptions.contains(QStringLiteral("--restart-after-upgrade")))
        QVERIFY2(simulator.waitForExit(5000), "the simulator did not restart (hang up and end)");

    // The progress lines must end at 100, each must be a multiple of 10, and each must be higher
    // than the one before. So 0, 10, …, 100 passes, and a repeated 40 fails.
    const QList<int> percents = progressLines(run.err);
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    for (int i = 0; i < percents.size(); ++i) {
        QCOMPARE(percents.at(i) % 10, 0);
        if (i > 0)
            QVERIFY(percents.at(i) > percents.at(i - 1));
    }
}

void TestCliFlash::rejectedImageFails()
{
    const QByteArray image = pseudoRandomImage(65536);
    const QString imagePath = m_dir.filePath(QStringLiteral("rejected.bin"));
    const QString saved = m_dir.filePath(QStringLiteral("rejected-saved.bin"));
    QVERIFY(writeFile(imagePath, image));

    // With --corrupt-blocks the simulator damages what it received, so its check fails and it
    // reports CRCERR.
    Simulator simulator({ "--corrupt-blocks", "--save-firmware", saved, "--restart-after-upgrade" });
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QCOMPARE(run.exitCode, 1);
    // Here the simulator must still be running after 200 ms, because a rejected image must not
    // make it restart.
    QVERIFY2(!simulator.waitForExit(200), "the simulator restarted after a rejected image");
    QCOMPARE(lastLine(run.err),
        QByteArray("htz-cli: the instrument rejected the image: CRCERR (firmware verification error)"));
    // Exactly one error line is written, and it is the last line.
    QCOMPARE(run.err.count("htz-cli:"), 1);
    QVERIFY(run.out.isEmpty());
    // Every block went out; the simulator damaged them on its side.
    QCOMPARE(fileBytes(saved).size(), image.size());
    QVERIFY(fileBytes(saved) != image);
}

void TestCliFlash::hangUpMidUpgradeFails()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("hangup.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(65536)));
    // 256 block requests; the line goes dead after about 100 frames.
    Simulator simulator({ "--hangup-after", "100" });
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(
        lastLine(run.err), QByteArray("htz-cli: the port closed: the instrument hung up or was unplugged"));
    // The run stops before reaching 100%; earlier progress lines are allowed.
    QVERIFY(!progressLines(run.err).contains(100));
}

void TestCliFlash::silentInstrumentFails()
{
    // The nine bytes 123456789: CRC-32 0xCBF43926, sent low byte first.
    const QString imagePath = m_dir.filePath(QStringLiteral("nine.bin"));
    QVERIFY(writeFile(imagePath, "123456789"));
    // The version is the date of the image file's last metadata change, in local time, written as
    // yyyyMMdd and read as a number.
    const quint32 version
        = quint32(QFileInfo(imagePath).metadataChangeTime().toLocalTime().toString("yyyyMMdd").toUInt());
    QByteArray versionBytes;
    // Shifts 0, 8, 16 and 24 append the version's four bytes low byte first.
    for (int shift = 0; shift < 32; shift += 8)
        versionBytes.append(char(version >> shift));

    SilentLine line;
    QVERIFY(!line.port().isEmpty());
    const ProgramRun run
        = htzCli({ "flash", "--port", line.port(), "--bootloader", "--timeout", "1", imagePath });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lastLine(run.err), QByteArray("htz-cli: no block request from the instrument for 1 s"));

    // What flashtool sends, in its order: hello, version and identifier request, boot loader,
    // upgrade request with length 9, the CRC, the flag byte 01 and the version.
    const QByteArray sent = line.received();
    const QByteArray hello = QByteArray::fromHex("AABB0537140101B6");
    const QByteArray infoRequest = QByteArray::fromHex("AABB0537120101B4");
    const QByteArray bootLoader = QByteArray::fromHex("AABB063710010001B3");
    const QByteArray upgrade = QByteArray::fromHex("AABB1137200900000026 39F4CB01") + versionBytes;
    // startsWith allows bytes after the upgrade frame; on failure the message shows everything
    // sent, in hex.
    QVERIFY2(sent.startsWith(hello + infoRequest + bootLoader + upgrade), sent.toHex(' ').constData());
    // Exactly two bytes follow the four frames, and nothing else was sent.
    QCOMPARE(sent.size(), hello.size() + infoRequest.size() + bootLoader.size() + upgrade.size() + 2);
}

void TestCliFlash::unreadableImageFails_data()
{
    QTest::addColumn<QString>("image");
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("no-such.bin"));
    QTest::newRow("empty") << m_dir.filePath(QStringLiteral("empty.bin"));
}

void TestCliFlash::unreadableImageFails()
{
    QFETCH(QString, image);
    // Written on each row, so in the "empty" row the file exists with no bytes, while no-such.bin
    // is never created.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("empty.bin")), QByteArray()));
    SilentLine line;
    const ProgramRun run = htzCli({ "flash", "--port", line.port(), image });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(run.err, "htz-cli: " + image.toUtf8() + ": cannot read the image, or it is empty\n");
    // The line received nothing, so a bad image ends the run before any request goes out.
    QVERIFY(line.received().isEmpty());
}

void TestCliFlash::progressBarOnATerminal()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("bar.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(65536)));
    Simulator simulator({});

    int master = -1;
    int slave = -1;
    // A pseudo-terminal pair makes htz-cli's stderr a terminal, which switches it from plain
    // progress lines to the redrawn bar.
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const QString terminal = QString::fromLocal8Bit(ttyname(slave));
    QProcess process;
    process.setStandardErrorFile(terminal);
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), { "flash", "--port", simulator.port(), imagePath });
    ::close(slave);
    // The bar is redrawn for every block: keep the terminal drained.
    QByteArray shown;
    // Non-blocking, so read returns at once when nothing is waiting and the loop can go on polling
    // the process.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    // Each pass waits at most 10 ms for the process and then drains the terminal; the loop ends
    // when the process exits or after 60 s.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        process.waitForFinished(10);
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            shown.append(buffer, int(n));
    }
    // Reads whatever the process wrote just before it exited.
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, int(n));
    ::close(master);

    QCOMPARE(process.exitCode(), 0);
    // The bar is redrawn in place with \r. After the first 256-byte block it shows 0%, and at
    // 32768 bytes 20 of the 40 cells are filled.
    QVERIFY2(shown.contains("\rflash [........................................]   0%  256/65536 bytes"),
        shown.left(600).constData());
    QVERIFY2(shown.contains("\rflash [####################....................]  50%  32768/65536 bytes"),
        shown.constData());
    // The final newline reaches the master side as \r\n through the terminal's usual output
    // processing.
    QVERIFY2(shown.contains("\rflash [########################################] 100%  65536/65536 bytes\r\n"),
        shown.right(300).constData());
    // On a terminal no plain "flash: N%" lines are written.
    QVERIFY(progressLines(shown).isEmpty());
}

QTEST_MAIN(TestCliFlash)
#include "tst_cli_flash.moc"
