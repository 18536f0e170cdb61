// The programs installed in a folder the user cannot write to, as a package
// installs them: each user's settings go to the XDG settings folder and the
// exported files to the documents folder; the programs still find their
// translations beside them when started from elsewhere; and nothing is
// written into the program folder or the working directory. HTZ-710 also
// opens the .dat file named on its command line, as "Open with" starts it.
#include "drivecommands.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

const QStringList kPrograms { "HTZ-710", "flashtool" };
const QStringList kResources { "EN.qm", "ZH.qm", "widgets_zh_cn.qm", "main.qss", "widget.qss" };

// Every entry below a folder with its size, to see that nothing was added or changed.
QStringList inventory(const QString &folder)
{
    QStringList entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(' ')
                + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

bool makeReadOnly(const QString &folder)
{
    bool ok = true;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        const QString path = folder + QLatin1Char('/') + name;
        QFileDevice::Permissions read
            = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (QFileInfo(path).isExecutable())
            read |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        ok = QFile::setPermissions(path, read) && ok;
    }
    return QFile::setPermissions(folder,
               QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                   | QFileDevice::ReadOther | QFileDevice::ExeOther)
        && ok;
}

// Root may write anywhere: the programs then run without root's privileges
// (still uid 0, owner of the test's files, but bound by their permissions).
struct Command
{
    QString program;
    QStringList arguments;
};

Command asUser(const QString &program, const QStringList &arguments)
{
    if (geteuid() != 0)
        return { program, arguments };
    return { QStringLiteral("setpriv"),
        QStringList { "--inh-caps=-all", "--bounding-set=-all", program } + arguments };
}

} // namespace

class TestPerUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readOnlyProgramFolder();

private:
    void runFlashtool();
    void runMainProgram();
    QString newlyOpenedFile(DrivenProgram &htz);

    QTemporaryDir work;
    QString programDir;
    QString homeDir;
    QString workingDir;
    QString configDir; // the user's settings folder for the programs
    QString dataDir; // the user's documents folder for HTZ-710
    QStringList openedBefore;
};

void TestPerUser::initTestCase()
{
    QVERIFY(work.isValid());
    programDir = work.filePath("program");
    homeDir = work.filePath("home");
    workingDir = work.filePath("elsewhere");
    configDir = homeDir + "/.config/htz-710/";
    dataDir = homeDir + "/Documents/HTZ-710/";
    QVERIFY(QDir().mkpath(programDir) && QDir().mkpath(homeDir) && QDir().mkpath(workingDir));
    for (const QString &name : kPrograms + kResources) {
        const QString from = QStringLiteral(HTZ_BIN_DIR "/") + name;
        QVERIFY2(QFile::copy(from, programDir + QLatin1Char('/') + name), qPrintable(from));
    }
    QVERIFY(makeReadOnly(programDir));
    // English, whatever the machine's locale: the translation shows that
    // EN.qm was found in the program folder, not in the working directory.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANGUAGE", "");
}

