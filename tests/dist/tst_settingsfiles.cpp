// The settings files (config.cfg, config.ini) are read and written only as
// regular files: a FIFO of that name must not block a program's start, and
// a name linking to a device must not have the device replaced by a file or
// written to, when the program runs as root.

#include "appsettings.h"
#include "flashconfig.h"
#include "portdiscovery.h"
#include "scratchdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

enum class Reader { MainWindowSettings, DeviceIds, FlashConfig };

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void onlyRegularFilesAreReadOrWritten_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("linksTo"); // a device ("zero", "null"); empty: a FIFO
        const QList<QPair<const char *, Reader>> readers { { "config.cfg", Reader::MainWindowSettings },
            { "config.ini of HTZ-710", Reader::DeviceIds },
            { "config.ini of flashtool", Reader::FlashConfig } };
        for (const auto &reader : readers) {
            QTest::addRow("%s: FIFO", reader.first) << reader.second << QString();
            QTest::addRow("%s: link to the zero device", reader.first) << reader.second << "zero";
            QTest::addRow("%s: link to the null device", reader.first) << reader.second << "null";
        }
    }

    // Each program reads its file at start and writes its defaults back when
    // they are missing: neither may block, nor touch the device.
    void onlyRegularFilesAreReadOrWritten()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, linksTo);
        const QString path
            = dir->filePath(reader == Reader::MainWindowSettings ? "config.cfg" : "config.ini");
        // Root gets device nodes of the test's own: a reader that replaces
        // what the link names must not take the system's /dev/zero with it.
        const QString device = linksTo.isEmpty() ? QString() : scratchDevice(dir->path(), linksTo);
        if (linksTo.isEmpty())
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(!device.isEmpty() && QFile::link(device, path));
        const QStringList before
            = QDir(dir->path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        switch (reader) {
        case Reader::MainWindowSettings: {
            AppSettings settings;
            settings.tester = "kept";
            QCOMPARE(loadConfigFile(path, &settings), ConfigFileResult::Unusable);
            QCOMPARE(settings.tester, QString("kept"));
            QString error;
            QVERIFY(!writeConfigFile(path, encodeSettingsBlob(settings), &error));
            QVERIFY2(error.contains("not a regular file"), qPrintable(error));
            break;
        }
        case Reader::DeviceIds: {
            const DeviceIds_T ids = readDeviceIds(path); // writes the defaults back when missing
            QCOMPARE(ids.vendorId, 0x5656);
            QCOMPARE(ids.productId, 0x1001);
            break;
        }
        case Reader::FlashConfig: {
            flashtool::FlashConfig config;
            flashtool::readFlashConfig(path, config);
            QCOMPARE(config.pid, 0x1001);
            config.lastPath = "/tmp/image.bin";
            flashtool::writeFlashConfig(path, config);
            break;
        }
        }
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), !linksTo.isEmpty());
        QVERIFY(after.exists() && !after.isFile());
        if (!linksTo.isEmpty())
            QCOMPARE(after.symLinkTarget(), device);
        QCOMPARE(QDir(dir->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            before);
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
