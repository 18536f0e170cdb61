// Unsaved changes: which actions make the archives unsaved, what clears
// that, the title that shows it, the question when the window closes, and
// the recovery file that keeps unsaved archives through a crash.
#include "appsettings.h"
#include "datfile.h"
#include "mainwindowdriver.h"
#include "picturebudget.h"
#include "realdialogprompt.h"
#include "recordcodec.h"
#include "recoveryfile.h"
#include "scriptedprompt.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QQueue>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("HTZ-710 Leeb Hardness Tester");
const QString kCloseQuestion = QStringLiteral("档案中有尚未保存的修改。关闭前是否保存？");
const QString kDeleteQuestion = QStringLiteral("数据删除后无法恢复，是否继续删除？");

Archive_T archiveX()
{
    Archive_T archive;
    archive.name = QStringLiteral("X");
    archive.time = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
    for (const char *name : { "A", "B", "12" }) {
        Measurement_T measurement;
        measurement.name = QString::fromLatin1(name);
        measurement.unit = 1;
        QImage picture(5, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        measurement.picture = QPixmap::fromImage(picture);
        for (float value : { 450.0f, 452.0f, 449.0f }) {
            MeasureData_T reading;
            reading.value = value;
            reading.unit = 1;
            measurement.readings.append(reading);
        }
        archive.measurements.append(measurement);
    }
    return archive;
}

QTableWidget *table(const MainWindow &window)
{
    return driver::widget<QTableWidget>(window, "tableWidget");
}

QString titleArea(const MainWindow &window)
{
    return driver::widget<QLabel>(window, "label_title")->text();
}

MeasureData_T hlReading(float value)
{
    MeasureData_T reading;
    reading.value = value;
    reading.unit = 1;
    return reading;
}

} // namespace

using Action = std::function<void(MainWindow &, ScriptedPrompt &)>;
Q_DECLARE_METATYPE(Action)

class TestMainWindowChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void actionsAndUnsavedChanges_data();
    void actionsAndUnsavedChanges();
    void saveAndOpenClearUnsavedChanges();
    void openReplacingUnsavedWorkAsksFirst_data();
    void openReplacingUnsavedWorkAsksFirst();
    void closeWithUnsavedChanges_data();
    void closeWithUnsavedChanges();
    void cleanWindowClosesWithoutQuestion();
    void saveAddsSuffixAndMakesDataFolder();
    void longArchiveNameProposesNameThatSaves();
    void saveProposesTheFileOpened();
    void picturesTooLargeAreNotSaved();

    void recoveryFileFollowsUnsavedChanges();
    void recoveryFileFollowsDataFolder();
    void leftoverIsOffered_data();
    void leftoverIsOffered();
    void emptiedLeftoverIsNotOffered();
    void runningWindowsKeepTheirOwnFiles();
    void liveReadingsDuringRecoveryWrites();
    void recoveryIsWrittenWhileDialogsStand_data();
    void recoveryIsWrittenWhileDialogsStand();
    void changesAnsweredInDialogsAreKept_data();
    void changesAnsweredInDialogsAreKept();
    void unwritableDataFolderRunsWithoutRecovery();

private:
    QString path(const QString &name) const { return workDir->filePath(name); }
    QString dataDir() const { return path("data/"); }
    // The window's archives as opened from a file: nothing unsaved.
    void openCleanArchives(MainWindow *window);
    QStringList recoveryFiles() const
    {
        return QDir(dataDir()).entryList({ ".htz-710-recovery-*.dat" }, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir *workDir = nullptr;
    QString previousDir;
    ScriptedPrompt *prompt = nullptr;
};

void TestMainWindowChanges::init()
{
    previousDir = QDir::currentPath();
    workDir = new QTemporaryDir;
    QVERIFY(QDir::setCurrent(workDir->path()));
    AppSettings settings = mainWindowDefaults(workDir->path(), QLocale::c());
    settings.language = SettingsLanguage::Chinese;
    QVERIFY(writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings)));
    QCOMPARE(settings.dataDir, dataDir());
    prompt = new ScriptedPrompt;
}

void TestMainWindowChanges::cleanup()
{
    delete prompt;
    prompt = nullptr;
    QDir::setCurrent(previousDir);
    delete workDir;
    workDir = nullptr;
}

