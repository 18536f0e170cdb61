#pragma once

#include "framesplitter.h"
#include "measuredata.h"
#include "picturereceiver.h"
#include "portdiscovery.h"
#include "recorddecoder.h"
#include "settingsmessages.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;
class SerialThread;

// The main program's connection to the instrument. Lives in the GUI thread, owns the
// link worker, builds and sends request frames, turns every received frame into a
// typed signal, and reports every 20 ms whether the port is open.
class SerialHandle : public QObject
{
    Q_OBJECT

public:
    enum class ConnectResult { Connected, NoDevice, OpenFailed };

    explicit SerialHandle(const QString &name, QObject *parent = nullptr);
    ~SerialHandle() override;

    // Opens at 256000 baud, 8N1, no flow control; starts the worker on the first success.
    bool open(const QString &portName);
    // The errno behind the last failed open, 0 when it had none (EACCES: the user may
    // not use the device).
    int lastOpenError() const;
    bool isOpen() const;
    // Frames the payload and writes it; false when the port is closed or the write failed.
    bool send(const QByteArray &payload);
    // The worker closes the port on its next pass.
    void disconnectDevice();

    // Opens the first matching port and asks for the settings (30 4E).
    ConnectResult connectDevice(int vendorId, int productId);
    QStringList matchingPorts(int vendorId, int productId) const;
    // Replaces the system port listing (tests, other platforms).
    void setPortLister(SerialPortLister lister);
    // A port given on the command line (e.g. the simulator's pseudo-terminal, which no
    // listing shows) is the one matching port while set.
    void setPortOverride(const QString &portName);
    QString portOverride() const { return m_portOverride; }

    // Sends the panel's settings as single-setting commands, each logged with its label.
    void sendSettings(const SettingsPanel_T &panel);

    // Empties the archive being filled by a download.
    void clearReaddataList();
    // Empties the stored-picture lists and the picture being received.
    void clearPictureState();

    const QByteArray &screenshotBuffer() const { return m_pictures.screenshot(); }
    const QString &screenshotName() const { return m_pictures.screenshotName(); }
    const QList<int> &pictureNumbers() const { return m_pictures.pictureNumbers(); }
    const QList<QByteArray> &pictures() const { return m_pictures.pictures(); }

signals:
    void updateCOMInfo(int arg);
    void updateLiveData(MeasureData_T data);
    void Errorinfo(QByteArray s);
    void updateSetting(QByteArray s);
    void updatePic(int arg, QString s);
    void updatePicPercent(int arg);
    void readFromDev(QByteArray s);
    void printMsg(QString s);
    void updateStartEndNumber(int start, int end);
    // Something the user has to be told in a box (the instrument holds no pictures).
    void infoMessage(QString s);

private slots:
    void handleRead_RX(QByteArray s, QDateTime time_raw);
    void handleErrorinfo(QByteArray s);
    void handleTimeOut_RX();
    void handleWrite_Rx(QByteArray s);

private:
    void dispatch(const QByteArray &slice, const FrameCodec::Frame &frame);
    void handleRecordFrame(const QByteArray &data);
    void handleValuesFrame(const QByteArray &data);
    void handlePictureFrame(const QByteArray &slice, const QByteArray &data);
    void report(const PictureEvents_T &events);

    SerialThread *m_thread;
    QString m_name;
    QTimer *m_timer;
    PictureReceiver m_pictures;
    RecordDecoder m_records;
    FrameSplitter m_splitter;
    SerialPortLister m_portLister;
    QString m_portOverride;
    bool m_wasOpen = false;
};
