// Saving the archives to a .dat file and opening one, through the window's
// buttons; the file dialogs and boxes are answered by a scripted prompt.
#include "datfile.h"
#include "filesizelimit.h"
#include "mainwindowdriver.h"
#include "recordcodec.h"
#include "scriptedprompt.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Also remembers the folder or name each file dialog proposed.
class RecordingPrompt : public ScriptedPrompt
{
public:
    // Holds the dir argument of each file dialog in call order; message boxes add nothing here, so
    // proposed[1] is the second file dialog even when a question box came between.
    QStringList proposed;

    // The proposal is recorded before handing over to the base class, so the scripted answer and
    // the entry in shown are the same as with a plain ScriptedPrompt.
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *selectedFilter, QFileDialog::Options options) override
    {
        proposed << dir;
        return ScriptedPrompt::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *selectedFilter, QFileDialog::Options options) override
    {
        proposed << dir;
        return ScriptedPrompt::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
    }
};

// The expected message texts are compared verbatim with what the window shows; kMissing keeps its
// %1, which fileNamedAtStart fills with the path of the file it asked for.
const QString kCannotCreate = QStringLiteral("无法创建文件，请使用管理员权限运行程序。");
const QString kCorrupt = QStringLiteral("无法打开数据文件，文件已损坏或格式不符。");
const QString kMissing = QStringLiteral("找不到数据文件 %1");
const QString kClearQuestion = QStringLiteral("是否清空现有列表数据？");
// The file dialogs carry this filter as their shown text, so the save and open tests compare
// shown[].text against it rather than against a sentence.
const QString kFilter = QStringLiteral("data Files(*.dat)");

// "Site 4" holding "7" with three readings, codes, limits and a picture.
Archive_T sampleArchive()
{
    // The fields get distinct values so that a round trip through a file can be checked field by
    // field; the measurement time (10:31) differs from the archive time (10:30), so a mix-up
    // between the two would show.
    Archive_T archive;
    archive.name = QStringLiteral("Site 4");
    archive.time = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
    Measurement_T measurement;
    measurement.name = QStringLiteral("7");
    measurement.time = QDateTime(QDate(2024, 5, 1), QTime(10, 31));
    measurement.material = 2;
    measurement.scaleKind = 1;
    measurement.impactDevice = 1;
    measurement.impactDirection = 3;
    measurement.unit = 1;
    measurement.upperLimit = 960;
    measurement.lowerLimit = 170;
    // The 6x4 solid picture is small enough to encode quickly, and pictureSaveSaysWhere checks
    // that size in the saved bitmap.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    measurement.picture = QPixmap::fromImage(picture);
    // Three readings let saveAndOpenKeepsEverythingButMarks mark one of them and then check every
    // reading's value and mark after reopening.
    for (float value : { 450.0f, 452.0f, 449.0f }) {
        MeasureData_T reading;
        reading.value = value;
        reading.unit = 1;
        reading.time = measurement.time;
        measurement.readings.append(reading);
    }
    archive.measurements.append(measurement);
    return archive;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// non-empty expected contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainWindowFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveProposesNameInDataDirectory();
    void saveAndOpenKeepsEverythingButMarks();
    void openWithoutClearingAppends();
    void openEmptyFileWithClearing();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void fileNamedAtStart_data();
    void fileNamedAtStart();
    void saveAndOpenSayWhichFile();
    void pictureSaveSaysWhere();
    void failedSaveKeepsPreviousFile();
    void saveIntoMissingFolderFails();
    void saveOnFullDiskSaysNoSpace();
    void cancelledDialogsChangeNothing();
    void nothingToSave();

private:
    // Every name resolves inside the temporary directory that init creates fresh for each test
    // function, so tests never see each other's files.
    QString path(const char *name) const { return workDir->filePath(QLatin1String(name)); }

    QTemporaryDir *workDir = nullptr;
    QString previousDir;
    RecordingPrompt *prompt = nullptr;
};

