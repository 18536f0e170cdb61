#include "dfumain.h"

#include "firmwareimage.h"
#include "prompt.h"
#include "serialhandle.h"
#include "ui_dfumain.h"
#include "upgradeframes.h"
#include "upgrademessages.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>

namespace flashtool {

namespace {

constexpr int pollIntervalMs = 1000;
constexpr int helloDelayMs = 300;
constexpr int infoRequestDelayMs = 600;
const QColor buttonText(0, 0, 0);
// NavButton draws a disabled button like an enabled one; during an upgrade the
// three buttons that cannot be used must look it.
const QColor disabledButtonText(160, 160, 160);

} // namespace

DFUMain::DFUMain(const DFUMainOptions &options, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DFUMain)
    , windowTitleBase(tr("Device Firmware Upgrade tool"))
    , options(options)
{
    setUpWidgets();
    createConnection();
    infoTimer = new QTimer(this);
    connect(infoTimer, &QTimer::timeout, this, &DFUMain::timerout);
    infoTimer->start(pollIntervalMs);
    readConfig();
    refreshPorts();
    ui->progressBar->hide();
    ui->comboBox->hide();
    updateStatus();
}

DFUMain::~DFUMain()
{
    delete ui;
}

void DFUMain::setUpWidgets()
{
    ui->setupUi(this);
    setWindowTitle(windowTitleBase);
    // flashtool's buttons: black text, grey while disabled, and no hover look while disabled.
    for (NavButton *button :
        { ui->PB_openfile, ui->PB_connect, ui->PB_downlaod, ui->PB_backgrade, ui->PB_refresh }) {
        button->setHoverOnlyWhenEnabled(true);
        showEnabledState(button);
        button->installEventFilter(this);
    }
    ui->label_2->hide();
}

void DFUMain::showEnabledState(NavButton *button)
{
    button->setNormalTextColor(button->isEnabled() ? buttonText : disabledButtonText);
}

bool DFUMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (auto *button = qobject_cast<NavButton *>(watched))
            showEnabledState(button);
    }
    return QWidget::eventFilter(watched, event);
}

void DFUMain::createConnection()
{
    connection = new SerialHandle(QStringLiteral("port_name_1"), this);
    connect(connection, &SerialHandle::updateCOMInfo, this, &DFUMain::updateCOMInfo);
    connect(connection, &SerialHandle::deviceInfo, this, &DFUMain::deviceInfo);
    connect(connection, &SerialHandle::updatePicPercent, ui->progressBar, &QProgressBar::setValue);
}

void DFUMain::updateCOMInfo(int arg)
{
    isConnected = arg != 0;
    if (isConnected) {
        ui->PB_connect->setText(tr("Disconnect"));
        ui->comboBox->hide();
        ui->PB_refresh->hide();
    } else {
        ui->PB_connect->setText(tr("Connect Device"));
        ui->PB_refresh->show();
        // Repeated every tick: buttons disabled by "Upgrade" come back as soon as the port is gone.
        setUpgradeButtonsEnabled(true);
        ui->PB_connect->setEnabled(true);
        ui->label_2->hide();
        ui->label_3->hide();
        setWindowTitle(windowTitleBase);
    }
    updateStatus();
}

void DFUMain::sendFileFrame(uint16_t Frame, uint16_t len)
{
    if (imageLoaded())
        connection->sendFrame(payloads::blockReply(firmwareData, Frame, len));
}

void DFUMain::deviceInfo(uint16_t type, uint16_t code2, QString info)
{
    Q_UNUSED(code2)
    switch (type) {
    case notice::status:
        showVerifyFailure(info);
        break;
    case notice::firmwareVersion:
        setWindowTitle(windowTitleBase + tr(" FW Version ") + info);
        break;
    case notice::identifier:
        ui->label_2->setText(tr("Device UUID ") + info);
        ui->label_2->show();
        break;
    case notice::blockRequested:
        ui->progressBar->show();
        break;
    default:
        break;
    }
}

void DFUMain::showVerifyFailure(const QString &info)
{
    prompt().warning(nullptr, tr("错误"), info + tr("固件校验错误"), QMessageBox::Ok);
    setUpgradeButtonsEnabled(true);
    ui->PB_connect->setEnabled(true);
    ui->progressBar->setValue(0);
}

