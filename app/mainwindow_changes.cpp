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

const QList<Archive_T> &MainWindow::archiveList() const
{
    return document->archives();
}

const Measurement_T *MainWindow::currentMeasurementData() const
{
    return document->currentMeasurement();
}

bool MainWindow::isModified() const
{
    return document->isModified();
}

QString MainWindow::currentFile() const
{
    return document->currentFile();
}

// The tree follows the archives: it is refilled when their list changes, and
// a measurement appended gets its row without a refill.
void MainWindow::handleDocumentChanged(const ArchiveDocument::Change &change)
{
    if (recovery && change.kind != ArchiveDocument::ChangeKind::Marks)
        recovery->noteChange();
    if (change.kind == ArchiveDocument::ChangeKind::Archives)
        fillTree();
    else if (change.kind == ArchiveDocument::ChangeKind::MeasurementAdded)
        appendTreeMeasurement(
            change.archiveIndex, document->measurementAt(change.archiveIndex, change.measurementIndex)->name);
}

// Saved or discarded archives need no recovery file.
void MainWindow::handleSavedStateChanged()
{
    if (recovery && !document->isModified())
        recovery->remove();
    updateWindowTitle();
}

// "*name.dat - HTZ-710 Leeb Hardness Tester"; the window draws its own title
// area, which shows the same after the form's text.
void MainWindow::updateWindowTitle()
{
    const QString currentFilePath = document->currentFile();
    const bool modified = document->isModified();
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
    document->forgetChanges();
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
    if (!document->isModified() || document->archives().isEmpty())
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
        appSettings.dataDir, [document = document] { return document->recoverySnapshot(); }, this);
    const QStringList leftovers = recovery->leftovers();
    for (const QString &path : leftovers)
        offerRecovery(path);
    if (document->isModified())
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
    if (document->isModified())
        recovery->writeNow();
    previous->remove();
    delete previous;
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
    if (!document->isModified() && document->currentFile().isEmpty())
        document->replaceArchives(restored);
    else
        document->appendArchives(restored);
    const QList<Archive_T> &archives = document->archives();
    document->setCurrentPosition(archives.isEmpty() || archives.first().measurements.isEmpty() ? -1 : 0, 0);
    selectTreeItem(document->currentArchiveIndex(), document->currentMeasurementIndex());
    refreshMeasurementView();
    refreshSettingsPanel();
    recovery->restoredLeftover(path);
    showStatusMessage(tr("已恢复上次未正常结束时未保存的数据：%1 个档案，%2 次测量")
                          .arg(restored.size())
                          .arg(measurementCount(restored)));
}