// QtTest runs this before every test function; making the temporary directory current keeps
// relative writes inside it, and a new RecordingPrompt gives each test empty shown, paths and
// buttons queues.
void TestMainWindowFile::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    prompt = new RecordingPrompt;
}

// The previous directory is restored before the temporary one is deleted, so the process is never
// left with a removed directory as its current one.
void TestMainWindowFile::cleanup()
{
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

// Nothing is queued, so the save dialog gets no path; the test only looks at what was proposed and
// shown.
void TestMainWindowFile::saveProposesNameInDataDirectory()
{
    MainWindow window;
    driver::click(window, "pushButton_save");
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::SaveFile);
    QCOMPARE(prompt->shown[0].title, QStringLiteral("保存数据到文件"));
    QCOMPARE(prompt->shown[0].text, kFilter);
    // The data directory is escaped because a path may hold regex characters; the pattern then
    // wants the date, the time and three digits of milliseconds, e.g. 新建档案_2024_05_01
    // 10_30_00_123.dat, anchored at the end.
    const QRegularExpression name(QRegularExpression::escape(window.settings().dataDir)
        + QStringLiteral("新建档案_\\d{4}_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d_\\d{3}\\.dat$"));
    QVERIFY2(name.match(prompt->proposed.value(0)).hasMatch(), qPrintable(prompt->proposed.value(0)));
}

// Table marks are not part of the file: they are gone after opening it again.
void TestMainWindowFile::saveAndOpenKeepsEverythingButMarks()
{
    MainWindow window;
    const Archive_T original = sampleArchive();
    // The received archive is appended after the default archive, so it sits at index 1, and
    // selectItem(window, 1, 0) picks its measurement.
    window.handleReadFromDev(encodeArchive(original));
    driver::selectItem(window, 1, 0);
    auto *table = driver::widget<QTableWidget>(window, "tableWidget");
    // Rows 0–1 across columns 0–2 are selected before table menu action 4; the check below
    // requires that reading 1 is marked at this point.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    window.handleTableMenu(4);
    QVERIFY(window.archiveList()[1].measurements[0].readings[1].marked);

    // Each file dialog takes one path from the queue and each question takes one button, so the
    // save path, the open path and the Yes for clearing are queued in the order the window will
    // ask.
    prompt->paths.enqueue(path("saved.dat"));
    driver::click(window, "pushButton_save");
    prompt->paths.enqueue(path("saved.dat"));
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_open");

    // Three entries mean the successful save showed no box of its own: save dialog, open dialog,
    // clear question.
    QCOMPARE(prompt->shown.size(), 3);
    QCOMPARE(prompt->shown[1].kind, ScriptedPrompt::OpenFile);
    QCOMPARE(prompt->shown[1].title, QStringLiteral("打开数据文件"));
    QCOMPARE(prompt->shown[1].text, kFilter);
    QCOMPARE(prompt->proposed[1], window.settings().dataDir);
    QCOMPARE(prompt->shown[2].kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown[2].text, kClearQuestion);

    // The file held both archives that were in the window, and Yes replaced the list with them, so
    // the default archive comes back first, followed by Site 4.
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]|Site 4[7]"));
    QCOMPARE(driver::selectedPosition(window), QString());
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    const Measurement_T &opened = window.archiveList()[1].measurements[0];
    const Measurement_T &expected = original.measurements[0];
    QCOMPARE(window.archiveList()[1].time, original.time);
    QCOMPARE(opened.time, expected.time);
    QCOMPARE(opened.readings.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(opened.readings[i].value, expected.readings[i].value);
        QVERIFY(!opened.readings[i].marked);
    }
    QCOMPARE(opened.material, expected.material);
    QCOMPARE(opened.impactDirection, expected.impactDirection);
    // The limits are compared with the literal values that sampleArchive set, 960 and 170.
    QCOMPARE(opened.upperLimit, 960.0);
    QCOMPARE(opened.lowerLimit, 170.0);
    // Both pictures are converted to one format because QImage equality also compares formats,
    // which a round trip through the file need not keep.
    QCOMPARE(opened.picture.toImage().convertToFormat(QImage::Format_RGB32),
        expected.picture.toImage().convertToFormat(QImage::Format_RGB32));
}