void DFUMain::timerout()
{
    connection->sendFrame(payloads::poll());
}

void DFUMain::on_PB_connect_clicked()
{
    if (isConnected)
        connection->closePort();
    else
        connectToSelectedPort();
}

void DFUMain::connectToSelectedPort()
{
    connection->openPort(ui->comboBox->currentText(), config.baudRate);
    qDebug() << config.baudRate;
    // Sent only if the port is open by then.
    QTimer::singleShot(helloDelayMs, this, [this] { connection->sendFrame(payloads::hello()); });
    QTimer::singleShot(
        infoRequestDelayMs, this, [this] { connection->sendFrame(payloads::deviceInfoRequest()); });
}

void DFUMain::on_PB_openfile_clicked()
{
    readConfig();
    const QString startIn
        = config.lastPath.isEmpty() ? QCoreApplication::applicationDirPath() : config.lastPath;
    const QString path = prompt().getOpenFileName(this, tr("open hex File"), startIn,
        QStringLiteral("bin File(*.bin);;hex File(*.hex);;all file(*.*)"));
    if (!path.isNull()) {
        config.lastPath = path;
        writeConfig();
        loadImage(path);
    }
    updateStatus();
}

void DFUMain::loadImage(const QString &path)
{
    const FirmwareImage image = loadFirmwareImage(path);
    firmwareData = image.data;
    connection->setFirmwareData(firmwareData);
    if (image.version)
        firmwareVersion = *image.version;
    firmwareCrc = image.crc;
    ui->label->setText(QString());
    ui->label->setText(image.infoLines.join(QLatin1Char('\n')));
}

void DFUMain::on_PB_downlaod_clicked()
{
    if (!imageLoaded()) {
        prompt().information(nullptr, tr("Note"), tr("Please open upgrade Firmware file before upgrade"),
            QMessageBox::Yes, QMessageBox::Yes);
        return;
    }
    setUpgradeButtonsEnabled(false);
    connection->sendFrame(
        payloads::upgradeRequest(quint32(firmwareData.size()), firmwareCrc, firmwareVersion));
    // While disconnected the next report enables the buttons again; it must not wait for a slow tick.
    connection->watchStateClosely();
}

void DFUMain::on_PB_refresh_clicked()
{
    refreshPorts();
}

void DFUMain::on_PB_backgrade_clicked()
{
    connection->sendFrame(payloads::gotoBootloader());
}

// "Connect" stays usable during an upgrade, so that it can be broken off.
void DFUMain::setUpgradeButtonsEnabled(bool enabled)
{
    ui->PB_openfile->setEnabled(enabled);
    ui->PB_downlaod->setEnabled(enabled);
    ui->PB_backgrade->setEnabled(enabled);
}

void DFUMain::readConfig()
{
    if (!readFlashConfig(options.configPath, config))
        writeConfig();
}

void DFUMain::writeConfig()
{
    writeFlashConfig(options.configPath, config);
}

void DFUMain::refreshPorts()
{
    setWindowTitle(windowTitleBase);
    const QList<PortEntry> ports = options.listPorts();
    const QStringList matches = options.forcedPort.isEmpty() ? matchingPorts(ports, config.vid, config.pid)
                                                             : QStringList { options.forcedPort };
    ui->comboBox->clear();
    if (matches.isEmpty()) {
        for (const PortEntry &port : ports)
            ui->comboBox->addItem(port.name);
        ui->comboBox->show();
        ui->PB_refresh->show();
        return;
    }
    ui->comboBox->addItem(matches.first());
    ui->comboBox->hide();
    ui->PB_refresh->hide();
    if (isConnected)
        connection->closePort();
    else
        connectToSelectedPort();
}

void DFUMain::updateStatus()
{
    QString text;
    if (!isConnected) {
        ui->progressBar->hide();
        text += tr("device disconnected ");
    }
    if (!imageLoaded())
        text += tr("No Firmware file");
    if (isConnected && imageLoaded())
        text = tr("Ready");
    ui->label_4->setText(text);
}

} // namespace flashtool
