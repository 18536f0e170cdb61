#pragma once

#include <QObject>
#include <QPoint>

struct Measurement_T;
class ArchiveDocument;
class CodeTables;
class NavButton;
class QAction;
class QLabel;
class QMenu;
class QTableWidget;
struct MeasureData_T;

// The readings table of the main window with its four statistics buttons,
// the labels that show the clicked reading, and the table's context menu.
//
// The measurement to show is passed to every call (non-owning, null when an
// archive or nothing is selected), so the table can never hold on to a
// measurement the window has already dropped; the views write only its
// derived statistics. The menu's edits go through the ArchiveDocument.
class DataTable : public QObject
{
    Q_OBJECT

public:
    // Index of each table menu action, as handleTableMenu() takes it.
    enum MenuAction {
        CopyRows = 0,
        DeleteRows = 1,
        MarkLargeError = 2, // exists disabled, not offered
        MarkOtherType = 3, // exists disabled, not offered
        MarkRows = 4,
        UnmarkRows = 5,
        UnmarkAll = 6,
        DeleteMarked = 7,
    };

    // "pushButton_max", "pushButton_min", "pushButton_avg", "pushButton_dev".
    struct StatisticsButtons
    {
        NavButton *max = nullptr;
        NavButton *min = nullptr;
        NavButton *avg = nullptr;
        NavButton *dev = nullptr;
    };
    // "label_value", "label_value2", "label_test_time".
    struct ReadingLabels
    {
        QLabel *value = nullptr;
        QLabel *unit = nullptr;
        QLabel *position = nullptr;
    };

    // Sets the table up (columns, header labels, selection, custom context
    // menu, 64 empty rows) and builds the context menu, parented to the table.
    DataTable(QTableWidget *table, const StatisticsButtons &buttons, const ReadingLabels &labels,
        QObject *parent = nullptr);

    // Rebuilds the rows: one per reading and 64 empty ones after them. A
    // measurement other than the one shown before is shown from its first row.
    void fillTable(Measurement_T *measurement);
    // After readings were appended to the measurement shown (live readings):
    // adds only their rows, so a flood of readings costs time per reading, not
    // per reading times readings. Anything else (another measurement, fewer
    // readings) is filled anew.
    void appendNewRows(Measurement_T *measurement);
    // Recomputes the statistics and writes them on the four buttons
    // ("number\nlabel"); "--" for each figure with no measurement or no
    // reading that has a number.
    void updateStatisticsButtons(Measurement_T *measurement);
    // Shows reading `row` in the labels ("---", "--", "-/-" for an empty row);
    // for on_tableWidget_cellClicked and on_tableWidget_currentCellChanged.
    void showReading(const Measurement_T *measurement, int row);

    // Opens the context menu at a global position (on_tableWidget_customContextMenuRequested
    // passes QCursor::pos() or the table's mapToGlobal of the request point).
    void showMenu(const QPoint &globalPos);
    QMenu *menu() const { return tableMenu; }
    // The action with that MenuAction index (also the two disabled ones).
    QAction *action(int index) const;

    // Runs a menu action on the selected rows of the document's current
    // measurement; rows past the readings are ignored, errors are logged as
    // "catch error". No current measurement: nothing. The deletes and marks
    // reach the measurement as a change of the document. The two deletes
    // ask first; a "No" leaves the rows and the table.
    void handleTableMenu(ArchiveDocument *document, int index);

signals:
    // A menu action was chosen: the window runs handleTableMenu(document, index).
    void menuActionTriggered(int index);
    // Readings were deleted by a menu action (the measurement changed):
    // statistics, charts and the summary labels are stale until the window
    // runs its refreshMeasurementView.
    void readingsRemoved(int count);

private:
    void setUpTable();
    void buildMenu();
    void showCells(const MeasureData_T &reading, int row, const CodeTables &codes);
    // Rows `from` to `to` - 1, from the readings of the same numbers.
    void fillRows(const Measurement_T &measurement, int from, int to);
    QList<int> selectedReadingRows(const Measurement_T &measurement) const;
    QString copyText(const Measurement_T &measurement) const;
    bool confirmDeletion(const Measurement_T &measurement, int count) const;
    static QString readingText(const MeasureData_T &reading, const CodeTables &codes);
    // True when readings were deleted.
    bool deleteSelected(Measurement_T &measurement);
    bool deleteMarked(Measurement_T &measurement);
    void setMarks(Measurement_T &measurement, bool marked);
    void runMenuAction(ArchiveDocument &document, int index);

    QTableWidget *table;
    StatisticsButtons buttons;
    ReadingLabels labels;
    QMenu *tableMenu = nullptr;
    QList<QAction *> actions;
    const Measurement_T *shownMeasurement = nullptr; // only compared, never read
    int shownReadings = 0; // rows filled from its readings
};
