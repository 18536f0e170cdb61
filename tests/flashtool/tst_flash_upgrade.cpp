// A whole upgrade over a pseudo-terminal: a scripted instrument in its own
// thread takes the upgrade request, asks for every block of a 256 KB image
// (some requests cut in two writes, one with AA BB in its block number) and
// must end up with the image byte for byte, each request answered once.
#include "dfumain.h"
#include "navbutton.h"
#include "ptyinstrument.h"
#include "scriptedprompt.h"
#include "testframes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace flashtool;

namespace {

constexpr int imageSize = 256 * 1024;
constexpr quint16 blockLength = 256;

QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value)) + char(value >> 8);
}

QByteArray blockRequest(quint16 number, quint16 length)
{
    return TestFrames::frame(QByteArray::fromHex("3731") + le16(number) + le16(length));
}

bool isPoll(const QByteArray &frame)
{
    return frame == QByteArray::fromHex("AABB04371201B2");
}

struct InstrumentRun
{
    QByteArray upgradeRequest;
    QByteArray received;
    QByteArray aabbBlock;
    QString failure;
    QByteArray leftover;
    std::atomic<bool> done { false };
};

// The next frame that is not the once-a-second poll.
std::optional<QByteArray> nextNonPoll(PtyInstrument &pty)
{
    for (;;) {
        auto frame = pty.nextFrame(5000, false);
        if (!frame || !isPoll(*frame))
            return frame;
    }
}

void playInstrument(PtyInstrument &pty, InstrumentRun &run)
{
    auto finish = [&run](const QString &failure) {
        run.failure = failure;
        run.done = true;
    };
    const auto request = nextNonPoll(pty);
    if (!request)
        return finish("no upgrade request");
    run.upgradeRequest = *request;
    const int blocks = imageSize / blockLength;
    for (int block = 0; block < blocks; ++block) {
        const QByteArray ask = blockRequest(quint16(block), blockLength);
        if (block % 3 == 1) {
            // Two writes far enough apart for the worker to see two bursts.
            const int cut = 1 + block % (ask.size() - 1);
            pty.write(ask.left(cut));
            usleep(500);
            pty.write(ask.mid(cut));
        } else {
            pty.write(ask);
        }
        const auto reply = nextNonPoll(pty);
        if (!reply)
            return finish(QString("no reply to block %1").arg(block));
        const QByteArray head = QByteArray::fromHex("AA550601 3730") + le16(quint16(block));
        if (reply->size() != 266 || !reply->startsWith(head))
            return finish(
                QString("bad reply to block %1: %2").arg(block).arg(QString(reply->left(12).toHex(' '))));
        run.received += reply->mid(head.size(), blockLength);
    }
    pty.write(blockRequest(0xBBAA, 4));
    if (const auto reply = nextNonPoll(pty))
        run.aabbBlock = *reply;
    // Nothing else may come but polls.
    for (auto extra = pty.nextFrame(300, false); extra; extra = pty.nextFrame(300, false)) {
        if (!isPoll(*extra))
            run.leftover += *extra;
    }
    run.leftover += pty.skipped();
    run.done = true;
}

} // namespace

class TestFlashUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void wholeImageArrivesByteForByte()
    {
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        prompt.unansweredTakesDefault = true;
        QByteArray image(imageSize, '\0');
        QRandomGenerator random(256);
        for (char &byte : image)
            byte = char(random.bounded(256));
        // Make sure header pairs occur inside the block data.
        image.replace(1000, 2, QByteArray::fromHex("AABB"));
        image.replace(70000, 3, QByteArray::fromHex("AABB08"));
        const QString path = dir.filePath("fw.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
        file.close();

        PtyInstrument pty;
        QVERIFY(pty.isValid());
        DFUMainOptions options;
        options.configPath = dir.filePath("config.ini");
        options.listPorts = [] { return QList<SerialPortEntry_T>(); };
        options.forcedPort = pty.portPath();
        DFUMain window(options);
        window.show();
        auto *upgrade = window.findChild<NavButton *>("PB_downlaod");
        auto *connectButton = window.findChild<NavButton *>("PB_connect");
        QTRY_COMPARE(connectButton->text(), QString("Disconnect"));
        pty.drain(700);

        prompt.paths << path;
        QTest::mouseClick(window.findChild<NavButton *>("PB_openfile"), Qt::LeftButton);

        InstrumentRun run;
        std::thread instrument([&] { playInstrument(pty, run); });
        QTest::mouseClick(upgrade, Qt::LeftButton);
        // QTRY's waiting sleeps 10 ms between event passes, which would pace the transfer.
        QElapsedTimer clock;
        clock.start();
        while (!run.done && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        instrument.join();

        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        const QByteArray request = run.upgradeRequest;
        QCOMPARE(request.left(5), QByteArray::fromHex("AABB113720"));
        QCOMPARE(qFromLittleEndian<quint32>(request.constData() + 5), quint32(imageSize));
        QCOMPARE(qFromLittleEndian<quint32>(request.constData() + 9), referenceCrc32(image));
        QCOMPARE(quint8(request[13]), quint8(1));
        QVERIFY(run.received == image);
        const int offset = 0xBBAA * 4;
        QCOMPARE(run.aabbBlock,
            QByteArray::fromHex("AABB0A 3730 AABB") + image.mid(offset, 4) + run.aabbBlock.right(2));
        QCOMPARE(run.leftover.toHex(' '), QByteArray());
        // Every byte went out: the bar shows the share of the image sent.
        QTRY_COMPARE(window.findChild<QProgressBar *>("progressBar")->value(), 100);
        QVERIFY(!upgrade->isEnabled());
    }
};

QTEST_MAIN(TestFlashUpgrade)
#include "tst_flash_upgrade.moc"
