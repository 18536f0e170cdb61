// htz-cli flash against the htz-sim program, which plays the instrument's boot loader: the image
// must arrive byte for byte (the simulator saves what it received), and every way the upgrade
// can go wrong must end in exit status 1 with a message.
#include "clirun.h"
#include "linespeed.h"
#include "pseudorandom.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <pty.h>

namespace {

QByteArray pseudoRandomImage(int size)
{
    return pseudoRandomBytes(size, 0x9E3779B9);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The plain progress lines ("flash: 40%") in order.
QList<int> progressLines(const QByteArray &err)
{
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
    return err.trimmed().split('\n').last();
}

const QByteArray reconnect = ": reconnect the instrument and upgrade again";
const QByteArray unconfirmed
    = "htz-cli: all blocks sent; the instrument has not come back, so the upgrade is unconfirmed";
constexpr int exitUnconfirmed = 3;

// The version flashtool sends for a file: the date of its last metadata change, yyyyMMdd.
QByteArray imageVersion(const QString &path)
{
    return QFileInfo(path).metadataChangeTime().toLocalTime().toString("yyyyMMdd").toLatin1();
}

// The simulator comes back 300 ms after its restart, behind the same link name.
QStringList returningAt(const QString &link)
{
    return { "--return-after", "300", "--link", link };
}

} // namespace

class TestCliFlash : public QObject
{
    Q_OBJECT

private slots:
    void imageArrivesWhole_data();
    void imageArrivesWhole();
    void sameVersionIsSaidPlainly();
    void unconfirmedWithoutTheReturn_data();
    void unconfirmedWithoutTheReturn();
    void rejectedImageFails_data();
    void rejectedImageFails();
    void hangUpMidUpgradeFails();
    void instrumentThatStopsReadingFails();
    void blockTooLongForAReplyFails();
    void silentInstrumentFails();
    void unreadableImageFails_data();
    void unreadableImageFails();
    void textImageNeedsToBeAskedFor();
    void readsConfigIniLikeFlashtool();
    void progressBarOnATerminal();

private:
    QTemporaryDir m_dir;
};

void TestCliFlash::imageArrivesWhole_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("simulatorOptions");
    // Every row: once the image checks out the instrument restarts, its port goes away and comes back.
    QTest::newRow("64 KB in 256-byte blocks (long frames)") << 65536 << QStringList();
    QTest::newRow("uneven last block, 1000-byte blocks") << 70001 << QStringList { "--block-length", "1000" };
    QTest::newRow("less than one 249-byte block (short frames)")
        << 100 << QStringList { "--block-length", "249" };
    // It asks again 3 s later: finished only once that is answered, or it never gets the block.
    QTest::newRow("reply to the last block lost on the line") << 65536 << QStringList { "--lose-last-block" };
    QTest::newRow("every block asked for twice") << 65536 << QStringList { "--repeat-requests" };
}

void TestCliFlash::imageArrivesWhole()
{
    QFETCH(int, size);
    QFETCH(QStringList, simulatorOptions);
    QByteArray image = pseudoRandomImage(size);
    // Frame headers inside the blocks and across their boundaries (256, 1000 and 249 bytes).
    for (const int at : { 10, 248, 255, 999, size - 2 }) {
        if (at + 2 <= size)
            image.replace(at, 2, QByteArray::fromHex("AABB"));
    }
    const QString imagePath = m_dir.filePath(QStringLiteral("image-%1.bin").arg(size));
    const QString saved = m_dir.filePath(QStringLiteral("saved-%1.bin").arg(size));
    const QString link = m_dir.filePath(QStringLiteral("port-%1").arg(size));
    QVERIFY(writeFile(imagePath, image));

    Simulator simulator(QStringList { "--save-firmware", saved } + returningAt(link) + simulatorOptions);
    QVERIFY(!simulator.port().isEmpty());
    const ProgramRun run = htzCli({ "flash", "--port", link, imagePath });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(fileBytes(saved), image);
    const QByteArray version = imageVersion(imagePath);
    QCOMPARE(run.out,
        imagePath.toUtf8() + ": upgrade finished: the instrument restarted with firmware version " + version
            + "\n");
    QVERIFY2(!run.err.contains("htz-cli:"), run.err.constData());
    QVERIFY2(run.err.contains("flash: instrument firmware version 20240301\n"), run.err.constData());
    QVERIFY2(
        run.err.contains("flash: firmware version before the upgrade 20240301, after it " + version + "\n"),
        run.err.constData());

    const QList<int> percents = progressLines(run.err);
    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    for (int i = 0; i < percents.size(); ++i) {
        QCOMPARE(percents.at(i) % 10, 0);
        if (i > 0)
            QVERIFY(percents.at(i) > percents.at(i - 1));
    }
}