void TestMainWindowChanges::openCleanArchives(MainWindow *window)
{
    QVERIFY(writeDatFile(path("x.dat"), { archiveX() }));
    prompt->paths.enqueue(path("x.dat"));
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(*window, "pushButton_open");
    QVERIFY(!window->isModified());
    QCOMPARE(window->currentFile(), path("x.dat"));
    QCOMPARE(window->windowTitle(), "x.dat - " + kTitle);
    QCOMPARE(titleArea(*window), QStringLiteral("HTZ-710 里氏硬度计 - x.dat"));
    prompt->shown.clear();
}

void TestMainWindowChanges::actionsAndUnsavedChanges_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("unsaved");

    const auto select = [](MainWindow &w, int a, int m) { driver::selectItem(w, a, m); };
    QTest::newRow("download") << Action([](MainWindow &w, ScriptedPrompt &) {
        w.handleReadFromDev(encodeArchive(archiveX()));
    }) << true;
    QTest::newRow("live reading") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, 1);
        w.handleUpdateLiveData(MeasureData_T());
    }) << true;
    QTest::newRow("new measurement") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, -1);
        driver::click(w, "pushButton_insert");
    }) << true;
    QTest::newRow("new archive") << Action([](MainWindow &w, ScriptedPrompt &) {
        driver::clearSelection(w);
        driver::click(w, "pushButton_insert");
    }) << true;
    QTest::newRow("delete") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 1);
        p.buttons.enqueue(QMessageBox::Yes);
        driver::click(w, "pushButton_delete");
    }) << true;
    QTest::newRow("delete answered no") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 1);
        p.buttons.enqueue(QMessageBox::No);
        driver::click(w, "pushButton_delete");
    }) << false;
    QTest::newRow("move up") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, 1);
        driver::click(w, "pushButton_mov_up");
    }) << true;
    QTest::newRow("move up the first") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, 0);
        driver::click(w, "pushButton_mov_up");
    }) << false;
    const auto rename = [=](const QString &name) {
        return Action([=](MainWindow &w, ScriptedPrompt &) {
            select(w, 0, 0);
            driver::onNextDialog(
                [name](QDialog *dialog) { driver::fillAndClick(dialog, name, "pushButton"); });
            driver::click(w, "pushButton_rename");
        });
    };
    QTest::newRow("rename") << rename(QStringLiteral("A2")) << true;
    QTest::newRow("rename to the same name") << rename(QStringLiteral("A")) << false;
    QTest::newRow("import picture") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 0);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(QDir::current().filePath("new.png")));
        p.paths.enqueue(QDir::current().filePath("new.png"));
        driver::click(w, "pushButton_import_pic");
    }) << true;
    QTest::newRow("import cancelled") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, 0);
        driver::click(w, "pushButton_import_pic");
    }) << false;
    QTest::newRow("delete picture") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 0);
        p.buttons.enqueue(QMessageBox::Yes);
        driver::click(w, "pushButton_del_pic");
    }) << true;
    QTest::newRow("delete rows") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 0);
        table(w)->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
        p.buttons.enqueue(QMessageBox::Yes);
        w.handleTableMenu(1);
    }) << true;
    QTest::newRow("mark rows") << Action([=](MainWindow &w, ScriptedPrompt &) {
        select(w, 0, 0);
        table(w)->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
        w.handleTableMenu(4);
    }) << false;
    QTest::newRow("delete marked rows") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        select(w, 0, 0);
        table(w)->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
        w.handleTableMenu(4);
        p.buttons.enqueue(QMessageBox::Yes);
        w.handleTableMenu(7);
    }) << true;
    QTest::newRow("synchronise settings") << Action([=](MainWindow &w, ScriptedPrompt &) {
        w.handleUpdateSetting(QByteArray::fromHex("000201030701010000196400000bb8"));
        select(w, 0, 0);
        w.handle_tree_view_menu_clicked(4);
    }) << true;
    QTest::newRow("synchronise pictures") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        w.setPictureBuffer({ driver::bmpBytes(QSize(6, 6), Qt::green) }, { 12 });
        select(w, 0, -1);
        p.buttons.enqueue(QMessageBox::Yes);
        w.handle_tree_view_menu_clicked(11);
    }) << true;
    QTest::newRow("synchronise no picture") << Action([=](MainWindow &w, ScriptedPrompt &p) {
        w.setPictureBuffer({ driver::bmpBytes(QSize(6, 6), Qt::green) }, { 99 });
        select(w, 0, -1);
        p.buttons.enqueue(QMessageBox::Yes);
        w.handle_tree_view_menu_clicked(11);
    }) << false;
    // The window then holds x.dat twice, which no file holds.
    QTest::newRow("open, appending") << Action([](MainWindow &w, ScriptedPrompt &p) {
        p.paths.enqueue(QDir::current().filePath("x.dat"));
        p.buttons.enqueue(QMessageBox::No);
        driver::click(w, "pushButton_open");
    }) << true;
    QTest::newRow("open, appending no archives") << Action([](MainWindow &w, ScriptedPrompt &p) {
        QVERIFY(writeDatFile(QDir::current().filePath("empty.dat"), {}));
        p.paths.enqueue(QDir::current().filePath("empty.dat"));
        p.buttons.enqueue(QMessageBox::No);
        driver::click(w, "pushButton_open");
    }) << false;
}

