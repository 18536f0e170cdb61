// The main window's device side against a pseudo-terminal on which the test
// plays the instrument: the connection guard and the connect button's
// failures, live readings, downloads and the range dialog, settings both
// ways, stored pictures, and the start of the firmware upgrade tool.
#include "codetables.h"
#include "datfile.h"
#include "devicefixture.h"
#include "mainwindowdriver.h"
#include "realdialogprompt.h"
#include "recordcodec.h"
#include "scriptedprompt.h"
#include "serialhandle.h"
#include "testframes.h"
#include "testpty.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using TestFrames::shortFrame;

namespace {

// Drives a real MainWindow against a pseudo-terminal (Pty) that plays the instrument: the test
// writes framed bytes to it and reads back, byte for byte, the requests the window sends. Each
// test slot builds its own window after init has made a fresh working directory and
// ScriptedPrompt; the boxes the window showed are read back from prompt->shown, and answers are
// queued in prompt->buttons and prompt->paths before the step that asks. Many tests begin with
// connectTo, which takes the settings request sent on connecting and answers it, so later reads
// see only the command under test. Because the window handles port data from its event loop, most
// checks after a write use QTRY_* or short waits.
const QString kConnectFirst = QStringLiteral("请先连接设备");
// Appended after the port-specific first line in the "denied" row of connectFailure; the status
// line keeps only the text before the first newline, so this part appears only in the box.
const QString kNoPermission = QStringLiteral("没有访问串口的权限，请按说明文件安装 udev 规则。");
// The identifiers in this text are the ones the "no device" row of connectFailure writes into
// config.ini, VID 1 and PID 1.
const QString kNoDevice
    = QStringLiteral("未找到仪器：没有 USB 标识为 0001:0001 的串口。请检查仪器是否已连接并开机。");
// Sent by the window on every connect and again after writing settings; tests also use its size to
// read exactly one such request from the pty.
const QByteArray kReadSettings = QByteArray::fromHex("aabb04304e01e7");
// Hardness, steel, D device, downwards, 5 impacts, HL, 960.0 / 170.0.
const QByteArray kDefaultSettings = QByteArray::fromHex("AABB12020001010105010100002580000006A402D2");

// Root opens any file whatever its mode. Without CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH in the effective set (of this thread only, which is the
// one that opens the port) the file's mode counts again; both come back at
// the end of the scope.
class FileAccessChecked
{
public:
    // Only the effective set is reduced; the permitted set keeps both capabilities, which is what
    // lets the destructor raise them again with capset.
    FileAccessChecked()
    {
        // If capget fails nothing is changed, and the destructor restores nothing.
        active = syscall(SYS_capget, &header, saved) == 0;
        if (!active)
            return;
        // Both 32-bit words are copied unchanged; CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH are
        // below 32, so only word 0 needs its bits cleared.
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // A failed capset leaves active false, so the saved set is not written back; the probe
        // open in connectFailure then succeeds and the row is skipped.
        active = syscall(SYS_capset, &header, reduced) == 0;
    }
    // Puts the saved sets back as the scope closes, before the test goes on to its checks.
    ~FileAccessChecked()
    {
        if (active)
            syscall(SYS_capset, &header, saved);
    }

private:
    // Version 3 of the interface; pid 0 names the calling thread, the only one whose capabilities
    // change.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    // Version 3 takes two data words; zeroed here and filled by capget in the constructor.
    __user_cap_data_struct saved[2] {};
    // True only once both capget and capset succeeded, which means there is a saved set to
    // restore.
    bool active = false;
};

// Some names are buttons and others labels, so a button is looked for first; any name that is no
// button is looked up as a QLabel through driver::widget.
QString text(const QWidget &window, const char *name)
{
    if (auto *button = window.findChild<QAbstractButton *>(QLatin1String(name)))
        return button->text();
    return driver::widget<QLabel>(window, name)->text();
}

// "pushButton_x" clicks the button, "menuName/i" triggers entry i of that menu.
void trigger(MainWindow &window, const QString &what)
{
    // "readDataMenu/1" splits into the menu's object name and the index 1; a name with no slash is
    // a single part and is clicked.
    const QStringList parts = what.split(QLatin1Char('/'));
    if (parts.size() == 1) {
        driver::click(window, qPrintable(what));
        return;
    }
    auto *menu = window.findChild<QMenu *>(parts.at(0));
    QVERIFY2(menu, qPrintable(parts.at(0)));
    // The index counts every action QMenu::actions returns, separators included; the action's
    // trigger runs its slot at once, before this returns.
    menu->actions().at(parts.at(1).toInt())->trigger();
}

// Connects and answers the settings request that comes with it, as the instrument does.
void connectTo(MainWindow &window, Pty &pty)
{
    // Points the window at the pty slave instead of searching for the instrument by its
    // identifiers.
    window.setPortOverride(QString::fromStdString(pty.slavePath()));
    driver::click(window, "pushButton_connect");
    // The settings request has to be the first thing the window sends after the click, or this
    // comparison fails.
    QCOMPARE(pty.read(kReadSettings.size()), kReadSettings);
    // Answering the request lets the window finish connecting; tests that go on to read or write
    // settings rely on this block having been applied.
    pty.write(kDefaultSettings);
    // Both labels change from the event loop after the answer is parsed, hence the retrying
    // comparisons.
    QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("已连接设备"));
    QTRY_COMPARE(text(window, "label"), QStringLiteral("已读取仪器设置"));
}

// A request the window sends on its own, from its event loop (asking again for records).
QByteArray readSentLater(Pty &pty, int size)
{
    // Bytes are collected across several short reads because the request can arrive in pieces,
    // e.g. 4 of 11 bytes and then the other 7.
    QByteArray sent;
    QElapsedTimer clock;
    clock.start();
    // Gives up after 5000 ms and returns what came, so the caller's comparison fails showing the
    // partial bytes instead of hanging.
    while (sent.size() < size && clock.elapsed() < 5000) {
        // Spins the event loop so the window gets the chance to send the request it prepares
        // there.
        QTest::qWait(5);
        sent += pty.read(size - sent.size(), 1);
    }
    return sent;
}

// The window's connection, to shorten its stall time where a test waits for one.
SerialHandle *connectionOf(MainWindow &window)
{
    // Returns the first SerialHandle child found; callers use it right after connectTo, when the
    // connection exists.
    return window.findChild<SerialHandle *>();
}

// Payload: '=', exactly six bytes of text, three zero bytes and the unit letter, 11 bytes in all,
// framed as type 0x01; liveFrame("  12.5", 'A') gives "=  12.5", three zeros and 'A'.
QByteArray liveFrame(const char *sixCharacters, char unitLetter)
{
    QByteArray data("=");
    // Takes six bytes whatever the string, so every caller passes a text of exactly six characters
    // padded with spaces.
    data.append(sixCharacters, 6);
    data.append(QByteArray(3, '\0'));
    data.append(unitLetter);
    return shortFrame(0x01, data);
}

// Big-endian 16-bit number: 300 gives 0x01 0x2C, 3 gives 0x00 0x03; bits above the low 16 are
// lost.
QByteArray number16(int number)
{
    QByteArray bytes;
    bytes.append(char(number >> 8));
    bytes.append(char(number & 0xff));
    return bytes;
}

// Record `number` of start..end, taken 2024-05-01 10:30, material 1, device 1,
// direction 1, unit 1, with the readings and limits as six-character texts.
QByteArray recordFrames(int start, int end, int number, const QList<QByteArray> &readings)
{
    // Header payload: '=', two zero bytes, then start, end and number as 16-bit values; for
    // recordFrames(1, 3, 1, ...) this gives 3D 00 00 00 01 00 03 00 01 and then the fixed bytes,
    // the same bytes as the report written literally in rangeDialog.
    QByteArray header("=");
    header += QByteArray(2, '\0') + number16(start) + number16(end) + number16(number);
    header += QByteArray::fromHex("1805010a1e01010100"
                                  "01");
    // Values payload: '=', the six-character readings back to back, then the fixed limit texts;
    // two readings give 1 + 12 + 18 = 31 bytes.
    QByteArray values("=");
    for (const QByteArray &reading : readings)
        values += reading;
    values += " 960.0 170.0 451.0";
    // Header frame (type 0x03) then values frame (type 0x04); tests send kRecordsEnd after the
    // last record they mean to deliver.
    return shortFrame(0x03, header) + shortFrame(0x04, values);
}

