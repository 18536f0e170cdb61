// What the window writes and reads: .dat files, the PDF report and the Excel
// workbook, the settings (through the settings dialog) and the data folder.
#include "applogging.h"
#include "datfile.h"
#include "folderbrowser.h"
#include "formexport.h"
#include "mainwindow.h"
#include "prompt.h"
#include "reportexport.h"
#include "savefilename.h"
#include "ui_mainwindow.h"
#include "uiconfig.h"
#include "writefailure.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

// The archives of the file last opened or saved go back into it; a file in a
// folder this user cannot write to (an example shipped with the program)
// gets its name in the data folder.
QString MainWindow::proposedSavePath() const
{
    const QString currentFilePath = document->currentFile();
    if (currentFilePath.isEmpty())
        return proposedDatFileName(
            appSettings.dataDir, document->archives().first().name, QDateTime::currentDateTime());
    const QFileInfo file(currentFilePath);
    if (QFileInfo(file.absolutePath()).isWritable())
        return currentFilePath;
    return QDir(appSettings.dataDir).filePath(file.fileName());
}

QString MainWindow::datFileFilter() const
{
    return tr("data Files") + QStringLiteral("(*.dat)");
}

void MainWindow::on_pushButton_save_clicked()
{
    saveArchives();
}

void MainWindow::on_pushButton_open_clicked()
{
    openArchives();
}

// The file is replaced only once it is completely written, so a failed save
// leaves an older file of that name as it was. The data folder, where the
// dialog starts (on the file the archives came from, if any), is made first; a name typed without ".dat" gets
// it (the open dialog shows only such files).
bool MainWindow::saveArchives()
{
    if (document->archives().isEmpty())
        return false;
    QDir().mkpath(appSettings.dataDir);
    const QString path = askSaveFileName(
        this, tr("保存数据到文件"), proposedSavePath(), datFileFilter(), QStringLiteral("dat"));
    if (path.isEmpty())
        return false;
    QString why;
    switch (saveDatFile(path, document->archives(), &why)) {
    case DatWriteResult::Ok:
        document->markSaved(path);
        showStatusMessage(tr("已保存到 %1").arg(QDir::toNativeSeparators(path)));
        return true;
    case DatWriteResult::PicturesTooLarge:
        qCWarning(lcApp) << "not saved" << path << why;
        prompt().information(this, QString(),
            tr("测量的图片太大：这样保存的文件将无法再打开。请删除或换小一些图片后再保存。"));
        return false;
    case DatWriteResult::Failed:
        break;
    }
    qCWarning(lcApp) << "cannot save" << path << why;
    prompt().information(this, QString(), writeFailureText(path, why));
    return false;
}

// A file that cannot be read or decoded changes nothing; only a good one
// leads to the question whether the present archives make way for it.
// Archives that replace the present ones are those of the file, unchanged;
// appended ones make a set that no file holds yet: unsaved.
void MainWindow::openArchives()
{
    const QString path
        = prompt().getOpenFileName(this, tr("打开数据文件"), appSettings.dataDir, datFileFilter());
    if (path.isEmpty())
        return;
    openArchiveFile(path, true);
}

