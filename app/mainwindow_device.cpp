// What the instrument sends, as it reaches the window.
#include "mainwindow.h"
#include "recordcodec.h"
#include "serialhandle.h"
#include "ui_mainwindow.h"

#include <QDebug>

void MainWindow::connectDevice()
{
    serial = new SerialHandle(portName1, this);
    connect(serial, &SerialHandle::updateCOMInfo, this, &MainWindow::handleUpdateCOMInfo);
    connect(serial, &SerialHandle::updateLiveData, this, &MainWindow::handleUpdateLiveData);
    connect(serial, &SerialHandle::updateSetting, this, &MainWindow::handleUpdateSetting);
    connect(serial, &SerialHandle::updatePic, this, &MainWindow::handdleUpdatePic);
    connect(serial, &SerialHandle::updatePicPercent, ui->progressBar, &QProgressBar::setValue);
    connect(serial, &SerialHandle::readFromDev, this, &MainWindow::handleReadFromDev);
    connect(serial, &SerialHandle::printMsg, this, &MainWindow::handlePrintMsg);
    connect(serial, &SerialHandle::updateStartEndNumber, this, &MainWindow::handleUpdateStartEndNumber);
}

void MainWindow::handleUpdateLiveData(MeasureData_T data)
{
    if (!currentMeasurement)
        return;
    currentMeasurement->readings.append(data);
    refreshMeasurementView();
}

// The downloaded archive goes after the others; the selection stays where it was.
void MainWindow::handleReadFromDev(QByteArray s)
{
    Archive_T archive(Qt::Uninitialized);
    if (!decodeArchive(s, &archive)) {
        qWarning() << "download not added: undecodable archive of" << s.size() << "bytes";
        return;
    }
    archives.append(archive);
    relinkCurrentMeasurement();
    fillTree();
    selectTreeItem(currentArchiveIndex, currentMeasurementIndex);
}

// The instrument's side of the window (connecting, settings, downloads and
// pictures, and what the connection reports about them) is not built yet;
// these slots only hold their place in the wiring.
void MainWindow::handleUpdateCOMInfo(int) { }

void MainWindow::handleUpdateSetting(QByteArray) { }

void MainWindow::handdleUpdatePic(int, QString) { }

void MainWindow::handlePrintMsg(QString) { }

void MainWindow::handleUpdateStartEndNumber(int, int) { }

void MainWindow::on_pushButton_connect_clicked() { }

void MainWindow::on_pushButton_read_setting_clicked() { }

void MainWindow::on_pushButton_write_setting_clicked() { }

void MainWindow::on_pushButton_read_data_clicked() { }

void MainWindow::on_pushButton_read_pic_clicked() { }
