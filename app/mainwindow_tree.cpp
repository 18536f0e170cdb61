// The archive tree: archives as top-level items, their measurements as
// children, and the operations on them. The tree is rebuilt from the document
// after every change and holds nothing of its own.
#include "applogging.h"
#include "devicecontroller.h"
#include "formnewtable.h"
#include "formrename.h"
#include "mainwindow.h"
#include "pictureimport.h"
#include "prompt.h"
#include "ui_mainwindow.h"

#include <QBuffer>
#include <QDialog>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

void embedForm(QDialog *dialog, QWidget *form)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
}

// A name too long for the tree shows whole in its tool tip.
QTreeWidgetItem *newTreeItem(const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(0, text);
    return item;
}

} // namespace

void MainWindow::fillTree()
{
    ui->treeWidget->clear();
    for (const Archive_T &archive : document->archives()) {
        QTreeWidgetItem *archiveItem = newTreeItem(archive.name);
        for (const Measurement_T &measurement : archive.measurements)
            archiveItem->addChild(newTreeItem(measurement.name));
        ui->treeWidget->addTopLevelItem(archiveItem);
        archiveItem->setExpanded(true);
    }
}

// One more measurement under its archive. The rows the user sees stay where
// they are: a row added above them would push them down.
void MainWindow::appendTreeMeasurement(int archiveIndex, const QString &name)
{
    QTreeWidgetItem *archiveItem = ui->treeWidget->topLevelItem(archiveIndex);
    if (!archiveItem)
        return;
    QTreeWidgetItem *topRow = ui->treeWidget->itemAt(0, 0);
    archiveItem->addChild(newTreeItem(name));
    if (topRow)
        ui->treeWidget->scrollToItem(topRow, QAbstractItemView::PositionAtTop);
}

QTreeWidgetItem *MainWindow::treeItemAt(int archiveIndex, int measurementIndex) const
{
    QTreeWidgetItem *archiveItem = ui->treeWidget->topLevelItem(archiveIndex);
    if (!archiveItem || measurementIndex < 0)
        return archiveItem;
    return archiveItem->child(measurementIndex);
}

// Selecting an item makes it current, which shows it (on_treeWidget_currentItemChanged).
void MainWindow::selectTreeItem(int archiveIndex, int measurementIndex)
{
    if (QTreeWidgetItem *item = treeItemAt(archiveIndex, measurementIndex))
        ui->treeWidget->setCurrentItem(item);
}

bool MainWindow::treePosition(const QTreeWidgetItem *item, int *archiveIndex, int *measurementIndex) const
{
    if (!item)
        return false;
    const QTreeWidgetItem *parent = item->parent();
    if (parent) {
        *archiveIndex = ui->treeWidget->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(parent));
        *measurementIndex = parent->indexOfChild(const_cast<QTreeWidgetItem *>(item));
    } else {
        *archiveIndex = ui->treeWidget->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
        *measurementIndex = -1;
    }
    return *archiveIndex >= 0 && *archiveIndex < document->archives().size();
}

// A measurement item makes its measurement current; an archive item leaves none.
void MainWindow::showTreeItem(QTreeWidgetItem *item)
{
    int archiveIndex = -1;
    int measurementIndex = -1;
    if (!treePosition(item, &archiveIndex, &measurementIndex))
        return;
    document->setCurrentPosition(archiveIndex, measurementIndex);
    refreshMeasurementView();
    refreshSettingsPanel();
}

void MainWindow::on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    showTreeItem(current);
}

void MainWindow::on_treeWidget_itemClicked(QTreeWidgetItem *item, int)
{
    if (!item) {
        document->setCurrentPosition(-1, -1);
        return;
    }
    showTreeItem(item);
}

void MainWindow::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    showProperties(item);
}

void MainWindow::buildTreeMenu()
{
    const QStringList texts { tr("新建档案"), tr("新建测量"), tr("删除"), tr("上移"), tr("同步信息到测量"),
        tr("重命名"), tr("属性"), tr("保存"), tr("打开"), tr("导出excel文件"), tr("导出PDF"),
        tr("同步图片数据") };
    treeMenu = new QMenu(this);
    for (int index = 0; index < texts.size(); ++index) {
        QAction *action = treeMenu->addAction(texts[index]);
        connect(action, &QAction::triggered, this, [this, index] { handle_tree_view_menu_clicked(index); });
        if (index == 5)
            treeMenu->addSeparator();
    }
}

void MainWindow::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    treeMenu->exec(ui->treeWidget->viewport()->mapToGlobal(pos));
}