// At start the window holds nothing but its empty default archive: the file
// takes its place without the question whether to clear the list, unless
// archives restored from the recovery file are there to be kept.
void MainWindow::openFileAtStart(const QString &path)
{
    // The open dialog offers only files that exist; a name typed after the program's may not.
    if (!QFileInfo::exists(path)) {
        prompt().information(this, QString(), tr("找不到数据文件 %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    openArchiveFile(path, isModified());
}

void MainWindow::openArchiveFile(const QString &path, bool askToClear)
{
    QList<Archive_T> loaded;
    switch (readDatFile(path, &loaded)) {
    case DatReadResult::CannotOpen:
        prompt().information(this, QString(), tr("无法创建文件，请使用管理员权限运行程序。"));
        return;
    case DatReadResult::Corrupt:
        prompt().information(this, QString(), tr("无法打开数据文件，文件已损坏或格式不符。"));
        return;
    case DatReadResult::PicturesTooLarge:
        prompt().information(
            this, QString(), tr("无法打开数据文件：文件中的图片太大，打开它需要的内存超过了允许的范围。"));
        return;
    case DatReadResult::Ok:
        break;
    }

    const bool replaced = !askToClear
        || prompt().question(this, QString(), tr("是否清空现有列表数据？"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    // Unsaved work is saved, discarded or kept (nothing opened) first; the
    // recovery file keeps it until the file's archives have taken its place.
    if (replaced && !resolveUnsavedChanges(tr("档案中有尚未保存的修改。清空列表前是否保存？")))
        return;
    if (replaced) {
        document->open(loaded, path);
    } else if (!loaded.isEmpty()) {
        document->appendArchives(loaded);
        document->setCurrentPosition(0, 0);
    }
    refreshMeasurementView();
    refreshSettingsPanel();
    showStatusMessage(tr("已打开 %1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::on_pushButton_export_clicked()
{
    QPointer<QDialog> dialog = new QDialog(this, Qt::Dialog | Qt::WindowCloseButtonHint);
    auto *form = new FormExport(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    int result = -1;
    form->setResult(&result);
    const Measurement_T *current = document->currentMeasurement();
    form->setTargets(appSettings.dataDir, current != nullptr, current ? current->name : QString());
    dialog->setWindowTitle(tr("导出数据"));
    dialog->exec();
    delete dialog;

    if (result == 0)
        exportExcel();
    else if (result == 1)
        exportPdfOfCurrent();
}

void MainWindow::exportExcel()
{
    reportExported(::exportExcel(
        this, document->archives(), appSettings, [window = QPointer<MainWindow>(this)](const QString &path) {
            if (window)
                window->offerFolderOf(path);
        }));
}

// The report takes its charts from the hidden report views, drawn anew for
// this measurement, and the notes typed into the window.
void MainWindow::exportPdf(const Measurement_T &measurement)
{
    reportExported(::exportPdfReport(this, measurement, appSettings, ui->plainTextEdit->toPlainText(),
        chartViews.histogramReportView, chartViews.lineChartReportView,
        [window = QPointer<MainWindow>(this)](const QString &path) {
            if (window)
                window->offerFolderOf(path);
        }));
}

// A failed export has told the user already; a written one says where it is.
void MainWindow::reportExported(const QString &path)
{
    if (!path.isEmpty())
        showStatusMessage(tr("已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

// No program opened the exported file (no viewer installed for its type):
// the user still learns where it is and can get to it.
void MainWindow::offerFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const bool open = prompt().informationWithAction(this, QString(),
        tr("文件已导出，但没有找到能打开它的程序：\n%1").arg(QDir::toNativeSeparators(path)),
        tr("打开所在文件夹"));
    if (open && !openFolderInBrowser(folder))
        prompt().information(this, QString(), tr("无法打开文件夹：%1").arg(QDir::toNativeSeparators(folder)));
}

void MainWindow::on_pushButton_setting_clicked()
{
    openSettingsDialog();
}

// A top-level window of its own, modal for the whole program but not run
// with exec(): its confirm button sends the settings back through
// handleSettingConfig. It is deleted when it closes.
void MainWindow::openSettingsDialog()
{
    const QByteArray blob = encodeSettingsBlob(appSettings);
    delete settingsDialog;
    settingsDialog = new UI_Config(nullptr);
    settingsDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(settingsDialog, &UI_Config::handleSettingConfig, this, &MainWindow::handleSettingConfig);
    settingsDialog->loadSettings(blob);
    settingsDialog->setWindowModality(Qt::ApplicationModal);
    placeOverWindow(settingsDialog);
    settingsDialog->show();
}

// A top-level window of its own opens over this one, not in a corner of the
// screen, and on the screen.
void MainWindow::placeOverWindow(QWidget *window) const
{
    window->adjustSize();
    const QRect over = frameGeometry();
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(over.center());
    if (const QScreen *screen = QGuiApplication::screenAt(over.center())) {
        const QRect free = screen->availableGeometry();
        placed.moveLeft(qBound(free.left(), placed.left(), qMax(free.left(), free.right() - placed.width())));
        placed.moveTop(qBound(free.top(), placed.top(), qMax(free.top(), free.bottom() - placed.height())));
    }
    window->move(placed.topLeft());
}

void MainWindow::on_pushButton_data_dir_clicked()
{
    openDataDir();
}

// A folder that cannot be created is not handed to the file browser.
void MainWindow::openDataDir()
{
    const QString dir = appSettings.dataDir;
    if (!QDir(dir).exists()) {
        const bool created = QDir().mkpath(dir);
        qCDebug(lcApp) << "新建目录是否成功" << created;
    }
    if (!QDir(dir).exists() || !openFolderInBrowser(dir))
        prompt().information(this, QString(), tr("无法打开文件夹：%1").arg(QDir::toNativeSeparators(dir)));
}
