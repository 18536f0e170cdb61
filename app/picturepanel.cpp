/*
 * Keeps the current-measurement panel in step with the document. refreshMeasurementView refills
 * the table and refreshAfterNewReadings appends rows. Both then go through refreshAfterTable,
 * which emits redrawCharts and updates the statistics buttons, the picture and the count, average
 * and unit labels. With no measurement it resets them to dashes and the placeholder. Importing and
 * deleting a picture change the measurement through the document, then refresh. The two context
 * menus only emit a code, which the window hands back to handlePictureMunuRightClicked to copy or
 * save the measurement picture or the instrument picture held in screenImage.
 */
#include "picturepanel.h"

#include "applogging.h"
#include "archivedocument.h"
#include "atomicfile.h"
#include "codetables.h"
#include "datatable.h"
#include "measurement.h"
#include "pictureimport.h"
#include "prompt.h"
#include "savefilename.h"
#include "writefailure.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace {

const char placeholderResource[] = ":/resource/RQ518C/im_sjqs.png";

// The measurement's unit; a measurement without one (a new one) is in the
// unit of its readings.
quint8 shownUnit(const Measurement_T &measurement)
{
    // Example: unit 0 with a first reading in unit 2 gives 2; unit 0 with no readings returns 0 as
    // it is.
    if (measurement.unit != 0 || measurement.readings.isEmpty())
        return measurement.unit;
    return static_cast<quint8>(measurement.readings.first().unit);
}

} // namespace