// The instrument tells the image's own version before the upgrade: the same image again.
void TestCliFlash::sameVersionIsSaidPlainly()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("same.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(5000)));
    const QByteArray version = imageVersion(imagePath);
    const QString link = m_dir.filePath(QStringLiteral("port-same"));
    Simulator simulator(
        returningAt(link) + QStringList { "--firmware-version", QString::fromLatin1(version) });
    const ProgramRun run = htzCli({ "flash", "--port", link, imagePath });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out,
        imagePath.toUtf8() + ": upgrade finished: the instrument restarted with firmware version " + version
            + ", the version it had before: the same image again, or an upgrade that did not take\n");
}

// Every byte went out and the port went away: without the instrument's return nothing shows
// that it took the image, whether it restarted (and stays away) or the line died under the
// last request.
void TestCliFlash::unconfirmedWithoutTheReturn_data()
{
    QTest::addColumn<QStringList>("simulatorOptions");
    QTest::newRow("restarts and stays away") << QStringList { "--restart-after-upgrade" };
    // Identifier, version and "receiving" status, then 256 block requests: the line goes dead
    // right after the request for the last block, before its reply can arrive.
    QTest::newRow("port closes right after the last request") << QStringList { "--hangup-after", "259" };
    // The boot loader never restarts: the line stays open and quiet.
    QTest::newRow("no restart") << QStringList();
}

void TestCliFlash::unconfirmedWithoutTheReturn()
{
    QFETCH(QStringList, simulatorOptions);
    const QString imagePath = m_dir.filePath(QStringLiteral("unconfirmed.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(65536)));
    Simulator simulator(simulatorOptions);
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), "--timeout", "1", imagePath });
    QVERIFY(run.out.isEmpty());
    if (simulatorOptions.contains("--hangup-after") && run.exitCode == 1) {
        // The line died while the reply to the last request was being written.
        QVERIFY2(lastLine(run.err).startsWith("htz-cli: upgrade interrupted at 99 %"), run.err.constData());
        return;
    }
    QCOMPARE(run.exitCode, exitUnconfirmed);
    QCOMPARE(lastLine(run.err), unconfirmed);
    QCOMPARE(run.err.count("htz-cli:"), 1);
}

void TestCliFlash::rejectedImageFails_data()
{
    QTest::addColumn<QString>("verifyDelayMs");
    QTest::addColumn<QString>("timeout");
    QTest::newRow("at once") << "0"
                             << "5";
    // Later than the two seconds htz-cli once waited before calling the upgrade a success.
    QTest::newRow("2.5 s after the last block") << "2500"
                                                << "5";
    // Later than the fixed 5 s it then waited: the wait now follows --timeout.
    QTest::newRow("6 s after the last block") << "6000"
                                              << "8";
}

