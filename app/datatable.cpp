#include "datatable.h"

#include "applogging.h"
#include "archivedocument.h"
#include "codetables.h"
#include "measurement.h"
#include "navbutton.h"
#include "prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <algorithm>
#include <exception>

namespace {

// Empty rows after the readings, so the table never looks cut off.
constexpr int trailingRows = 64;
constexpr int filledRowHeight = 24;
constexpr int emptyRowHeight = 25;
const char timeFormat[] = "yyyy-MM-dd hh:mm:ss";

// Equal to time.toString("yyyy-MM-dd hh:mm:ss"), at a fraction of its cost:
// formatting the time stamps was a third of filling a large table.
QString timeText(const QDateTime &time)
{
    const QDate date = time.date();
    if (!time.isValid() || date.year() < 1000 || date.year() > 9999)
        return time.toString(timeFormat);
    const QTime clock = time.time();
    QChar text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = QChar('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = ' ';
    put(11, clock.hour(), 2);
    text[13] = ':';
    put(14, clock.minute(), 2);
    text[16] = ':';
    put(17, clock.second(), 2);
    return QString(text, 19);
}

// What a statistics tile shows while there is nothing to count.
const char blankFigure[] = "--";

} // namespace

DataTable::DataTable(
    QTableWidget *table, const StatisticsButtons &buttons, const ReadingLabels &labels, QObject *parent)
    : QObject(parent)
    , table(table)
    , buttons(buttons)
    , labels(labels)
{
    setUpTable();
    buildMenu();
}

void DataTable::setUpTable()
{
    const int width = table->width();
    table->setColumnCount(3);
    table->setColumnWidth(0, width / 4);
    table->setColumnWidth(1, width / 3);
    table->setColumnWidth(2, width / 4);
    table->verticalHeader()->setDefaultSectionSize(emptyRowHeight);
    table->setHorizontalHeaderLabels({ tr("编号"), tr("日期时间"), tr("数据") });
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setRowCount(trailingRows);
}

void DataTable::buildMenu()
{
    tableMenu = new QMenu(table);
    const QStringList texts = { tr("复制"), tr("删除"), tr("标记误差大数据"), tr("标记其他测量类型数据"),
        tr("标记"), tr("撤销标记"), tr("撤销全部标记"), tr("删除被标记的数据") };
    for (int index = 0; index < texts.size(); ++index) {
        auto *action = new QAction(texts.at(index), tableMenu);
        connect(action, &QAction::triggered, this, [this, index] { emit menuActionTriggered(index); });
        actions.append(action);
        if (index == MarkLargeError || index == MarkOtherType) {
            action->setEnabled(false);
            continue;
        }
        tableMenu->addAction(action);
        if (index == DeleteRows)
            tableMenu->addSeparator();
    }
}

QAction *DataTable::action(int index) const
{
    return actions.value(index, nullptr);
}

void DataTable::showMenu(const QPoint &globalPos)
{
    tableMenu->popup(globalPos);
}

void DataTable::fillTable(Measurement_T *measurement)
{
    // A download can bring 100,000 readings: one repaint at the end, no
    // signal per row from the table, and none per cell from its model (each
    // would only ask for a repaint of that cell).
    table->setUpdatesEnabled(false);
    const bool tableSignalsBlocked = table->blockSignals(true);

    // Another measurement starts at its first reading; the same one (a live
    // reading, a deleted row) stays where the user left it.
    const bool otherMeasurement = measurement != shownMeasurement;
    shownMeasurement = measurement;

    table->clearContents();
    table->setRowCount(0);
    table->setHorizontalHeaderLabels({ tr("编号"), tr("日期时间"), tr("数据") });
    const int readings = measurement ? measurement->readings.size() : 0;
    // Filled rows take the default height; only the few empty rows are
    // resized one by one, since a resize per row costs time per row.
    table->verticalHeader()->setDefaultSectionSize(filledRowHeight);
    table->setRowCount(readings + trailingRows);
    for (int row = readings; row < readings + trailingRows; ++row)
        table->setRowHeight(row, emptyRowHeight);

    if (measurement)
        fillRows(*measurement, 0, readings);
    else
        shownReadings = 0;

    table->blockSignals(tableSignalsBlocked);
    if (otherMeasurement)
        table->scrollToTop();
    table->setUpdatesEnabled(true);
    table->viewport()->update();
}

void DataTable::appendNewRows(Measurement_T *measurement)
{
    const int readings = measurement ? measurement->readings.size() : 0;
    if (!measurement || measurement != shownMeasurement || readings < shownReadings) {
        fillTable(measurement);
        return;
    }
    const int from = shownReadings;
    const bool tableSignalsBlocked = table->blockSignals(true);
    // The trailing empty rows move down: the first of them become reading
    // rows; rows past them were never resized and have the filled height.
    table->setRowCount(readings + trailingRows);
    for (int row = from; row < qMin(readings, from + trailingRows); ++row)
        table->setRowHeight(row, filledRowHeight);
    for (int row = qMax(readings, from + trailingRows); row < readings + trailingRows; ++row)
        table->setRowHeight(row, emptyRowHeight);
    fillRows(*measurement, from, readings);
    table->blockSignals(tableSignalsBlocked);
}

void DataTable::fillRows(const Measurement_T &measurement, int from, int to)
{
    const bool modelSignalsBlocked = table->model()->blockSignals(true);
    const CodeTables codes;
    for (int row = from; row < to; ++row)
        showCells(measurement.readings.at(row), row, codes);
    table->model()->blockSignals(modelSignalsBlocked);
    shownReadings = to;
    // The model said nothing per cell: one repaint for the rows.
    table->viewport()->update();
}

QString DataTable::readingText(const MeasureData_T &reading, const CodeTables &codes)
{
    return reading.shownText(codes.unitName(static_cast<quint8>(reading.unit)));
}

void DataTable::showCells(const MeasureData_T &reading, int row, const CodeTables &codes)
{
    const QString texts[3]
        = { QString::number(row + 1), timeText(reading.time), readingText(reading, codes) };
    for (int column = 0; column < 3; ++column) {
        auto *item = new QTableWidgetItem(texts[column]);
        if (reading.marked)
            item->setForeground(QBrush(Qt::blue));
        table->setItem(row, column, item);
    }
}

// Every tile says what it is; its figure is "--" while nothing is current or
// the measurement has no reading with a number, never one left from before.
void DataTable::updateStatisticsButtons(Measurement_T *measurement)
{
    if (measurement)
        measurement->updateStatistics();
    const Measurement_T *counted = measurement && measurement->numberCount > 0 ? measurement : nullptr;
    const auto tile = [counted](NavButton *button, double Measurement_T::*field, char format, int precision,
                          const QString &label) {
        const QString figure = counted ? QString::number(counted->*field, format, precision)
                                       : QString::fromLatin1(blankFigure);
        button->setText(figure + "\n" + label);
    };
    tile(buttons.max, &Measurement_T::maxValue, 'g', 6, tr("最大值"));
    tile(buttons.min, &Measurement_T::minValue, 'g', 6, tr("最小值"));
    tile(buttons.avg, &Measurement_T::avgValue, 'f', 1, tr("平均值"));
    tile(buttons.dev, &Measurement_T::spread, 'g', 6, tr("S.Dev"));
}

void DataTable::showReading(const Measurement_T *measurement, int row)
{
    if (row < 0)
        return;
    if (measurement && row < measurement->readings.size()) {
        const MeasureData_T &reading = measurement->readings.at(row);
        labels.value->setText(reading.valueText().trimmed());
        labels.unit->setText(CodeTables().unitName(static_cast<quint8>(reading.unit)));
        labels.position->setText(QString("%1/%2").arg(row + 1).arg(measurement->readings.size()));
        return;
    }
    labels.value->setText("---");
    labels.unit->setText("--");
    labels.position->setText("-/-");
}

void DataTable::handleTableMenu(ArchiveDocument *document, int index)
{
    if (!document || !document->currentMeasurement())
        return;
    try {
        runMenuAction(*document, index);
    } catch (...) {
        qCDebug(lcApp) << "catch error";
    }
}

// The action works on a copy of the measurement (its readings stay shared
// until one of them changes); the edited readings go to the document as one change.
void DataTable::runMenuAction(ArchiveDocument &document, int index)
{
    Measurement_T measurement = *document.currentMeasurement();
    const int readingsBefore = measurement.readings.size();
    ArchiveDocument::ChangeKind change = ArchiveDocument::ChangeKind::Marks;
    switch (index) {
    case CopyRows:
        QGuiApplication::clipboard()->setText(copyText(measurement));
        fillTable(document.displayedMeasurement());
        return;
    case DeleteRows:
        if (!deleteSelected(measurement))
            return;
        change = ArchiveDocument::ChangeKind::Readings;
        break;
    case MarkRows:
    case UnmarkRows:
        setMarks(measurement, index == MarkRows);
        break;
    case UnmarkAll:
        for (MeasureData_T &reading : measurement.readings)
            reading.marked = false;
        break;
    case DeleteMarked:
        if (!deleteMarked(measurement))
            return;
        change = ArchiveDocument::ChangeKind::Readings;
        break;
    default:
        return;
    }
    document.editMeasurement(document.currentArchiveIndex(), document.currentMeasurementIndex(), change,
        [&measurement](Measurement_T &stored) { stored.readings = measurement.readings; });
    const int removed = readingsBefore - measurement.readings.size();
    fillTable(document.displayedMeasurement());
    if (removed > 0)
        emit readingsRemoved(removed);
}

QString DataTable::copyText(const Measurement_T &measurement) const
{
    const CodeTables codes;
    QString text;
    // Range by range in the order the table reports them, so two separate
    // selections arrive on the clipboard in the order they were made.
    for (const QTableWidgetSelectionRange &range : table->selectedRanges()) {
        const int last = std::min(range.bottomRow(), measurement.readings.size() - 1);
        for (int row = range.topRow(); row <= last; ++row) {
            const MeasureData_T &reading = measurement.readings.at(row);
            // As the table shows it: an unreadable impact is no reading of 0.
            text += QString::number(row + 1) + '\t' + timeText(reading.time) + '\t'
                + readingText(reading, codes) + '\n';
        }
    }
    return text;
}

QList<int> DataTable::selectedReadingRows(const Measurement_T &measurement) const
{
    QList<int> rows;
    for (const QTableWidgetSelectionRange &range : table->selectedRanges()) {
        const int last = std::min(range.bottomRow(), measurement.readings.size() - 1);
        for (int row = range.topRow(); row <= last; ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Nothing is deleted without the user's yes, as in the archive tree; the
// question says what would go.
bool DataTable::confirmDeletion(const Measurement_T &measurement, int count) const
{
    return prompt().question(table, tr("数据删除提示"),
               tr("要从测量“%1”中删除 %n 个读数吗？删除后无法恢复。", nullptr, count).arg(measurement.name),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool DataTable::deleteSelected(Measurement_T &measurement)
{
    // From the bottom up, so the rows still to go keep their positions
    // whatever order the ranges were selected in.
    const QList<int> rows = selectedReadingRows(measurement);
    if (rows.isEmpty() || !confirmDeletion(measurement, rows.size()))
        return false;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        measurement.readings.removeAt(*row);
    return true;
}

bool DataTable::deleteMarked(Measurement_T &measurement)
{
    auto isMarked = [](const MeasureData_T &reading) { return reading.marked; };
    QList<MeasureData_T> &readings = measurement.readings;
    const int marked = int(std::count_if(readings.cbegin(), readings.cend(), isMarked));
    if (marked == 0 || !confirmDeletion(measurement, marked))
        return false;
    readings.erase(std::remove_if(readings.begin(), readings.end(), isMarked), readings.end());
    return true;
}

void DataTable::setMarks(Measurement_T &measurement, bool marked)
{
    for (int row : selectedReadingRows(measurement))
        measurement.readings[row].marked = marked;
}