void TestMainWindowFile::openWithoutClearingAppends()
{
    // Each open answered No appends the file's two archives: 1 + 2 + 2 gives the five tree entries
    // expected below.
    QVERIFY(writeDatFile(path("two.dat"), { sampleArchive(), sampleArchive() }));
    MainWindow window;
    driver::selectItem(window, 0);
    for (int i = 0; i < 2; ++i) {
        prompt->paths.enqueue(path("two.dat"));
        prompt->buttons.enqueue(QMessageBox::No);
        driver::click(window, "pushButton_open");
    }
    QCOMPARE(driver::treeText(window),
        QStringLiteral("新建档案[新建测量]|Site 4[7]|Site 4[7]|Site 4[7]|Site 4[7]"));
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
}

void TestMainWindowFile::openEmptyFileWithClearing()
{
    // An empty list written and opened with Yes leaves no archives; currentPosition reads "null"
    // when there is no current measurement.
    QVERIFY(writeDatFile(path("empty.dat"), {}));
    MainWindow window;
    prompt->paths.enqueue(path("empty.dat"));
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_open");
    QCOMPARE(driver::treeText(window), QString());
    QCOMPARE(driver::currentPosition(window), QStringLiteral("null"));
    // A reading taken now is kept all the same, in an archive of its own.
    window.handleUpdateLiveData(MeasureData_T());
    // Even with an empty list, one live reading yields exactly one archive holding one measurement
    // with one reading.
    QCOMPARE(window.archiveList().size(), 1);
    QCOMPARE(window.archiveList().at(0).measurements.size(), 1);
    QCOMPARE(window.archiveList().at(0).measurements.at(0).readings.size(), 1);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("null"));
}

void TestMainWindowFile::unreadableFileChangesNothing_data()
{
    // The "missing file" row expects kCannotCreate, the same text the window shows when it cannot
    // create a file; "cut short" keeps the first 60 bytes of a valid encoding.
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << kCannotCreate;
    QTest::newRow("not a .dat file") << QByteArray("just some text\n") << kCorrupt;
    QTest::newRow("cut short") << encodeDatFile({ sampleArchive() }).left(60) << kCorrupt;
}

// A file that cannot be read or decoded is refused as a whole: the clear
// question is not asked and the tree stays as it was.
void TestMainWindowFile::unreadableFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Empty bytes mean no file is written, so bad.dat does not exist for the "missing file" row.
    if (!bytes.isEmpty())
        writeFile(path("bad.dat"), bytes);
    MainWindow window;
    driver::selectItem(window, 0);
    prompt->paths.enqueue(path("bad.dat"));
    // The queued Yes is never taken: only two prompts may appear, the open dialog and the
    // information box, which proves the clear question was skipped.
    prompt->buttons.enqueue(QMessageBox::Yes);

    driver::click(window, "pushButton_open");
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown[1].title, QString());
    QCOMPARE(prompt->shown[1].text, message);
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]"));
    // The selection made before the open is still "0", which shows that a refused file leaves the
    // window untouched.
    QCOMPARE(driver::selectedPosition(window), QStringLiteral("0"));
}

void TestMainWindowFile::fileNamedAtStart_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("message"); // empty: none; %1: the file's path
    // A readable file replaces the default archive without asking, so the tree shows only the
    // file's two archives; the rows that fail keep the default archive.
    QTest::newRow("two archives") << encodeDatFile({ sampleArchive(), sampleArchive() })
                                  << "Site 4[7]|Site 4[7]" << QString();
    // Only a name typed on the command line can be missing: the message names it.
    QTest::newRow("missing file") << QByteArray() << "新建档案[新建测量]" << kMissing;
    QTest::newRow("cut short") << encodeDatFile({ sampleArchive() }).left(60) << "新建档案[新建测量]"
                               << kCorrupt;
}