// Written after records, and as a whole answer, in the download tests; after it the window either
// finishes or asks again for what is missing.
const QByteArray kRecordsEnd = QByteArray::fromHex("aabb040300016c");

// Payload: byte 0x10, the state, the picture number as 16 bits and the size as 32 bits big-endian,
// framed as type 0x33; a size of 450 gives 00 00 01 C2.
QByteArray pictureHeader(quint8 state, int number, quint32 size)
{
    QByteArray data;
    data.append(char(0x10));
    data.append(char(state));
    data += number16(number);
    for (int shift : { 24, 16, 8, 0 })
        data.append(char((size >> shift) & 0xff));
    return shortFrame(0x33, data);
}

// Searching, found, then the BMP bytes in chunks of at most 200.
QByteArray pictureFrames(int number, const QByteArray &bmp)
{
    // The second header carries the BMP's full length, which the chunks that follow add up to.
    QByteArray frames = pictureHeader(1, number, 0) + pictureHeader(2, number, quint32(bmp.size()));
    // Each chunk is prefixed with 0x20; 450 bytes go out as 200, 200 and 50, since mid returns
    // only what is left for the last chunk.
    for (int at = 0; at < bmp.size(); at += 200)
        frames += shortFrame(0x33, QByteArray(1, char(0x20)) + bmp.mid(at, 200));
    return frames;
}

QByteArray bmpOf(const QColor &colour)
{
    // A 3 by 2 image in one colour; tests read pixel (1, 1), which lies inside it.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Tests compare saved files with a second call for the same colour, so the BMP writer's output
    // for one image has to stay the same from call to call.
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// Qt Test runs each private slot with init before and cleanup after it, and runs a slot once per
// row its _data function adds.
class TestMainWindowDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menusOnRightClick_data();
    void menusOnRightClick();
    void guardWithoutConnection_data();
    void guardWithoutConnection();
    void pictureBufferNeedsNoConnection();
    void connectFailure_data();
    void connectFailure();
    void connectAndDisconnect();
    void connectionLost();
    void connectAtStart();
    void liveReadings();
    void requests_data();
    void requests();
    void rangeDialog_data();
    void rangeDialog();
    void downloadAsksAgainForWhatIsMissing();
    void downloadThatEndsShort_data();
    void downloadThatEndsShort();
    void settingsBlock_data();
    void settingsBlock();
    void shortSettingsBlockChangesNothing();
    void writeSettings_data();
    void writeSettings();
    void writeSettingsNotTaken();
    void writeSendsOnlyAConsistentSet();
    void panelMenusFollowTheKindShown();
    void writeSettingsNeedsAKind();
    void writeSettingsTakesTheMaterialOfTheKind();
    void storedPictures_data();
    void storedPictures();
    void pictureFilesCannotBeCreated();
    void noPicturesOnDevice();
    void firmwareUpgrade_data();
    void firmwareUpgrade();
    void firmwareUpgradeDuringADownload_data();
    void firmwareUpgradeDuringADownload();
    void questionOutlivedByItsDownloadClosesItself();
    void closingDuringADownload_data();
    void closingDuringADownload();

private:
    // Fresh for each test, so files written by one test are not seen by the next.
    std::unique_ptr<device::WorkDir> workDir;
    // Made before the window, so boxes the window shows while being built are recorded too.
    std::unique_ptr<ScriptedPrompt> prompt;
    // Null until a test builds its window; some tests need it shown, others never show it.
    std::unique_ptr<MainWindow> window;
};

// The working directory is made and checked first, before the prompt and before any window a test
// builds.
void TestMainWindowDevice::init()
{
    workDir = std::make_unique<device::WorkDir>();
    QVERIFY(workDir->isValid());
    prompt = std::make_unique<ScriptedPrompt>();
}

// Destroys in reverse order of creation: the window first, while the prompt and directory it may
// use still exist.
void TestMainWindowDevice::cleanup()
{
    window.reset();
    prompt.reset();
    workDir.reset();
}

// The entries are compared in order with the popup's actions, so the list order matters.
void TestMainWindowDevice::menusOnRightClick_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("read data") << "pushButton_read_data"
                               << "readDataMenu" << QStringList { "读取全部数据", "从编号开始.." };
    QTest::newRow("read pictures") << "pushButton_read_pic"
                                   << "readPictureMenu"
                                   << QStringList { "读取全部图片", "从编号开始..", "图片缓冲区" };
}

// A click reads everything; the other ways open with the right mouse button.
void TestMainWindowDevice::menusOnRightClick()
{
    // The event carries the Mouse reason with the local and the global point, as a right click
    // would send them.
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    window = std::make_unique<MainWindow>();
    // Shown and exposed so that mapToGlobal gives real screen coordinates and the popup can become
    // visible.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *anchor = driver::widget<QWidget>(*window, qPrintable(button));
    auto *popup = driver::widget<QMenu>(*window, qPrintable(menu));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), anchor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(anchor, &event);
    // The popup's visibility is checked with retries, since the context menu may be shown from the
    // event loop.
    QTRY_VERIFY(popup->isVisible());
    QStringList texts;
    const QList<QAction *> actions = popup->actions();
    for (const QAction *action : actions)
        texts << action->text();
    QCOMPARE(texts, entries);
    // Hidden here so the popup is not left open when cleanup destroys the window; the check below
    // also proves that opening it showed no box.
    popup->hide();
    QVERIFY(prompt->shown.isEmpty());
}

// Every command that needs the port; the buffer entry, readPictureMenu/2, is left out since it
// works without one.
void TestMainWindowDevice::guardWithoutConnection_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("read data") << "pushButton_read_data";
    QTest::newRow("read all data") << "readDataMenu/0";
    QTest::newRow("read data from number") << "readDataMenu/1";
    QTest::newRow("read pictures") << "pushButton_read_pic";
    QTest::newRow("read all pictures") << "readPictureMenu/0";
    QTest::newRow("read pictures from number") << "readPictureMenu/1";
    QTest::newRow("read settings") << "pushButton_read_setting";
    QTest::newRow("write settings") << "pushButton_write_setting";
}

// One box, before anything else is asked or changed.
void TestMainWindowDevice::guardWithoutConnection()
{
    // No Pty exists and nothing is connected, so the guard is the only thing that can answer.
    QFETCH(QString, command);
    window = std::make_unique<MainWindow>();
    trigger(*window, command);
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown.at(0).title, QString());
    QCOMPARE(prompt->shown.at(0).text, kConnectFirst);
    // Tab 0 proves nothing moved first; the picture commands would otherwise switch to tab 3, as
    // the requests rows show.
    QCOMPARE(driver::widget<QTabWidget>(*window, "tabWidget_data")->currentIndex(), 0);
}

// The buffer entry transfers nothing: it shows the picture page, and says the
// buffer is empty only when that page was already shown.
void TestMainWindowDevice::pictureBufferNeedsNoConnection()
{
    // The first trigger only switches to the picture tab, index 3, and shows nothing.
    window = std::make_unique<MainWindow>();
    trigger(*window, QStringLiteral("readPictureMenu/2"));
    QCOMPARE(driver::widget<QTabWidget>(*window, "tabWidget_data")->currentIndex(), 3);
    QVERIFY(prompt->shown.isEmpty());
    // Triggered again with that tab already shown and an empty buffer, it shows the one box.
    trigger(*window, QStringLiteral("readPictureMenu/2"));
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).text, QStringLiteral("缓冲区没有数据，请先从设备上读取。"));

    const QList<QByteArray> pictures { bmpOf(Qt::red), bmpOf(Qt::blue) };
    // Two pictures numbered 4 and 8; the test fills the list itself, as a download would.
    window->setPictureBuffer(pictures, { 4, 8 });
    auto *list = driver::widget<QListWidget>(*window, "listWidget");
    list->addItems({ QStringLiteral("4"), QStringLiteral("8") });
    // Clicking pushButton_data moves off the picture tab, so the next trigger switches back again:
    // no second box, the first row is selected and its picture, the red one, is displayed.
    driver::click(*window, "pushButton_data");
    trigger(*window, QStringLiteral("readPictureMenu/2"));
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(list->currentRow(), 0);
    const QPixmap shown = driver::widget<QLabel>(*window, "label_screen_print")->pixmap(Qt::ReturnByValue);
    QCOMPARE(shown.toImage().pixelColor(0, 0), QColor(Qt::red));
}