void MainWindow::handle_tree_view_menu_clicked(int index)
{
    qCDebug(lcApp) << "handle_tree_view_menu_clicked" << index;
    switch (index) {
    case 0:
        newArchive();
        break;
    case 1:
        insertEntry();
        break;
    case 2:
        deleteEntry();
        break;
    case 3:
        moveEntryUp();
        break;
    case 4:
        synchroniseSettings();
        break;
    case 5:
        renameEntry();
        break;
    case 6:
        showProperties(ui->treeWidget->currentItem());
        break;
    case 7:
        saveArchives();
        break;
    case 8:
        openArchives();
        break;
    case 9:
        exportExcel();
        break;
    case 10:
        exportPdfOfCurrent();
        break;
    case 11:
        synchronisePictures();
        break;
    default:
        break;
    }
}

void MainWindow::on_pushButton_new_clicked()
{
    newArchive();
}

void MainWindow::on_pushButton_insert_clicked()
{
    insertEntry();
}

void MainWindow::on_pushButton_delete_clicked()
{
    deleteEntry();
}

void MainWindow::on_pushButton_mov_up_clicked()
{
    moveEntryUp();
}

void MainWindow::on_pushButton_rename_clicked()
{
    renameEntry();
}

// The form writes the name and clears the flag only when confirmed.
void MainWindow::newArchive()
{
    QString name = Archive_T().name;
    int flag = -1;
    QPointer<QDialog> dialog = new QDialog(this, Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(tr("新建档案"));
    auto *form = new FormNewTable(dialog);
    form->setText(&name, &flag);
    embedForm(dialog, form);
    dialog->exec();
    delete dialog;
    if (flag != 0 || !acceptsName(name))
        return;

    Archive_T archive;
    archive.name = name;
    selectTreeItem(document->appendArchive(archive), -1);
}

// Into a selected archive goes a new measurement; with nothing selected a new
// archive is made; a selected measurement takes nothing.
void MainWindow::insertEntry()
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item) {
        selectTreeItem(document->appendArchive(Archive_T()), -1);
        return;
    }
    int archiveIndex = -1;
    int measurementIndex = -1;
    if (!treePosition(item, &archiveIndex, &measurementIndex) || measurementIndex >= 0)
        return;

    selectTreeItem(archiveIndex, document->appendMeasurement(archiveIndex, document->newLiveMeasurement()));
}

