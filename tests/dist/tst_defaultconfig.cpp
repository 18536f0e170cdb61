// The config.ini that an installation lays down must be the one both programs
// would have written on their first start, and be taken by both as it stands.

#include "flashconfig.h"
#include "portdiscovery.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString shippedConfig = QStringLiteral(HTZ_PACKAGING_DIR "/config.ini");

} // namespace

class TestDefaultConfig : public QObject
{
    Q_OBJECT

private slots:
    void shippedFileIsWhatTheMainProgramWritesOnItsFirstStart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString written = dir.filePath(QStringLiteral("config.ini"));
        readDeviceIds(written);
        QCOMPARE(fileBytes(written), fileBytes(shippedConfig));
    }

    void bothProgramsTakeTheShippedFileAsItStands()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(QFile::copy(shippedConfig, path));
        const QByteArray before = fileBytes(path);
        QCOMPARE(before, QByteArray("[PIDVID]\nPID=4097\nVID=22102\n"));

        const DeviceIds_T ids = readDeviceIds(path);
        QCOMPARE(ids.vendorId, 0x5656);
        QCOMPARE(ids.productId, 0x1001);

        flashtool::FlashConfig config;
        config.vid = 0;
        config.pid = 0;
        QVERIFY(flashtool::readFlashConfig(path, config)); // true: nothing to write back
        QCOMPARE(config.vid, 0x5656);
        QCOMPARE(config.pid, 0x1001);
        QCOMPARE(config.baudRate, 256000);
        QVERIFY(config.lastPath.isEmpty());

        QCOMPARE(fileBytes(path), before);
    }
};

QTEST_GUILESS_MAIN(TestDefaultConfig)
#include "tst_defaultconfig.moc"
