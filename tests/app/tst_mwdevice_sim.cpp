// End to end: the window against htz-sim on its pseudo-terminal, driven like a
// user: connect, settings into the panel and back, all records, all pictures.
// The simulator's memory comes from a .dat file the test writes, so every
// expected value is known here.
#include "datfile.h"
#include "devicefixture.h"
#include "mainwindowdriver.h"
#include "picturepanel.h"
#include "programprocess.h"
#include "residentmemory.h"
#include "scriptedprompt.h"
#include "serialhandle.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

constexpr int kSlowStepMs = 15000;

MeasureData_T reading(float value)
{
    MeasureData_T data;
    data.value = value;
    data.valid = true;
    data.unit = 1;
    return data;
}

MeasureData_T dashes()
{
    MeasureData_T data;
    data.valid = false;
    data.text = QStringLiteral("----");
    data.unit = 1;
    return data;
}

QPixmap solid(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// Records 1 to 4 taken 2024-05-01; 1, 2 and 4 carry pictures.
Archive_T instrumentMemory()
{
    const QList<QList<MeasureData_T>> readings { { reading(450), reading(452), dashes(), reading(460) },
        { reading(300.5f), reading(310) }, { reading(500) }, { reading(420), reading(430) } };
    const QList<QColor> colours { Qt::red, Qt::green, QColor(), Qt::blue };
    Archive_T archive;
    archive.name = QStringLiteral("Plant");
    for (int i = 0; i < readings.size(); ++i) {
        Measurement_T measurement;
        measurement.name = QString::number(i + 1);
        measurement.time = QDateTime(QDate(2024, 5, 1), QTime(10, 30 + i));
        measurement.material = 1;
        measurement.scaleKind = 1;
        measurement.impactDevice = 1;
        measurement.impactDirection = 1;
        measurement.unit = 1;
        measurement.upperLimit = 960;
        measurement.lowerLimit = 170;
        measurement.readings = readings.at(i);
        for (MeasureData_T &data : measurement.readings)
            data.time = measurement.time;
        if (colours.at(i).isValid())
            measurement.picture = solid(colours.at(i));
        archive.measurements.append(measurement);
    }
    return archive;
}

QString text(const QWidget &window, const char *name)
{
    if (auto *label = window.findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    return driver::widget<QAbstractButton>(window, name)->text();
}

// Picks the entry with that text from the drop-down menu of a panel button.
void choose(const QWidget &window, const char *button, const QString &entry)
{
    QMenu *menu = driver::widget<QPushButton>(window, button)->menu();
    QVERIFY2(menu, button);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == entry) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1 in the menu of %2").arg(entry, QLatin1String(button))));
}

double spin(const QWidget &window, const char *name)
{
    return driver::widget<QDoubleSpinBox>(window, name)->value();
}

// A prompt whose boxes are modal as the real ones are: the event loop runs while one is open,
// so frames keep arriving. It counts how many are open at once.
class ModalPrompt : public ScriptedPrompt
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return modal(
            [&] { return ScriptedPrompt::information(parent, title, text, buttons, defaultButton); });
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return modal([&] { return ScriptedPrompt::question(parent, title, text, buttons, defaultButton); });
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return modal([&] { return ScriptedPrompt::warning(parent, title, text, buttons, defaultButton); });
    }

    int mostOpen = 0;

private:
    template <typename Box> QMessageBox::StandardButton modal(Box box)
    {
        mostOpen = qMax(mostOpen, ++open);
        const QMessageBox::StandardButton answer = box();
        QTest::qWait(200);
        --open;
        return answer;
    }
    int open = 0;
};

// Connects to the simulator as a click on "连接" does, with the window's stall time shortened.
void connectWindow(MainWindow &window, const QString &port)
{
    window.setPortOverride(port);
    window.findChild<SerialHandle *>()->setStallTimeout(1500);
    driver::click(window, "pushButton_connect");
    QTRY_COMPARE(text(window, "pushButton_connect"), QStringLiteral("断开连接"));
}

} // namespace

class TestMainWindowDeviceSim : public QObject
{
    Q_OBJECT

private slots:
    void connectSettingsRecordsPictures();
    void downloadOverAFaultyLine_data();
    void downloadOverAFaultyLine();
    void floodOfUnaskedFramesOpensOneBox();
    void endlessValuesEndTheDownload();
    void liveReadingFloodRedrawsOnce();
    void windowAnswersThroughALiveReadingFlood();
    void hugePicturesAreRefused();
    void connectsByItselfWhenPluggedIn();
    void disconnectHoldsOffUntilConnect();
    void portHandedToTheUpgradeStaysFree_data();
    void portHandedToTheUpgradeStaysFree();
};

