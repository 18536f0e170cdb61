// Files written beside their target and renamed over it only when whole:
// what stays on disk when a write fails, and the targets that cannot be
// replaced by a rename.
#include "atomicfile.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "scratchdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesNewFileWithUsualPermissions();
    void replacesFileKeepingItsPermissions();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void uncommittedFileLeavesNothing();
    void failureSetByWriterIsRefused();
    void refusals_data();
    void refusals();
    void linkKeepsPointingAtReplacedFile();
    void onlyRegularFilesAreWritten_data();
    void onlyRegularFilesAreWritten();
    void fullFileSystemSaysNoSpace();
    void longestNameTheFileSystemTakes();
    void lockedFolderWritesWritableFileInPlace();

private:
    QString path(const QString &name) const { return dir->filePath(name); }
    QStringList entries() const
    {
        return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> dir;
};

void TestAtomicFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestAtomicFile::writesNewFileWithUsualPermissions()
{
    const mode_t mask = ::umask(022);
    QString error;
    const bool written = writeFileAtomically(path("new.pdf"), "%PDF-1.4 whole", &error);
    ::umask(mask);
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(fileBytes(path("new.pdf")), QByteArray("%PDF-1.4 whole"));
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path("new.pdf")).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0644));
    QCOMPARE(entries(), QStringList { "new.pdf" });
}

