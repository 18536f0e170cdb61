/*
 * A range dialog for fetching records or pictures. The caller sets the number range, mode and
 * serial connection; confirming builds the request bytes, passes them to the connection and ends
 * the host window.
 */
#include "formreaddevdata.h"

#include "applogging.h"
#include "formhost.h"
#include "protocol.h"
#include "serialhandle.h"
#include "ui_formreaddevdata.h"

#include <QDialog>

FormReadDevData::FormReadDevData(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormReadDevData)
{
    ui->setupUi(this);
    styleFormButton(ui->pushButton, FormButtonRole::Confirm);
    styleFormButton(ui->pushButton_2, FormButtonRole::Cancel);
    ui->label->adjustSize();
    adjustSize();
}

FormReadDevData::~FormReadDevData()
{
    delete ui;
}

void FormReadDevData::setRange(int start, int end)
{
    // Negative bounds leave both boxes as they were. spinBox_2 holds the start and spinBox the
    // end.
    if (start < 0 || end < 0)
        return;
    ui->spinBox_2->setRange(start, end);
    ui->spinBox->setRange(start, end);
    ui->spinBox_2->setValue(start);
    ui->spinBox->setValue(end);
}

void FormReadDevData::setMode(char mode)
{
    this->mode = mode;
}

void FormReadDevData::setSerial(SerialHandle *serial)
{
    this->serial = serial;
}

QByteArray FormReadDevData::readRequestPayload(char mode, int start, int end)
{
    // A value outside 0..65535 wraps when cast to 16 bits.
    const auto first = static_cast<quint16>(start);
    const auto last = static_cast<quint16>(end);
    return mode == PictureMode ? Protocol::pictureRange(first, last) : Protocol::recordRange(first, last);
}

void FormReadDevData::on_pushButton_clicked()
{
    const QByteArray payload = readRequestPayload(mode, ui->spinBox_2->value(), ui->spinBox->value());
    qCDebug(lcApp) << payload.toHex();
    // Any mode other than PictureMode goes out as a record request. With no connection, or one
    // already destroyed (QPointer clears to null), nothing is sent, yet the window still closes.
    if (serial && mode == PictureMode)
        serial->readPictures(payload);
    else if (serial)
        serial->readRecords(payload);
    finishHostWindow(this, QDialog::Accepted);
}

void FormReadDevData::on_pushButton_2_clicked()
{
    finishHostWindow(this, QDialog::Rejected);
}