// The hint label's text at construction becomes the hint that refreshAfterTable puts back whenever
// no measurement is shown.
PicturePanel::PicturePanel(const Widgets &widgets, DataTable *table, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , w(widgets)
    , table(table)
    , dialogParent(dialogParent)
    , hintText(widgets.hint->text())
    , placeholder(placeholderResource)
{
    // With the custom policy the labels emit customContextMenuRequested, which the window turns
    // into the two show…Menu calls.
    w.picture->setContextMenuPolicy(Qt::CustomContextMenu);
    w.screenPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    measurementMenu = buildMenu(CopyMeasurementPicture, SaveMeasurementPicture);
    screenMenu = buildMenu(CopyScreenPicture, SaveScreenPicture);
}

QMenu *PicturePanel::buildMenu(int copyCode, int saveCode)
{
    // Parented to dialogParent, so the menu lives as long as that widget; its actions only emit a
    // code and do nothing here.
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
    refreshAfterTable(measurement);
}

void PicturePanel::refreshAfterNewReadings(Measurement_T *measurement)
{
    table->appendNewRows(measurement);
    refreshAfterTable(measurement);
}

void PicturePanel::refreshAfterTable(Measurement_T *measurement)
{
    // Charts are redrawn only for a measurement; without one they keep their last drawing while
    // the labels are reset.
    if (measurement)
        emit redrawCharts(*measurement);
    table->updateStatisticsButtons(measurement);
    if (!measurement) {
        w.count->setText("-/-");
        w.average->setText("---");
        w.unit->setText("--");
        w.picture->setPixmap(placeholder);
        // Forgets the scaled picture, so the next measurement's picture is drawn even if its key
        // matches the one shown last.
        shownPictureKey = kNothingShown;
        w.hint->setText(hintText);
        return;
    }
    showPicture(*measurement);
    w.hint->setText(blankHint());
    // Statistics are recomputed before the labels read numberCount and avgValue. The count shows
    // every reading; the average needs numberCount above zero, for example 12.36 shows as "12.4".
    measurement->updateStatistics();
    w.count->setText(QString("-/%1").arg(measurement->readings.size()));
    // No reading with a number: no average, rather than one from before.
    w.average->setText(
        measurement->numberCount > 0 ? QString::number(measurement->avgValue, 'f', 1) : QString("---"));
    const QString unit = CodeTables().unitName(shownUnit(*measurement));
    w.unit->setText(unit.isEmpty() ? QString("--") : unit);
}

// Scaled once per picture and label size: a live reading refreshes the view
// many times a second, and a large picture takes long to scale.
void PicturePanel::showPicture(const Measurement_T &measurement)
{
    const qint64 key = qint64(measurement.picture.cacheKey());
    // The same key and label size return at once; the same picture in a label resized from 200×150
    // to 300×200 is scaled again.
    if (key == shownPictureKey && w.picture->size() == shownPictureSize)
        return;
    // A measurement without a picture gets the placeholder scaled to the label, unlike the
    // no-measurement case, which sets it unscaled.
    const QImage picture = measurement.picture.isNull() ? QImage(placeholderResource) : measurement.picture.toImage();
    w.picture->setPixmap(QPixmap::fromImage(scaledPicture(picture, w.picture->size(), Qt::KeepAspectRatio)));
    shownPictureKey = key;
    shownPictureSize = w.picture->size();
}

// Example: a hint with two line breaks gives a space, two line breaks and a space.
QString PicturePanel::blankHint() const
{
    // As many lines as the hint, so the layout does not jump when it goes.
    return " " + QString(hintText.count('\n'), '\n') + " ";
}

// The picture reaches the measurement as a change of the document.
static void setCurrentPicture(ArchiveDocument *document, const QPixmap &picture)
{
    // Edits the measurement at the document's current archive and measurement indices, marked as a
    // picture change.
    document->editMeasurement(document->currentArchiveIndex(), document->currentMeasurementIndex(),
        ArchiveDocument::ChangeKind::Picture,
        [&picture](Measurement_T &measurement) { measurement.picture = picture; });
}

bool PicturePanel::importPicture(ArchiveDocument *document)
{
    // With no displayed measurement there is nothing to attach to, and no file dialog opens.
    Measurement_T *measurement = document->displayedMeasurement();
    if (!measurement)
        return false;
    const QString path = prompt().getOpenFileName(dialogParent, tr("打开图像文件."),
        QCoreApplication::applicationDirPath(), tr("Image Files") + "(*.bmp *.jpg *.png)");
    // A cancelled dialog still refreshes the view and reports no change.
    if (path.isEmpty()) {
        refreshMeasurementView(measurement);
        return false;
    }
    const ImportedPicture imported = readImportedPicture(path, kMeasurementPictureLimits);
    qCDebug(lcApp) << "import picture" << path << imported.outcome << imported.error;
    // Only Loaded and ScaledDown give an image. TooLarge and Unreadable leave the measurement's
    // picture as it is and are only reported.
    const bool changed
        = imported.outcome == ImportedPicture::Loaded || imported.outcome == ImportedPicture::ScaledDown;
    if (changed)
        setCurrentPicture(document, QPixmap::fromImage(imported.image));
    // The displayed measurement is fetched again after the edit, not taken from the pointer read
    // before it.
    refreshMeasurementView(document->displayedMeasurement());
    tellImportOutcome(path, imported);
    return changed;
}

// A picture that is kept whole needs no word; anything else is said, with
// what became of the measurement's picture.
void PicturePanel::tellImportOutcome(const QString &path, const ImportedPicture &imported)
{
    const QString name = QFileInfo(path).fileName();
    const QSize size = imported.originalSize;
    QString text;
    switch (imported.outcome) {
    case ImportedPicture::Loaded:
        return;
    // Example: a 6000 × 4000 picture reduced to 3000 × 2000 names both sizes in the message.
    case ImportedPicture::ScaledDown:
        text = tr("图片 %1 有 %2 × %3 像素，已缩小为 %4 × %5 像素后导入。")
                   .arg(name)
                   .arg(size.width())
                   .arg(size.height())
                   .arg(imported.image.width())
                   .arg(imported.image.height());
        break;
    case ImportedPicture::TooLarge:
        text = tr("图片 %1 有 %2 × %3 像素，太大，无法导入。测量的图片没有改变。")
                   .arg(name)
                   .arg(size.width())
                   .arg(size.height());
        break;
    case ImportedPicture::Unreadable:
        text = tr("无法读取 %1：它不是能读取的 BMP、JPEG 或 PNG 图片。测量的图片没有改变。").arg(name);
        break;
    }
    prompt().information(dialogParent, QString(), text);
}

bool PicturePanel::deletePicture(ArchiveDocument *document)
{
    const Measurement_T *measurement = document->currentMeasurement();
    bool deleted = false;
    // No question is asked without a current measurement or without a picture; the view is
    // refreshed either way, and the default answer is No.
    if (measurement && !measurement->picture.isNull()) {
        const QMessageBox::StandardButton answer = prompt().question(dialogParent, tr("数据删除提示"),
            tr("要删除测量“%1”的图片吗？删除后无法恢复。").arg(measurement->name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            setCurrentPicture(document, QPixmap());
            deleted = true;
        }
    }
    refreshMeasurementView(document->displayedMeasurement());
    return deleted;
}

void PicturePanel::showInstrumentPicture(
    QListWidgetItem *item, const QList<QByteArray> &pictures, const QList<int> &numbers)
{
    // Bytes and numbers are parallel lists; if their lengths differ, no picture can be matched and
    // nothing changes.
    if (pictures.size() != numbers.size()) {
        qCDebug(lcApp) << "数量对不上" << pictures.size() << numbers.size();
        return;
    }
    if (!item || item->listWidget() == nullptr || item->listWidget()->row(item) < 0)
        return;
    // The text must be exactly the decimal number. "007" parses to 7 but formats back as "7", and
    // "abc" parses to 0 but formats as "0", so both are rejected.
    const int position = numbers.indexOf(item->text().toInt());
    if (position < 0 || QString::number(numbers.at(position)) != item->text())
        return;
    // Cleared first, so bytes that do not decode as BMP leave screenImage null, and copying or
    // saving the screen picture then does nothing.
    screenImage = QImage();
    screenImage.loadFromData(pictures.at(position), "BMP");
    w.screenPicture->setPixmap(QPixmap::fromImage(screenImage));
}

void PicturePanel::showMeasurementPictureMenu(const QPoint &globalPos, bool hasPicture)
{
    for (QAction *action : measurementMenu->actions())
        action->setEnabled(hasPicture);
    measurementMenu->exec(globalPos);
}

void PicturePanel::showScreenPictureMenu(const QPoint &globalPos)
{
    screenMenu->exec(globalPos);
}

void PicturePanel::handlePictureMunuRightClicked(
    int code, const Measurement_T *measurement, const QString &dataDir)
{
    qCDebug(lcApp) << "handlePictureMunuRightClicked" << code;
    // A null pixmap means there is nothing to copy or save, whether the measurement is missing or
    // has no picture.
    const QPixmap measurementPicture = measurement ? measurement->picture.pixmap() : QPixmap();
    switch (code) {
    case CopyMeasurementPicture:
        if (!measurementPicture.isNull())
            QGuiApplication::clipboard()->setPixmap(measurementPicture);
        break;
    case SaveMeasurementPicture:
        if (!measurementPicture.isNull())
            savePicture(measurementPicture.toImage(), dataDir);
        break;
    case CopyScreenPicture:
        copyScreenPicture();
        break;
    case SaveScreenPicture:
        if (!screenImage.isNull())
            savePicture(screenImage, dataDir);
        break;
    default:
        break;
    }
}

void PicturePanel::copyScreenPicture()
{
    if (screenImage.isNull())
        return;
    QGuiApplication::clipboard()->setImage(screenImage);
}

// In the format of the suffix typed (BMP, PNG or JPEG); a name without one
// of these gets ".bmp". Written atomically: a failed write keeps a file of
// that name.
void PicturePanel::savePicture(const QImage &image, const QString &dataDir)
{
    QDir().mkpath(dataDir); // where the dialog starts
    const QString path = askSaveFileName(dialogParent, tr("保存到图像文件"), dataDir,
        tr("Image File") + "(*.bmp *.png *.jpg *.jpeg)",
        QStringList {
            QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg") });
    if (path.isEmpty())
        return;
    // The lowercased suffix chooses the encoder; "scan.JPG", for example, is encoded as "jpg".
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This is the reason reported when encoding fails; the same string goes to writeFileAtomically
    // for the reason of a failed write.
    QString why = QStringLiteral("the picture could not be encoded");
    // The picture is encoded into memory first, so a picture that cannot be encoded never reaches
    // the file, and the file is replaced only by complete bytes.
    if (QImageWriter(&buffer, format).write(image) && writeFileAtomically(path, bytes, &why)) {
        emit pictureSaved(path);
        return;
    }
    qCWarning(lcApp) << "picture not saved:" << path << why;
    prompt().information(dialogParent, QString(), writeFailureText(path, why), QMessageBox::Ok);
}
