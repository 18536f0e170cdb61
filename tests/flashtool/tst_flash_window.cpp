// The upgrade window: start-up, config.ini, loading an image, the state table
// and its reactions to the instrument, with the instrument played on a
// pseudo-terminal and every box answered by the test.
#include "dfumain.h"
#include "flashserialhandle.h"
#include "instrumentport.h"
#include "navbutton.h"
#include "ptyinstrument.h"
#include "scriptedprompt.h"
#include "testframes.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace flashtool;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QString titleBase = "Device Firmware Upgrade tool";

quint32 ctimeVersion(const QString &path)
{
    struct stat st
    {
    };
    stat(QFile::encodeName(path).constData(), &st);
    struct tm local
    {
    };
    localtime_r(&st.st_ctime, &local);
    return quint32((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

// "fileName " and the path, whole or elided in the middle ("/tmp/ab…/fw.bin").
bool namesFile(const QString &line, const QString &path)
{
    if (!line.startsWith("fileName "))
        return false;
    const QString shown = line.mid(9);
    const int cut = shown.indexOf(QChar(0x2026));
    if (cut < 0)
        return shown == path;
    return path.startsWith(shown.left(cut)) && path.endsWith(shown.mid(cut + 1))
        && shown.size() < path.size();
}

QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value)) + char(value >> 8);
}

// 100000 bytes in ten blocks of 10000 (long frames); AA BB pairs inside the data.
constexpr quint16 outcomeBlock = 10000;

QByteArray outcomeImage()
{
    QByteArray image(100000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7919) >> 3);
    for (int at : { 5, 9998, 10001, 55555, 99998 })
        image.replace(at, 2, QByteArray::fromHex("AABB"));
    return image;
}

// Bands of rows holding dark pixels: the lines of text drawn.
int textRows(const QImage &image)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

UpgradeTimings quickTimings()
{
    UpgradeTimings timings;
    timings.returnMs = 1500;
    timings.stalledMs = 1500;
    return timings;
}

QByteArray le32(quint32 value)
{
    return QByteArray(1, char(value)) + char(value >> 8) + char(value >> 16) + char(value >> 24);
}

} // namespace

class TestFlashWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<DFUMain> window;
    QList<SerialPortEntry_T> listedPorts;

    QString configPath() const { return dir.filePath("config.ini"); }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeFileAt(dir.filePath(name), content);
    }

    static QString writeFileAt(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QByteArray readConfigFile() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void createWindow(const QString &forcedPort = QString(), const UpgradeTimings &timings = UpgradeTimings())
    {
        DFUMainOptions options;
        options.configPath = configPath();
        options.listPorts = [this] { return listedPorts; };
        options.forcedPort = forcedPort;
        options.upgradeTimings = timings;
        window = std::make_unique<DFUMain>(options);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T> T *child(const char *name) const { return window->findChild<T *>(name); }
    NavButton *button(const char *name) const { return child<NavButton>(name); }
    QString status() const { return child<QLabel>("label_4")->text(); }
    SerialHandle *connection() const { return window->findChild<SerialHandle *>("port_name_1"); }

    bool upgradeButtonsEnabled() const
    {
        return button("PB_openfile")->isEnabled() && button("PB_downlaod")->isEnabled()
            && button("PB_backgrade")->isEnabled();
    }

    bool upgradeButtonsDisabled() const
    {
        return !button("PB_openfile")->isEnabled() && !button("PB_downlaod")->isEnabled()
            && !button("PB_backgrade")->isEnabled();
    }

    void loadImage(const QString &path)
    {
        prompt->paths << path;
        QTest::mouseClick(button("PB_openfile"), Qt::LeftButton);
    }

    // The next frame that is not the once-a-second poll.
    static QByteArray nextAnswer(PtyInstrument &instrument)
    {
        std::optional<QByteArray> frame;
        do
            frame = instrument.nextFrame(2000);
        while (frame && *frame == hex("AABB043712 01B2"));
        return frame.value_or(QByteArray());
    }

    // Waits until the status report has run at least `ticks` more times.
    void waitTicks(int ticks)
    {
        QSignalSpy report(connection(), &SerialHandle::updateCOMInfo);
        QTRY_VERIFY(report.size() >= ticks);
    }

    // Connected window on a fresh pseudo-terminal, start-up requests consumed.
    void connectToInstrument(PtyInstrument &instrument, const UpgradeTimings &timings = UpgradeTimings())
    {
        QVERIFY(instrument.isValid());
        createWindow(instrument.portPath(), timings);
        QTRY_COMPARE(button("PB_connect")->text(), QString("Disconnect"));
        // A slow start may let the first once-a-second poll in before them.
        QCOMPARE(nextAnswer(instrument), hex("AABB05371401 01B6"));
        QCOMPARE(nextAnswer(instrument), hex("AABB05371201 01B4"));
    }

    QList<ScriptedPrompt::Shown> warnings() const
    {
        QList<ScriptedPrompt::Shown> found;
        for (const ScriptedPrompt::Shown &call : prompt->shown) {
            if (call.kind == ScriptedPrompt::Warning)
                found << call;
        }
        return found;
    }

    // Connected, a binary image of 100000 bytes with AA BB inside loaded, "Upgrade" pressed and
    // the request read: the instrument's turn.
    void startUpgrade(PtyInstrument &instrument, const UpgradeTimings &timings = quickTimings())
    {
        connectToInstrument(instrument, timings);
        loadImage(writeFile("fw.bin", outcomeImage()));
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(nextAnswer(instrument).left(5), hex("AABB113720"));
        QCOMPARE(status(), QString("Upgrading…"));
        QVERIFY(button("PB_connect")->isEnabled());
    }

    // Plays one step of a misbehaving instrument (see upgradeOutcomesOnScreen_data).
    static void play(PtyInstrument &instrument, const QString &step)
    {
        const QStringList words = step.split(' ');
        const QString verb = words.first();
        if (verb == "blocks" || verb == "twice") {
            const QStringList range = words[1].split('-');
            for (int block = range[0].toInt(); block <= range[1].toInt(); ++block)
                for (int time = 0; time < (verb == "twice" ? 2 : 1); ++time)
                    askFor(instrument, quint16(block), outcomeBlock, true);
        } else if (verb == "block") {
            askFor(instrument, quint16(words[1].toInt()), quint16(words[2].toInt()),
                words.value(3) != "unanswered");
        } else if (verb == "wait") {
            QTest::qWait(words[1].toInt());
        } else if (verb == "status3") {
            instrument.write(TestFrames::frame(hex("3711 03") + words[1].toLatin1().leftJustified(6, '\0')));
        }
    }

    static void askFor(PtyInstrument &instrument, quint16 number, quint16 length, bool answered)
    {
        instrument.write(TestFrames::frame(hex("3731") + le16(number) + le16(length)));
        const QByteArray reply = answered ? nextAnswer(instrument) : instrument.drain(200);
        const QByteArray data = outcomeImage().mid(qMin(int(number) * length, 100000), length);
        if (answered)
            QCOMPARE(reply.mid(reply.startsWith(hex("AA55")) ? 8 : 7, data.size()), data);
        else
            QVERIFY(!reply.contains(hex("3730")));
    }

private slots:
    void init()
    {
        QFile::remove(configPath());
        listedPorts.clear();
        prompt = std::make_unique<ScriptedPrompt>();
        // A box nobody answers takes its default button, as pressing Enter does.
        prompt->unansweredTakesDefault = true;
    }

    void cleanup()
    {
        window.reset();
        prompt.reset();
    }

    void startsDisconnectedAndWritesDefaults()
    {
        createWindow();
        QCOMPARE(window->windowTitle(), titleBase);
        // As large as its contents: nothing cut off, no empty space.
        QCOMPARE(window->size(), window->sizeHint());
        QCOMPARE(window->size().expandedTo(window->minimumSizeHint()), window->size());
        QVERIFY(!child<QLabel>("label_2")->isVisible());
        QVERIFY(!child<QProgressBar>("progressBar")->isVisible());
        // Hidden at start-up even though no port matched.
        QVERIFY(!child<QComboBox>("comboBox")->isVisible());
        QVERIFY(button("PB_refresh")->isVisible());
        QCOMPARE(status(), QString("device disconnected No Firmware file"));
        QCOMPARE(button("PB_openfile")->text(), QString("Open Upgrade File"));
        QCOMPARE(button("PB_connect")->text(), QString("Connect Device"));
        QCOMPARE(button("PB_downlaod")->text(), QString("Upgrade"));
        QCOMPARE(button("PB_backgrade")->text(), QString("GOTO bootloader"));
        QCOMPARE(button("PB_connect")->getNormalTextColor(), QColor(0, 0, 0));
        QVERIFY(button("PB_connect")->getHoverOnlyWhenEnabled());
        QCOMPARE(child<QProgressBar>("progressBar")->maximum(), 100);
        const QByteArray ini = readConfigFile();
        for (const char *line : { "Baudrate=256000", "PID=4097", "VID=22102", "path=" })
            QVERIFY2(ini.contains(line), line);
    }

    void configWithoutBaudRateIsNotRewritten()
    {
        const QByteArray text = "[PIDVID]\nVID=22102\nPID=4097\n";
        writeFile("config.ini", text);
        createWindow();
        QCOMPARE(readConfigFile(), text);
    }

    void refreshListsAllPortsWhenNoneMatches()
    {
        listedPorts = { { "ttyS0", false, 0, 0, false }, { "ttyUSB0", true, 1027, 24577, false } };
        createWindow();
        QTest::mouseClick(button("PB_refresh"), Qt::LeftButton);
        auto *combo = child<QComboBox>("comboBox");
        QVERIFY(combo->isVisible());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QString("ttyS0"));
        QCOMPARE(combo->itemText(1), QString("ttyUSB0"));
    }

    void loadingAnImage()
    {
        createWindow();
        const QString first = writeFile("fw.bin", "123456789");
        loadImage(first);
        QCOMPARE(prompt->shown.size(), 1);
        QCOMPARE(prompt->shown[0].title, QString("open hex File"));
        QCOMPARE(prompt->shown[0].dir, QCoreApplication::applicationDirPath());
        QCOMPARE(prompt->shown[0].text, QString("bin File(*.bin);;hex File(*.hex);;all file(*.*)"));
        const QStringList lines = child<QLabel>("label")->text().split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(namesFile(lines[0], first));
        QCOMPARE(child<QLabel>("label")->toolTip(), first);
        QCOMPARE(lines[2], QString("version %1").arg(ctimeVersion(first)));
        QCOMPARE(lines.mid(3), QStringList({ "len 9 Bytes", "CRC 0xCBF43926" }));
        QCOMPARE(status(), QString("device disconnected "));
        QVERIFY(readConfigFile().contains("path=" + QFile::encodeName(first)));

        // The next dialog starts at the last file; a second file replaces the first.
        const QString second = writeFile("abc.hex", "abc");
        loadImage(second);
        QCOMPARE(prompt->shown[1].dir, first);
        QVERIFY(child<QLabel>("label")->text().endsWith("len 3 Bytes\nCRC 0x352441C2"));
        QVERIFY(!child<QLabel>("label")->text().contains("fw.bin"));
        QCOMPARE(child<QLabel>("label")->toolTip(), second);

        // Cancelling keeps the image and its lines.
        const QString before = child<QLabel>("label")->text();
        QTest::mouseClick(button("PB_openfile"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("label")->text(), before);
        QCOMPARE(status(), QString("device disconnected "));

        // A file that is gone is no image, but is still remembered.
        const QString missing = dir.filePath("gone.bin");
        loadImage(missing);
        const QStringList missingLines = child<QLabel>("label")->text().split('\n');
        QVERIFY(namesFile(missingLines[0], missing));
        QCOMPARE(missingLines.mid(1), QStringList({ "len 0 Bytes", "CRC 0x0" }));
        QCOMPARE(status(), QString("device disconnected No Firmware file"));
        QVERIFY(readConfigFile().contains("gone.bin"));
    }

    void upgradeWithoutImageAsksForOne()
    {
        createWindow();
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(prompt->shown.size(), 1);
        const ScriptedPrompt::Shown note = prompt->shown[0];
        QCOMPARE(note.kind, ScriptedPrompt::Information);
        QVERIFY(note.parent == nullptr);
        QCOMPARE(note.title, QString("Note"));
        QCOMPARE(note.text, QString("Please open upgrade Firmware file before upgrade"));
        QCOMPARE(note.offered, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(note.defaultButton, QMessageBox::Yes);
        QVERIFY(upgradeButtonsEnabled());
    }

    void disconnectedReportReEnablesButtonsAtOnce()
    {
        createWindow();
        loadImage(writeFile("fw.bin", outcomeImage()));
        // Pressed just after a report, when the next regular one is furthest away.
        QTest::qWait(200);
        QVERIFY(QSignalSpy(connection(), &SerialHandle::updateCOMInfo).wait(2000));
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QVERIFY(upgradeButtonsDisabled());
        QVERIFY(button("PB_connect")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(upgradeButtonsEnabled(), 200);
    }

    void startUpRequestsAndPoll()
    {
        PtyInstrument instrument;
        connectToInstrument(instrument);
        QVERIFY(!child<QComboBox>("comboBox")->isVisible());
        QVERIFY(!button("PB_refresh")->isVisible());
        QCOMPARE(status(), QString("No Firmware file"));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB043712 01B2"));
        QCOMPARE(instrument.nextFrame(1500).value_or(QByteArray()), hex("AABB043712 01B2"));
        QTest::mouseClick(button("PB_backgrade"), Qt::LeftButton);
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB0637100100 01B3"));
        QCOMPARE(instrument.skipped(), QByteArray());
    }

    void upgradeAndInstrumentReports()
    {
        PtyInstrument instrument;
        connectToInstrument(instrument);
        const QString path = writeFile("fw.bin", "123456789");
        loadImage(path);
        QCOMPARE(status(), QString("Ready"));

        // Nine ASCII digits are text: asked first, and sent unchanged once the user goes on.
        prompt->buttons << QMessageBox::Yes;
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(prompt->shown.last().kind, ScriptedPrompt::Question);
        QVERIFY(upgradeButtonsDisabled());
        QCOMPARE(status(), QString("Upgrading…"));
        // Disabled buttons are drawn grey; Connect stays usable and black.
        QCOMPARE(button("PB_downlaod")->getNormalTextColor(), QColor(160, 160, 160));
        QCOMPARE(button("PB_connect")->getNormalTextColor(), QColor(0, 0, 0));
        QByteArray request = hex("AABB11 3720 09000000 2639F4CB 01") + le32(ctimeVersion(path));
        request = TestFrames::withSum(request);
        QCOMPARE(nextAnswer(instrument).toHex(' '), request.toHex(' '));

        // A block request: answered, progress shown as the share of the image sent (1 of 9 bytes).
        instrument.write(hex("AABB08 3731 0200 0400 01DB"));
        QCOMPARE(nextAnswer(instrument), hex("AABB07 3730 0200 39 020E"));
        QTRY_VERIFY(child<QProgressBar>("progressBar")->isVisible());
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 11);
        // The window's own block reply gives the same bytes.
        window->sendFileFrame(0, 4);
        QCOMPARE(nextAnswer(instrument), hex("AABB0A 3730 0000 31323334 02A0"));

        // Statuses other than 3 change nothing.
        for (const char *status : { "00", "01", "02", "04" })
            instrument.write(TestFrames::frame(hex("3711") + hex(status) + "ABCDEF"));
        instrument.drain(50);
        waitTicks(2);
        QVERIFY(upgradeButtonsDisabled());
        QCOMPARE(prompt->shown.size(), 2);

        instrument.write(TestFrames::frame(hex("3713 56322E3100 585859")));
        QTRY_COMPARE(window->windowTitle(), titleBase + " FW Version V2.1");
        instrument.write(TestFrames::frame(hex("3715 0123456789ABCDEFFEDCBA98")));
        QTRY_VERIFY(child<QLabel>("label_2")->isVisible());
        QCOMPARE(child<QLabel>("label_2")->text(), QString("Device UUID 0123456789ABCDEFFEDCBA98"));

        instrument.write(TestFrames::frame(hex("3711 03 435243455252")));
        QTRY_COMPARE(prompt->shown.size(), 3);
        const ScriptedPrompt::Shown warning = prompt->shown[2];
        QCOMPARE(warning.kind, ScriptedPrompt::Warning);
        QVERIFY(warning.parent == nullptr);
        QCOMPARE(warning.title, QString("Error"));
        QCOMPARE(
            warning.text, QString("The instrument rejected the image: CRCERR (firmware verification error)"));
        QCOMPARE(warning.offered, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(upgradeButtonsEnabled());
        QCOMPARE(status(), QString("Upgrade rejected: CRCERR"));
        QCOMPARE(button("PB_downlaod")->getNormalTextColor(), QColor(0, 0, 0));
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
        QCOMPARE(window->windowTitle(), titleBase + " FW Version V2.1");
        // Once ended, block requests are not answered.
        instrument.write(hex("AABB08 3731 0000 0400 01D9"));
        QVERIFY(!instrument.drain(300).contains(hex("AABB0A3730")));
    }

    void disconnectRestoresTheStartState()
    {
        PtyInstrument instrument;
        connectToInstrument(instrument);
        instrument.write(TestFrames::frame(hex("3713 56322E31 00000000")));
        instrument.write(TestFrames::frame(hex("3715 0123456789ABCDEFFEDCBA98")));
        QTRY_VERIFY(child<QLabel>("label_2")->isVisible());
        QCOMPARE(window->windowTitle(), titleBase + " FW Version V2.1");

        QTest::mouseClick(button("PB_connect"), Qt::LeftButton);
        QTRY_COMPARE(button("PB_connect")->text(), QString("Connect Device"));
        QCOMPARE(window->windowTitle(), titleBase);
        QVERIFY(!child<QLabel>("label_2")->isVisible());
        QVERIFY(button("PB_refresh")->isVisible());
        QCOMPARE(status(), QString("device disconnected No Firmware file"));
    }

    void upgradeOutcomesOnScreen_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("box"); // empty: none
        const QString interrupted40
            = "Upgrade interrupted at 40 %: reconnect the instrument and upgrade again";
        // Every byte sent, and the instrument neither restarts nor comes back.
        const QString unconfirmed = "All blocks sent; the instrument has not come back within 1.5 s, so the "
                                    "upgrade is unconfirmed.\nReconnect the instrument and look at its "
                                    "firmware version.";
        // Asked for again before the wait is up: the upgrade waits for that reply.
        QTest::newRow("reply to the last block lost") << QStringList { "blocks 0-9", "wait 500",
            "block 9 10000" } << "Upgrade unconfirmed" << unconfirmed;
        QTest::newRow("status 3 late")
            << QStringList { "blocks 0-9", "wait 500", "status3 CRCERR" } << "Upgrade rejected: CRCERR"
            << "The instrument rejected the image: CRCERR (firmware verification error)";
        QTest::newRow("hang-up at 40 %")
            << QStringList { "blocks 0-3", "hangup" } << "Upgrade interrupted at 40 %" << interrupted40;
        QTest::newRow("silence at 40 %")
            << QStringList { "blocks 0-3" } << "Upgrade interrupted at 40 %" << interrupted40;
        QTest::newRow("block longer than a reply carries")
            << QStringList { "block 0 65535 unanswered" } << "Upgrade stopped: blocks too long"
            << "Upgrade stopped: the instrument asked for blocks of 65535 bytes, more than a reply can carry "
               "(65529)";
        QTest::newRow("AA BB inside the blocks and in a block number")
            << QStringList { "blocks 0-9", "block 48042 1" } << "Upgrade unconfirmed" << unconfirmed;
        QTest::newRow("every block asked for twice")
            << QStringList { "twice 0-9" } << "Upgrade unconfirmed" << unconfirmed;
        QTest::newRow("every block, then the port goes for good")
            << QStringList { "blocks 0-9", "hangup" } << "Upgrade unconfirmed" << unconfirmed;
    }

    void upgradeOutcomesOnScreen()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, statusLine);
        QFETCH(QString, box);
        auto instrument = std::make_unique<PtyInstrument>();
        startUpgrade(*instrument);
        for (const QString &step : steps) {
            if (step == "hangup")
                instrument.reset();
            else
                play(*instrument, step);
            if (step.startsWith("blocks") || step.startsWith("twice"))
                QTRY_COMPARE(child<QProgressBar>("progressBar")->value(), step.endsWith("-3") ? 40 : 100);
        }
        QTRY_COMPARE_WITH_TIMEOUT(status(), statusLine, 5000);
        QVERIFY(upgradeButtonsEnabled());
        QVERIFY(button("PB_connect")->isEnabled());
        if (box.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(warnings().isEmpty());
        } else {
            QTRY_COMPARE(warnings().size(), 1);
            QCOMPARE(warnings().first().title, QString("Error"));
            QCOMPARE(warnings().first().text, box);
        }
        // The outcome stays on the status line, through the port reports.
        waitTicks(3);
        QCOMPARE(status(), statusLine);
        QCOMPARE(warnings().size(), box.isEmpty() ? 0 : 1);
    }

    // After the instrument restarted its port is gone: the window waits for its return with the
    // upgrade buttons off; then "Upgrade" ends in the status line saying the port is gone, not in
    // the last upgrade's outcome standing unchanged.
    void upgradePressedOnceThePortIsGone()
    {
        auto instrument = std::make_unique<PtyInstrument>();
        startUpgrade(*instrument);
        play(*instrument, "blocks 0-9");
        instrument.reset();
        QTRY_COMPARE(status(), QString("Waiting for the instrument to restart…"));
        QVERIFY(!button("PB_downlaod")->isEnabled());
        QTRY_COMPARE(status(), QString("Upgrade unconfirmed"));
        QTRY_COMPARE(button("PB_connect")->text(), QString("Connect Device"));
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(status(), QString("device disconnected "));
        QVERIFY(child<QLabel>("label_4")->toolTip().isEmpty());
        QTRY_VERIFY(upgradeButtonsEnabled());
    }

    void disconnectDuringAnUpgradeAsksFirst()
    {
        PtyInstrument instrument;
        startUpgrade(instrument);
        play(instrument, "blocks 0-3");
        prompt->buttons << QMessageBox::No;
        QTest::mouseClick(button("PB_connect"), Qt::LeftButton);
        const ScriptedPrompt::Shown question = prompt->shown.last();
        QCOMPARE(question.kind, ScriptedPrompt::Question);
        QCOMPARE(question.text,
            QString("Disconnect and stop the upgrade?\nThe instrument stays in its boot loader until it "
                    "is upgraded again."));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        waitTicks(2);
        QCOMPARE(button("PB_connect")->text(), QString("Disconnect"));
        QCOMPARE(status(), QString("Upgrading…"));
        play(instrument, "blocks 4-4");
        // Block replies go out from the worker thread; the window counts them as it hears of
        // them, and the user disconnects after seeing the bar at half.
        QTRY_COMPARE(child<QProgressBar>("progressBar")->value(), 50);

        prompt->buttons << QMessageBox::Yes;
        QTest::mouseClick(button("PB_connect"), Qt::LeftButton);
        QTRY_COMPARE(button("PB_connect")->text(), QString("Connect Device"));
        QTRY_COMPARE(status(), QString("Upgrade interrupted at 50 %"));
        // The user chose it: no box about it.
        QTest::qWait(50);
        QVERIFY(warnings().isEmpty());
        QVERIFY(upgradeButtonsEnabled());
    }

    void closingDuringAnUpgradeAsksFirst()
    {
        PtyInstrument instrument;
        startUpgrade(instrument);
        play(instrument, "blocks 0-1");
        prompt->buttons << QMessageBox::No;
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(prompt->shown.last().text,
            QString("Close flashtool and stop the upgrade?\nThe instrument stays in its boot loader "
                    "until it is upgraded again."));
        prompt->buttons << QMessageBox::Yes;
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }

    // The instrument stops reading in the middle of a long reply: the write gives up after its
    // time limit, and meanwhile the window answers the user at once.
    void windowStaysResponsiveWhenTheInstrumentStopsReading()
    {
        // At 4,000,000 baud a 65006-byte reply may take 1326 ms.
        writeFile("config.ini", "[Baudrate]\nBaudrate=4000000\n[PIDVID]\nVID=22102\nPID=4097\n");
        PtyInstrument instrument;
        connectToInstrument(instrument);
        loadImage(writeFile("big.bin", outcomeImage() + outcomeImage()));
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        nextAnswer(instrument);
        instrument.write(TestFrames::frame(hex("3731 0000") + le16(65000)));
        QTest::qWait(300);

        const int width = window->width();
        prompt->buttons << QMessageBox::Yes;
        QTest::mouseClick(button("PB_connect"), Qt::LeftButton);
        // The click came back while the write still hangs: the port closes only once it gives up.
        QVERIFY(connection()->isPortOpen());
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Upgrade interrupted at 0 %"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(button("PB_connect")->text(), QString("Connect Device"), 5000);
        // The outcome came while connected, the "refresh" button after it: the window grows no
        // wider than the longer status line and the button need.
        QApplication::processEvents();
        QCOMPARE(window->width(), qMax(width, window->minimumSizeHint().width()));
    }

    void textImageAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("what");
        QTest::newRow("Intel HEX")
            << QByteArray(":10000000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n")
            << "This file looks like an Intel HEX file: text, not a binary firmware image.";
        QTest::newRow("other text") << QByteArray("Firmware 2.1 release notes\n")
                                    << "This file looks like text, not a binary firmware image.";
    }

    void textImageAsksFirst()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, what);
        PtyInstrument instrument;
        connectToInstrument(instrument);
        loadImage(writeFile("fw.hex", content));
        prompt->buttons << QMessageBox::No;
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        const ScriptedPrompt::Shown question = prompt->shown.last();
        QCOMPARE(question.kind, ScriptedPrompt::Question);
        QCOMPARE(question.text,
            what
                + "\nThe instrument stores the bytes it is sent as they are. Upgrade with this file anyway?");
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QVERIFY(upgradeButtonsEnabled());
        QCOMPARE(status(), QString("Ready"));
        QVERIFY(!instrument.drain(200).contains(hex("3720")));

        // Going on sends the text's bytes as they are.
        prompt->buttons << QMessageBox::Yes;
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        const QByteArray request = nextAnswer(instrument);
        QCOMPARE(request.left(5), hex("AABB113720"));
        QCOMPARE(request.mid(5, 4), le32(quint32(content.size())));
        QCOMPARE(request.mid(9, 4), le32(referenceCrc32(content)));
    }

    // An ordinary download folder gives a path of 60 characters: every line shows in full, the
    // path elided in the middle, and nothing is cut off at the window's edge.
    void informationLinesShowForALongPath()
    {
        // A short temporary folder ("/tmp/f-XXXXXX"), so the path's length does not depend on the test's
        // name.
        QTemporaryDir base(QDir::tempPath() + "/f");
        const QString folder = base.filePath("Downloads/HTZ-710");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/" + QString("firmware_2024_07_17_v2.1.bin").right(59 - folder.size());
        QCOMPARE(path.size(), 60);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(outcomeImage()) > 0);
        file.close();
        createWindow();
        loadImage(path);

        auto *label = child<QLabel>("label");
        // The window grows to its contents once its layouts have caught up; on a busy machine
        // a resize may still be on its way after the height is right, and each one elides the
        // path again.
        const QFontMetrics metrics(label->font());
        const auto everyLineFits = [&] {
            const QStringList shown = label->text().split('\n');
            return std::all_of(shown.begin(), shown.end(), [&](const QString &line) {
                return metrics.horizontalAdvance(line) <= label->contentsRect().width();
            });
        };
        QTRY_VERIFY(label->height() >= label->sizeHint().height() && everyLineFits());
        const QStringList lines = label->text().split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(namesFile(lines[0], path));
        QCOMPARE(label->toolTip(), path);
        QVERIFY(lines[4].startsWith("CRC 0x"));
        const QRect inWindow(label->mapTo(window.get(), QPoint(0, 0)), label->size());
        QVERIFY(window->rect().contains(inWindow));
        // On the screen: five rows of text in the label's picture.
        QCOMPARE(textRows(label->grab().toImage()), 5);
    }

    // The window widens for an ordinary path, which then shows whole; a path too long for
    // the screen is elided in the middle, and the window stays on the screen.
    void pathShownWholeUnlessTooLong_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("whole");
        QTest::newRow("ordinary") << QStringList { "Downloads" } << true;
        QTest::newRow("longer than the screen")
            << QStringList { QString(140, 'a'), QString(140, 'b'), QString(140, 'c') } << false;
    }

    void pathShownWholeUnlessTooLong()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, whole);
        QTemporaryDir base(QDir::tempPath() + "/f");
        const QString folder = base.path() + "/" + folders.join('/');
        QVERIFY(QDir().mkpath(folder));
        const QString path = writeFileAt(folder + "/firmware_2024_07_17.bin", outcomeImage());
        createWindow();
        loadImage(path);

        auto *label = child<QLabel>("label");
        QTRY_VERIFY(label->height() >= label->sizeHint().height());
        QApplication::processEvents();
        const QString firstLine = label->text().split('\n').first();
        if (whole)
            QCOMPARE(firstLine, "fileName " + path);
        else
            QVERIFY2(namesFile(firstLine, path) && firstLine.contains(QChar(0x2026)), qPrintable(firstLine));
        const QFontMetrics metrics(label->font());
        QVERIFY2(
            metrics.horizontalAdvance(firstLine) <= label->contentsRect().width(), qPrintable(firstLine));
        QVERIFY(window->width() <= window->screen()->availableGeometry().width());
        QCOMPARE(textRows(label->grab().toImage()), 5);
    }

    // The instrument restarts after the last block and comes back as another port with its USB
    // identifiers: the window reopens it, reads the version and says the upgrade finished with
    // it, with the version before.
    void instrumentComingBackFinishesOnScreen()
    {
        auto instrument = std::make_unique<PtyInstrument>();
        // Time enough for the return on a busy machine: the return, not a time-out, ends it.
        UpgradeTimings timings;
        timings.returnMs = 20000;
        connectToInstrument(*instrument, timings);
        instrument->write(TestFrames::frame(hex("3713") + "20240301"));
        QTRY_COMPARE(window->windowTitle(), QString("Device Firmware Upgrade tool FW Version 20240301"));
        loadImage(writeFile("fw.bin", outcomeImage()));
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(nextAnswer(*instrument).left(5), hex("AABB113720"));
        play(*instrument, "blocks 0-9");
        instrument.reset();
        QTRY_COMPARE(status(), QString("Waiting for the instrument to restart…"));

        PtyInstrument after;
        QVERIFY(after.isValid());
        listedPorts = { instrumentPort(after.portPath()) };
        QCOMPARE(nextAnswer(after), hex("AABB05 371201 01B4"));
        QVERIFY(upgradeButtonsDisabled());
        after.write(TestFrames::frame(hex("3713") + "20240717"));
        QTRY_COMPARE(status(), QString("Upgrade finished: firmware 20240717"));
        QVERIFY(upgradeButtonsEnabled());
        QTRY_COMPARE(prompt->shown.last().kind, ScriptedPrompt::Information);
        QCOMPARE(prompt->shown.last().text,
            QString("Upgrade finished: the instrument restarted with firmware version 20240717.\n"
                    "Before the upgrade: 20240301"));
        QTRY_COMPARE(window->windowTitle(), QString("Device Firmware Upgrade tool FW Version 20240717"));
    }

    // Another program holds the port: the window says so instead of staying silent.
    void busyPortIsSaid()
    {
        PtyInstrument instrument;
        QVERIFY(instrument.isValid());
        const int holder = ::open(instrument.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        createWindow(instrument.portPath());
        QTRY_COMPARE(warnings().size(), 1);
        QCOMPARE(warnings().first().text,
            instrument.portPath()
                + " is in use by another program. Close it (HTZ-710 holds the port while it "
                  "is connected), then press \"Connect Device\".");
        QCOMPARE(status(), QString("Port not opened"));
        ::close(holder);
    }

    // The boot loader request is answered by nothing the window shows: it says what it sent.
    void bootLoaderRequestIsSaid()
    {
        createWindow();
        QTest::mouseClick(button("PB_backgrade"), Qt::LeftButton);
        QCOMPARE(prompt->shown.size(), 1);
        QCOMPARE(prompt->shown.first().text, QString("Connect the instrument first."));
        window.reset();

        PtyInstrument instrument;
        connectToInstrument(instrument);
        QTest::mouseClick(button("PB_backgrade"), Qt::LeftButton);
        QCOMPARE(nextAnswer(instrument), hex("AABB06 37100100 01B3"));
        QCOMPARE(status(), QString("Boot loader requested: open the image and press \"Upgrade\""));
    }

    void opensInTheMiddleOfTheScreen()
    {
        createWindow();
        const QPoint middle = window->screen()->availableGeometry().center();
        QVERIFY2((window->frameGeometry().center() - middle).manhattanLength() <= 4,
            qPrintable(QString("%1,%2")
                           .arg(window->frameGeometry().center().x())
                           .arg(window->frameGeometry().center().y())));
    }
};

QTEST_MAIN(TestFlashWindow)
#include "tst_flash_window.moc"