void TestCliFlash::rejectedImageFails()
{
    QFETCH(QString, verifyDelayMs);
    QFETCH(QString, timeout);
    const QByteArray image = pseudoRandomImage(65536);
    const QString imagePath = m_dir.filePath(QStringLiteral("rejected.bin"));
    const QString saved = m_dir.filePath(QStringLiteral("rejected-saved.bin"));
    QVERIFY(writeFile(imagePath, image));
    QFile::remove(saved);

    Simulator simulator({ "--corrupt-blocks", "--save-firmware", saved, "--restart-after-upgrade",
        "--verify-delay", verifyDelayMs });
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), "--timeout", timeout, imagePath });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!simulator.waitForExit(200), "the simulator restarted after a rejected image");
    QCOMPARE(lastLine(run.err),
        QByteArray("htz-cli: the instrument rejected the image: CRCERR (firmware verification error)"));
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
    // 256 block requests; the line goes dead after about 100 frames, near 40 %.
    Simulator simulator({ "--hangup-after", "100" });
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QCOMPARE(run.exitCode, 1);
    static const QRegularExpression said(
        "^htz-cli: upgrade interrupted at (\\d+) % \\(the port closed: the instrument hung up or was "
        "unplugged\\): reconnect the instrument and upgrade again$");
    const QRegularExpressionMatch match = said.match(QString::fromUtf8(lastLine(run.err)));
    QVERIFY2(match.hasMatch(), run.err.constData());
    const int percent = match.captured(1).toInt();
    QVERIFY2(percent > 30 && percent < 40, qPrintable(match.captured(1)));
    const QList<int> shown = progressLines(run.err);
    QVERIFY(!shown.isEmpty() && shown.last() <= percent && !shown.contains(100));
}

// The instrument hangs with the line open: htz-cli's reply cannot get out, and a write must
// not wait for ever. Four 30000-byte blocks of 300000 went out.
void TestCliFlash::instrumentThatStopsReadingFails()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("stuck.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(300000)));
    Simulator simulator({ "--block-length", "30000", "--stop-reading-after", "4" });
    // Ended by itself: a run that htzCli has to stop counts as exit code -1.
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lastLine(run.err),
        "htz-cli: upgrade interrupted at 40 % (the instrument stopped reading the line)" + reconnect);
}

// 300,000 bytes in 65535-byte blocks: no frame carries the reply, so nothing goes out and
// nothing counts as progress.
void TestCliFlash::blockTooLongForAReplyFails()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("oversize.bin"));
    const QString saved = m_dir.filePath(QStringLiteral("oversize-saved.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(300000)));
    Simulator simulator({ "--block-length", "65535", "--save-firmware", saved });
    const ProgramRun run = htzCli({ "flash", "--port", simulator.port(), imagePath });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lastLine(run.err),
        QByteArray("htz-cli: upgrade stopped: the instrument asked for block 0 of 65535 bytes, more than "
                   "a reply can carry (65529)"));
    QVERIFY(progressLines(run.err).isEmpty());
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(saved));
}

void TestCliFlash::silentInstrumentFails()
{
    // The nine bytes 123456789: CRC-32 0xCBF43926, sent low byte first.
    const QString imagePath = m_dir.filePath(QStringLiteral("nine.bin"));
    QVERIFY(writeFile(imagePath, "123456789"));
    const quint32 version
        = quint32(QFileInfo(imagePath).metadataChangeTime().toLocalTime().toString("yyyyMMdd").toUInt());
    QByteArray versionBytes;
    for (int shift = 0; shift < 32; shift += 8)
        versionBytes.append(char(version >> shift));

    SilentLine line;
    QVERIFY(!line.port().isEmpty());
    const ProgramRun run = htzCli(
        { "flash", "--port", line.port(), "--bootloader", "--timeout", "1", "--text-image", imagePath });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lastLine(run.err),
        "htz-cli: upgrade interrupted at 0 % (no block request from the instrument for 1 s)" + reconnect);

    // What flashtool sends, in its order: hello, version and identifier request, boot loader,
    // upgrade request with length 9, the CRC, the flag byte 01 and the version.
    const QByteArray sent = line.received();
    const QByteArray hello = QByteArray::fromHex("AABB0537140101B6");
    const QByteArray infoRequest = QByteArray::fromHex("AABB0537120101B4");
    const QByteArray bootLoader = QByteArray::fromHex("AABB063710010001B3");
    const QByteArray upgrade = QByteArray::fromHex("AABB1137200900000026 39F4CB01") + versionBytes;
    QVERIFY2(sent.startsWith(hello + infoRequest + bootLoader + upgrade), sent.toHex(' ').constData());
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
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("empty.bin")), QByteArray()));
    SilentLine line;
    const ProgramRun run = htzCli({ "flash", "--port", line.port(), image });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(run.err, "htz-cli: " + image.toUtf8() + ": cannot read the image, or it is empty\n");
    QVERIFY(line.received().isEmpty());
}

