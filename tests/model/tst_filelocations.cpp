// Where the programs keep their files: beside them in a folder of their own
// the user may write to, per user (XDG folders) in a system-wide installation.
#include "filelocations.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFileLocations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writableFolderKeepsEverythingBesideThePrograms();
    void sharedFolderGivesEachUserTheirOwn_data();
    void sharedFolderGivesEachUserTheirOwn();
    void userFoldersAreMadeOnlyPerUser();

private:
    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedConfigHome;
};

// A home of the test's own, whose documents folder has a name of its own
// (as xdg-user-dirs writes it for a Chinese desktop).
void TestFileLocations::init()
{
    QVERIFY(home.isValid());
    savedHome = qgetenv("HOME");
    savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("settings")));
    QVERIFY(QDir().mkpath(home.filePath("settings")));
    QFile userDirs(home.filePath("settings/user-dirs.dirs"));
    QVERIFY(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
}

void TestFileLocations::cleanup()
{
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
}

void TestFileLocations::writableFolderKeepsEverythingBesideThePrograms()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    const FileLocations locations = fileLocationsFor(programs.path());
    QVERIFY(!locations.perUser);
    // Bare names: the working directory, as the launchers of a folder set it.
    QCOMPARE(locations.settingsFile, QStringLiteral("config.cfg"));
    QCOMPARE(locations.iniFile, QStringLiteral("config.ini"));
    QCOMPARE(locations.resourceDir, QStringLiteral("."));
    QCOMPARE(locations.configDir, QDir::currentPath());
    QCOMPARE(locations.dataDir, programs.path() + "/data/");
}

void TestFileLocations::sharedFolderGivesEachUserTheirOwn_data()
{
    QTest::addColumn<QString>("programDir");
    // The package's folder; /usr counts even where it is writable (root).
    QTest::newRow("package") << "/usr/lib/htz-710";
    QTest::newRow("installed by hand under /usr/local") << "/usr/local/htz-710/";
    QTest::newRow("not writable (gone)") << "/nonexistent/htz-710";
}

void TestFileLocations::sharedFolderGivesEachUserTheirOwn()
{
    QFETCH(QString, programDir);
    const FileLocations locations = fileLocationsFor(programDir);
    QVERIFY(locations.perUser);
    QCOMPARE(locations.configDir, home.filePath("settings/htz-710"));
    QCOMPARE(locations.settingsFile, home.filePath("settings/htz-710/config.cfg"));
    QCOMPARE(locations.iniFile, home.filePath("settings/htz-710/config.ini"));
    QCOMPARE(locations.dataDir, home.filePath("文档/HTZ-710/"));
    QCOMPARE(locations.resourceDir, programDir);
}

void TestFileLocations::userFoldersAreMadeOnlyPerUser()
{
    QTemporaryDir programs;
    QVERIFY(programs.isValid());
    QVERIFY(createUserFolders(fileLocationsFor(programs.path())));
    QVERIFY(!QFileInfo::exists(programs.filePath("data")));

    const FileLocations perUser = fileLocationsFor(QStringLiteral("/usr/lib/htz-710"));
    QVERIFY(createUserFolders(perUser));
    QVERIFY(QFileInfo(perUser.configDir).isDir());
    QVERIFY(QFileInfo(perUser.dataDir).isDir());
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
