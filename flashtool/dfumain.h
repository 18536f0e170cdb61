#pragma once

#include "flashconfig.h"
#include "portscan.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>

class NavButton;
class QTimer;

namespace Ui {
class DFUMain;
}

namespace flashtool {

class SerialHandle;

// Where the window keeps its settings and how it finds the instrument's port;
// tests and the --port option replace them.
struct DFUMainOptions
{
    QString configPath = QStringLiteral("config.ini");
    PortLister listPorts = availableSerialPorts;
    // Taken as the one matching port when set (a pseudo-terminal is never listed).
    QString forcedPort;
};

// The upgrade window: loads the image, finds and opens the instrument's port,
// sends the upgrade requests and shows what the instrument reports.
class DFUMain : public QWidget
{
    Q_OBJECT

public:
    explicit DFUMain(const DFUMainOptions &options = DFUMainOptions(), QWidget *parent = nullptr);
    ~DFUMain() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateCOMInfo(int arg);
    void sendFileFrame(uint16_t Frame, uint16_t len);
    void deviceInfo(uint16_t type, uint16_t code2, QString info);
    void timerout();

private slots:
    void on_PB_connect_clicked();
    void on_PB_openfile_clicked();
    void on_PB_downlaod_clicked();
    void on_PB_refresh_clicked();
    void on_PB_backgrade_clicked();

private:
    void setUpWidgets();
    void showEnabledState(NavButton *button);
    void createConnection();
    void connectToSelectedPort();
    void loadImage(const QString &path);
    void showVerifyFailure(const QString &info);
    void setUpgradeButtonsEnabled(bool enabled);
    void readConfig();
    void writeConfig();
    void refreshPorts();
    void updateStatus();
    bool imageLoaded() const { return !firmwareData.isEmpty(); }

    Ui::DFUMain *ui;
    SerialHandle *connection = nullptr;
    QTimer *infoTimer = nullptr;
    bool isConnected = false;
    QByteArray firmwareData;
    quint32 firmwareCrc = 0;
    quint32 firmwareVersion = 0;
    FlashConfig config; // lastPath, pid, vid, baudRate
    QString windowTitleBase;
    const DFUMainOptions options;
};

} // namespace flashtool