// The instrument's memory in a file for the simulator, and the fixed name it can be plugged in
// under (htz-sim --link), in a work folder of its own.
struct InstrumentFiles
{
    device::WorkDir workDir;
    QString datFile = workDir.path() + QStringLiteral("/instrument.dat");
    QString link = workDir.path() + QStringLiteral("/ttyHTZ");
    bool writeMemory(const Archive_T &memory = instrumentMemory()) const
    {
        return workDir.isValid() && writeDatFile(datFile, { memory });
    }
};

void TestMainWindowDeviceSim::connectSettingsRecordsPictures()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    ScriptedPrompt prompt;
    SimulatorProcess simulator(QStringList { "--dat", datFile });
    const QString port = simulator.port();
    QVERIFY2(port.startsWith(QStringLiteral("/dev/")), qPrintable(port));

    MainWindow window;
    window.setPortOverride(port);
    const QString dataDir = instrument.workDir.path() + QStringLiteral("/data/");
    device::setDataDir(window, dataDir);
    driver::widget<QSpinBox>(window, "spinBox_times")->setValue(9);

    // Connecting reads the simulator's settings into the panel.
    driver::click(window, "pushButton_connect");
    QTRY_COMPARE(text(window, "pushButton_connect"), QStringLiteral("断开连接"));
    QTRY_COMPARE(driver::widget<QSpinBox>(window, "spinBox_times")->value(), 5);
    QCOMPARE(text(window, "pushButton_hardrank_type"), QStringLiteral("硬度制"));
    QCOMPARE(text(window, "pushButton_material_type"), QStringLiteral("钢和铸钢"));
    QCOMPARE(text(window, "pushButton_impact_dev"), QStringLiteral("D型探头"));
    QCOMPARE(text(window, "pushButton_impact_direction"), QStringLiteral("下"));
    QCOMPARE(text(window, "pushButton_hardrank_unit"), QStringLiteral("HL"));
    QCOMPARE(spin(window, "SpinBox_Hi"), 960.0);
    QCOMPARE(spin(window, "SpinBox_Low"), 170.0);

    // Written settings come back when read again.
    choose(window, "pushButton_material_type", QStringLiteral("不锈钢"));
    choose(window, "pushButton_hardrank_unit", QStringLiteral("HV"));
    choose(window, "pushButton_impact_direction", QStringLiteral("水平"));
    driver::widget<QSpinBox>(window, "spinBox_times")->setValue(12);
    driver::widget<QDoubleSpinBox>(window, "SpinBox_Hi")->setValue(500);
    driver::widget<QDoubleSpinBox>(window, "SpinBox_Low")->setValue(200);
    driver::click(window, "pushButton_write_setting");
    choose(window, "pushButton_impact_direction", QStringLiteral("上"));
    driver::widget<QSpinBox>(window, "spinBox_times")->setValue(1);
    QTest::qWait(100);
    driver::click(window, "pushButton_read_setting");
    QTRY_COMPARE(driver::widget<QSpinBox>(window, "spinBox_times")->value(), 12);
    QCOMPARE(text(window, "pushButton_material_type"), QStringLiteral("不锈钢"));
    QCOMPARE(text(window, "pushButton_hardrank_unit"), QStringLiteral("HV"));
    QCOMPARE(text(window, "pushButton_impact_direction"), QStringLiteral("水平"));
    QCOMPARE(spin(window, "SpinBox_Hi"), 500.0);
    QCOMPARE(spin(window, "SpinBox_Low"), 200.0);

    // All records: one archive named after the first record's date.
    driver::click(window, "pushButton_read_data");
    QTRY_COMPARE_WITH_TIMEOUT(window.archiveList().size(), 2, kSlowStepMs);
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]|从设备上传2024-05-01[1,2,3,4]"));
    driver::selectItem(window, 1, 0);
    auto *table = driver::widget<QTableWidget>(window, "tableWidget");
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("450HL"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("452HL"));
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("----")); // an unreadable impact, no unit
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("460HL"));
    QVERIFY(!table->item(4, 2) || table->item(4, 2)->text().isEmpty());
    QCOMPARE(text(window, "pushButton_max"), QStringLiteral("460\n最大值"));
    QCOMPARE(text(window, "pushButton_min"), QStringLiteral("450\n最小值"));
    QCOMPARE(text(window, "pushButton_avg"), QStringLiteral("454.0\n平均值"));
    QCOMPARE(text(window, "pushButton_dev"), QStringLiteral("10\nS.Dev"));
    QCOMPARE(window.archiveList().at(1).measurements.at(1).readings.size(), 2);

    // All pictures: saved as files, attached on Yes.
    prompt.shown.clear();
    prompt.buttons.enqueue(QMessageBox::Yes);
    prompt.buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_read_pic");
    auto *list = driver::widget<QListWidget>(window, "listWidget");
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, kSlowStepMs);
    QCOMPARE(list->item(0)->text() + list->item(1)->text() + list->item(2)->text(), QStringLiteral("124"));
    QCOMPARE(prompt.shown.size(), 2);

    const QList<int> numbers { 1, 2, 4 };
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue };
    const QStringList files = QDir(dataDir).entryList({ QStringLiteral("*.bmp") }, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    for (int i = 0; i < files.size(); ++i) {
        QVERIFY2(
            files.at(i).startsWith(QStringLiteral("编号 %1  ").arg(numbers.at(i))), qPrintable(files.at(i)));
        const QImage image(dataDir + files.at(i), "BMP");
        QCOMPARE(image.size(), QSize(8, 6));
        QCOMPARE(image.pixelColor(4, 3), colours.at(i));
    }
    const QList<Measurement_T> &downloaded = window.archiveList().at(1).measurements;
    for (int i = 0; i < numbers.size(); ++i) {
        const QImage attached = downloaded.at(numbers.at(i) - 1).picture.toImage();
        QCOMPARE(attached.pixelColor(4, 3), colours.at(i));
    }
    QVERIFY(downloaded.at(2).picture.isNull());
}