// A message with %1 gets the port the row uses in place of it; the "no device" message names no
// port.
void TestMainWindowDevice::connectFailure_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("no instrument port") << "no device" << kNoDevice;
    // Never connected in this run: not "gone", not "again".
    QTest::newRow("port missing") << "missing"
                                  << QStringLiteral("仪器未连接：串口 %1 不存在。请连接仪器并开机。");
    QTest::newRow("no permission on the port")
        << "denied" << QStringLiteral("无法打开串口 %1。\n") + kNoPermission;
}

// The Pty is made in every row, so its slave path exists even where the row points elsewhere.
void TestMainWindowDevice::connectFailure()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    Pty pty;
    const QString ptyPath = QString::fromStdString(pty.slavePath());
    // Written before the window is built; no port on the system carries these identifiers.
    if (failure == "no device") {
        // No port of the system has these identifiers.
        QSettings ini(QStringLiteral("config.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PIDVID/VID"), 1);
        ini.setValue(QStringLiteral("PIDVID/PID"), 1);
    }
    window = std::make_unique<MainWindow>();
    // A path inside the working directory that is never created.
    if (failure == "missing")
        window->setPortOverride(workDir->path() + QStringLiteral("/ttyACM9"));
    if (failure == "denied") {
        // Mode 0 on the slave, so only a process allowed to pass file permissions can open it.
        QCOMPARE(::chmod(pty.slavePath().c_str(), 0), 0);
        window->setPortOverride(ptyPath);
    }
    {
        // The probe open and the click run with the thread's DAC capabilities dropped; they come
        // back at the closing brace, before any check.
        FileAccessChecked checked;
        if (failure == "denied") {
            // Probe the same open the window would make; if it still succeeds, EACCES cannot be
            // produced here, so the row is skipped rather than failed.
            const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
            if (fd >= 0) {
                ::close(fd);
                QSKIP("this process may open a file of mode 000; EACCES cannot be produced");
            }
            QCOMPARE(errno, EACCES);
        }
        // Clicked inside the scope so the window's own open is made without the dropped
        // capabilities.
        driver::click(*window, "pushButton_connect");
    }
    // The port the message must name: the missing file for that row, the pty slave otherwise.
    const QString port = failure == "missing" ? workDir->path() + QStringLiteral("/ttyACM9") : ptyPath;
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown.at(0).title, QString());
    // Only the one box, and the port filled in only where the message has a placeholder.
    QCOMPARE(prompt->shown.at(0).text, message.contains("%1") ? message.arg(port) : message);
    // The status line keeps the cause once the box is gone.
    QCOMPARE(text(*window, "label"), prompt->shown.at(0).text.section('\n', 0, 0));
    // After a short wait the window must still be unconnected, with the button offering to
    // connect: the failed attempt left nothing open.
    QTest::qWait(60);
    QCOMPARE(text(*window, "label_COMinfo"), QStringLiteral("未连接设备"));
    QCOMPARE(text(*window, "pushButton_connect"), QStringLiteral("连接"));
}

// Connecting asks for the settings; the label and button follow the port;
// a click while connected only disconnects.
void TestMainWindowDevice::connectAndDisconnect()
{
    Pty pty;
    window = std::make_unique<MainWindow>();
    // The button's text before the first click, for comparison with the text once connected.
    QCOMPARE(text(*window, "pushButton_connect"), QStringLiteral("连接"));
    connectTo(*window, pty);
    QTRY_COMPARE(text(*window, "pushButton_connect"), QStringLiteral("断开连接"));

    // The second click disconnects: nothing is sent within 200 ms and no box appears.
    driver::click(*window, "pushButton_connect");
    QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("未连接设备"));
    QCOMPARE(text(*window, "pushButton_connect"), QStringLiteral("连接"));
    QCOMPARE(pty.read(1, 200), QByteArray());
    QVERIFY(prompt->shown.isEmpty());

    // The third click connects again, which sends the settings request once more; it is left
    // unanswered, since only the status label is checked.
    driver::click(*window, "pushButton_connect");
    QCOMPARE(pty.read(kReadSettings.size()), kReadSettings);
    QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("已连接设备"));
}

// The instrument goes away while nothing runs: the status line says so.
void TestMainWindowDevice::connectionLost()
{
    // Held by pointer so it can be destroyed in the middle of the test while the window still has
    // the port open.
    auto pty = std::make_unique<Pty>();
    window = std::make_unique<MainWindow>();
    connectTo(*window, *pty);
    // Destroying the pty takes the port away from the window with no request running.
    pty.reset();
    QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("未连接设备"));
    QCOMPARE(text(*window, "label"), QStringLiteral("仪器已断开连接"));
    QVERIFY(prompt->shown.isEmpty());
}

// A port named on the command line is connected at start; asked again while
// connected, the window stays connected (a click would disconnect).
void TestMainWindowDevice::connectAtStart()
{
    // The port override stands in for a port given on the command line.
    Pty pty;
    window = std::make_unique<MainWindow>();
    window->setPortOverride(QString::fromStdString(pty.slavePath()));
    window->connectAtStart();
    QCOMPARE(pty.read(kReadSettings.size()), kReadSettings);
    QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("已连接设备"));

    // A second call while connected changes nothing: the label stays, nothing is sent within 200
    // ms and no box appears.
    window->connectAtStart();
    QTest::qWait(100);
    QCOMPARE(text(*window, "label_COMinfo"), QStringLiteral("已连接设备"));
    QCOMPARE(pty.read(1, 200), QByteArray());
    QVERIFY(prompt->shown.isEmpty());
}

// Readings pushed by the instrument go into the measurement made for them, and go
// on there while an archive is selected; one of another unit starts a
// measurement of its own, which does not take the selection.
void TestMainWindowDevice::liveReadings()
{
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    auto *table = driver::widget<QTableWidget>(*window, "tableWidget");
    // Read again on every call, so each check sees the current state of measurement 0 of archive
    // 0.
    const auto readings = [this] { return window->archiveList().at(0).measurements.at(0).readings; };

    // The first pushed reading creates measurement 0 of archive 0 and lands in it.
    pty.write(liveFrame("  12.5", 'A'));
    QTRY_COMPARE(readings().size(), 1);
    // The table is redrawn with the next screen frame.
    QTRY_VERIFY(table->item(0, 2));
    // Column 2 shows the value with the unit that letter 'A' gives, here "12.5HL".
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("12.5HL"));
    QVERIFY(readings().at(0).valid);

    // Selecting the archive alone gives position "null"; the next reading still goes into
    // measurement 0, starts no new measurement and leaves that selection as it was.
    driver::selectItem(*window, 0);
    QCOMPARE(driver::currentPosition(*window), QStringLiteral("null"));
    pty.write(liveFrame("  99.0", 'A'));
    QTRY_COMPARE(readings().size(), 2);
    QCOMPARE(readings().at(1).value, 99.0f);
    QCOMPARE(window->archiveList().at(0).measurements.size(), 1);
    QCOMPARE(driver::currentPosition(*window), QStringLiteral("null"));
    // Now measurement 0 of archive 0 is selected, so the table shows the measurement that receives
    // the next readings.
    driver::selectItem(*window, 0, 0);
    // A dashed reading is stored but marked not valid with dashFlag set; the wait and second count
    // check show it was stored once.
    pty.write(liveFrame(" -----", 'A'));
    QTRY_COMPARE(readings().size(), 3);
    QTest::qWait(50);
    QCOMPARE(readings().size(), 3);
    QVERIFY(!readings().at(2).valid);
    QVERIFY(readings().at(2).dashFlag);
    // Three readings plus 64 further rows; the same count after the 'B' reading shows the table
    // still shows measurement 0.
    QTRY_COMPARE(table->rowCount(), 3 + 64);

    // A reading of another unit (HRC) starts a measurement of its own.
    pty.write(liveFrame("  45.5", 'B'));
    // Letter 'B' gives unit 2, which goes into a new measurement 1 instead of measurement 0.
    QTRY_COMPARE(window->archiveList().at(0).measurements.size(), 2);
    const QList<MeasureData_T> other = window->archiveList().at(0).measurements.at(1).readings;
    QCOMPARE(other.size(), 1);
    QCOMPARE(other.at(0).unit, 2);
    QCOMPARE(readings().size(), 3);
    QCOMPARE(driver::currentPosition(*window), QStringLiteral("0/0"));
    QCOMPARE(table->rowCount(), 3 + 64);
}