// Every change of the archives leaves them unsaved, with a mark in the
// title; what changes nothing does not.
void TestMainWindowChanges::actionsAndUnsavedChanges()
{
    QFETCH(Action, action);
    QFETCH(bool, unsaved);
    MainWindow window;
    openCleanArchives(&window);
    action(window, *prompt);
    QCOMPARE(window.isModified(), unsaved);
    QCOMPARE(window.windowTitle(), (unsaved ? "*x.dat - " : "x.dat - ") + kTitle);
    QCOMPARE(titleArea(window).endsWith(" *"), unsaved);
}

void TestMainWindowChanges::saveAndOpenClearUnsavedChanges()
{
    MainWindow window;
    QVERIFY(!window.isModified());
    QCOMPARE(window.windowTitle(), kTitle);
    QCOMPARE(titleArea(window), QStringLiteral("HTZ-710 里氏硬度计"));
    window.handleReadFromDev(encodeArchive(archiveX()));
    QCOMPARE(window.windowTitle(), "*" + kTitle);
    QCOMPARE(titleArea(window), QStringLiteral("HTZ-710 里氏硬度计 *"));

    prompt->paths.enqueue(path("saved.dat"));
    driver::click(window, "pushButton_save");
    QVERIFY(!window.isModified());
    QCOMPARE(window.currentFile(), path("saved.dat"));
    QCOMPARE(window.windowTitle(), "saved.dat - " + kTitle);

    // Appending a file to the saved ones leaves a set no file holds.
    prompt->paths.enqueue(path("saved.dat"));
    prompt->buttons.enqueue(QMessageBox::No);
    driver::click(window, "pushButton_open");
    QVERIFY(window.isModified());
    QCOMPARE(window.windowTitle(), "*saved.dat - " + kTitle);
    QCOMPARE(driver::treeText(window), "新建档案[新建测量]|X[A,B,12]|新建档案[新建测量]|X[A,B,12]");

    // Replacing them with a file's (the unsaved ones discarded) leaves nothing unsaved.
    prompt->paths.enqueue(path("saved.dat"));
    prompt->buttons.enqueue(QMessageBox::Yes);
    prompt->buttons.enqueue(QMessageBox::Discard);
    driver::click(window, "pushButton_open");
    QVERIFY(!window.isModified());
    QCOMPARE(window.windowTitle(), "saved.dat - " + kTitle);
}

void TestMainWindowChanges::openReplacingUnsavedWorkAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("save, then open") << int(QMessageBox::Save) << true;
    QTest::newRow("discard, then open") << int(QMessageBox::Discard) << true;
    QTest::newRow("cancel: nothing opened") << int(QMessageBox::Cancel) << false;
}

