#include "picturepanel.h"

#include "codetables.h"
#include "datatable.h"
#include "measurement.h"
#include "prompt.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace {

const char placeholderResource[] = ":/resource/RQ518C/im_sjqs.png";

// The measurement's unit; a measurement without one (a new one) is in the
// unit of its readings.
quint8 shownUnit(const Measurement_T &measurement)
{
    if (measurement.unit != 0 || measurement.readings.isEmpty())
        return measurement.unit;
    return static_cast<quint8>(measurement.readings.first().unit);
}

// A null pixmap when the label shows none.
QPixmap labelPixmap(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue);
}

} // namespace

PicturePanel::PicturePanel(const Widgets &widgets, DataTable *table, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , w(widgets)
    , table(table)
    , dialogParent(dialogParent)
    , hintText(widgets.hint->text())
    , placeholder(placeholderResource)
{
    w.picture->setContextMenuPolicy(Qt::CustomContextMenu);
    w.screenPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    measurementMenu = buildMenu(CopyMeasurementPicture, SaveMeasurementPicture);
    screenMenu = buildMenu(CopyScreenPicture, SaveScreenPicture);
}

QMenu *PicturePanel::buildMenu(int copyCode, int saveCode)
{
    auto *menu = new QMenu(dialogParent);
    connect(menu->addAction(tr("复制")), &QAction::triggered, this,
        [this, copyCode] { emit pictureMenuTriggered(copyCode); });
    connect(menu->addAction(tr("保存图片")), &QAction::triggered, this,
        [this, saveCode] { emit pictureMenuTriggered(saveCode); });
    return menu;
}

void PicturePanel::refreshMeasurementView(Measurement_T *measurement)
{
    table->fillTable(measurement);
    if (measurement)
        emit redrawCharts(*measurement);
    table->updateStatisticsButtons(measurement);
    if (!measurement) {
        w.count->setText("-/-");
        w.average->setText("---");
        w.unit->setText("--");
        w.picture->setPixmap(placeholder);
        w.hint->setText(hintText);
        return;
    }
    showPicture(*measurement);
    w.hint->setText(blankHint());
    measurement->updateStatistics();
    w.count->setText(QString("-/%1").arg(measurement->readings.size()));
    // No reading with a number: no average, rather than one from before.
    w.average->setText(
        measurement->numberCount > 0 ? QString::number(measurement->avgValue, 'f', 1) : QString("---"));
    const QString unit = CodeTables().unitName(shownUnit(*measurement));
    w.unit->setText(unit.isEmpty() ? QString("--") : unit);
}

void PicturePanel::showPicture(const Measurement_T &measurement)
{
    const QPixmap picture = measurement.picture.isNull() ? QPixmap(placeholderResource) : measurement.picture;
    w.picture->setPixmap(picture.scaled(w.picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString PicturePanel::blankHint() const
{
    // As many lines as the hint, so the layout does not jump when it goes.
    return " " + QString(hintText.count('\n'), '\n') + " ";
}

void PicturePanel::importPicture(Measurement_T *measurement)
{
    if (!measurement)
        return;
    const QString path = prompt().getOpenFileName(dialogParent, tr("打开图像文件."),
        QCoreApplication::applicationDirPath(), tr("Image Files") + "(*.bmp *.jpg *.png)");
    if (!path.isEmpty()) {
        QPixmap picture;
        const bool loaded = picture.load(path);
        qDebug() << "import picture" << path << loaded;
        measurement->picture = picture;
    }
    refreshMeasurementView(measurement);
}

void PicturePanel::deletePicture(Measurement_T *measurement)
{
    if (measurement)
        measurement->picture = QPixmap();
    refreshMeasurementView(measurement);
}

void PicturePanel::showInstrumentPicture(
    QListWidgetItem *item, const QList<QByteArray> &pictures, const QList<int> &numbers)
{
    if (pictures.size() != numbers.size()) {
        qDebug() << "数量对不上" << pictures.size() << numbers.size();
        return;
    }
    if (!item || item->listWidget() == nullptr || item->listWidget()->row(item) < 0)
        return;
    const int position = numbers.indexOf(item->text().toInt());
    if (position < 0 || QString::number(numbers.at(position)) != item->text())
        return;
    QImage image;
    image.loadFromData(pictures.at(position), "BMP");
    w.screenPicture->setPixmap(QPixmap::fromImage(image));
}

void PicturePanel::showMeasurementPictureMenu(const QPoint &globalPos)
{
    measurementMenu->exec(globalPos);
}

void PicturePanel::showScreenPictureMenu(const QPoint &globalPos)
{
    screenMenu->exec(globalPos);
}

void PicturePanel::handlePictureMunuRightClicked(int code, const QString &dataDir)
{
    qDebug() << "handlePictureMunuRightClicked" << code;
    switch (code) {
    case CopyMeasurementPicture:
        copyMeasurementPicture();
        break;
    case SaveMeasurementPicture:
        savePicture(w.picture, dataDir);
        break;
    case CopyScreenPicture:
        copyScreenPicture();
        break;
    case SaveScreenPicture:
        savePicture(w.screenPicture, dataDir);
        break;
    default:
        break;
    }
}

void PicturePanel::copyMeasurementPicture()
{
    const QPixmap pixmap = labelPixmap(w.picture);
    // The placeholder is no picture of the measurement: nothing to copy.
    if (pixmap.isNull() || pixmap.height() == 0 || pixmap.cacheKey() == placeholder.cacheKey())
        return;
    QGuiApplication::clipboard()->setPixmap(pixmap);
}

void PicturePanel::copyScreenPicture()
{
    const QImage image = labelPixmap(w.screenPicture).toImage();
    if (image.isNull() || image.height() == 0)
        return;
    QGuiApplication::clipboard()->setImage(image);
}

void PicturePanel::savePicture(const QLabel *label, const QString &dataDir)
{
    QString path
        = prompt().getSaveFileName(dialogParent, tr("保存到图像文件"), dataDir, tr("Image File") + "(*.bmp)");
    if (path.isEmpty())
        return;
    // Not every file dialog appends the filter's suffix, and the suffix picks the format.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".bmp";
    const QImage image = labelPixmap(label).toImage();
    if (image.isNull() || image.height() == 0)
        return;
    if (!image.save(path))
        prompt().information(
            dialogParent, QString(), tr("无法创建文件，请使用管理员权限运行程序。"), QMessageBox::Ok);
}