void TestMainWindowDevice::requests_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("page");
    // NoButton marks rows that expect no question, so nothing is queued for them.
    const int none = QMessageBox::NoButton;
    QTest::newRow("read data") << "pushButton_read_data" << none << QByteArray::fromHex("aabb05310101019d")
                               << 0;
    QTest::newRow("read all data") << "readDataMenu/0" << none << QByteArray::fromHex("aabb05310101019d")
                                   << 0;
    QTest::newRow("read data from number")
        << "readDataMenu/1" << none << QByteArray::fromHex("aabb05310102019e") << 0;
    QTest::newRow("read pictures, yes")
        << "pushButton_read_pic" << int(QMessageBox::Yes) << QByteArray::fromHex("aabb05330101019f") << 3;
    // Answering No to the picture question sends nothing and leaves the tab at 0.
    QTest::newRow("read pictures, no") << "pushButton_read_pic" << int(QMessageBox::No) << QByteArray() << 0;
    QTest::newRow("read all pictures")
        << "readPictureMenu/0" << int(QMessageBox::Yes) << QByteArray::fromHex("aabb05330101019f") << 3;
    QTest::newRow("read pictures from number")
        << "readPictureMenu/1" << none << QByteArray::fromHex("aabb0533010201a0") << 3;
    QTest::newRow("read settings") << "pushButton_read_setting" << none << kReadSettings << 0;
}

void TestMainWindowDevice::requests()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QByteArray, sent);
    QFETCH(int, page);
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // Only rows whose command asks a question get an answer queued.
    if (answer != QMessageBox::NoButton)
        prompt->buttons.enqueue(QMessageBox::StandardButton(answer));

    trigger(*window, command);
    // Exactly the expected request within 1000 ms, then nothing more within 100 ms: one command,
    // no extra bytes.
    QCOMPARE(pty.read(sent.size(), 1000), sent);
    QCOMPARE(pty.read(1, 100), QByteArray());
    QCOMPARE(driver::widget<QTabWidget>(*window, "tabWidget_data")->currentIndex(), page);
    // One box for rows that queued an answer, none otherwise; the box that comes is the picture
    // read's question.
    QCOMPARE(prompt->shown.size(), answer != QMessageBox::NoButton ? 1 : 0);
    if (!prompt->shown.isEmpty()) {
        QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Question);
        QCOMPARE(
            prompt->shown.at(0).text, QStringLiteral("从设备读取图片，可能需要比较长的等待时间，是否继续？"));
    }
}

// request is what the "from number" entry sends first; rangeRequest is what OK sends once the
// start has been changed to 2 and the end left at 3.
void TestMainWindowDevice::rangeDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("rangeRequest");
    QTest::newRow("records") << "readDataMenu/1" << QByteArray::fromHex("aabb05310102019e")
                             << QByteArray::fromHex("aabb0831020002000301a5");
    QTest::newRow("pictures") << "readPictureMenu/1" << QByteArray::fromHex("aabb0533010201a0")
                              << QByteArray::fromHex("aabb0833020002000301a7");
}

// A number report within the stall time of the request opens the range window;
// its OK asks for the chosen range. A report that comes later opens nothing.
void TestMainWindowDevice::rangeDialog()
{
    // The same report answers the records and the pictures rows.
    QFETCH(QString, command);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, rangeRequest);
    // Record 1 of 1..3 (start 1, end 3).
    const QByteArray report
        = QByteArray::fromHex("AA BB 16 03 3D 00 00 00 01 00 03 00 01 18 05 01 0A 1E 01 01 01 00 01 02 0A");
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    const auto rangeWindow
        = [this] { return window->findChild<QWidget *>(QStringLiteral("readRangeWindow")); };

    trigger(*window, command);
    QCOMPARE(pty.read(request.size()), request);
    pty.write(report);
    // The range window is created when the report comes; it is a top-level, application-modal
    // window with its own title.
    QTRY_VERIFY(rangeWindow() && rangeWindow()->isVisible());
    QVERIFY(rangeWindow()->isWindow());
    QCOMPARE(rangeWindow()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(rangeWindow()->windowTitle(), QStringLiteral("读取数据"));
    // spinBox_2 holds the start and spinBox the end; both are filled from the report, and the
    // end's maximum, 3, is its last number.
    auto *start = driver::widget<QSpinBox>(*rangeWindow(), "spinBox_2");
    auto *end = driver::widget<QSpinBox>(*rangeWindow(), "spinBox");
    QCOMPARE(start->value(), 1);
    QCOMPARE(end->value(), 3);
    QCOMPARE(end->maximum(), 3);
    start->setValue(2);
    // OK sends the range request alone; the range window is then destroyed, not just hidden, since
    // findChild no longer finds it.
    driver::click(*rangeWindow(), "pushButton");
    QCOMPARE(pty.read(rangeRequest.size()), rangeRequest);
    QCOMPARE(pty.read(1, 100), QByteArray());
    QTRY_VERIFY(!rangeWindow());

    // A 200 ms stall time makes the second request expire quickly; the status line gives it in
    // seconds, 200 ms as "0.2".
    window->findChild<SerialHandle *>()->setStallTimeout(200);
    trigger(*window, command);
    QCOMPARE(pty.read(request.size()), request);
    QTRY_COMPARE(text(*window, "label"), QStringLiteral("仪器 0.2 秒内没有报告存储的编号范围"));
    // The report arrives after the request has expired; 250 ms later no range window and no box
    // exist.
    pty.write(report);
    QTest::qWait(250);
    QVERIFY(!rangeWindow());
    QVERIFY(prompt->shown.isEmpty());
}

// Records pushed without a request are dropped. Then the worked example, record 1 of 1..3:
// the window asks for 2 and 3 again, and the archive it adds holds all three, selected.
void TestMainWindowDevice::downloadAsksAgainForWhatIsMissing()
{
    // The same bytes as the report in rangeDialog: record 1 of 1..3.
    const QByteArray header
        = QByteArray::fromHex("AA BB 16 03 3D 00 00 00 01 00 03 00 01 18 05 01 0A 1E 01 01 01 00 01 02 0A");
    // A values frame written by hand: readings 450.0 and 452.0, then the same limit texts
    // recordFrames uses.
    const QByteArray values = QByteArray::fromHex("AA BB 22 04 3D")
        + QByteArray(" 450.0 452.0 960.0 170.0 451.0") + QByteArray::fromHex("07 43");
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // Records 7 of 7..9 and the end frame arrive with no request running; the archive count stays
    // at 1.
    pty.write(recordFrames(7, 9, 7, { " 300.0" }) + kRecordsEnd);
    QTest::qWait(100);
    QCOMPARE(window->archiveList().size(), 1);
    // Selecting the new archive's measurement puts that measurement's settings in the panel.
    driver::selectItem(*window, 0);
    driver::selectItem(*window, 0, 0);
    QCOMPARE(text(*window, "label_settings_source"), QStringLiteral("设置栏显示的是测量“新建测量”的设置"));

    // While the download runs both read buttons are disabled.
    driver::click(*window, "pushButton_read_data");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05310101019d"));
    QVERIFY(!driver::widget<QWidget>(*window, "pushButton_read_data")->isEnabled());
    QVERIFY(!driver::widget<QWidget>(*window, "pushButton_read_pic")->isEnabled());
    pty.write(header + values);
    // After record 1 both the status line and the screen label show progress as 1 of 3.
    QTRY_COMPARE(text(*window, "label"), QStringLiteral("正在读取第1/3条数据"));
    QCOMPARE(text(*window, "label_screen_print"), QStringLiteral("正在读取第1/3条数据"));
    // The end frame after only record 1: the window asks again, from its event loop, for 2 to 3,
    // hence readSentLater instead of a direct read.
    pty.write(kRecordsEnd);
    QCOMPARE(readSentLater(pty, 11), QByteArray::fromHex("aabb0831020002000301a5"));
    // Records 2 and 3 and an end frame answer the second request; only then is the archive added.
    pty.write(recordFrames(2, 3, 2, { " 400.0" }) + recordFrames(2, 3, 3, { " 500.0" }) + kRecordsEnd);
    QTRY_COMPARE(window->archiveList().size(), 2);
    // The tree lists the default archive with its measurement, then the downloaded one with
    // measurements 1, 2 and 3.
    QCOMPARE(driver::treeText(*window), QStringLiteral("新建档案[新建测量]|从设备上传2024-05-01[1,2,3]"));
    QCOMPARE(text(*window, "label"), QStringLiteral("已读取 3 条记录"));
    QCOMPARE(text(*window, "label_screen_print").trimmed(), QString());
    // The new archive, at index 1, is selected and the panel shows the instrument's settings.
    QCOMPARE(driver::selectedPosition(*window), QStringLiteral("1"));
    // The panel follows the selection to the archive: the instrument's settings.
    QVERIFY2(text(*window, "label_settings_source").startsWith(QStringLiteral("设置栏显示的是仪器的设置")),
        qPrintable(text(*window, "label_settings_source")));
    QVERIFY(driver::widget<QWidget>(*window, "pushButton_read_data")->isEnabled());
    QVERIFY(driver::widget<QWidget>(*window, "pushButton_read_pic")->isEnabled());
    // The short wait shows no box comes later for a download that completed.
    QTest::qWait(50);
    QVERIFY(prompt->shown.isEmpty());

    // Record 1's two readings show without their zero tenths, "450HL" and "452HL"; the third row
    // stays empty.
    driver::selectItem(*window, 1, 0);
    auto *table = driver::widget<QTableWidget>(*window, "tableWidget");
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("450HL"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("452HL"));
    QVERIFY(!table->item(2, 2) || table->item(2, 2)->text().isEmpty());
    QCOMPARE(text(*window, "pushButton_max"), QStringLiteral("452\n最大值"));
    // The limits come from the values frame of record 1.
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Hi")->value(), 960.0);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Low")->value(), 170.0);
}