// Clearing the list for a file throws the unsaved work away: the window asks
// as it does when closing, and the recovery file keeps the work until the
// file's archives have taken its place.
void TestMainWindowChanges::openReplacingUnsavedWorkAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    delete prompt;
    prompt = nullptr;
    RealDialogPrompt dialogs;
    QVERIFY(writeDatFile(path("x.dat"), { archiveX() }));
    MainWindow window;
    window.show();
    window.startRecovery();
    window.handleReadFromDev(encodeArchive(archiveX()));
    driver::selectItem(window, 0, 0);
    for (int i = 0; i < 150; ++i)
        window.handleUpdateLiveData(hlReading(400 + i));
    window.recoveryFile()->writeNow();
    const QString recoveryPath = window.recoveryFile()->path();
    // While the question stands the work is still in the recovery file.
    dialogs.answerWhen = [&] {
        QList<Archive_T> kept;
        return readDatFile(recoveryPath, &kept) == DatReadResult::Ok && kept.size() == 2
            && kept.at(0).measurements.at(0).readings.size() == 150;
    };
    dialogs.paths.enqueue(path("x.dat"));
    dialogs.buttons.enqueue(QMessageBox::Yes); // clear the list
    dialogs.buttons.enqueue(QMessageBox::StandardButton(answer));
    dialogs.paths.enqueue(path("work.dat")); // the save dialog, when it comes

    driver::click(window, "pushButton_open");

    QVERIFY(dialogs.answeredInTime);
    QCOMPARE(dialogs.texts.mid(0, 3),
        QStringList(
            { "打开数据文件", "是否清空现有列表数据？", "档案中有尚未保存的修改。清空列表前是否保存？" }));
    QCOMPARE(driver::treeText(window), opened ? "X[A,B,12]" : "新建档案[新建测量]|X[A,B,12]");
    QCOMPARE(window.isModified(), !opened);
    QCOMPARE(window.currentFile(), opened ? path("x.dat") : QString());
    QList<Archive_T> saved;
    QCOMPARE(readDatFile(path("work.dat"), &saved) == DatReadResult::Ok, answer == int(QMessageBox::Save));
    if (answer == int(QMessageBox::Save))
        QCOMPARE(saved.at(0).measurements.at(0).readings.size(), 150);
    window.recoveryFile()->waitForWriter();
    QList<Archive_T> kept;
    QCOMPARE(readDatFile(recoveryPath, &kept) == DatReadResult::Ok, !opened);
    if (!opened)
        QCOMPARE(kept.at(0).measurements.at(0).readings.size(), 150);
    window.recoveryFile()->remove();
}

void TestMainWindowChanges::closeWithUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savePath"); // the save dialog's answer
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("viaTitleButton"); // the close button the window draws

    QTest::newRow("save") << int(QMessageBox::Save) << "saved.dat" << true << false;
    QTest::newRow("save, title button") << int(QMessageBox::Save) << "saved.dat" << true << true;
    QTest::newRow("save cancelled") << int(QMessageBox::Save) << "" << false << false;
    QTest::newRow("save failed") << int(QMessageBox::Save) << "no folder/saved.dat" << false << false;
    QTest::newRow("discard") << int(QMessageBox::Discard) << "" << true << false;
    QTest::newRow("discard, title button") << int(QMessageBox::Discard) << "" << true << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << "" << false << false;
    QTest::newRow("box closed") << int(QMessageBox::NoButton) << "" << false << true;
}

// Save closes only once the archives are saved; anything else but Discard
// keeps the window open with the archives as they were.
void TestMainWindowChanges::closeWithUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(QString, savePath);
    QFETCH(bool, closed);
    QFETCH(bool, viaTitleButton);
    MainWindow window;
    window.show();
    window.handleReadFromDev(encodeArchive(archiveX()));
    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));
    if (!savePath.isEmpty())
        prompt->paths.enqueue(path(savePath));
    if (savePath.startsWith("no folder"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot save"));

    if (viaTitleButton)
        driver::click(window, "pushButton_closewindow");
    else
        window.close();

    QCOMPARE(!window.isVisible(), closed);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown.at(0).title, QStringLiteral("未保存的数据"));
    QCOMPARE(prompt->shown.at(0).text, kCloseQuestion);
    QCOMPARE(driver::treeText(window), QStringLiteral("新建档案[新建测量]|X[A,B,12]"));
    const bool saved = answer == QMessageBox::Save && closed;
    QCOMPARE(QFileInfo::exists(path("saved.dat")), saved);
    QCOMPARE(window.isModified(), !closed);
    if (saved) {
        QList<Archive_T> archives;
        QCOMPARE(readDatFile(path("saved.dat"), &archives), DatReadResult::Ok);
        QCOMPARE(archives.size(), 2);
    }
}

// Nothing unsaved, or nothing left that a save could write (every archive
// deleted): the window closes without a question.
void TestMainWindowChanges::cleanWindowClosesWithoutQuestion()
{
    MainWindow window;
    window.show();
    openCleanArchives(&window);
    QVERIFY(window.close());
    QVERIFY(prompt->shown.isEmpty());

    MainWindow emptied;
    emptied.show();
    driver::selectItem(emptied, 0);
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(emptied, "pushButton_delete");
    QVERIFY(emptied.isModified());
    QVERIFY(emptied.close());
    QCOMPARE(prompt->shown.size(), 1); // the delete question only
}

