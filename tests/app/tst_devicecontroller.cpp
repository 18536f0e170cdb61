// The instrument as the window drives it, without the window: when a failed
// connection earns a box, and where pictures read from the instrument go.
#include "devicecontroller.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestDeviceController : public QObject
{
    Q_OBJECT

private slots:
    void failedConnectionBox_data();
    void failedConnectionBox();
    void picturesSavedAsReceived();
    void unwritableFolderReportedOnce();
    void storedRangeFallsBackToEverything();
};

void TestDeviceController::failedConnectionBox_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("box");
    // A port that is not there yet at start is connected by itself once it
    // is: a box would stand there out of date.
    QTest::newRow("at start") << int(DeviceController::ConnectAsked::AtStart) << false;
    QTest::newRow("asked by the user") << int(DeviceController::ConnectAsked::ByUser) << true;
}

// Either way the status line gets the first line of what went wrong.
void TestDeviceController::failedConnectionBox()
{
    QFETCH(int, asked);
    QFETCH(bool, box);
    QTemporaryDir dir;
    DeviceController device(dir.filePath("config.ini"));
    device.setPortOverride(dir.filePath("no-such-port"));
    device.createConnection("Port 1");
    QSignalSpy status(&device, &DeviceController::statusMessage);

    const QString text = device.connectDevice(DeviceController::ConnectAsked(asked));

    QVERIFY(!device.isConnected());
    QCOMPARE(text.isEmpty(), !box);
    QCOMPARE(status.size(), 1);
    const QString line = status.at(0).at(0).toString();
    QVERIFY(!line.isEmpty());
    QVERIFY(!line.contains('\n'));
    if (box)
        QVERIFY(text.startsWith(line));
}

// "编号 <number>  <time>.bmp", the bytes as they came; two pictures of one
// number keep a file each.
void TestDeviceController::picturesSavedAsReceived()
{
    QTemporaryDir dir;
    DeviceController device(dir.filePath("config.ini"));
    device.setPictureBuffer({ QByteArray("BM first"), QByteArray("BM second") }, { 12, 12 });
    const QString folder = dir.filePath("data") + '/';

    QCOMPARE(device.savePictureFiles(folder), QString());

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QSet<QByteArray> contents;
    for (const QString &name : files) {
        QVERIFY2(QRegularExpression("^编号 12  \\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.bmp$")
                     .match(name)
                     .hasMatch(),
            qPrintable(name));
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents.insert(file.readAll());
    }
    QCOMPARE(contents, (QSet<QByteArray> { "BM first", "BM second" }));
}

// A folder that takes no files: one text for the batch, naming the first file.
void TestDeviceController::unwritableFolderReportedOnce()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("data"));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    DeviceController device(dir.filePath("config.ini"));
    device.setPictureBuffer({ QByteArray("BM a"), QByteArray("BM b") }, { 3, 4 });

    const QString text = device.savePictureFiles(dir.filePath("data") + '/');

    QVERIFY(text.contains(QDir::toNativeSeparators(dir.filePath("data/编号 3  "))));
    QVERIFY(!text.contains("编号 4"));
}

void TestDeviceController::storedRangeFallsBackToEverything()
{
    DeviceController device { QString() };
    QCOMPARE(device.rangeStart(), 0);
    QCOMPARE(device.rangeEnd(), 0xFFFF);
    device.setStoredRange(5, 40);
    QCOMPARE(device.rangeStart(), 5);
    QCOMPARE(device.rangeEnd(), 40);
    device.clearStoredRange();
    QCOMPARE(device.rangeStart(), 0);
    QCOMPARE(device.rangeEnd(), 0xFFFF);
}

QTEST_MAIN(TestDeviceController)
#include "tst_devicecontroller.moc"