void TestMainWindowDevice::downloadThatEndsShort_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box"); // empty: none
    // Appended to the warning whenever the download ends short on its own; the archive keeps what
    // came under a name marked incomplete.
    const QString kept = QStringLiteral("\n读取到的记录保存在档案“从设备上传2024-05-01（不完整）”中。");
    QTest::newRow("record 2 never comes whole")
        << "missing" << QStringLiteral("已读取 2/3 条记录，缺少编号 2")
        << QStringLiteral("已读取 2/3 条记录，缺少编号 2") + kept;
    QTest::newRow("instrument unplugged")
        << "unplugged" << QStringLiteral("已读取 1/3 条记录，仪器已断开连接，缺少编号 2-3")
        << QStringLiteral("已读取 1/3 条记录，仪器已断开连接，缺少编号 2-3") + kept;
    QTest::newRow("instrument stops answering")
        << "silent" << QStringLiteral("已读取 1/3 条记录，仪器停止了回应，缺少编号 2-3")
        << QStringLiteral("已读取 1/3 条记录，仪器停止了回应，缺少编号 2-3") + kept;
    // A disconnect by the user ends the download with only the status line; the box column is
    // empty, which means no box.
    QTest::newRow("user disconnects")
        << "disconnect" << QStringLiteral("读取已取消，已读取 1/3 条记录，缺少编号 2-3") << QString();
}

// What did arrive is kept, marked, and the user is told once what is missing and why.
void TestMainWindowDevice::downloadThatEndsShort()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(QString, box);
    auto pty = std::make_unique<Pty>();
    window = std::make_unique<MainWindow>();
    connectTo(*window, *pty);
    // 300 ms lets the "silent" row, where nothing more is written, end within the wait below.
    connectionOf(*window)->setStallTimeout(300);
    driver::click(*window, "pushButton_read_data");
    QCOMPARE(pty->read(8), QByteArray::fromHex("aabb05310101019d"));
    // Record 1 of 1..3 arrives; what follows depends on the row.
    pty->write(recordFrames(1, 3, 1, { " 300.0" }));
    QTRY_COMPARE(text(*window, "label"), QStringLiteral("正在读取第1/3条数据"));
    if (fault == "missing") {
        // Record 3 and the end frame arrive, so only number 2 is missing; the status then reads 2
        // of 3.
        pty->write(recordFrames(1, 3, 3, { " 320.0" }) + kRecordsEnd);
        // Asked again three times; each answer comes back empty of record 2 and damaged.
        for (int round = 0; round < 3; ++round) {
            // Each round the window asks for the one missing number with the same request and gets
            // an answer without record 2; after the third it gives up.
            QCOMPARE(readSentLater(*pty, 11), QByteArray::fromHex("aabb0831020002000201a4"));
            pty->write(QByteArray::fromHex("aabb0403000100") + kRecordsEnd);
        }
    } else if (fault == "unplugged") {
        // Destroying the pty unplugs the instrument while the download waits for record 2.
        pty.reset();
    } else if (fault == "disconnect") {
        // A click while connected disconnects, which cancels the download.
        driver::click(*window, "pushButton_connect");
    }
    // Up to 5000 ms, enough for the stall timeouts and the three repeated requests.
    QTRY_COMPARE_WITH_TIMEOUT(window->archiveList().size(), 2, 5000);
    QTRY_COMPARE(text(*window, "label"), status);
    // The archive holding what arrived is added with the marker at the end of its name.
    QVERIFY(window->archiveList().at(1).name.endsWith(QStringLiteral("（不完整）")));
    if (box.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(prompt->shown.isEmpty());
    } else {
        // The row's box is a warning of the status line plus the sentence naming the kept archive.
        QTRY_COMPARE(prompt->shown.size(), 1);
        QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Warning);
        QCOMPARE(prompt->shown.at(0).text, box);
    }
    // The read button is enabled again and the screen label emptied whatever ended the download.
    QVERIFY(driver::widget<QWidget>(*window, "pushButton_read_data")->isEnabled());
    QCOMPARE(text(*window, "label_screen_print").trimmed(), QString());
}

void TestMainWindowDevice::settingsBlock_data()
{
    QTest::addColumn<QByteArray>("block");
    // Texts expected on the five buttons, in the order of names in settingsBlock.
    QTest::addColumn<QStringList>("buttons"); // kind, material, device, direction, unit
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("lower");
    QTest::newRow("hardness, HL 650.0")
        << QByteArray::fromHex("000201030701010000196400000bb8")
        << QStringList { "硬度制", "合金工具钢", "D型探头", "水平", "HL" } << 7 << 650.0 << 300.0;
    QTest::newRow("strength 2700") << QByteArray::fromHex("0003020510070200000a8c000002bc")
                                   << QStringList { "强度制", "铬钒钢", "DC型探头", "上", "σb" } << 16
                                   << 2700.0 << 700.0;
    QTest::newRow("codes outside the tables")
        << QByteArray::fromHex("000b09090502010000012c000000c8")
        << QStringList { "硬度制", "钢和铸钢", "D型探头", "下", "HRC" } << 5 << 30.0 << 20.0;
    // Same limits as a row with zero high bytes, which shows the high bytes play no part in the
    // limit shown.
    QTest::newRow("upper limit's high bytes unused")
        << QByteArray::fromHex("00 01 01 01 05 01 01 12 34 19 64 00 00 06 a4")
        << QStringList { "硬度制", "钢和铸钢", "D型探头", "下", "HL" } << 5 << 650.0 << 170.0;
}

// What the instrument reports shows in the panel and becomes the settings
// shown while an archive is selected.
void TestMainWindowDevice::settingsBlock()
{
    // The block goes straight to handleUpdateSetting, without a frame or a port.
    QFETCH(QByteArray, block);
    QFETCH(QStringList, buttons);
    QFETCH(int, count);
    QFETCH(double, upper);
    QFETCH(double, lower);
    window = std::make_unique<MainWindow>();
    const char *names[] = { "pushButton_hardrank_type", "pushButton_material_type", "pushButton_impact_dev",
        "pushButton_impact_direction", "pushButton_hardrank_unit" };
    // Set to 1 first so the check below proves the block set the count.
    driver::widget<QSpinBox>(*window, "spinBox_times")->setValue(1);

    window->handleUpdateSetting(block);
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(text(*window, names[i]), buttons.at(i));
    QCOMPARE(driver::widget<QSpinBox>(*window, "spinBox_times")->value(), count);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Hi")->value(), upper);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Low")->value(), lower);

    // Selecting archive 0 shows the block's limits and unit again: the block became the settings
    // shown for an archive.
    driver::selectItem(*window, 0);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Hi")->value(), upper);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Low")->value(), lower);
    QCOMPARE(text(*window, "pushButton_hardrank_unit"), buttons.at(4));
}

