// Saving all archives to a .dat file and opening one again.
#include "datfile.h"
#include "mainwindow.h"
#include "prompt.h"

#include <QDateTime>
#include <QDebug>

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
// leaves an older file of that name as it was.
void MainWindow::saveArchives()
{
    if (archives.isEmpty())
        return;
    const QString proposed
        = proposedDatFileName(appSettings.dataDir, archives.first().name, QDateTime::currentDateTime());
    const QString path = prompt().getSaveFileName(this, tr("保存数据到文件"), proposed, datFileFilter());
    if (path.isEmpty())
        return;
    QString why;
    if (!writeDatFile(path, archives, &why)) {
        qWarning() << "cannot save" << path << why;
        prompt().information(this, QString(), tr("无法创建文件，请使用管理员权限运行程序。"));
    }
}

// A file that cannot be read or decoded changes nothing; only a good one
// leads to the question whether the present archives make way for it.
void MainWindow::openArchives()
{
    const QString path
        = prompt().getOpenFileName(this, tr("打开数据文件"), appSettings.dataDir, datFileFilter());
    if (path.isEmpty())
        return;
    QList<Archive_T> loaded;
    switch (readDatFile(path, &loaded)) {
    case DatReadResult::CannotOpen:
        prompt().information(this, QString(), tr("无法创建文件，请使用管理员权限运行程序。"));
        return;
    case DatReadResult::Corrupt:
        prompt().information(this, QString(), tr("无法打开数据文件，文件已损坏或格式不符。"));
        return;
    case DatReadResult::Ok:
        break;
    }

    const QMessageBox::StandardButton answer = prompt().question(
        this, QString(), tr("是否清空现有列表数据？"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        archives.clear();
    archives.append(loaded);
    setCurrentPosition(0, 0);
    fillTree();
    refreshMeasurementView();
    refreshSettingsPanel();
}
