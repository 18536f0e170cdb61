#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

class ArchiveDocument;
class DataTable;
struct ImportedPicture;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QWidget;
struct Measurement_T;

// The current-measurement panel (picture, hint, average, unit, reading count),
// the instrument picture page, their two picture menus, and the measurement
// view refresh that brings table, charts, statistics and panel in line.
class PicturePanel : public QObject
{
    Q_OBJECT

public:
    // Codes of the picture menu actions, as handlePictureMunuRightClicked() takes them.
    enum MenuCode {
        CopyMeasurementPicture = 0,
        SaveMeasurementPicture = 1,
        CopyScreenPicture = 2,
        SaveScreenPicture = 3,
    };

    struct Widgets
    {
        QLabel *picture = nullptr; // "label_8"
        QLabel *hint = nullptr; // "label_picinfo"; its text now is the hint text
        QLabel *average = nullptr; // "label_value"
        QLabel *unit = nullptr; // "label_value2"
        QLabel *count = nullptr; // "label_test_time"
        QListWidget *pictureList = nullptr; // "listWidget"
        QLabel *screenPicture = nullptr; // "label_screen_print"
    };

    // `table` refills the table and the statistics during a refresh;
    // `dialogParent` parents the dialogs and the two menus.
    PicturePanel(const Widgets &widgets, DataTable *table, QWidget *dialogParent, QObject *parent = nullptr);

    // Table, charts (redrawCharts), statistics buttons, picture and labels.
    void refreshMeasurementView(Measurement_T *measurement);
    // The same after readings were only appended to the measurement (live
    // readings): the table adds their rows instead of refilling.
    void refreshAfterNewReadings(Measurement_T *measurement);

    // "导入图片": asks for an image file and attaches it to the document's
    // current measurement, scaled down when it is larger than a measurement's
    // picture may be; a file that does not give a picture keeps the one there
    // and says why. Then refreshes. True when the measurement's picture changed.
    bool importPicture(ArchiveDocument *document);
    // "删除": drops the current measurement's picture once the user agrees;
    // then refreshes. True when the picture was deleted.
    bool deletePicture(ArchiveDocument *document);

    // A click on an instrument picture number: shows the first picture with
    // that number from the download buffer (parallel lists, same order).
    void showInstrumentPicture(
        QListWidgetItem *item, const QList<QByteArray> &pictures, const QList<int> &numbers);

    // Context menus of "label_8" and "label_screen_print" at a global
    // position; the measurement's offers nothing while it has no picture.
    void showMeasurementPictureMenu(const QPoint &globalPos, bool hasPicture);
    void showScreenPictureMenu(const QPoint &globalPos);
    QMenu *measurementPictureMenu() const { return measurementMenu; }
    QMenu *screenPictureMenu() const { return screenMenu; }

    // Copies or saves a picture at its own size: the current measurement's
    // (nothing when it has none), or the instrument picture shown;
    // `dataDir` is where the save dialog starts.
    void handlePictureMunuRightClicked(int code, const Measurement_T *measurement, const QString &dataDir);

signals:
    // Step of the refresh where the histogram and line chart are redrawn for
    // a current measurement; the chart views connect here.
    void redrawCharts(const Measurement_T &measurement);
    // A picture menu action was chosen: the window runs its
    // handlePictureMunuRightClicked(code).
    void pictureMenuTriggered(int code);
    // A picture was saved, whole, at `path`.
    void pictureSaved(const QString &path);

private:
    QMenu *buildMenu(int copyCode, int saveCode);
    void refreshAfterTable(Measurement_T *measurement);
    void showPicture(const Measurement_T &measurement);
    QString blankHint() const;
    void copyScreenPicture();
    void savePicture(const QImage &image, const QString &dataDir);
    void tellImportOutcome(const QString &path, const ImportedPicture &imported);

    Widgets w;
    DataTable *table;
    QWidget *dialogParent;
    QString hintText;
    QPixmap placeholder;
    QMenu *measurementMenu = nullptr;
    QMenu *screenMenu = nullptr;
    QImage screenImage; // the instrument picture shown, at its own size
    // The picture "label_8" shows scaled: its MeasurementPicture::cacheKey()
    // (0 the placeholder) and the label's size then.
    static constexpr qint64 kNothingShown = -1;
    qint64 shownPictureKey = kNothingShown;
    QSize shownPictureSize;
};