void TestMainWindowDeviceSim::downloadOverAFaultyLine_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box"); // its first line; empty: no box

    // Frame 1 answers the connect's settings request; record n is frames 2n and 2n + 1.
    QTest::newRow("frames damaged on the line") << QStringList { "--corrupt-frame", "4,7" } << "1,2,3,4"
                                                << "已读取 4 条记录" << QString();
    for (int bytes = 1; bytes <= 4; ++bytes)
        QTest::addRow("frame cut %d bytes in", bytes)
            << QStringList { "--cut-frame", QStringLiteral("6:%1").arg(bytes) } << "1,2,3,4"
            << "已读取 4 条记录" << QString();
    QTest::newRow("end frame sent twice") << QStringList { "--repeat-end" } << "1,2,3,4"
                                          << "已读取 4 条记录" << QString();
    QTest::newRow("a record damaged, end frame sent twice")
        << QStringList { "--corrupt-frame", "5", "--repeat-end" } << "1,2,3,4"
        << "已读取 4 条记录" << QString();
    QTest::newRow("a header never sent") << QStringList { "--drop-header", "3" } << "1,2,4"
                                         << "已读取 3/4 条记录，缺少编号 3"
                                         << "已读取 3/4 条记录，缺少编号 3";
    QTest::newRow("instrument stops answering") << QStringList { "--stall-after", "6" } << "1,2"
                                                << "已读取 2/4 条记录，仪器停止了回应，缺少编号 3-4"
                                                << "已读取 2/4 条记录，仪器停止了回应，缺少编号 3-4";
    QTest::newRow("instrument unplugged") << QStringList { "--hangup-after", "6" } << "1,2"
                                          << "已读取 2/4 条记录，仪器已断开连接，缺少编号 3-4"
                                          << "已读取 2/4 条记录，仪器已断开连接，缺少编号 3-4";
}

// The archive is the instrument's records, or what arrived, marked, with the missing numbers
// told once in the status line and once in a box.
void TestMainWindowDeviceSim::downloadOverAFaultyLine()
{
    QFETCH(QStringList, fault);
    QFETCH(QString, records);
    QFETCH(QString, status);
    QFETCH(QString, box);
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    ModalPrompt prompt;
    SimulatorProcess simulator(QStringList { "--dat", datFile } + fault);
    const QString port = simulator.port();
    QVERIFY2(port.startsWith(QStringLiteral("/dev/")), qPrintable(port));
    MainWindow window;
    connectWindow(window, port);

    driver::click(window, "pushButton_read_data");
    QTRY_COMPARE_WITH_TIMEOUT(window.archiveList().size(), 2, kSlowStepMs);
    const QString name
        = QStringLiteral("从设备上传2024-05-01") + (box.isEmpty() ? QString() : QStringLiteral("（不完整）"));
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]|%1[%2]").arg(name, records));
    QTRY_COMPARE(text(window, "label"), status);
    QTest::qWait(300);
    QCOMPARE(prompt.shown.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(prompt.shown.at(0).text.section('\n', 0, 0), box);
    // The records that did arrive are the instrument's own.
    const QList<Measurement_T> &downloaded = window.archiveList().at(1).measurements;
    for (const Measurement_T &measurement : downloaded)
        QCOMPARE(measurement.readings.size(),
            instrumentMemory().measurements.at(measurement.name.toInt() - 1).readings.size());
    QVERIFY(driver::widget<QWidget>(window, "pushButton_read_data")->isEnabled());
}

