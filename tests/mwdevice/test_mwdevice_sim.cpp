// End to end: the window against htz-sim on its pseudo-terminal, driven like a
// user: connect, settings into the panel and back, all records, all pictures.
// The simulator's memory comes from a .dat file the test writes, so every
// expected value is known here.
#include "datfile.h"
#include "devicefixture.h"
#include "mainwindowdriver.h"
#include "scriptedprompt.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// Drives the main window against the htz-sim process, which serves a .dat file written from
// instrumentMemory's archive, so every expected setting, reading and picture comes from that
// archive. Simulator starts the process and takes its port from the first line it prints. The
// window is pointed at that port, and the test then clicks panel buttons and menu entries through
// the driver helpers, using QTRY to wait for the window to catch up. kSlowStepMs is the longer
// timeout for downloading all records and all pictures, above QTRY's default of five seconds.
constexpr int kSlowStepMs = 15000;

MeasureData_T reading(float value)
{
    MeasureData_T data;
    data.value = value;
    data.valid = true;
    data.unit = 1;
    return data;
}

// An invalid reading whose text is four dashes; the table shows it as ----HL and the statistics
// leave it out.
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
    // Each picture is 8 by 6 pixels of one colour, so its size and the colour at pixel (4, 3)
    // identify it after the BMP round trip.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// Records 1 to 4 taken 2024-05-01; 1, 2 and 4 carry pictures.