void TestMainWindowDevice::shortSettingsBlockChangesNothing()
{
    // Values taken before the call, to show the call changes none of them.
    window = std::make_unique<MainWindow>();
    const QString kind = text(*window, "pushButton_hardrank_type");
    const double upper = driver::widget<QDoubleSpinBox>(*window, "SpinBox_Hi")->value();
    const int count = driver::widget<QSpinBox>(*window, "spinBox_times")->value();
    // 13 bytes where every full block in these tests has 15; the kind, count and upper limit stay
    // as they were.
    window->handleUpdateSetting(QByteArray::fromHex("0002010307010100001964000b"));
    QCOMPARE(text(*window, "pushButton_hardrank_type"), kind);
    QCOMPARE(driver::widget<QSpinBox>(*window, "spinBox_times")->value(), count);
    QCOMPARE(driver::widget<QDoubleSpinBox>(*window, "SpinBox_Hi")->value(), upper);
}

void TestMainWindowDevice::writeSettings_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("clearDirection");
    QTest::addColumn<QStringList>("payloads");
    // Each payload starts with the command byte 30, then the byte naming the setting, then its
    // value; the limits carry four value bytes.
    QTest::newRow("hardness") << QByteArray::fromHex("000201030701010000196400000bb8") << false
                              << QStringList { "300601", "300102", "300303", "300407", "300501",
                                     "3007 0000 1964", "3008 0000 0bb8" };
    QTest::newRow("strength") << QByteArray::fromHex("0003020510070200000a8c000002bc") << false
                              << QStringList { "300602", "300203", "300305", "300410", "300507",
                                     "3007 0000 0a8c", "3008 0000 02bc" };
    // Same block as the hardness row; only the third payload of that row is missing, the one left
    // out once the direction shows no value.
    QTest::newRow("no direction") << QByteArray::fromHex("000201030701010000196400000bb8") << true
                                  << QStringList { "300601", "300102", "300407", "300501", "3007 0000 1964",
                                         "3008 0000 0bb8" };
}

// Settings read from the instrument go back as they came, one command each.
void TestMainWindowDevice::writeSettings()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, clearDirection);
    QFETCH(QStringList, payloads);
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // Sent as a type-0x02 frame; the wait below for the count, byte 4 of the block, shows the
    // block was applied.
    pty.write(shortFrame(0x02, block));
    QTRY_COMPARE(driver::widget<QSpinBox>(*window, "spinBox_times")->value(), int(quint8(block.at(4))));
    // The placeholder text leaves the direction without a value.
    if (clearDirection)
        driver::widget<QAbstractButton>(*window, "pushButton_impact_direction")
            ->setText(QStringLiteral("请选择"));

    driver::click(*window, "pushButton_write_setting");
    QByteArray expected;
    for (QString payload : payloads)
        expected += shortFrame(0x30, QByteArray::fromHex(payload.remove(' ').mid(2).toLatin1()));
    // Then the settings are read back, to see whether the instrument took them.
    expected += kReadSettings;
    // Compared as hex so a mismatch shows readable bytes; then nothing more within 100 ms.
    QCOMPARE(pty.read(expected.size()).toHex(), expected.toHex());
    QCOMPARE(pty.read(1, 100), QByteArray());
    // The read-back is answered with the block sent, so the instrument took everything written;
    // only the skipped direction is reported.
    pty.write(shortFrame(0x02, block));
    QTRY_COMPARE(text(*window, "label"),
        clearDirection ? QStringLiteral("这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）：冲击方向")
                       : QStringLiteral("设置已写入仪器"));
}

// Hardness shown with a strength material and σb (its limits beyond σb's range): only
// the kind and what goes with it are written; the material, the unit and the limits
// are not, and the box names each, beside what the instrument did not take.
void TestMainWindowDevice::writeSendsOnlyAConsistentSet()
{
    const QByteArray block = QByteArray::fromHex("000201030701010000196400000bb8"); // HL 650 to 300
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    pty.write(shortFrame(0x02, block));
    QTRY_COMPARE(driver::widget<QSpinBox>(*window, "spinBox_times")->value(), 7);
    // After this the kind button still shows hardness and the unit button shows σb.
    window->handleSettingsMenu(2, 1); // 铬钢 of the strength materials, σb with it
    QCOMPARE(text(*window, "pushButton_hardrank_type").trimmed(), QStringLiteral("硬度制"));
    QCOMPARE(text(*window, "pushButton_hardrank_unit"), QStringLiteral("σb"));

    driver::click(*window, "pushButton_write_setting");
    QByteArray expected;
    // Three commands and the read-back: the material, unit and limit commands are not sent.
    for (const char *payload : { "0601", "0303", "0407" })
        expected += shortFrame(0x30, QByteArray::fromHex(payload));
    expected += kReadSettings;
    QCOMPARE(pty.read(expected.size()).toHex(), expected.toHex());
    QCOMPARE(pty.read(1, 100), QByteArray());
    pty.write(shortFrame(0x02, QByteArray::fromHex("000201030701020000196400000bb8"))); // kind 2 came back
    const QString box = QStringLiteral("这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）："
                                       "测量材料、单位、阈值上限、阈值下限\n仪器没有接受这些设置：硬度/强度");
    // One box, listing the settings not written and then, after a newline, the kind the instrument
    // did not take.
    QTRY_COMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).text, box);
}

// Changing the kind, then selecting a measurement again: its kind's menus come back
// with it (the strength materials stayed on the material button of a hardness kind).
void TestMainWindowDevice::panelMenusFollowTheKindShown()
{
    window = std::make_unique<MainWindow>();
    // An archive with one hardness measurement, encoded as a download would be and added at index
    // 1.
    Archive_T archive;
    Measurement_T hardness;
    hardness.scaleKind = 1;
    hardness.material = 3; // 不锈钢: HL, HRB, HV, HB
    hardness.unit = 5;
    archive.measurements = { hardness };
    window->handleReadFromDev(encodeArchive(archive));
    driver::selectItem(*window, 1, 0);
    // Switches the panel to the strength kind while measurement 0 of archive 1 is selected.
    window->handleSettingsMenu(0, 1); // 强度制
    // Selecting the archive and then the measurement again makes the panel show the measurement's
    // kind.
    driver::selectItem(*window, 1);
    driver::selectItem(*window, 1, 0);

    // The texts of a button's menu, empty when the button has no menu.
    const auto entries = [this](const char *button) {
        QStringList texts;
        if (QMenu *menu = driver::widget<QPushButton>(*window, button)->menu()) {
            for (QAction *action : menu->actions())
                texts << action->text();
        }
        return texts;
    };
    QCOMPARE(entries("pushButton_material_type"), CodeTables().hardnessMaterials());
    // The units offered are the measurement material's units, as listed next to its code above.
    QCOMPARE(entries("pushButton_hardrank_unit"), QStringList({ "HL", "HRB", "HV", "HB" }));
}

// The read-back differs where the instrument did not take a setting: it says which, once.
void TestMainWindowDevice::writeSettingsNotTaken()
{
    const QByteArray block = QByteArray::fromHex("000201030701010000196400000bb8");
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    pty.write(shortFrame(0x02, block));
    QTRY_COMPARE(driver::widget<QSpinBox>(*window, "spinBox_times")->value(), 7);
    // The instrument has reported 7; the panel now says 9.
    driver::widget<QSpinBox>(*window, "spinBox_times")->setValue(9);
    driver::click(*window, "pushButton_write_setting");
    // Seven writes, then the read-back request.
    QVERIFY(pty.read(5 * 8 + 2 * 11 + 7).endsWith(kReadSettings));
    // The read-back still reports 7, so only the impact count was not taken.
    pty.write(shortFrame(0x02, block));
    const QString notTaken = QStringLiteral("仪器没有接受这些设置：冲击次数");
    QTRY_COMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).text, notTaken);
    // The status line shows the same text as the box.
    QCOMPARE(text(*window, "label"), notTaken);
}

// With no scale kind the limits would go out as 0 and wipe the instrument's thresholds.
void TestMainWindowDevice::writeSettingsNeedsAKind()
{
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // The placeholder leaves no kind; clicking then sends nothing within 200 ms and shows one box.
    driver::widget<QAbstractButton>(*window, "pushButton_hardrank_type")->setText(QStringLiteral("请选择"));
    driver::click(*window, "pushButton_write_setting");
    QCOMPARE(pty.read(1, 200), QByteArray());
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).text, QStringLiteral("请先读取仪器设置或选择硬度/强度，再写入设备。"));
}