// The question names what would go; the status line says what went.
void MainWindow::deleteEntry()
{
    int archiveIndex = -1;
    int measurementIndex = -1;
    if (!treePosition(ui->treeWidget->currentItem(), &archiveIndex, &measurementIndex))
        return;
    const Archive_T &archive = document->archives().at(archiveIndex);
    const Measurement_T *measurement = document->measurementAt(archiveIndex, measurementIndex);
    if (measurementIndex >= 0 && !measurement)
        return;
    const QString question = measurement
        ? tr("要删除测量“%1”（%n 个读数）吗？删除后无法恢复。", nullptr, measurement->readings.size())
              .arg(measurement->name)
        : tr("要删除档案“%1”及其中的 %n 个测量吗？删除后无法恢复。", nullptr, archive.measurements.size())
              .arg(archive.name);
    const QMessageBox::StandardButton answer = prompt().question(
        this, tr("数据删除提示"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    const QString deleted = measurementIndex < 0 ? tr("已删除档案“%1”").arg(archive.name)
                                                 : tr("已删除测量“%1”").arg(measurement->name);
    document->removeEntry(archiveIndex, measurementIndex);
    // The views showed what is gone now.
    refreshMeasurementView();
    refreshSettingsPanel();
    showStatusMessage(deleted);
}

// The entry swaps places with the one above it; the selection stays on the
// row, which now holds the entry that moved down.
void MainWindow::moveEntryUp()
{
    int archiveIndex = -1;
    int measurementIndex = -1;
    if (!treePosition(ui->treeWidget->currentItem(), &archiveIndex, &measurementIndex))
        return;

    if (document->moveEntryUp(archiveIndex, measurementIndex))
        selectTreeItem(archiveIndex, measurementIndex);
    else
        fillTree();
}

void MainWindow::renameEntry()
{
    int archiveIndex = -1;
    int measurementIndex = -1;
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!treePosition(item, &archiveIndex, &measurementIndex))
        return;

    QString name = item->text(0);
    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(tr("重命名"));
    embedForm(&dialog, new FormRename(&name, &dialog));
    dialog.exec();

    if (archiveIndex >= document->archives().size() || !acceptsName(name))
        return;
    if (!document->renameEntry(archiveIndex, measurementIndex, name))
        fillTree();
    selectTreeItem(archiveIndex, measurementIndex);
}

// A blank name would leave a blank row in the tree and an unnamed sheet in
// the workbook: it is refused, and the entry keeps its name.
bool MainWindow::acceptsName(const QString &name)
{
    if (!name.trimmed().isEmpty())
        return true;
    prompt().information(this, QString(), tr("名称不能为空。"));
    return false;
}

// Takes the settings last read from the instrument into the current
// measurement; before any were read there is nothing to take.
void MainWindow::synchroniseSettings()
{
    if (!document->currentMeasurement()) {
        prompt().information(this, QString(), tr("请选择需要同步的list数据"));
        return;
    }
    if (!device->settingsRead()) {
        prompt().information(
            this, QString(), tr("还没有从设备读取设置，没有可同步的信息。请先连接设备并点击“读取设置”。"));
        return;
    }
    document->editMeasurement(document->currentArchiveIndex(), document->currentMeasurementIndex(),
        ArchiveDocument::ChangeKind::Settings, [this](Measurement_T &measurement) {
            copyInstrumentSettings(device->deviceSettings(), &measurement);
        });
    // The unit shows in the labels and the charts' axes.
    refreshMeasurementView();
    refreshSettingsPanel();
    prompt().information(this, tr("同步完成"), document->currentMeasurement()->summaryText());
}

void MainWindow::showProperties(QTreeWidgetItem *item)
{
    int archiveIndex = -1;
    int measurementIndex = -1;
    if (!treePosition(item, &archiveIndex, &measurementIndex))
        return;
    document->setCurrentPosition(archiveIndex, measurementIndex);
    const Measurement_T *current = document->currentMeasurement();
    const QString summary
        = current ? current->summaryText() : document->archives().at(archiveIndex).summaryText();
    prompt().information(this, QStringLiteral("info"), summary);
}

void MainWindow::exportPdfOfCurrent()
{
    if (!document->currentMeasurement()) {
        prompt().information(this, QString(), tr("请选择需要导出的list数据"));
        return;
    }
    exportPdf(Measurement_T(*document->currentMeasurement()));
}

// A picture read from the instrument goes to the measurement of the selected
// archive whose name is its number written in decimal ("12", not "012"). A
// picture that does not decode leaves the measurement's own as it was.
void MainWindow::synchronisePictures()
{
    const QList<QByteArray> &pictureBuffer = device->pictures();
    const QList<int> &pictureNumbers = device->pictureNumbers();
    if (pictureBuffer.isEmpty()) {
        prompt().information(this, QString(), tr("缓冲区没有数据，请先从设备上读取。"));
        return;
    }
    const QMessageBox::StandardButton answer = prompt().question(this, QString(),
        tr("同步图片会根据编号名字同步，如果已存在数据则覆盖，是否继续？"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    int archiveIndex = -1;
    int measurementIndex = -1;
    const bool archiveSelected = treePosition(ui->treeWidget->currentItem(), &archiveIndex, &measurementIndex)
        && measurementIndex < 0;
    int synchronised = 0;
    int unreadable = 0;
    if (archiveSelected) {
        const int count = qMin(pictureBuffer.size(), pictureNumbers.size());
        const int measurements = document->archives().at(archiveIndex).measurements.size();
        for (int m = 0; m < measurements; ++m) {
            for (int i = 0; i < count; ++i) {
                if (QString::number(pictureNumbers[i]) != document->measurementAt(archiveIndex, m)->name)
                    continue;
                QBuffer bytes;
                bytes.setData(pictureBuffer.at(i));
                bytes.open(QIODevice::ReadOnly);
                const ImportedPicture picture = readImportedPicture(&bytes, kMeasurementPictureLimits);
                if (picture.image.isNull()) {
                    ++unreadable;
                    continue;
                }
                document->editMeasurement(archiveIndex, m, ArchiveDocument::ChangeKind::Picture,
                    [&picture](Measurement_T &measurement) {
                        measurement.picture = QPixmap::fromImage(picture.image);
                    });
                ++synchronised;
            }
        }
    }
    fillTree();
    if (archiveSelected)
        selectTreeItem(archiveIndex, -1);
    prompt().information(this, QString(), pictureSyncReport(archiveSelected, synchronised, unreadable));
}

QString MainWindow::pictureSyncReport(bool archiveSelected, int synchronised, int unreadable) const
{
    QStringList lines;
    if (synchronised > 0)
        lines << tr("图片同步完成");
    else
        lines << tr("没有同步任何图片。");
    if (unreadable > 0)
        lines << tr("%1 张图片无法读取，对应测量的图片没有改变。").arg(unreadable);
    if (!archiveSelected)
        lines << tr("请先在列表中选择一个档案：图片同步到它的测量中。");
    else if (synchronised == 0 && unreadable == 0)
        lines << tr("所选档案中没有以图片编号命名的测量。");
    return lines.join(QLatin1Char('\n'));
}
