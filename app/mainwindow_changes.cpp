// Unsaved changes: the modified state and the title that shows it, the
// question when the window closes, and the recovery file that keeps unsaved
// archives through a crash.
#include "datfile.h"
#include "mainwindow.h"
#include "prompt.h"
#include "recoveryfile.h"
#include "serialhandle.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

namespace {

const char kTitle[] = "HTZ-710 Leeb Hardness Tester";

int measurementCount(const QList<Archive_T> &archives)
{
    int count = 0;
    for (const Archive_T &archive : archives)
        count += archive.measurements.size();
    return count;
}

} // namespace

void MainWindow::markModified()
{
    if (recovery)
        recovery->noteChange();
    if (modified)
        return;
    modified = true;
    updateWindowTitle();
}

void MainWindow::markSaved(const QString &path)
{
    modified = false;
    currentFilePath = path;
    if (recovery)
        recovery->remove();
    updateWindowTitle();
}

// "*name.dat - HTZ-710 Leeb Hardness Tester"; the window draws its own title
// area, which shows the same after the form's text.
void MainWindow::updateWindowTitle()
{
    const QString fileName = QFileInfo(currentFilePath).fileName();
    const QString mark = modified ? QStringLiteral("*") : QString();
    const QString file = fileName.isEmpty() ? QString() : mark + fileName;
    setWindowTitle(file.isEmpty() ? mark + QLatin1String(kTitle) : file + QStringLiteral(" - ") + kTitle);
    QString shown = titleText;
    if (!fileName.isEmpty())
        shown += QStringLiteral(" - ") + fileName;
    if (modified)
        shown += QStringLiteral(" *");
    ui->label_title->setText(shown);
    ui->label_title->setToolTip(QDir::toNativeSeparators(currentFilePath));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmClosingDuringTransfer()
        || !resolveUnsavedChanges(tr("档案中有尚未保存的修改。关闭前是否保存？"))) {
        event->ignore();
        return;
    }
    // Saved, discarded or nothing to keep: no recovery file is left.
    modified = false;
    if (recovery)
        recovery->remove();
    QMainWindow::closeEvent(event);
}

// A download or picture transfer running is cut off by closing: asked first (default No).
// What has not arrived is still on the instrument.
bool MainWindow::confirmClosingDuringTransfer()
{
    if (!serial || !serial->isTransferRunning())
        return true;
    return askWhileTransferRuns(tr("正在从仪器读取数据，关闭窗口会中断读取。是否关闭？"));
}

// True when the archives may go (the window closes, or a file takes their
// place): nothing unsaved, saved now, or discarded. With every archive
// deleted there is nothing a save could write.
bool MainWindow::resolveUnsavedChanges(const QString &question)
{
    if (!modified || archives.isEmpty())
        return true;
    const QMessageBox::StandardButton answer = prompt().question(this, tr("未保存的数据"), question,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard)
        return true;
    if (answer == QMessageBox::Save)
        return saveArchives();
    return false; // Cancel, or the box closed
}

void MainWindow::startRecovery()
{
    if (recovery)
        return;
    recovery = new RecoveryFile(
        appSettings.dataDir, [this] { return recoverySnapshot(); }, this);
    const QStringList leftovers = recovery->leftovers();
    for (const QString &path : leftovers)
        offerRecovery(path);
    if (modified)
        recovery->noteChange();
}

// The next start looks for the recovery file in the data folder: when the
// folder changes, the file moves there, written anew before the old one goes.
// Where the new folder takes no file, the old one is kept.
void MainWindow::moveRecoveryToDataDir()
{
    if (!recovery)
        return;
    RecoveryFile *previous = recovery;
    recovery = nullptr;
    startRecovery();
    if (!recovery->isActive()) {
        delete recovery;
        recovery = previous;
        return;
    }
    if (modified)
        recovery->writeNow();
    previous->remove();
    delete previous;
}

// The recovery writer reads the snapshot on its own thread while the window
// goes on, and the timer may take it while a dialog is open, with the code
// that opened the dialog holding a pointer into the archives. So the
// snapshot holds archives and measurements of its own: the window's lists
// are never shared and never move. Only their contents (names, readings,
// pictures) are shared, and copied when the window writes to them.
QList<Archive_T> MainWindow::recoverySnapshot() const
{
    QList<Archive_T> snapshot;
    snapshot.reserve(archives.size());
    for (const Archive_T &archive : archives) {
        Archive_T copy(Qt::Uninitialized);
        copy.name = archive.name;
        copy.time = archive.time;
        copy.measurements.reserve(archive.measurements.size());
        for (const Measurement_T &measurement : archive.measurements)
            copy.measurements.append(measurement);
        snapshot.append(copy);
    }
    return snapshot;
}

// Restored archives come back as they were at the last write, still unsaved:
// in place of the untouched start-up archive, else after the archives shown.
void MainWindow::offerRecovery(const QString &path)
{
    QList<Archive_T> restored;
    if (readDatFile(path, &restored) != DatReadResult::Ok) {
        prompt().information(this, QString(), tr("上次未正常结束时留下的未保存数据无法读取，已丢弃。"));
        recovery->discardLeftover(path);
        return;
    }
    // Every archive deleted before the end: nothing to bring back, nothing to ask.
    if (restored.isEmpty()) {
        recovery->discardLeftover(path);
        return;
    }
    const QMessageBox::StandardButton answer = prompt().question(this, tr("恢复数据"),
        tr("程序上次没有正常结束，留下了未保存的数据：%1 个档案，%2 次测量。是否恢复？")
            .arg(restored.size())
            .arg(measurementCount(restored)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        recovery->discardLeftover(path);
        return;
    }
    if (!modified && currentFilePath.isEmpty())
        archives = restored;
    else
        archives.append(restored);
    setCurrentPosition(archives.isEmpty() || archives.first().measurements.isEmpty() ? -1 : 0, 0);
    fillTree();
    selectTreeItem(currentArchiveIndex, currentMeasurementIndex);
    refreshMeasurementView();
    refreshSettingsPanel();
    markModified();
    recovery->restoredLeftover(path);
    showStatusMessage(tr("已恢复上次未正常结束时未保存的数据：%1 个档案，%2 次测量")
                          .arg(restored.size())
                          .arg(measurementCount(restored)));
}