void TestAtomicFile::replacesFileKeepingItsPermissions()
{
    QVERIFY(writeFileBytes(path("report.pdf"), pattern(5000)));
    QVERIFY(QFile::setPermissions(
        path("report.pdf"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QVERIFY(writeFileAtomically(path("report.pdf"), "short"));
    QCOMPARE(fileBytes(path("report.pdf")), QByteArray("short"));
    QCOMPARE(QFile::permissions(path("report.pdf")) & 0x0777, QFileDevice::Permissions(0x0640));
    QCOMPARE(entries(), QStringList { "report.pdf" });
}

void TestAtomicFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("chunk"); // bytes per write() call
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("room"); // bytes the "disk" takes

    // One write larger than the buffer is cut short at once (the write that
    // once went unnoticed); small writes fail only when the buffer goes out,
    // the last of them in commit().
    QTest::newRow("one large write") << 300000 << 300000 << 100000;
    QTest::newRow("many small writes") << 100 << 300000 << 100000;
    QTest::newRow("small file, last flush") << 10 << 2000 << 1000;
    QTest::newRow("room for all but one byte") << 4096 << 200000 << 199999;
}

void TestAtomicFile::fullDiskKeepsOldFile()
{
    QFETCH(int, chunk);
    QFETCH(int, total);
    QFETCH(int, room);
    const QByteArray old = pattern(777);
    QVERIFY(writeFileBytes(path("old.xlsx"), old));
    const QByteArray bytes = pattern(total);

    bool committed = true;
    QString error;
    {
        AtomicFile file(path("old.xlsx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const FileSizeLimit limit(room);
        for (int at = 0; at < total; at += chunk)
            file.write(bytes.constData() + at, qMin(chunk, total - at));
        committed = file.commit();
        error = file.errorString();
    }
    QVERIFY(!committed);
    QVERIFY2(error.contains("too large", Qt::CaseInsensitive), qPrintable(error)); // EFBIG's text
    QCOMPARE(fileBytes(path("old.xlsx")), old);
    QCOMPARE(entries(), QStringList { "old.xlsx" });
}

void TestAtomicFile::uncommittedFileLeavesNothing()
{
    QVERIFY(writeFileBytes(path("kept.dat"), "old"));
    {
        AtomicFile file(path("kept.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pattern(200000));
        QCOMPARE(entries().size(), 2);
    }
    QCOMPARE(fileBytes(path("kept.dat")), QByteArray("old"));
    QCOMPARE(entries(), QStringList { "kept.dat" });
}

// A library that writes the file by name (the workbook) reports its own
// failure: the file is not put in place even though every byte was written.
void TestAtomicFile::failureSetByWriterIsRefused()
{
    QVERIFY(writeFileBytes(path("book.xlsx"), "old"));
    AtomicFile file(path("book.xlsx"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(writeFileBytes(file.writePath(), "half a workbook"));
    file.setFailed("the library said no");
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), QString("the library said no"));
    QCOMPARE(fileBytes(path("book.xlsx")), QByteArray("old"));
    QCOMPARE(entries(), QStringList { "book.xlsx" });
}

void TestAtomicFile::refusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("folder missing") << "missing/x.dat";
    QTest::newRow("target is a folder") << "folder";
}

void TestAtomicFile::refusals()
{
    QFETCH(QString, target);
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    QString error;
    QVERIFY(!writeFileAtomically(path(target), "bytes", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(path("folder")).isDir());
    QVERIFY(entries().isEmpty());
}

void TestAtomicFile::linkKeepsPointingAtReplacedFile()
{
    QVERIFY(writeFileBytes(path("real.cfg"), "old"));
    QVERIFY(QFile::link(path("real.cfg"), path("link.cfg")));
    QVERIFY(writeFileAtomically(path("link.cfg"), "new"));
    QVERIFY(QFileInfo(path("link.cfg")).isSymLink());
    QCOMPARE(fileBytes(path("real.cfg")), QByteArray("new"));
}

void TestAtomicFile::onlyRegularFilesAreWritten_data()
{
    QTest::addColumn<QString>("target"); // a name in the test's folder, or an absolute path
    QTest::addColumn<QString>("linksTo"); // the target is a link to this device, when set
    QTest::addColumn<bool>("fifo"); // the target is a FIFO
    QTest::newRow("null device") << "null"
                                 << "" << false;
    QTest::newRow("/dev/full") << "/dev/full"
                               << "" << false;
    QTest::newRow("link to the zero device") << "config.ini"
                                             << "zero" << false;
    QTest::newRow("link to a link to the null device") << "config.cfg"
                                                       << "chain" << false;
    QTest::newRow("FIFO") << "config.cfg"
                          << "" << true;
}

// A device or a FIFO is never written, nor replaced by a file, even by root,
// who may create files in /dev: a config.ini linking to the zero device stays
// a link to the device. (Root gets device nodes of the test's own.)
void TestAtomicFile::onlyRegularFilesAreWritten()
{
    QFETCH(QString, target);
    QFETCH(QString, linksTo);
    QFETCH(bool, fifo);
    QString written = QFileInfo(target).isAbsolute() ? target : path(target);
    if (target == "null")
        written = scratchDevice(dir->path(), "null");
    const QString device = scratchDevice(dir->path(), linksTo == "zero" ? "zero" : "null");
    QVERIFY(!written.isEmpty() && !device.isEmpty());
    if (linksTo == "chain") {
        QVERIFY(QFile::link(device, path("chain")));
        QVERIFY(QFile::link(path("chain"), written));
    } else if (!linksTo.isEmpty()) {
        QVERIFY(QFile::link(device, written));
    }
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(written).constData(), 0600), 0);
    const QStringList devices = QDir("/dev").entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QStringList before = entries();

    QString error; // a FIFO nobody reads would block open() for ever
    QVERIFY(!writeFileAtomically(written, pattern(100000), &error));
    QVERIFY2(error.contains("not a regular file"), qPrintable(error));
    QVERIFY(QFileInfo::exists(written) && !QFileInfo(written).isFile());
    QCOMPARE(QDir("/dev").entryList(QDir::AllEntries | QDir::Hidden | QDir::System), devices);
    QCOMPARE(entries(), before);
}

// A disk that fills up says so: the error is the system's own text, and the
// old file stays as it was. A file system of 64 KiB stands for the disk.
void TestAtomicFile::fullFileSystemSaysNoSpace()
{
    QVERIFY(QDir(dir->path()).mkdir("disk"));
    const TinyFileSystem disk(path("disk"), 64 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root");
    const QString target = path("disk/archives.dat");
    QVERIFY(writeFileBytes(target, pattern(20000)));
    QString error;
    QVERIFY(!writeFileAtomically(target, pattern(100000), &error));
    QCOMPARE(error, QString("No space left on device"));
    QCOMPARE(fileBytes(target), pattern(20000));
    QCOMPARE(QDir(path("disk")).entryList(QDir::Files | QDir::Hidden), QStringList { "archives.dat" });
}

// 255 bytes of name leave no room for a longer temporary name: the
// temporary file takes a shorter one.
void TestAtomicFile::longestNameTheFileSystemTakes()
{
    const QString name = QString(80, QChar(0x6d4b)) + "abcdefghijklmno"; // 240 + 15 bytes
    QCOMPARE(QFile::encodeName(name).size(), 255);
    QVERIFY(writeFileAtomically(path(name), "first"));
    QVERIFY(writeFileAtomically(path(name), "second"));
    QCOMPARE(fileBytes(path(name)), QByteArray("second"));
    QCOMPARE(cutToFileNameBytes(QString(3, QChar(0x6d4b)), 8), QString(2, QChar(0x6d4b)));
    QCOMPARE(cutToFileNameBytes(QString::fromUtf16(u"a\U0001F600b"), 3), QString("a"));
}

// A file made writable in a folder that takes no new files is written in
// place; where there is no such file, nothing can be written.
void TestAtomicFile::lockedFolderWritesWritableFileInPlace()
{
    QVERIFY(QDir(dir->path()).mkdir("locked"));
    const QString target = path("locked/config.cfg");
    QVERIFY(writeFileBytes(target, "old"));
    QByteArray written;
    bool refusedNew = false;
    {
        const FolderRefusingNewFiles locked(path("locked"));
        if (!locked.isActive())
            QSKIP("this file system cannot lock a folder for this user");
        QVERIFY(writeFileAtomically(target, "new settings"));
        written = fileBytes(target);
        refusedNew = !writeFileAtomically(path("locked/other.cfg"), "x");
    }
    QCOMPARE(written, QByteArray("new settings"));
    QVERIFY(refusedNew);
    QCOMPARE(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList { "config.cfg" });
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