// Kind hardness with the strength unit showing: the material goes out from the hardness
// table, as the kind sent says: 30 01 03 for 不锈钢, not 30 01 09, its place in the strength table.
void TestMainWindowDevice::writeSettingsTakesTheMaterialOfTheKind()
{
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // After this block the material button shows 不锈钢; the unit is then set to σb by hand.
    pty.write(shortFrame(0x02, QByteArray::fromHex("000301030501010000196400000bb8")));
    QTRY_COMPARE(text(*window, "pushButton_material_type"), QStringLiteral("不锈钢"));
    driver::widget<QAbstractButton>(*window, "pushButton_hardrank_unit")->setText(QStringLiteral("σb"));
    driver::click(*window, "pushButton_write_setting");
    const QByteArray kindAndMaterial
        = shortFrame(0x30, QByteArray::fromHex("0601")) + shortFrame(0x30, QByteArray::fromHex("0103"));
    // Only the kind and material frames at the start are read and compared; the rest of the write
    // is left unread.
    QCOMPARE(pty.read(kindAndMaterial.size()).left(kindAndMaterial.size()).toHex(), kindAndMaterial.toHex());
}

void TestMainWindowDevice::storedPictures_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("attach") << int(QMessageBox::Yes);
    QTest::newRow("do not attach") << int(QMessageBox::No);
}

// Pictures 5, 6 and 9: listed, saved as files, and on Yes attached to the
// downloaded measurements of the same names (not to another archive's).
void TestMainWindowDevice::storedPictures()
{
    QFETCH(int, answer);
    // Where picture files are written; set on the window before anything is read.
    const QString dataDir = workDir->path() + QStringLiteral("/data/");
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue };
    const QList<int> numbers { 5, 6, 9 };

    // An archive saved to site.dat with a measurement named "5", the same name as picture 5, to
    // show pictures go only to the downloaded archive.
    Archive_T site;
    site.name = QStringLiteral("Site 4");
    Measurement_T five;
    five.name = QStringLiteral("5");
    site.measurements.append(five);
    QVERIFY(writeDatFile(workDir->path() + QStringLiteral("/site.dat"), { site }));

    Pty pty;
    window = std::make_unique<MainWindow>();
    device::setDataDir(*window, dataDir);
    // The queued path and No are what opening site.dat consumes; the opened archive becomes index
    // 1.
    prompt->paths.enqueue(workDir->path() + QStringLiteral("/site.dat"));
    prompt->buttons.enqueue(QMessageBox::No);
    driver::click(*window, "pushButton_open");
    connectTo(*window, pty);
    driver::click(*window, "pushButton_read_data");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05310101019d"));
    // Records 5, 6 and 7 of 5..7, two readings each; with the end frame they become the archive at
    // index 2.
    for (int number : { 5, 6, 7 })
        pty.write(recordFrames(5, 7, number, { " 400.0", " 410.0" }));
    pty.write(kRecordsEnd);
    QTRY_COMPARE(window->archiveList().size(), 3);
    QCOMPARE(window->archiveList().at(2).name, QStringLiteral("从设备上传2024-05-01"));

    // Cleared so the indices below count only the boxes of the picture read.
    prompt->shown.clear();
    // Yes answers the question the picture button asks before sending.
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(*window, "pushButton_read_pic");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05330101019f"));
    QByteArray frames;
    for (int i = 0; i < numbers.size(); ++i)
        frames += pictureFrames(numbers.at(i), bmpOf(colours.at(i)));
    // The answer to the attach question asked once all pictures have come.
    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));
    // The end header comes twice: the second answers nothing (no second question, no files twice).
    pty.write(frames + pictureHeader(3, 9, 0) + pictureHeader(3, 9, 0));

    auto *list = driver::widget<QListWidget>(*window, "listWidget");
    // Listed in arrival order, 5, 6 and 9.
    QTRY_COMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text() + list->item(1)->text() + list->item(2)->text(), QStringLiteral("569"));
    // Two boxes: the read question and the attach question; after a further 100 ms still two.
    QTRY_COMPARE(prompt->shown.size(), 2);
    QCOMPARE(text(*window, "label"), QStringLiteral("已读取 3 张图片"));
    QTest::qWait(100);
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown.at(1).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown.at(1).text,
        QStringLiteral("读取图片完成，是否自动同步到“从设备上传”的数据表？\n或者自行通过右键同步"));
    QCOMPARE(driver::widget<QProgressBar>(*window, "progressBar")->value(), 100);

    // Sorted by name, the files come in the order 5, 6, 9, the same order as numbers and colours.
    const QStringList files = QDir(dataDir).entryList({ QStringLiteral("*.bmp") }, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    // The number, two spaces, then a date and time with milliseconds, digits separated by
    // underscores.
    const QRegularExpression name(
        QStringLiteral("^编号 (\\d+)  \\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.bmp$"));
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch match = name.match(files.at(i));
        QVERIFY2(match.hasMatch(), qPrintable(files.at(i)));
        QCOMPARE(match.captured(1).toInt(), numbers.at(i));
        QFile file(dataDir + files.at(i));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each file holds the BMP bytes exactly as sent.
        QCOMPARE(file.readAll(), bmpOf(colours.at(i)));
    }

    const QList<Measurement_T> &downloaded = window->archiveList().at(2).measurements;
    const bool attach = answer == QMessageBox::Yes;
    // With Yes, measurements 5 and 6 get their pictures; measurement 7 has none since no picture 7
    // came, and picture 9 matches no measurement.
    QCOMPARE(downloaded.at(0).picture.isNull(), !attach);
    QCOMPARE(downloaded.at(1).picture.isNull(), !attach);
    if (attach) {
        QCOMPARE(downloaded.at(0).picture.toImage().pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(downloaded.at(1).picture.toImage().pixelColor(1, 1), QColor(Qt::green));
    }
    QVERIFY(downloaded.at(2).picture.isNull());
    // The opened archive's measurement "5" gets no picture in either row.
    QVERIFY(window->archiveList().at(1).measurements.at(0).picture.isNull());
}

// A data directory that cannot exist: every picture is tried, the batch reported once.
void TestMainWindowDevice::pictureFilesCannotBeCreated()
{
    // A plain file; a data directory below it cannot be created, so each file write fails with
    // ENOTDIR.
    QFile blocker(workDir->path() + QStringLiteral("/plain"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Pty pty;
    window = std::make_unique<MainWindow>();
    device::setDataDir(*window, blocker.fileName() + QStringLiteral("/data/"));
    connectTo(*window, pty);
    // Yes for the read question, then No for the attach question queued below.
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(*window, "pushButton_read_pic");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05330101019f"));
    prompt->buttons.enqueue(QMessageBox::No);
    pty.write(pictureFrames(1, bmpOf(Qt::red)) + pictureFrames(2, bmpOf(Qt::blue)) + pictureHeader(3, 2, 0));
    // Three boxes: read question, attach question, then one error box for both pictures.
    QTRY_COMPARE(prompt->shown.size(), 3);
    // The cause, with the first picture that could not be written.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^无法写入文件 %1/data/编号 1  [0-9_ ]+\\.bmp：Not a directory$")
                               .arg(QRegularExpression::escape(blocker.fileName())))
            .match(prompt->shown.at(2).text)
            .hasMatch(),
        qPrintable(prompt->shown.at(2).text));
    // No fourth box comes later, and both pictures are still listed although neither file was
    // written.
    QTest::qWait(50);
    QCOMPARE(prompt->shown.size(), 3);
    QCOMPARE(driver::widget<QListWidget>(*window, "listWidget")->count(), 2);
}

// The answer to a request says so once; the same frame unasked, or again, says nothing.
void TestMainWindowDevice::noPicturesOnDevice()
{
    // A type-0x33 frame the window takes as the device having no pictures.
    const QByteArray noPictures = shortFrame(0x33, QByteArray::fromHex("10ff000000000000"));
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    // Sent with no request running: no box.
    pty.write(noPictures);
    QTest::qWait(100);
    QVERIFY(prompt->shown.isEmpty());

    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(*window, "pushButton_read_pic");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05330101019f"));
    // Fifty copies after the request still give one box, the second after the read question.
    pty.write(noPictures.repeated(50));
    QTRY_COMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown.at(1).kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown.at(1).title, QString());
    QCOMPARE(prompt->shown.at(1).text, QStringLiteral("设备上没有图片！"));
    QTest::qWait(100);
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(driver::widget<QListWidget>(*window, "listWidget")->count(), 0);
}