// The data folder, where the dialog starts, exists when it opens; a name
// typed without ".dat" gets it, and an existing file of that name is not
// replaced without asking.
void TestMainWindowChanges::saveAddsSuffixAndMakesDataFolder()
{
    class FolderCheckingPrompt : public ScriptedPrompt
    {
    public:
        bool folderExisted = false;
        QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
            const QString &filter, QString *selected, QFileDialog::Options options) override
        {
            folderExisted = QFileInfo(dir).absoluteDir().exists();
            return ScriptedPrompt::getSaveFileName(parent, caption, dir, filter, selected, options);
        }
    };
    delete prompt;
    auto *checking = new FolderCheckingPrompt;
    prompt = checking;
    QVERIFY(!QFileInfo::exists(dataDir()));
    MainWindow window;
    window.handleReadFromDev(encodeArchive(archiveX()));
    prompt->paths.enqueue(dataDir() + "typed");
    driver::click(window, "pushButton_save");
    QVERIFY(checking->folderExisted);
    QVERIFY(QFileInfo(dataDir() + "typed.dat").isFile());
    QCOMPARE(window.currentFile(), dataDir() + "typed.dat");

    window.handleUpdateLiveData(MeasureData_T());
    const qint64 savedSize = QFileInfo(dataDir() + "typed.dat").size();
    prompt->paths.enqueue(dataDir() + "typed");
    prompt->buttons.enqueue(QMessageBox::No); // then the dialog again, cancelled
    driver::click(window, "pushButton_save");
    QCOMPARE(prompt->shown.size(), 4);
    QCOMPARE(prompt->shown.at(2).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown.at(2).text, QStringLiteral("typed.dat 已存在。\n要替换它吗？"));
    QCOMPARE(prompt->shown.at(3).kind, ScriptedPrompt::SaveFile);
    QVERIFY(window.isModified());
    QCOMPARE(QFileInfo(dataDir() + "typed.dat").size(), savedSize);
}

// 10,000 characters of archive name once made a name no file system takes.
void TestMainWindowChanges::longArchiveNameProposesNameThatSaves()
{
    class ProposalPrompt : public ScriptedPrompt
    {
    public:
        QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
            const QString &filter, QString *selected, QFileDialog::Options options) override
        {
            ScriptedPrompt::getSaveFileName(parent, caption, dir, filter, selected, options);
            return dir; // the user accepts the proposal
        }
    };
    delete prompt;
    prompt = new ProposalPrompt;
    MainWindow window;
    Archive_T archive = archiveX();
    archive.name = QString(10000, QLatin1Char('n'));
    window.handleReadFromDev(encodeArchive(archive));
    driver::selectItem(window, 0);
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_delete"); // the long one is first now
    driver::click(window, "pushButton_save");
    QVERIFY2(!window.isModified(), qPrintable(window.currentFile()));
    const QString name = QFileInfo(window.currentFile()).fileName();
    QCOMPARE(QFile::encodeName(name).size(), 255);
    QVERIFY(name.startsWith(QString(227, QLatin1Char('n')) + "_"));
    QVERIFY(QFileInfo(window.currentFile()).isFile());
}

// Archives opened from x.dat, changed and saved: the dialog proposes x.dat,
// not a new name, and accepting it writes the change there.
void TestMainWindowChanges::saveProposesTheFileOpened()
{
    class ProposalPrompt : public ScriptedPrompt
    {
    public:
        QStringList proposals;
        QString getSaveFileName(QWidget *, const QString &, const QString &dir, const QString &, QString *,
            QFileDialog::Options) override
        {
            proposals << dir;
            return dir; // the user accepts the proposal
        }
    };
    delete prompt;
    auto *proposing = new ProposalPrompt;
    prompt = proposing;
    MainWindow window;
    openCleanArchives(&window);
    driver::selectItem(window, 0, 0);
    prompt->buttons.enqueue(QMessageBox::Yes);
    driver::click(window, "pushButton_delete");
    driver::click(window, "pushButton_save");
    QCOMPARE(proposing->proposals, QStringList { path("x.dat") });
    QVERIFY(!window.isModified());
    QList<Archive_T> saved;
    QCOMPARE(readDatFile(path("x.dat"), &saved), DatReadResult::Ok);
    QCOMPARE(saved.at(0).measurements.size(), 2);
}

