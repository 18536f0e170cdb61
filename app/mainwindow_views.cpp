// The measurement views: the table with its statistics, the two charts, the
// settings panel and the pictures. Their components do the work; the window
// hands them the current measurement on every call.
#include "charts.h"
#include "datatable.h"
#include "devicecontroller.h"
#include "mainwindow.h"
#include "picturepanel.h"
#include "settingspanel.h"
#include "ui_mainwindow.h"

#include <QChartView>
#include <iterator>

// Forwards the window's view events to the table, the settings panel and the picture panel,
// passing the document's current or displayed measurement on each call instead of keeping one.
// drawCharts and selectView share the hiddenChartsBehind flag. A live refresh that skips a chart
// not on screen sets it, and a later switch to a chart page redraws from the current measurement
// and clears it. The refresh itself goes through the picture panel, which refills the table and
// asks for the chart step.
void MainWindow::refreshMeasurementView()
{
    picturePanel->refreshMeasurementView(document->displayedMeasurement());
}

// The refresh's chart step; it runs only while a measurement is current, so
// the charts keep their last drawing otherwise. Live readings arriving many
// times a second redraw only a chart on screen.
void MainWindow::drawCharts(const Measurement_T &measurement)
{
    // Outside a live refresh both charts are drawn, whether shown or not.
    const bool all = !refreshingLive;
    if (all || chartViews.histogramView->isVisible())
        drawHistogram(measurement, chartViews.histogramView, false);
    if (all || chartViews.lineChartView->isVisible())
        drawLineChart(measurement, chartViews.lineChartView, false);
    // True only after a live refresh left a chart undrawn, for example while the data page is
    // shown and both charts are hidden; a full redraw always leaves it false.
    hiddenChartsBehind = !all
        && !(chartViews.histogramView->isVisible() && chartViews.lineChartView->isVisible());
}

void MainWindow::showStatusMessage(const QString &text)
{
    ui->label->setText(text);
}

void MainWindow::selectView(int view)
{
    // The index order is the tab widget's page order: 0 data, 1 histogram, 2 line chart, as the
    // three click handlers pass it.
    NavButton *const buttons[] = { ui->pushButton_data, ui->pushButton_histogram, ui->pushButton_linechart };
    for (NavButton *button : buttons)
        button->setChecked(false);
    // A view out of range, such as -1, leaves all three buttons unchecked and the tab page as it
    // was.
    if (view < 0 || view >= int(std::size(buttons)))
        return;
    buttons[view]->setChecked(true);
    ui->tabWidget_data->setCurrentIndex(view);
    // Only a chart page (view 1 or 2) brings the catch-up redraw. The flag is cleared afterwards,
    // so later switches do not redraw again.
    if (hiddenChartsBehind && document->currentMeasurement() && view > 0) {
        drawCharts(*document->currentMeasurement());
        hiddenChartsBehind = false;
    }
}

void MainWindow::on_pushButton_data_clicked()
{
    selectView(0);
}

void MainWindow::on_pushButton_histogram_clicked()
{
    // The chart is redrawn before its page is shown, so the page shows the current measurement
    // even if a live refresh skipped it; with no current measurement the last drawing stays.
    if (const Measurement_T *current = document->currentMeasurement())
        drawHistogram(*current, chartViews.histogramView, false);
    selectView(1);
}

void MainWindow::on_pushButton_linechart_clicked()
{
    if (const Measurement_T *current = document->currentMeasurement())
        drawLineChart(*current, chartViews.lineChartView, false);
    selectView(2);
}

void MainWindow::on_tableWidget_cellClicked(int row, int)
{
    dataTable->showReading(document->currentMeasurement(), row);
}

// Keyboard moves reach the same reading display as a click; the row is handed to showReading as it
// comes, including -1 when there is no current cell.
void MainWindow::on_tableWidget_currentCellChanged(int currentRow, int, int, int)
{
    dataTable->showReading(document->currentMeasurement(), currentRow);
}

void MainWindow::on_tableWidget_customContextMenuRequested(const QPoint &pos)
{
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the table widget.
    dataTable->showMenu(ui->tableWidget->viewport()->mapToGlobal(pos));
}

void MainWindow::handleTableMenu(int index)
{
    dataTable->handleTableMenu(document, index);
}

void MainWindow::handleSettingsMenu(int menu, int entry)
{
    settingsPanel->handleSettingsMenu(menu, entry);
}

void MainWindow::on_SpinBox_Hi_valueChanged(double value)
{
    settingsPanel->upperThresholdChanged(value);
}

void MainWindow::on_SpinBox_Low_valueChanged(double value)
{
    settingsPanel->lowerThresholdChanged(value);
}

void MainWindow::on_pushButton_import_pic_clicked()
{
    picturePanel->importPicture(document);
}

void MainWindow::on_pushButton_del_pic_clicked()
{
    picturePanel->deletePicture(document);
}

void MainWindow::on_listWidget_itemClicked(QListWidgetItem *item)
{
    picturePanel->showInstrumentPicture(item, device->pictures(), device->pictureNumbers());
}

void MainWindow::on_label_screen_print_customContextMenuRequested(const QPoint &pos)
{
    picturePanel->showScreenPictureMenu(ui->label_screen_print->mapToGlobal(pos));
}

void MainWindow::on_label_8_customContextMenuRequested(const QPoint &pos)
{
    // The menu's actions are enabled only when there is a current measurement and it carries a
    // picture.
    const Measurement_T *current = document->currentMeasurement();
    picturePanel->showMeasurementPictureMenu(
        ui->label_8->mapToGlobal(pos), current && !current->picture.isNull());
}

void MainWindow::handlePictureMunuRightClicked(int code)
{
    // The data folder is read at click time, so a save dialog starts in the folder set now.
    picturePanel->handlePictureMunuRightClicked(code, document->currentMeasurement(), appSettings.dataDir);
}
