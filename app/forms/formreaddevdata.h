#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

class SerialHandle;

namespace Ui {
class FormReadDevData;
}

// Asks for the range of record (or picture) numbers to fetch from the
// instrument and sends the request for it.
class FormReadDevData : public QWidget
{
    Q_OBJECT

public:
    // The mode is the command byte of the range request.
    enum Mode : char { RecordMode = 0x31, PictureMode = 0x33 };

    explicit FormReadDevData(QWidget *parent = nullptr);
    ~FormReadDevData() override;

    // Limits both boxes to start..end and shows start and end; ignored when
    // either is negative.
    void setRange(int start, int end);
    void setMode(char mode);
    // The connection "确定" sends the request through.
    void setSerial(SerialHandle *serial);

    // mode, 02, start and end as 16-bit numbers high byte first:
    // records 10 to 20 are 31 02 00 0A 00 14.
    static QByteArray readRequestPayload(char mode, int start, int end);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::FormReadDevData *ui;
    char mode = RecordMode;
    QPointer<SerialHandle> serial;
};