// Thousands of frames that answer nothing arrive while the user reads pictures: the window
// shows the question and the one answer, never two boxes at once, and keeps answering.
void TestMainWindowDeviceSim::floodOfUnaskedFramesOpensOneBox()
{
    Archive_T empty;
    empty.measurements.clear();
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory(empty));
    const QString &datFile = instrument.datFile;
    ModalPrompt prompt;
    SimulatorProcess simulator({ "--dat", datFile, "--pace", "--flood-unasked", "3000" });
    const QString port = simulator.port();
    QVERIFY(port.startsWith(QStringLiteral("/dev/")));
    MainWindow window;
    const qint64 before = residentKilobytes();
    connectWindow(window, port);
    prompt.buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_read_pic");
    QTRY_COMPARE_WITH_TIMEOUT(prompt.shown.size(), 2, kSlowStepMs);
    QCOMPARE(prompt.shown.at(1).text, QStringLiteral("设备上没有图片！"));
    QTest::qWait(1500);
    QCOMPARE(prompt.shown.size(), 2);
    QCOMPARE(prompt.mostOpen, 1);
    QCOMPARE(window.archiveList().size(), 1);
    driver::click(window, "pushButton_histogram");
    QCOMPARE(driver::widget<QTabWidget>(window, "tabWidget_data")->currentIndex(), 1);
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("%1 KB more").arg(grown)));
}

// One header, then values frames without end: nothing after record 1 lands, the download
// ends once it makes no progress, with one box, and the window answers meanwhile.
void TestMainWindowDeviceSim::endlessValuesEndTheDownload()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    ModalPrompt prompt;
    SimulatorProcess simulator({ "--dat", datFile, "--endless-values" });
    const QString port = simulator.port();
    MainWindow window;
    connectWindow(window, port);
    const qint64 before = residentKilobytes();
    driver::click(window, "pushButton_read_data");
    QTest::qWait(300);
    driver::click(window, "pushButton_histogram");
    QCOMPARE(driver::widget<QTabWidget>(window, "tabWidget_data")->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(text(window, "label"),
        QStringLiteral("已读取 1/4 条记录，仪器停止了回应，缺少编号 2-4"), kSlowStepMs);
    QCOMPARE(
        driver::treeText(window), QStringLiteral("新建档案[新建测量]|从设备上传2024-05-01（不完整）[1]"));
    QCOMPARE(window.archiveList().at(1).measurements.at(0).readings.size(), 4);
    QTRY_COMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.mostOpen, 1);
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("%1 KB more").arg(grown)));
}

// 2000 readings in one burst go into the measurement at once; the views are redrawn a few
// times, not 2000 times.
void TestMainWindowDeviceSim::liveReadingFloodRedrawsOnce()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    ScriptedPrompt prompt;
    SimulatorProcess simulator({ "--dat", datFile, "--flood-live", "2000" });
    const QString port = simulator.port();
    MainWindow window;
    auto *panel = window.findChild<PicturePanel *>();
    QVERIFY(panel);
    int redraws = 0;
    QObject::connect(panel, &PicturePanel::redrawCharts, &window, [&redraws] { ++redraws; });
    connectWindow(window, port);
    QTRY_COMPARE_WITH_TIMEOUT(
        window.archiveList().at(0).measurements.at(0).readings.size(), 2000, kSlowStepMs);
    QTRY_COMPARE(driver::widget<QTableWidget>(window, "tableWidget")->rowCount(), 2000 + 64);
    QVERIFY2(redraws <= 20, qPrintable(QString::number(redraws)));
}

