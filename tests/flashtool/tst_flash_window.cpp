// The upgrade window: start-up, config.ini, loading an image, the state table
// and its reactions to the instrument, with the instrument played on a
// pseudo-terminal and every box answered by the test.
#include "dfumain.h"
#include "navbutton.h"
#include "ptyinstrument.h"
#include "scriptedprompt.h"
#include "serialhandle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <time.h>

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
    QList<PortEntry> listedPorts;

    QString configPath() const { return dir.filePath("config.ini"); }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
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

    void createWindow(const QString &forcedPort = QString())
    {
        DFUMainOptions options;
        options.configPath = configPath();
        options.listPorts = [this] { return listedPorts; };
        options.forcedPort = forcedPort;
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
        prompt->openFileAnswers << path;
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
    void connectToInstrument(PtyInstrument &instrument)
    {
        QVERIFY(instrument.isValid());
        createWindow(instrument.portPath());
        QTRY_COMPARE(button("PB_connect")->text(), QString("Disconnect"));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB05371401 01B6"));
        QCOMPARE(instrument.nextFrame(2000).value_or(QByteArray()), hex("AABB05371201 01B4"));
    }

private slots:
    void init()
    {
        QFile::remove(configPath());
        listedPorts.clear();
        prompt = std::make_unique<ScriptedPrompt>();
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
        // 330 x 195, or larger where the fonts need it: nothing is cut off.
        QVERIFY(window->width() >= 330 && window->height() >= 195);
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
        QCOMPARE(prompt->calls.size(), 1);
        QCOMPARE(prompt->calls[0].title, QString("open hex File"));
        QCOMPARE(prompt->calls[0].dir, QCoreApplication::applicationDirPath());
        QCOMPARE(prompt->calls[0].filter, QString("bin File(*.bin);;hex File(*.hex);;all file(*.*)"));
        const QStringList lines = child<QLabel>("label")->text().split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "fileName " + first);
        QCOMPARE(lines[2], QString("version %1").arg(ctimeVersion(first)));
        QCOMPARE(lines.mid(3), QStringList({ "len 9 Bytes", "CRC 0xCBF43926" }));
        QCOMPARE(status(), QString("device disconnected "));
        QVERIFY(readConfigFile().contains("path=" + QFile::encodeName(first)));

        // The next dialog starts at the last file; a second file replaces the first.
        const QString second = writeFile("abc.hex", "abc");
        loadImage(second);
        QCOMPARE(prompt->calls[1].dir, first);
        QVERIFY(child<QLabel>("label")->text().endsWith("len 3 Bytes\nCRC 0x352441C2"));
        QVERIFY(!child<QLabel>("label")->text().contains("fw.bin"));

        // Cancelling keeps the image and its lines.
        const QString before = child<QLabel>("label")->text();
        QTest::mouseClick(button("PB_openfile"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("label")->text(), before);
        QCOMPARE(status(), QString("device disconnected "));

        // A file that is gone is no image, but is still remembered.
        const QString missing = dir.filePath("gone.bin");
        loadImage(missing);
        QCOMPARE(child<QLabel>("label")->text(), "fileName " + missing + "\nlen 0 Bytes\nCRC 0x0");
        QCOMPARE(status(), QString("device disconnected No Firmware file"));
        QVERIFY(readConfigFile().contains("gone.bin"));
    }

    void upgradeWithoutImageAsksForOne()
    {
        createWindow();
        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QCOMPARE(prompt->calls.size(), 1);
        const ScriptedPrompt::Call note = prompt->calls[0];
        QCOMPARE(note.kind, QString("information"));
        QVERIFY(note.parent == nullptr);
        QCOMPARE(note.title, QString("Note"));
        QCOMPARE(note.text, QString("Please open upgrade Firmware file before upgrade"));
        QCOMPARE(note.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(note.defaultButton, QMessageBox::Yes);
        QVERIFY(upgradeButtonsEnabled());
    }

    void disconnectedReportReEnablesButtonsAtOnce()
    {
        createWindow();
        loadImage(writeFile("fw.bin", "123456789"));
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

        QTest::mouseClick(button("PB_downlaod"), Qt::LeftButton);
        QVERIFY(upgradeButtonsDisabled());
        // Disabled buttons are drawn grey; Connect stays usable and black.
        QCOMPARE(button("PB_downlaod")->getNormalTextColor(), QColor(160, 160, 160));
        QCOMPARE(button("PB_connect")->getNormalTextColor(), QColor(0, 0, 0));
        QByteArray request = hex("AABB11 3720 09000000 2639F4CB 01") + le32(ctimeVersion(path));
        const quint16 sum = plainByteSum(request);
        request += char(sum >> 8);
        request += char(sum & 0xFF);
        QCOMPARE(nextAnswer(instrument).toHex(' '), request.toHex(' '));

        // A block request: answered, progress shown.
        instrument.write(hex("AABB08 3731 0200 0400 01DB"));
        QCOMPARE(nextAnswer(instrument), hex("AABB07 3730 0200 39 020E"));
        QTRY_VERIFY(child<QProgressBar>("progressBar")->isVisible());
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 89);
        // The window's own block reply gives the same bytes.
        window->sendFileFrame(0, 4);
        QCOMPARE(nextAnswer(instrument), hex("AABB0A 3730 0000 31323334 02A0"));

        // Statuses other than 3 change nothing.
        for (const char *status : { "00", "01", "02", "04" })
            instrument.write(instrumentFrame(hex("3711") + hex(status) + "ABCDEF"));
        instrument.drain(50);
        waitTicks(2);
        QVERIFY(upgradeButtonsDisabled());
        QVERIFY(prompt->calls.size() == 1);

        instrument.write(instrumentFrame(hex("3713 56322E3100 585859")));
        QTRY_COMPARE(window->windowTitle(), titleBase + " FW Version V2.1");
        instrument.write(instrumentFrame(hex("3715 0123456789ABCDEFFEDCBA98")));
        QTRY_VERIFY(child<QLabel>("label_2")->isVisible());
        QCOMPARE(child<QLabel>("label_2")->text(), QString("Device UUID 0123456789ABCDEFFEDCBA98"));

        instrument.write(instrumentFrame(hex("3711 03 435243455252")));
        QTRY_COMPARE(prompt->calls.size(), 2);
        const ScriptedPrompt::Call warning = prompt->calls[1];
        QCOMPARE(warning.kind, QString("warning"));
        QVERIFY(warning.parent == nullptr);
        QCOMPARE(warning.title, QString("错误"));
        QCOMPARE(warning.text, QString("CRCERR固件校验错误"));
        QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(upgradeButtonsEnabled());
        QCOMPARE(button("PB_downlaod")->getNormalTextColor(), QColor(0, 0, 0));
        QCOMPARE(child<QProgressBar>("progressBar")->value(), 0);
        QCOMPARE(window->windowTitle(), titleBase + " FW Version V2.1");
    }

    void disconnectRestoresTheStartState()
    {
        PtyInstrument instrument;
        connectToInstrument(instrument);
        instrument.write(instrumentFrame(hex("3713 56322E31 00000000")));
        instrument.write(instrumentFrame(hex("3715 0123456789ABCDEFFEDCBA98")));
        QTRY_VERIFY(child<QLabel>("label_2")->isVisible());
        QCOMPARE(window->windowTitle(), titleBase + " FW Version V2.1");

        QTest::mouseClick(button("PB_connect"), Qt::LeftButton);
        QTRY_COMPARE(button("PB_connect")->text(), QString("Connect Device"));
        QCOMPARE(window->windowTitle(), titleBase);
        QVERIFY(!child<QLabel>("label_2")->isVisible());
        QVERIFY(button("PB_refresh")->isVisible());
        QCOMPARE(status(), QString("device disconnected No Firmware file"));
    }
};

QTEST_MAIN(TestFlashWindow)
#include "tst_flash_window.moc"