// The file from the command line ("Open with") takes the place of the empty
// default archive without the clear question; one that cannot be read is
// reported as "打开" reports it, one that is not there by its name, and
// either leaves the window as it starts.
void TestMainWindowFile::fileNamedAtStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tree);
    QFETCH(QString, message);
    if (!bytes.isEmpty())
        writeFile(path("start.dat"), bytes);
    MainWindow window;
    window.openFileAtStart(path("start.dat"));
    QCOMPARE(driver::treeText(window), tree);
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    // No prompt is expected when the row has no message; otherwise exactly one box with that text.
    QCOMPARE(prompt->shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(prompt->shown[0].text, message.contains("%1") ? message.arg(path("start.dat")) : message);
}

// A save ends in a visible result: the status line names the file and the
// title shows it from then on; opening a file does the same. A failed save
// changes neither.
void TestMainWindowFile::saveAndOpenSayWhichFile()
{
    MainWindow window;
    auto *status = driver::widget<QLabel>(window, "label");
    auto *title = driver::widget<QLabel>(window, "label_title");
    const QString titleBefore = title->text();
    QCOMPARE(window.windowTitle(), QStringLiteral("HTZ-710 Leeb Hardness Tester"));

    // The failed save comes first, so the status line and the title are checked while nothing has
    // been saved yet.
    prompt->paths.enqueue(path("no such folder/x.dat"));
    // ignoreMessage also makes QtTest fail the test if no warning matching "cannot save" is logged
    // during the click.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save")));
    driver::click(window, "pushButton_save");
    QCOMPARE(status->text(), QString());
    QCOMPARE(title->text(), titleBefore);

    prompt->paths.enqueue(path("lab 3.dat"));
    driver::click(window, "pushButton_save");
    // On success the status line carries the full path, while the window title and label_title use
    // only the file name, "lab 3.dat", space included.
    QCOMPARE(status->text(), QStringLiteral("已保存到 %1").arg(path("lab 3.dat")));
    QCOMPARE(window.windowTitle(), QStringLiteral("lab 3.dat - HTZ-710 Leeb Hardness Tester"));
    QCOMPARE(title->text(), titleBefore + QStringLiteral(" - lab 3.dat"));

    QVERIFY(writeDatFile(path("other.dat"), { sampleArchive() }));
    prompt->paths.enqueue(path("other.dat"));
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_open");
    // Opening a file updates the status line and window title just as a save does, now naming
    // other.dat.
    QCOMPARE(status->text(), QStringLiteral("已打开 %1").arg(path("other.dat")));
    QCOMPARE(window.windowTitle(), QStringLiteral("other.dat - HTZ-710 Leeb Hardness Tester"));
}

// "保存图片" ends like a save of the archives: the status line names the
// file; a failed one leaves the status line as it was (its box tells).
void TestMainWindowFile::pictureSaveSaysWhere()
{
    MainWindow window;
    window.handleReadFromDev(encodeArchive(sampleArchive()));
    driver::selectItem(window, 1, 0);
    auto *status = driver::widget<QLabel>(window, "label");

    prompt->paths.enqueue(path("no such folder/7.bmp"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("picture not saved")));
    // Action 1 of the picture menu saves the selected measurement's picture; for the missing
    // folder the box gives the system's error text after the path.
    window.handlePictureMunuRightClicked(1);
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].text,
        QStringLiteral("无法写入文件 %1：No such file or directory").arg(path("no such folder/7.bmp")));
    QCOMPARE(status->text(), QString());

    // The name has no extension; the expected status and the 6x4 image read back from 7.bmp show
    // that .bmp is added before writing.
    prompt->paths.enqueue(path("7"));
    window.handlePictureMunuRightClicked(1);
    QCOMPARE(status->text(), QStringLiteral("已保存到 %1").arg(path("7.bmp")));
    QCOMPARE(QImage(path("7.bmp")).size(), QSize(6, 4));
}