// 6,000 live readings in a row, as fast as the line carries them (about 1,500
// a second): while they are taken the window's event loop keeps turning (a
// timer posted beside them fires again and again and sees the measurement
// grow, never more than a third of the flood at once), every reading lands,
// and the memory they cost stays in proportion to them and stops growing
// with them.
void TestMainWindowDeviceSim::windowAnswersThroughALiveReadingFlood()
{
    constexpr int kFlood = 6000;
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    ScriptedPrompt prompt;
    SimulatorProcess simulator(
        { "--dat", instrument.datFile, "--pace", "--flood-live", QString::number(kFlood) });
    const QString port = simulator.port();
    MainWindow window;
    window.show();
    auto liveReadings = [&window] {
        int count = 0;
        for (const Archive_T &archive : window.archiveList())
            for (const Measurement_T &measurement : archive.measurements)
                count += measurement.readings.size();
        return count;
    };
    const int stored = liveReadings();
    // The readings the window held at each turn of its event loop.
    QList<int> seen { 0 };
    // Memory once a third of the flood is in, past what the first readings cost once.
    int readingsAtThird = -1;
    qint64 residentAtThird = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, &window, [&] {
        seen << liveReadings() - stored;
        if (readingsAtThird < 0 && seen.last() >= kFlood / 3) {
            readingsAtThird = seen.last();
            residentAtThird = residentKilobytes();
        }
    });
    turn.start(20);
    connectWindow(window, port);
    QTRY_COMPARE_WITH_TIMEOUT(liveReadings() - stored, kFlood, 4 * kSlowStepMs);
    turn.stop();

    int largestStep = 0;
    for (int i = 1; i < seen.size(); ++i)
        largestStep = qMax(largestStep, seen.at(i) - seen.at(i - 1));
    QVERIFY2(largestStep <= kFlood / 3,
        qPrintable(QStringLiteral("%1 readings between two turns of the event loop").arg(largestStep)));
    auto *table = driver::widget<QTableWidget>(window, "tableWidget");
    QTRY_COMPARE(table->rowCount() - 64, window.currentMeasurementData()->readings.size());
    // Each further reading, its row and its share of the recovery copy: well
    // under 2 KiB.
    QVERIFY(readingsAtThird > 0 && readingsAtThird < kFlood);
    if (!kResidentMemoryIsTheProgramsOwn)
        return;
    const qint64 atEnd = residentKilobytes();
    const qint64 perThousand = (atEnd - residentAtThird) * 1000 / (kFlood - readingsAtThird);
    QVERIFY2(perThousand < 2000, qPrintable(QStringLiteral("%1 KiB per 1,000 readings").arg(perThousand)));
    QTest::qWait(1000);
    const qint64 settled = residentKilobytes();
    QVERIFY2(
        settled < atEnd + 1024, qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(atEnd).arg(settled)));
}

// Pictures whose BMP headers claim 16000 x 16000 pixels are refused before anything decodes
// them, and said so; so is such a screenshot.
void TestMainWindowDeviceSim::hugePicturesAreRefused()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    ModalPrompt prompt;
    SimulatorProcess simulator({ "--dat", datFile, "--huge-bmp" });
    const QString port = simulator.port();
    MainWindow window;
    connectWindow(window, port);
    const qint64 before = residentKilobytes();
    prompt.buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_read_pic");
    QTRY_COMPARE_WITH_TIMEOUT(prompt.shown.size(), 2, kSlowStepMs);
    QCOMPARE(prompt.shown.at(1).text,
        QStringLiteral("没有读取到图片，编号 1-2, 4 的图片不是可以显示的图片，或尺寸过大，已拒绝"));
    QCOMPARE(driver::widget<QListWidget>(window, "listWidget")->count(), 0);
    // Every byte came, but nothing was taken: a full bar would say otherwise.
    auto *progress = driver::widget<QProgressBar>(window, "progressBar");
    QCOMPARE(progress->value(), 0);

    simulator.command("screenshot");
    QTRY_COMPARE_WITH_TIMEOUT(
        text(window, "label"), QStringLiteral("仪器发送的屏幕图片尺寸过大，已拒绝"), kSlowStepMs);
    QCOMPARE(progress->value(), 0);
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("%1 KB more").arg(grown)));
    QCOMPARE(prompt.mostOpen, 1);
}