// A file that would not open again is not written, and the user hears why:
// here a plain picture of 2000 x 2000 pixels (16 MB shown, a few kilobytes
// of PNG) under a budget lowered to 64 bytes a byte of file.
void TestMainWindowChanges::picturesTooLargeAreNotSaved()
{
    MainWindow window;
    Archive_T archive = archiveX();
    QImage plain(2000, 2000, QImage::Format_RGB32);
    plain.fill(Qt::white);
    archive.measurements[0].picture = QPixmap::fromImage(plain);
    window.handleReadFromDev(encodeArchive(archive));
    const qint64 floor = pictureMemoryFloor();
    setPictureMemoryFloor(1000);
    prompt->paths.enqueue(path("big.dat"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not saved"));
    driver::click(window, "pushButton_save");
    setPictureMemoryFloor(floor);
    QVERIFY(!QFileInfo::exists(path("big.dat")));
    QVERIFY(window.isModified());
    QCOMPARE(prompt->shown.size(), 2);
    QCOMPARE(prompt->shown.at(1).text,
        QStringLiteral("测量的图片太大：这样保存的文件将无法再打开。请删除或换小一些图片后再保存。"));
}

// Written soon after a change, as the archives are then; gone once they are
// saved or discarded.
void TestMainWindowChanges::recoveryFileFollowsUnsavedChanges()
{
    MainWindow window;
    window.show();
    window.startRecovery();
    QVERIFY(window.recoveryFile()->isActive());
    window.recoveryFile()->setInterval(20);
    QVERIFY(recoveryFiles().isEmpty());

    window.handleReadFromDev(encodeArchive(archiveX()));
    QTRY_COMPARE(recoveryFiles(), QStringList { ".htz-710-recovery-1.dat" });
    QList<Archive_T> kept;
    QTRY_VERIFY(readDatFile(window.recoveryFile()->path(), &kept) == DatReadResult::Ok && kept.size() == 2);
    QCOMPARE(kept.at(1).measurements.at(2).readings.size(), 3);

    prompt->paths.enqueue(path("saved.dat"));
    driver::click(window, "pushButton_save");
    QTRY_VERIFY(recoveryFiles().isEmpty());

    window.handleUpdateLiveData(MeasureData_T());
    QTRY_COMPARE(recoveryFiles().size(), 1);
    prompt->buttons.enqueue(QMessageBox::Discard);
    QVERIFY(window.close());
    QTRY_VERIFY(recoveryFiles().isEmpty());
}

// The next start looks for the recovery file in the data folder it reads
// from the settings: when the settings dialog changes the folder, the file
// moves there with the unsaved archives.
void TestMainWindowChanges::recoveryFileFollowsDataFolder()
{
    MainWindow window;
    window.startRecovery();
    window.recoveryFile()->setInterval(20);
    window.handleReadFromDev(encodeArchive(archiveX()));
    QTRY_COMPARE(recoveryFiles().size(), 1);

    AppSettings settings = window.settings();
    settings.dataDir = path("moved/");
    window.handleSettingConfig(encodeSettingsBlob(settings));
    QTRY_VERIFY(recoveryFiles().isEmpty());
    const QStringList moved
        = QDir(path("moved")).entryList({ ".htz-710-recovery-*.dat" }, QDir::Files | QDir::Hidden);
    QCOMPARE(moved.size(), 1);
    QList<Archive_T> kept;
    QCOMPARE(readDatFile(path("moved/") + moved.first(), &kept), DatReadResult::Ok);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(window.recoveryFile()->path(), path("moved/") + moved.first());
    QVERIFY(prompt->shown.isEmpty());
}

void TestMainWindowChanges::leftoverIsOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("restore") << int(QMessageBox::Yes);
    QTest::newRow("discard") << int(QMessageBox::No);
}

// A window that ends without closing (killed, quit, power lost) leaves its
// unsaved archives; the next window offers them.
void TestMainWindowChanges::leftoverIsOffered()
{
    QFETCH(int, answer);
    {
        MainWindow crashed;
        crashed.startRecovery();
        crashed.handleReadFromDev(encodeArchive(archiveX()));
    } // its destructor writes the last state, as the timer would have

    MainWindow window;
    window.show();
    prompt->buttons.enqueue(QMessageBox::StandardButton(answer));
    window.startRecovery();
    QCOMPARE(prompt->shown.size(), 1);
    QCOMPARE(prompt->shown.at(0).kind, ScriptedPrompt::Question);
    QCOMPARE(prompt->shown.at(0).title, QStringLiteral("恢复数据"));
    QCOMPARE(prompt->shown.at(0).text,
        QStringLiteral("程序上次没有正常结束，留下了未保存的数据：2 个档案，4 次测量。是否恢复？"));
    const bool restored = answer == QMessageBox::Yes;
    QCOMPARE(driver::widget<QLabel>(window, "label")->text(),
        restored ? QStringLiteral("已恢复上次未正常结束时未保存的数据：2 个档案，4 次测量") : QString());
    QCOMPARE(driver::treeText(window),
        restored ? QStringLiteral("新建档案[新建测量]|X[A,B,12]") : QStringLiteral("新建档案[新建测量]"));
    QCOMPARE(window.isModified(), restored);
    QTRY_COMPARE(recoveryFiles().size(), restored ? 1 : 0);
    if (restored) {
        QList<Archive_T> kept;
        QCOMPARE(readDatFile(window.recoveryFile()->path(), &kept), DatReadResult::Ok);
        QCOMPARE(kept.size(), 2);
    }
    // Offered once: the next window finds nothing left.
    prompt->buttons.enqueue(QMessageBox::Discard);
    window.close();
    MainWindow next;
    next.startRecovery();
    QCOMPARE(prompt->shown.size(), restored ? 2 : 1);
}

// A window that deleted every archive and then ended leaves nothing worth offering: the next
// window asks nothing and the file goes.
void TestMainWindowChanges::emptiedLeftoverIsNotOffered()
{
    {
        MainWindow crashed;
        crashed.show();
        crashed.startRecovery();
        driver::selectItem(crashed, 0);
        prompt->buttons.enqueue(QMessageBox::Yes);
        driver::click(crashed, "pushButton_delete");
        QVERIFY(crashed.isModified());
        QVERIFY(crashed.archiveList().isEmpty());
    } // its destructor writes the last state, as the timer would have
    QCOMPARE(prompt->shown.size(), 1); // the delete question
    QCOMPARE(recoveryFiles().size(), 1);

    MainWindow window;
    window.startRecovery();
    QCOMPARE(prompt->shown.size(), 1);
    QTRY_COMPARE(recoveryFiles().size(), 0);
}

// Each running window has its own file; one window's unsaved archives are
// not offered to another while it runs.
void TestMainWindowChanges::runningWindowsKeepTheirOwnFiles()
{
    MainWindow first;
    first.startRecovery();
    first.handleReadFromDev(encodeArchive(archiveX()));
    first.recoveryFile()->writeNow();
    MainWindow second;
    second.startRecovery();
    QVERIFY(prompt->shown.isEmpty());
    QVERIFY(second.recoveryFile()->path() != first.recoveryFile()->path());
    second.handleUpdateLiveData(MeasureData_T());
    second.recoveryFile()->writeNow();
    QCOMPARE(recoveryFiles().size(), 2);
}

// The writer reads a snapshot on its own thread while readings keep coming:
// each file it writes is whole, and the last holds every reading.
void TestMainWindowChanges::liveReadingsDuringRecoveryWrites()
{
    MainWindow window;
    window.startRecovery();
    window.recoveryFile()->setInterval(0);
    driver::selectItem(window, 0, 0);
    for (int i = 0; i < 60; ++i) {
        MeasureData_T reading;
        reading.value = float(i);
        window.handleUpdateLiveData(reading);
        QCoreApplication::processEvents();
    }
    window.recoveryFile()->writeNow();
    QList<Archive_T> kept;
    QCOMPARE(readDatFile(window.recoveryFile()->path(), &kept), DatReadResult::Ok);
    const QList<MeasureData_T> &readings = kept.at(0).measurements.at(0).readings;
    QCOMPARE(readings.size(), 60);
    QCOMPARE(readings.last().value, 59.0f);
    QCOMPARE(window.currentMeasurementData()->readings.size(), 60);
}

void TestMainWindowChanges::recoveryIsWrittenWhileDialogsStand_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("the close question") << "close";
    QTest::newRow("the save dialog") << "save";
}

