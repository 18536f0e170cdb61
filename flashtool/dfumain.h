#pragma once

#include "firmwareimage.h"
#include "flashconfig.h"
#include "portdiscovery.h"
#include "upgradeexchange.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>

class NavButton;
class QFontMetrics;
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
    QString configPath = flashConfigPath();
    SerialPortLister listPorts = systemSerialPorts;
    // Taken as the one matching port when set (a pseudo-terminal is never listed).
    QString forcedPort;
    // Where the image dialog opens until a file has been chosen.
    QString imageFolder = defaultImageFolder();
    // How long the instrument may stay quiet; tests shorten them.
    UpgradeTimings upgradeTimings;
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
    void showEvent(QShowEvent *event) override;
    // Asks first while an upgrade runs.
    void closeEvent(QCloseEvent *event) override;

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
    void setUpButtons();
    int widthFor(const NavButton *button, const QStringList &texts) const;
    void setUpLayout();
    void showEnabledState(NavButton *button);
    void createConnection();
    void connectToSelectedPort();
    void showOpenFailure(const QString &port);
    // The window is at least as wide as its title, so the title bar does not cut it.
    void showTitle(const QString &title);
    void loadImage(const QString &path);
    void showImageInfo();
    int imageInfoWidth(const QFontMetrics &metrics, const QString &pathPrefix) const;
    void centreOnScreen();
    bool confirmTextImage();
    bool confirmBreakingOff(const QString &question);
    void startUpgrade();
    void handleUpgradeEnded(const UpgradeOutcome &outcome);
    QString upgradeStatusLine() const;
    void forgetOutcome();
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
    ImageContent firmwareContent = ImageContent::Binary;
    quint32 firmwareCrc = 0;
    quint32 firmwareVersion = 0;
    QString imagePath; // shown on the first information line, elided to the label's width
    QStringList imageInfoLines;
    bool upgrading = false;
    // How the last upgrade ended; stays on the status line until the next connect, image or upgrade.
    QString outcomeLine;
    bool centred = false;
    FlashConfig config; // lastPath, pid, vid, baudRate
    QString windowTitleBase;
    const DFUMainOptions options;
};

} // namespace flashtool