// Nothing converts Intel HEX: the instrument would store the text itself as its firmware.
void TestCliFlash::textImageNeedsToBeAskedFor()
{
    const QString hexPath = m_dir.filePath(QStringLiteral("firmware.hex"));
    QVERIFY(writeFile(hexPath, ":10000000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n"));
    SilentLine line;
    const ProgramRun run = htzCli({ "flash", "--port", line.port(), hexPath });
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(run.err,
        "htz-cli: " + hexPath.toUtf8()
            + " looks like an Intel HEX file (text), not a binary firmware image; give --text-image to "
              "send its bytes as they are\n");
    QVERIFY(line.received().isEmpty());
}

void TestCliFlash::readsConfigIniLikeFlashtool()
{
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("config.ini"),
        "[Baudrate]\nBaudrate=115200\n[PIDVID]\nVID=4660\nPID=43981\n[lastpath]\npath=\n"));
    const QString imagePath = folder.filePath(QStringLiteral("image.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(1000)));

    // No port named: it looks for the identifiers of config.ini (none here is a USB port).
    const ProgramRun search = htzCli({ "flash", imagePath }, 60000, folder.path());
    QVERIFY2(failedWithOneLine(search), search.err.constData());
    QCOMPARE(search.err,
        QByteArray("htz-cli: no free instrument port found (USB 1234:abcd); name one with --port\n"));

    // The port is opened at config.ini's rate.
    SilentLine line;
    // A second handle on the line, opened first, shows its settings.
    const int watch = ::open(line.port().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(watch >= 0);
    QProcess process;
    process.setProcessEnvironment(commandLineEnvironment());
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"),
        { "flash", "--port", line.port(), "--timeout", "1", imagePath });
    QTRY_COMPARE_WITH_TIMEOUT(lineSpeed(watch), speed_t(115200), 3000);
    QVERIFY(process.waitForFinished(10000));
    ::close(watch);
    QCOMPARE(process.exitCode(), 1);
}

void TestCliFlash::progressBarOnATerminal()
{
    const QString imagePath = m_dir.filePath(QStringLiteral("bar.bin"));
    QVERIFY(writeFile(imagePath, pseudoRandomImage(65536)));
    // At the line's real rate, so that the bar is drawn more than once.
    const QString link = m_dir.filePath(QStringLiteral("port-bar"));
    Simulator simulator(QStringList { "--pace" } + returningAt(link));

    int master = -1;
    int slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const QString terminal = QString::fromLocal8Bit(ttyname(slave));
    QProcess process;
    process.setStandardErrorFile(terminal);
    process.start(QStringLiteral(HTZ_BIN_DIR "/htz-cli"), { "flash", "--port", link, imagePath });
    ::close(slave);
    // The bar is redrawn for every block: keep the terminal drained.
    QByteArray shown;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        process.waitForFinished(10);
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            shown.append(buffer, int(n));
    }
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, int(n));
    ::close(master);

    QCOMPARE(process.exitCode(), 0);
    // Redrawn in place as the image goes out: bars of 40 marks, a mark per 2.5 %.
    static const QRegularExpression bar("\\rflash \\[(#*)(\\.*)\\] +(\\d+)%  (\\d+)/65536 bytes");
    int bars = 0;
    for (auto it = bar.globalMatch(QString::fromLatin1(shown)); it.hasNext(); ++bars) {
        const QRegularExpressionMatch match = it.next();
        const int percent = match.captured(3).toInt();
        QCOMPARE(match.captured(1).size() + match.captured(2).size(), 40);
        QCOMPARE(match.captured(1).size(), percent * 40 / 100);
        QCOMPARE(percent, int(match.captured(4).toLongLong() * 100 / 65536));
    }
    QVERIFY2(bars >= 2, shown.constData());
    QVERIFY2(shown.contains("\rflash [########################################] 100%  65536/65536 bytes\r\n"),
        shown.right(300).constData());
    QVERIFY(progressLines(shown).isEmpty());
}

QTEST_MAIN(TestCliFlash)
#include "tst_cli_flash.moc"