void TestMainWindowFile::failedSaveKeepsPreviousFile()
{
    const QByteArray previous("previous file");
    writeFile(path("kept.dat"), previous);
    MainWindow window;
    window.handleReadFromDev(encodeArchive(sampleArchive()));
    prompt->paths.enqueue(path("kept.dat"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save")));
    {
        // The limit is scoped to the click alone; the "File too large" text below shows the write
        // of the larger archive list failed at the 13-byte size of the old file.
        const FileSizeLimit limit(previous.size());
        driver::click(window, "pushButton_save");
    }
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].kind, ScriptedPrompt::Information);
    QCOMPARE(prompt->shown[1].title, QString());
    QCOMPARE(prompt->shown[1].text, QStringLiteral("无法写入文件 %1：File too large").arg(path("kept.dat")));
    // The old contents survive byte for byte, and the listing includes hidden names, so no
    // temporary .dat file from the failed save may remain.
    QCOMPARE(readFile(path("kept.dat")), previous);
    // Nor is a temporary file left behind.
    QCOMPARE(QDir(workDir->path()).entryList({ "*.dat*" }, QDir::Files | QDir::Hidden),
        QStringList { "kept.dat" });
}

void TestMainWindowFile::saveIntoMissingFolderFails()
{
    MainWindow window;
    prompt->paths.enqueue(path("no such folder/x.dat"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save")));
    driver::click(window, "pushButton_save");
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].text,
        QStringLiteral("无法写入文件 %1：No such file or directory").arg(path("no such folder/x.dat")));
}

// A full disk is named as the cause: no talk of rights or of running as
// administrator. A file system of 64 KiB stands for the disk.
void TestMainWindowFile::saveOnFullDiskSaysNoSpace()
{
    QVERIFY(QDir(workDir->path()).mkdir("disk"));
    // A 64 KiB file system stands for the disk; the test is skipped when it cannot be mounted.
    const TinyFileSystem disk(path("disk"), 64 * 1024);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root");
    writeFile(path("disk/filler"), QByteArray(60 * 1024, 'x'));
    MainWindow window;
    // Doubling six times turns 1 measurement into 2^6 = 64, each with a picture, which is more
    // than the roughly 4 KiB left after the 60 KiB filler.
    Archive_T large = sampleArchive(); // 64 measurements: more than the 4 KiB left
    for (int i = 0; i < 6; ++i)
        large.measurements += large.measurements;
    window.handleReadFromDev(encodeArchive(large));
    prompt->paths.enqueue(path("disk/full.dat"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot save")));
    driver::click(window, "pushButton_save");
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[1].text,
        QStringLiteral("无法写入文件 %1：No space left on device").arg(path("disk/full.dat")));
    // Only the filler may remain, so the partly written full.dat must be gone as well.
    QCOMPARE(QDir(path("disk")).entryList(QDir::Files | QDir::Hidden), QStringList { "filler" });
}

void TestMainWindowFile::cancelledDialogsChangeNothing()
{
    MainWindow window;
    // With no path queued, the test expects both dialogs to count as cancelled: the tree and the
    // current position are unchanged and no file is created.
    driver::click(window, "pushButton_save");
    driver::click(window, "pushButton_open");
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown[0].kind, ScriptedPrompt::SaveFile);
    QCOMPARE(prompt->shown[1].kind, ScriptedPrompt::OpenFile);
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]"));
    QCOMPARE(driver::currentPosition(window), QStringLiteral("0/0"));
    QCOMPARE(QDir(workDir->path()).entryList({ "*.dat*" }, QDir::Files | QDir::Hidden), QStringList());
}

void TestMainWindowFile::nothingToSave()
{
    MainWindow window;
    driver::selectItem(window, 0);
    prompt->buttons.enqueue(QMessageBox::Yes);
    // The Yes answers the delete confirmation; after it the list is empty.
    driver::click(window, "pushButton_delete");
    QCOMPARE(window.archiveList().size(), 0);
    driver::click(window, "pushButton_save");
    // The only prompt is the delete confirmation, so with no archives the save opens no dialog at
    // all.
    QCOMPARE(prompt->shown.size(), 1);
}

// The .moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowFile)
#include "tst_mainwindow_file.moc"