Archive_T instrumentMemory()
{
    // Four records with 4, 2, 1 and 2 readings; the third record's invalid colour gives it no
    // picture.
    const QList<QList<MeasureData_T>> readings { { reading(450), reading(452), dashes(), reading(460) },
        { reading(300.5f), reading(310) }, { reading(500) }, { reading(420), reading(430) } };
    const QList<QColor> colours { Qt::red, Qt::green, QColor(), Qt::blue };
    Archive_T archive;
    archive.name = QStringLiteral("Plant");
    for (int i = 0; i < readings.size(); ++i) {
        Measurement_T measurement;
        measurement.name = QString::number(i + 1);
        // Records are one minute apart, and every reading takes its record's time.
        measurement.time = QDateTime(QDate(2024, 5, 1), QTime(10, 30 + i));
        measurement.material = 1;
        measurement.scaleKind = 1;
        measurement.impactDevice = 1;
        measurement.impactDirection = 1;
        measurement.unit = 1;
        // These limits are what the panel's high and low boxes show after connecting.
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
    // Reached only when no action in the menu had that text.
    QFAIL(qPrintable(QStringLiteral("no entry %1 in the menu of %2").arg(entry, QLatin1String(button))));
}

double spin(const QWidget &window, const char *name)
{
    return driver::widget<QDoubleSpinBox>(window, name)->value();
}

class Simulator
{
public:
    ~Simulator()
    {
        // Terminates first, kills after three seconds, then waits briefly so the process has ended
        // before the QProcess is destroyed.
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }

    // The first line the simulator prints is its port.
    QString start(const QString &datFile)
    {
        process.start(QStringLiteral(HTZ_BIN_DIR "/htz-sim"), { QStringLiteral("--dat"), datFile });
        // An empty port tells the caller that the simulator did not start.
        if (!process.waitForStarted(5000))
            return QString();
        // Waits up to five seconds at a time until a whole line is available; if none comes, the
        // port is empty and the caller's /dev/ check fails.
        while (!process.canReadLine() && process.waitForReadyRead(5000)) { }
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    QProcess process;
};

} // namespace

class TestMainWindowDeviceSim : public QObject
{
    Q_OBJECT

private slots:
    void connectSettingsRecordsPictures();
};

void TestMainWindowDeviceSim::connectSettingsRecordsPictures()
{
    device::WorkDir workDir;
    QVERIFY(workDir.isValid());
    ScriptedPrompt prompt;
    const QString datFile = workDir.path() + QStringLiteral("/instrument.dat");
    QVERIFY(writeDatFile(datFile, { instrumentMemory() }));
    Simulator simulator;
    const QString port = simulator.start(datFile);
    QVERIFY2(port.startsWith(QStringLiteral("/dev/")), qPrintable(port));

    MainWindow window;
    window.setPortOverride(port);
    const QString dataDir = workDir.path() + QStringLiteral("/data/");
    device::setDataDir(window, dataDir);
    // 9 differs from the simulator's 5, so the later check proves that connecting overwrote the
    // panel.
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
    // After writing, the direction and times are changed in the panel only, so reading back the
    // written values proves they came from the device.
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
    // Two archives: the window's default new one and the downloaded one.
    QTRY_COMPARE_WITH_TIMEOUT(window.archiveList().size(), 2, kSlowStepMs);
    // The downloaded archive's name carries the records' date, and the archive lists records 1 to
    // 4.
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]|从设备上传2024-05-01[1,2,3,4]"));
    driver::selectItem(window, 1, 0);
    auto *table = driver::widget<QTableWidget>(window, "tableWidget");
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("450HL"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("452HL"));
    QCOMPARE(table->item(2, 2)->text().trimmed(), QStringLiteral("----HL"));
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("460HL"));
    // Record 1 has four readings, so the fifth row holds nothing.
    QVERIFY(!table->item(4, 2) || table->item(4, 2)->text().isEmpty());
    QCOMPARE(text(window, "pushButton_max"), QStringLiteral("460\n最大值"));
    QCOMPARE(text(window, "pushButton_min"), QStringLiteral("450\n最小值"));
    // Max, min and mean come from 450, 452 and 460 only, with the dashes reading left out: the
    // mean is 1362 / 3 = 454.0, and the 10 shown as S.Dev equals 460 minus 450.
    QCOMPARE(text(window, "pushButton_avg"), QStringLiteral("454.0\n平均值"));
    QCOMPARE(text(window, "pushButton_dev"), QStringLiteral("10\nS.Dev"));
    QCOMPARE(window.archiveList().at(1).measurements.at(1).readings.size(), 2);

    // All pictures: saved as files, attached on Yes.
    prompt.shown.clear();
    // Two Yes answers are queued for the two prompts that the picture download is expected to
    // show.
    prompt.buttons.enqueue(QMessageBox::Yes);
    prompt.buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_read_pic");
    auto *list = driver::widget<QListWidget>(window, "listWidget");
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 3, kSlowStepMs);
    // The list names the records that carry pictures: 1, 2 and 4.
    QCOMPARE(list->item(0)->text() + list->item(1)->text() + list->item(2)->text(), QStringLiteral("124"));
    QCOMPARE(prompt.shown.size(), 2);

    const QList<int> numbers { 1, 2, 4 };
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue };
    // Sorted by name, the saved BMP files line up with records 1, 2 and 4 and with their colours.
    const QStringList files = QDir(dataDir).entryList({ QStringLiteral("*.bmp") }, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    for (int i = 0; i < files.size(); ++i) {
        // Each file name starts with a fixed prefix, the record number and two spaces.
        QVERIFY2(
            files.at(i).startsWith(QStringLiteral("编号 %1  ").arg(numbers.at(i))), qPrintable(files.at(i)));
        const QImage image(dataDir + files.at(i), "BMP");
        QCOMPARE(image.size(), QSize(8, 6));
        QCOMPARE(image.pixelColor(4, 3), colours.at(i));
    }
    const QList<Measurement_T> &downloaded = window.archiveList().at(1).measurements;
    for (int i = 0; i < numbers.size(); ++i) {
        // Record numbers start at 1, so record n is measurement n − 1 of the downloaded archive.
        const QImage attached = downloaded.at(numbers.at(i) - 1).picture.toImage();
        QCOMPARE(attached.pixelColor(4, 3), colours.at(i));
    }
    // Record 3 had no picture, so nothing is attached to it.
    QVERIFY(downloaded.at(2).picture.isNull());
}

QTEST_MAIN(TestMainWindowDeviceSim)
#include "test_mwdevice_sim.moc"