// Plugged in after the window started, and again after being unplugged, the instrument is
// connected without a click, its settings read, and the status line says so.
void TestMainWindowDeviceSim::connectsByItselfWhenPluggedIn()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    const QString &link = instrument.link;
    ScriptedPrompt prompt;
    MainWindow window;
    window.setPortOverride(link);
    driver::widget<QSpinBox>(window, "spinBox_times")->setValue(9);
    // Started with the port named and the instrument not plugged in: said on the status line,
    // with no box that would stand there after the connection.
    window.connectAtStart();
    // On the very first start it was never there: it is not "gone".
    QCOMPARE(
        text(window, "label"), QStringLiteral("仪器未连接：串口 %1 不存在。请连接仪器并开机。").arg(link));
    QTest::qWait(1500);
    QCOMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    QVERIFY(prompt.shown.isEmpty());

    const QString connectedText = QStringLiteral("已自动连接仪器（%1），已读取仪器设置").arg(link);
    for (int plugIn = 1; plugIn <= 2; ++plugIn) {
        SimulatorProcess simulator({ "--dat", datFile, "--link", link });
        QVERIFY(simulator.port().startsWith(QStringLiteral("/dev/")));
        QTRY_COMPARE_WITH_TIMEOUT(text(window, "label_COMinfo"), QStringLiteral("已连接设备"), 5000);
        QTRY_COMPARE(text(window, "label"), connectedText);
        QCOMPARE(driver::widget<QSpinBox>(window, "spinBox_times")->value(), 5);
        driver::widget<QSpinBox>(window, "spinBox_times")->setValue(9);
        QVERIFY(simulator.stop());
        QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    }
    // A box would have been news nobody asked for.
    QVERIFY(prompt.shown.isEmpty());
}

// "断开" means it: the instrument stays unconnected, even unplugged and plugged in again,
// until the next click on "连接"; from then on it is connected by itself again.
void TestMainWindowDeviceSim::disconnectHoldsOffUntilConnect()
{
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    const QString &link = instrument.link;
    ScriptedPrompt prompt;
    MainWindow window;
    window.setPortOverride(link);
    auto simulator = std::make_unique<SimulatorProcess>(QStringList { "--dat", datFile, "--link", link });
    QVERIFY(!simulator->port().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(text(window, "label_COMinfo"), QStringLiteral("已连接设备"), 5000);

    driver::click(window, "pushButton_connect");
    QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    QTest::qWait(2500);
    QCOMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    simulator.reset(); // gone before the next one takes its link
    simulator = std::make_unique<SimulatorProcess>(QStringList { "--dat", datFile, "--link", link });
    QVERIFY(!simulator->port().isEmpty());
    QTest::qWait(2500);
    QCOMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));

    driver::click(window, "pushButton_connect");
    QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("已连接设备"));
    QTRY_COMPARE(text(window, "label"), QStringLiteral("已读取仪器设置"));
    QVERIFY(simulator->stop());
    QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    simulator.reset(); // gone before the next one takes its link
    simulator = std::make_unique<SimulatorProcess>(QStringList { "--dat", datFile, "--link", link });
    QVERIFY(!simulator->port().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
        text(window, "label"), QStringLiteral("已自动连接仪器（%1），已读取仪器设置").arg(link), 5000);
    QVERIFY(prompt.shown.isEmpty());
}

void TestMainWindowDeviceSim::portHandedToTheUpgradeStaysFree_data()
{
    QTest::addColumn<bool>("starts");
    QTest::newRow("upgrade program started") << true;
    QTest::newRow("upgrade program cannot start") << false;
}

// The upgrade tool is given the port free; the window does not take it back while the tool
// runs. When the tool could not even start, the port is the window's again.
void TestMainWindowDeviceSim::portHandedToTheUpgradeStaysFree()
{
    QFETCH(bool, starts);
    InstrumentFiles instrument;
    QVERIFY(instrument.writeMemory());
    const QString &datFile = instrument.datFile;
    const QString &link = instrument.link;
    ScriptedPrompt prompt;
    SimulatorProcess simulator({ "--dat", datFile, "--link", link });
    QVERIFY(!simulator.port().isEmpty());
    MainWindow window;
    connectWindow(window, link);
    window.setDetachedLauncher([starts](const QString &, const QStringList &) { return starts; });

    driver::click(window, "pushButton_download");
    QTRY_COMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
    if (starts) {
        QTest::qWait(2500);
        QCOMPARE(text(window, "label_COMinfo"), QStringLiteral("未连接设备"));
        QVERIFY(prompt.shown.isEmpty());
        return;
    }
    QCOMPARE(prompt.shown.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(text(window, "label_COMinfo"), QStringLiteral("已连接设备"), 5000);
    QTRY_COMPARE(text(window, "label"), QStringLiteral("已自动连接仪器（%1），已读取仪器设置").arg(link));
}

QTEST_MAIN(TestMainWindowDeviceSim)
#include "tst_mwdevice_sim.moc"