// A reading taken just before a dialog opened and one that arrives while it
// stands reach the recovery file before the dialog is answered: a kill or a
// power cut while it stands loses nothing.
void TestMainWindowChanges::recoveryIsWrittenWhileDialogsStand()
{
    QFETCH(QString, dialog);
    delete prompt;
    prompt = nullptr;
    RealDialogPrompt dialogs;
    MainWindow window;
    window.show();
    window.startRecovery();
    window.recoveryFile()->setInterval(20);
    window.handleReadFromDev(encodeArchive(archiveX()));
    driver::selectItem(window, 0, 0);
    window.recoveryFile()->writeNow();
    window.handleUpdateLiveData(hlReading(451)); // just before the dialog
    bool arrived = false;
    dialogs.answerWhen = [&] {
        if (!arrived) {
            window.handleUpdateLiveData(hlReading(452)); // while it stands
            arrived = true;
        }
        QList<Archive_T> kept;
        if (readDatFile(window.recoveryFile()->path(), &kept) != DatReadResult::Ok || kept.size() != 2)
            return false;
        const QList<MeasureData_T> &readings = kept.at(0).measurements.at(0).readings;
        return readings.size() == 2 && readings.at(0).value == 451.0f && readings.at(1).value == 452.0f;
    };
    dialogs.buttons.enqueue(QMessageBox::Cancel);

    if (dialog == "close")
        QVERIFY(!window.close());
    else
        driver::click(window, "pushButton_save");

    QVERIFY(dialogs.answeredInTime);
    QCOMPARE(dialogs.texts.size(), 1);
    QVERIFY(window.isModified());
    QCOMPARE(window.archiveList().at(0).measurements.at(0).readings.size(), 2);
    window.recoveryFile()->remove();
}