void TestMainWindowDevice::firmwareUpgrade_data()
{
    // port: empty for no override, a path for a port from the command line, "pty" for connecting
    // first. starts: what the launcher returns.
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("starts");
    QTest::newRow("port searched by identifiers") << "" << true;
    QTest::newRow("port given on the command line") << "/dev/ttyHTZ" << true;
    QTest::newRow("port of the connection") << "pty" << true;
    QTest::newRow("upgrade program cannot start") << "" << false;
}

// flashtool next to this program, with the command line's port; the port is
// already free when it starts.
void TestMainWindowDevice::firmwareUpgrade()
{
    QFETCH(QString, port);
    QFETCH(bool, starts);
    Pty pty;
    window = std::make_unique<MainWindow>();
    // The port expected after "--port"; the pty row replaces it with the slave path.
    QString forwarded = port;
    if (port == "pty") {
        connectTo(*window, pty);
        forwarded = QString::fromStdString(pty.slavePath());
    } else if (!port.isEmpty()) {
        window->setPortOverride(port);
    }
    QStringList programs;
    QList<QStringList> argumentLists;
    int portFree = -1;
    // Replaces the real launch; records the program and arguments and returns starts as the result
    // of the launch.
    window->setDetachedLauncher([&](const QString &program, const QStringList &arguments) {
        programs << program;
        argumentLists << arguments;
        if (port == "pty") {
            // For the pty row, at launch time: opening the slave and taking an exclusive lock both
            // succeed only if the window holds no lock on the port; portFree becomes 1 or 0 from
            // the bool.
            const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            portFree = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0)
                ::close(fd);
        }
        return starts;
    });

    driver::click(*window, "pushButton_download");
    // One launch, of flashtool in this program's directory.
    QCOMPARE(programs, QStringList { QCoreApplication::applicationDirPath() + QStringLiteral("/flashtool") });
    // "--port" and the port when one is known; with the port searched by identifiers, no
    // arguments.
    const QStringList expected
        = forwarded.isEmpty() ? QStringList() : QStringList { QStringLiteral("--port"), forwarded };
    QCOMPARE(argumentLists.at(0), expected);
    if (port == "pty") {
        // The port was free when the launch happened, and the window then shows it as not
        // connected.
        QCOMPARE(portFree, 1);
        QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("未连接设备"));
    }
    // A launch that fails gives one warning box; one that starts gives none.
    QCOMPARE(prompt->shown.size(), starts ? 0 : 1);
    if (!starts) {
        QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Warning);
        QVERIFY(prompt->shown.at(0).text.startsWith(QStringLiteral("无法启动固件升级程序：")));
    }
}

void TestMainWindowDevice::firmwareUpgradeDuringADownload_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("go on") << int(QMessageBox::Yes);
    QTest::newRow("keep reading") << int(QMessageBox::No);
}

// Record 1 of 1..3 has come; the download goes on.
static void startDownloadOfThree(MainWindow &window, Pty &pty)
{
    driver::click(window, "pushButton_read_data");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05310101019d"));
    pty.write(recordFrames(1, 3, 1, { " 300.0" }));
    QTRY_COMPARE(text(window, "label"), QStringLiteral("正在读取第1/3条数据"));
}

// The upgrade takes the port: during a download it asks first; going on cancels the download
// (what arrived is kept), keeping on reading starts nothing.
void TestMainWindowDevice::firmwareUpgradeDuringADownload()
{
    QFETCH(int, answer);
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    int launches = 0;
    // Counts launches and returns true, so each launch counts as started.
    window->setDetachedLauncher([&launches](const QString &, const QStringList &) { return ++launches > 0; });
    startDownloadOfThree(*window, pty);

    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));
    // Asked synchronously: the box is recorded before the click returns.
    driver::click(*window, "pushButton_download");
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Question);
    QCOMPARE(
        prompt->shown.at(0).text, QStringLiteral("正在从仪器读取数据，现在升级固件会中断读取。是否继续？"));
    // Answering No launches nothing; the window stays connected and the read button stays
    // disabled, so the download is still running.
    if (answer == QMessageBox::No) {
        QCOMPARE(launches, 0);
        QTest::qWait(100);
        QCOMPARE(text(*window, "label_COMinfo"), QStringLiteral("已连接设备"));
        QVERIFY(!driver::widget<QWidget>(*window, "pushButton_read_data")->isEnabled());
        return;
    }
    // Yes launches once, cancels the download, keeps the archive of what came and disconnects.
    QCOMPARE(launches, 1);
    QTRY_COMPARE(text(*window, "label"), QStringLiteral("读取已取消，已读取 1/3 条记录，缺少编号 2-3"));
    QCOMPARE(window->archiveList().size(), 2);
    QTRY_COMPARE(text(*window, "label_COMinfo"), QStringLiteral("未连接设备"));
}

// The download stalls while the question whether to interrupt it stands: the
// question's moment has passed and it closes itself (nothing is launched), and
// the outcome box opens after it, not on top of it.
void TestMainWindowDevice::questionOutlivedByItsDownloadClosesItself()
{
    Pty pty;
    window = std::make_unique<MainWindow>();
    // Shown because real dialog boxes are used below.
    window->show();
    connectTo(*window, pty);
    // 300 ms makes the download stall while the question stands.
    connectionOf(*window)->setStallTimeout(300);
    int launches = 0;
    window->setDetachedLauncher([&launches](const QString &, const QStringList &) { return ++launches > 0; });
    startDownloadOfThree(*window, pty);

    RealDialogPrompt dialogs;
    dialogs.buttons.enqueue(QMessageBox::Yes); // the question: never clicked, it closes itself
    dialogs.buttons.enqueue(QMessageBox::Ok); // the outcome box
    // Holds back both answers until two texts have been shown, so the question is never answered
    // by a click.
    dialogs.answerWhen = [&dialogs] { return dialogs.texts.size() == 2; };
    driver::click(*window, "pushButton_download");
    QTRY_COMPARE(dialogs.texts.size(), 2);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // mostOpenAtOnce of 1 shows the outcome box opened only after the question had closed.
    QVERIFY(dialogs.answeredInTime);
    QCOMPARE(dialogs.mostOpenAtOnce, 1);
    QCOMPARE(dialogs.texts.at(0), QStringLiteral("正在从仪器读取数据，现在升级固件会中断读取。是否继续？"));
    QVERIFY2(dialogs.texts.at(1).startsWith(QStringLiteral("已读取 1/3 条记录，仪器停止了回应")),
        qPrintable(dialogs.texts.at(1)));
    // No launch, and the connection is kept.
    QCOMPARE(launches, 0);
    QCOMPARE(text(*window, "label_COMinfo"), QStringLiteral("已连接设备"));
}

void TestMainWindowDevice::closingDuringADownload_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("close") << int(QMessageBox::Yes);
    QTest::newRow("keep reading") << int(QMessageBox::No);
}

// Closing cuts a download off: asked first; keeping on reading leaves the window and the
// download as they were.
void TestMainWindowDevice::closingDuringADownload()
{
    QFETCH(int, answer);
    Pty pty;
    window = std::make_unique<MainWindow>();
    connectTo(*window, pty);
    window->show();
    driver::click(*window, "pushButton_read_data");
    QCOMPARE(pty.read(8), QByteArray::fromHex("aabb05310101019d"));
    // Record 1 of 1..2; the download waits for record 2.
    pty.write(recordFrames(1, 2, 1, { " 300.0" }));
    QTRY_COMPARE(text(*window, "label"), QStringLiteral("正在读取第1/2条数据"));

    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));
    // close is answered synchronously through the queued button, so the box count can be checked
    // right after it.
    window->close();
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown.at(0).text, QStringLiteral("正在从仪器读取数据，关闭窗口会中断读取。是否关闭？"));
    // The window is hidden only when the answer is Yes.
    QCOMPARE(window->isVisible(), answer == QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return;
    // After No the download goes on: record 2 and the end frame complete it and add the archive.
    pty.write(recordFrames(1, 2, 2, { " 310.0" }) + kRecordsEnd);
    QTRY_COMPARE(window->archiveList().size(), 2);
    QCOMPARE(text(*window, "label"), QStringLiteral("已读取 2 条记录"));
}

// Builds the application object and runs the private slots in declaration order, each _data row as
// a separate run.
QTEST_MAIN(TestMainWindowDevice)
#include "tst_mwdevice.moc"