// Writable again, so that the temporary folder can go.
void TestPerUser::cleanupTestCase()
{
    QFile::setPermissions(
        programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestPerUser::readOnlyProgramFolder()
{
    const QStringList programFolderBefore = inventory(programDir);
    STEP(runFlashtool());
    STEP(runMainProgram());

    QCOMPARE(inventory(programDir), programFolderBefore);
    QCOMPARE(inventory(workingDir), QStringList());
    QSettings ini(configDir + "config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("PIDVID/VID").toInt(), 22102);
    QCOMPARE(ini.value("Baudrate/Baudrate").toInt(), 256000); // flashtool's own key
    QVERIFY(QFileInfo(configDir + "config.cfg").isFile());
}

// flashtool on a fresh account writes its config.ini into the user's folder.
void TestPerUser::runFlashtool()
{
    const Command command = asUser(programDir + "/flashtool", {});
    DrivenProgram flashtool(command.program, command.arguments, workingDir, homeDir);
    QVERIFY2(flashtool.isReady(), qPrintable("the driver did not answer: " + flashtool.logTail()));
    QCOMPARE(flashtool.quit(), 0);
    QVERIFY2(QFileInfo(configDir + "config.ini").isFile(), qPrintable(inventory(homeDir).join('\n')));
}

// The file handed over at start is open; the report, the workbook and the
// saved archive land in the documents folder; the settings dialog says
// where the settings are and saves them there.
void TestPerUser::runMainProgram()
{
    const QString dat = QStringLiteral(HTZ_TEST_DATA_DIR "/model/one.dat");
    const Command command = asUser(programDir + "/HTZ-710", { dat });
    DrivenProgram htz(command.program, command.arguments, workingDir, homeDir);
    QVERIFY2(htz.isReady(), qPrintable("the driver did not answer: " + htz.logTail()));

    QString answer;
    DRIVE(htz, "wait treeWidget topLevelItemCount 1");
    DRIVE_VALUE(htz, "item treeWidget 0", answer);
    QCOMPARE(answer, QStringLiteral("A\t1"));
    DRIVE_VALUE(htz, "get pushButton_open text", answer);
    QCOMPARE(answer.trimmed(), QStringLiteral("Open"));

    DRIVE_VALUE(htz, "click-tree treeWidget 0/0", answer);
    QCOMPARE(answer, QStringLiteral("M1"));
    DRIVE(htz, "right-click treeWidget 0/0");
    DRIVE(htz, "menu \"Export PDF\"");
    const QString pdf = newlyOpenedFile(htz);
    QVERIFY2(pdf.endsWith(".pdf"), qPrintable("no report handed to the viewer: " + pdf));
    QCOMPARE(QFileInfo(pdf).absolutePath() + "/", dataDir);
    QVERIFY(QFileInfo(pdf).size() > 0);

    DRIVE(htz, "click pushButton_export");
    DRIVE(htz, "dialog-choose comboBox Excel");
    DRIVE(htz, "dialog-click pushButton");
    const QString xlsx = newlyOpenedFile(htz);
    QVERIFY2(xlsx.endsWith(".xlsx"), qPrintable("no workbook handed to the viewer: " + xlsx));
    QCOMPARE(QFileInfo(xlsx).absolutePath() + "/", dataDir);

    // The archives came from the example handed over at start: the dialog proposes that
    // file; the user saves into the documents folder.
    DRIVE(htz, "click pushButton_save");
    DRIVE_VALUE(htz, "file " + dataDir + "saved.dat", answer);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dataDir + "saved.dat").size() > 0, 10000);

    DRIVE(htz, "click pushButton_setting");
    DRIVE_VALUE(htz, "get label_settings_location text", answer);
    QCOMPARE(answer, QStringLiteral("Settings are kept in: ~/.config/htz-710"));
    DRIVE_VALUE(htz, "get PB_path2 text", answer);
    QCOMPARE(answer, QStringLiteral("~/Documents/HTZ-710/"));
    DRIVE(htz, "click pushButton_confirm");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(configDir + "config.cfg").size() > 0, 10000);
    QCOMPARE(htz.quit(), 0);
}

// The file the program has just handed to the desktop's viewer, or the last answer.
QString TestPerUser::newlyOpenedFile(DrivenProgram &htz)
{
    const auto hasNew = [this](const QString &answer) {
        return answer.startsWith("value ")
            && answer.mid(6).split('\t', Qt::SkipEmptyParts).size() > openedBefore.size();
    };
    const QString answer = htz.sendUntil("opened", hasNew, 20000);
    if (!hasNew(answer))
        return answer;
    openedBefore = answer.mid(6).split('\t', Qt::SkipEmptyParts);
    return openedBefore.last();
}

QTEST_GUILESS_MAIN(TestPerUser)
#include "tst_peruser.moc"