void TestMainWindowChanges::changesAnsweredInDialogsAreKept_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("readings"); // of measurement X/A afterwards
    QTest::addColumn<bool>("picture");
    QTest::newRow("table delete") << Action([](MainWindow &w, ScriptedPrompt &) {
        table(w)->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
        w.handleTableMenu(1);
    }) << 1 << true;
    QTest::newRow("picture delete") << Action([](MainWindow &w, ScriptedPrompt &) {
        driver::click(w, "pushButton_del_pic");
    }) << 3 << false;
}

// A real dialog runs an event loop of its own, in which the recovery timer
// may fire while the code that opened the dialog holds the measurement: the
// change the user then confirms must reach the window's archives, and the
// recovery file after them.
void TestMainWindowChanges::changesAnsweredInDialogsAreKept()
{
    class DialogLikePrompt : public ScriptedPrompt
    {
    public:
        QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
        {
            QEventLoop loop;
            QTimer::singleShot(150, &loop, &QEventLoop::quit);
            loop.exec();
            ScriptedPrompt::question(parent, title, text, buttons, defaultButton);
            return QMessageBox::Yes;
        }
    };
    QFETCH(Action, action);
    QFETCH(int, readings);
    QFETCH(bool, picture);
    delete prompt;
    prompt = new DialogLikePrompt;
    MainWindow window;
    window.startRecovery();
    window.recoveryFile()->setInterval(10);
    window.handleReadFromDev(encodeArchive(archiveX()));
    driver::selectItem(window, 1, 0);
    window.recoveryFile()->writeNow();
    window.handleUpdateLiveData(hlReading(450)); // a write is due while the dialog is open

    action(window, *prompt);
    const Measurement_T &shown = window.archiveList().at(1).measurements.at(0);
    QCOMPARE(shown.readings.size(), readings);
    QCOMPARE(!shown.picture.isNull(), picture);
    QCOMPARE(window.currentMeasurementData(), &shown);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QList<Archive_T> kept;
            return readDatFile(window.recoveryFile()->path(), &kept) == DatReadResult::Ok
                && kept.at(1).measurements.at(0).readings.size() == readings
                && kept.at(1).measurements.at(0).picture.isNull() != picture;
        }(),
        5000);
}

// A data folder that cannot be made leaves the window without a recovery
// file, not without its work.
void TestMainWindowChanges::unwritableDataFolderRunsWithoutRecovery()
{
    QFile blocker(path("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppSettings settings = mainWindowDefaults(workDir->path(), QLocale::c());
    settings.dataDir = path("blocker/data/");
    QVERIFY(writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings)));
    MainWindow window;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no recovery file"));
    window.startRecovery();
    QVERIFY(!window.recoveryFile()->isActive());
    window.handleReadFromDev(encodeArchive(archiveX()));
    QVERIFY(window.isModified());
}

QTEST_MAIN(TestMainWindowChanges)
#include "tst_mainwindow_changes.moc"
