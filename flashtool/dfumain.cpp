#include "dfumain.h"

#include "firmwareimage.h"
#include "flashlogging.h"
#include "flashserialhandle.h"
#include "prompt.h"
#include "ui_dfumain.h"
#include "upgradeprotocol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace flashtool {

namespace {

constexpr int pollIntervalMs = 1000;
constexpr int helloDelayMs = 300;
constexpr int infoRequestDelayMs = 600;
const QColor buttonText(0, 0, 0);
// NavButton draws a disabled button like an enabled one; during an upgrade the
// three buttons that cannot be used must look it.
const QColor disabledButtonText(160, 160, 160);
// Room on either side of a button's text, besides its padding.
constexpr int buttonTextMargin = 12;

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
    connection->setUpgradeTimings(options.upgradeTimings);
    connection->setReturnSearch(config.vid, config.pid, options.listPorts);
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
    showTitle(windowTitleBase);
    setUpButtons();
    setUpLayout();
}

// flashtool's buttons: black text, grey while disabled, no hover look while disabled, and
// wide enough for their texts (NavButton asks for 100 pixels whatever its text).
void DFUMain::setUpButtons()
{
    const QList<NavButton *> grid { ui->PB_openfile, ui->PB_connect, ui->PB_downlaod, ui->PB_backgrade };
    QStringList texts { tr("Disconnect"), tr("Connect Device") };
    for (NavButton *button : grid)
        texts << button->text();
    for (NavButton *button : grid + QList<NavButton *> { ui->PB_refresh }) {
        button->setHoverOnlyWhenEnabled(true);
        showEnabledState(button);
        button->installEventFilter(this);
        button->setMinimumWidth(
            widthFor(button, button == ui->PB_refresh ? QStringList { button->text() } : texts));
    }
}

int DFUMain::widthFor(const NavButton *button, const QStringList &texts) const
{
    const QFontMetrics metrics(button->font());
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest + button->getPaddingLeft() + button->getPaddingRight() + 2 * buttonTextMargin;
}

void DFUMain::setUpLayout()
{
    ui->label_2->hide();
    // label_3 never holds text, and the information label none before an image is loaded:
    // shown empty they would be blank rows in a window that takes its contents' size.
    ui->label_3->hide();
    ui->label->hide();
    // The window takes the size of what it shows, growing and shrinking with it; the information
    // label asks for the width of its lines, a long path elided to fit (showImageInfo).
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->label->setWordWrap(false);
    ui->label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->label->installEventFilter(this);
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
    if (watched == ui->label && event->type() == QEvent::Resize)
        showImageInfo();
    return QWidget::eventFilter(watched, event);
}

void DFUMain::showEvent(QShowEvent *event)
{
    if (!centred) {
        centred = true;
        centreOnScreen();
    }
    QWidget::showEvent(event);
}

// Before the window is first mapped: it opens in the middle of the screen, not over a corner
// of the main window that started it.
void DFUMain::centreOnScreen()
{
    adjustSize();
    if (const QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

void DFUMain::closeEvent(QCloseEvent *event)
{
    if (upgrading && !confirmBreakingOff(tr("Close flashtool and stop the upgrade?"))) {
        event->ignore();
        return;
    }
    connection->stopUpgrade();
    QWidget::closeEvent(event);
}

void DFUMain::createConnection()
{
    connection = new SerialHandle(QStringLiteral("port_name_1"), this);
    connect(connection, &SerialHandle::updateCOMInfo, this, &DFUMain::updateCOMInfo);
    connect(connection, &SerialHandle::deviceInfo, this, &DFUMain::deviceInfo);
    connect(connection, &SerialHandle::updatePicPercent, ui->progressBar, &QProgressBar::setValue);
    connect(connection, &SerialHandle::upgradeEnded, this, &DFUMain::handleUpgradeEnded);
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
        // The bar goes before the button comes: showing a widget lays the row out at once,
        // and the window would grow to hold both.
        ui->progressBar->hide();
        ui->PB_refresh->show();
        // Repeated every tick: buttons disabled by "Upgrade" come back as soon as the port is
        // gone, unless the upgrade waits for the restarted instrument to come back.
        if (!upgrading)
            setUpgradeButtonsEnabled(true);
        ui->PB_connect->setEnabled(true);
        ui->label_2->hide();
        ui->label_3->hide();
        showTitle(windowTitleBase);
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
    case notice::firmwareVersion:
        showTitle(windowTitleBase + tr(" FW Version ") + info);
        break;
    case notice::identifier:
        ui->label_2->setText(tr("Device UUID ") + info);
        ui->label_2->show();
        break;
    case notice::blockRequested:
        ui->progressBar->show();
        break;
    default:
        // A rejection (status 3) ends the upgrade: handleUpgradeEnded shows it. Outside an
        // upgrade of this window it concerns no image sent from here.
        break;
    }
}

void DFUMain::timerout()
{
    connection->sendFrame(payloads::poll());
}

void DFUMain::on_PB_connect_clicked()
{
    if (!isConnected) {
        connectToSelectedPort();
        return;
    }
    if (upgrading && !confirmBreakingOff(tr("Disconnect and stop the upgrade?")))
        return;
    connection->stopUpgrade();
    connection->closePort();
}

// Breaking an upgrade off leaves the instrument without a whole image. The question names no
// percentage: the upgrade goes on while it is asked, and the bar shows how far.
bool DFUMain::confirmBreakingOff(const QString &question)
{
    const QString text = question + QLatin1Char('\n')
        + tr("The instrument stays in its boot loader until it is upgraded again.");
    return prompt().question(
               this, tr("Upgrade running"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void DFUMain::connectToSelectedPort()
{
    forgetOutcome();
    const QString port = ui->comboBox->currentText();
    if (!connection->openPort(port, config.baudRate) && !port.isEmpty())
        showOpenFailure(port);
    qCDebug(lcFlash) << config.baudRate;
    // Sent only if the port is open by then.
    QTimer::singleShot(helloDelayMs, this, [this] { connection->sendFrame(payloads::hello()); });
    QTimer::singleShot(
        infoRequestDelayMs, this, [this] { connection->sendFrame(payloads::deviceInfoRequest()); });
}

// Out of the click's call chain, like every box of this window.
void DFUMain::showOpenFailure(const QString &port)
{
    const int error = connection->lastOpenError();
    const QString text = error == EBUSY || error == EWOULDBLOCK
        ? tr("%1 is in use by another program. Close it (HTZ-710 holds the port while it is "
             "connected), then press \"Connect Device\".")
              .arg(port)
        : tr("Cannot open %1: %2")
              .arg(port,
                  error ? QString::fromLocal8Bit(std::strerror(error)) : tr("the port layer gave no reason"));
    outcomeLine = tr("Port not opened");
    updateStatus();
    QTimer::singleShot(0, this, [text] { prompt().warning(nullptr, tr("Error"), text, QMessageBox::Ok); });
}

void DFUMain::showTitle(const QString &title)
{
    setWindowTitle(title);
    // The title bar's font, its icon and its three buttons, as most window managers draw them.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    constexpr int titleBarRoom = 160;
    ui->stackedWidget->setMinimumWidth(metrics.horizontalAdvance(title) + titleBarRoom);
}

void DFUMain::on_PB_openfile_clicked()
{
    readConfig();
    const QString startIn = config.lastPath.isEmpty() ? options.imageFolder : config.lastPath;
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
    firmwareContent = image.content;
    connection->setFirmwareData(firmwareData);
    if (image.version)
        firmwareVersion = *image.version;
    firmwareCrc = image.crc;
    imagePath = path;
    imageInfoLines = image.infoLines;
    forgetOutcome();
    ui->label->setText(QString());
    showImageInfo();
}

// The first line names the file: its path is elided in the middle to the label's width (the
// whole path is the tool tip), so the lines below always show in full.
void DFUMain::showImageInfo()
{
    if (imageInfoLines.isEmpty())
        return;
    const QFontMetrics metrics(ui->label->font());
    QStringList lines = imageInfoLines;
    const QString prefix = lines.first().left(lines.first().size() - imagePath.size());
    ui->label->setMinimumWidth(imageInfoWidth(metrics, prefix) + ui->label->margin() * 2);
    const int room = ui->label->contentsRect().width() - metrics.horizontalAdvance(prefix);
    lines.first() = prefix + metrics.elidedText(imagePath, Qt::ElideMiddle, qMax(room, 0));
    ui->label->setText(lines.join(QLatin1Char('\n')));
    ui->label->setToolTip(imagePath);
    ui->label->show();
}

// As wide as the widest line below the path, and wider where the whole path needs it, up to
// three quarters of the screen: an ordinary path shows whole, only a long one is elided.
int DFUMain::imageInfoWidth(const QFontMetrics &metrics, const QString &pathPrefix) const
{
    int widest = 0;
    for (const QString &line : imageInfoLines.mid(1))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // Measured as the two parts are elided and drawn, so a path that fits is not cut by a
    // rounding pixel.
    const int wholePath = metrics.horizontalAdvance(pathPrefix) + metrics.horizontalAdvance(imagePath) + 1;
    const QScreen *shown = screen();
    const int roomOnScreen = shown ? shown->availableGeometry().width() * 3 / 4 : 0;
    return qMax(widest, qMin(wholePath, roomOnScreen));
}

void DFUMain::on_PB_downlaod_clicked()
{
    if (!imageLoaded()) {
        prompt().information(nullptr, tr("Note"), tr("Please open upgrade Firmware file before upgrade"),
            QMessageBox::Yes, QMessageBox::Yes);
        return;
    }
    if (firmwareContent != ImageContent::Binary && !confirmTextImage())
        return;
    // A new attempt: while disconnected the status line then says so instead of the last outcome.
    forgetOutcome();
    setUpgradeButtonsEnabled(false);
    startUpgrade();
    // While disconnected the next report enables the buttons again; it must not wait for a slow
    // tick. While connected the reports are left alone: each wakes the GUI thread, which the
    // block replies do not need.
    if (!isConnected)
        connection->watchStateClosely();
}

// Nothing is converted: an Intel HEX file goes out as its text, which the instrument would
// store as its firmware.
bool DFUMain::confirmTextImage()
{
    const QString what = firmwareContent == ImageContent::IntelHex
        ? tr("This file looks like an Intel HEX file: text, not a binary firmware image.")
        : tr("This file looks like text, not a binary firmware image.");
    const QString text = what + QLatin1Char('\n')
        + tr("The instrument stores the bytes it is sent as they are. Upgrade with this file anyway?");
    return prompt().question(this, tr("Upgrade"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void DFUMain::startUpgrade()
{
    // Sent only while the port is open; otherwise the next disconnected report gives the buttons back.
    if (connection->startUpgrade(firmwareCrc, firmwareVersion)) {
        upgrading = true;
        ui->progressBar->setValue(0);
    }
    updateStatus();
}

// The last upgrade's outcome leaves the status line (and its tool tip).
void DFUMain::forgetOutcome()
{
    outcomeLine.clear();
    ui->label_4->setToolTip(QString());
}

void DFUMain::handleUpgradeEnded(const UpgradeOutcome &outcome)
{
    upgrading = false;
    setUpgradeButtonsEnabled(true);
    ui->PB_connect->setEnabled(true);
    QString box;
    bool warn = true;
    switch (outcome.kind) {
    case UpgradeOutcome::Kind::Finished:
        outcomeLine = tr("Upgrade finished: firmware %1").arg(outcome.versionAfter);
        warn = outcome.sameVersion();
        box = outcome.sameVersion()
            ? tr("The instrument restarted with firmware version %1, the version it had before the upgrade: "
                 "the same image again, or an upgrade that did not take.")
                  .arg(outcome.versionAfter)
            : tr("Upgrade finished: the instrument restarted with firmware version %1.\nBefore the upgrade: "
                 "%2")
                  .arg(outcome.versionAfter,
                      outcome.versionBefore.isEmpty() ? tr("not told") : outcome.versionBefore);
        break;
    case UpgradeOutcome::Kind::Unconfirmed:
        outcomeLine = tr("Upgrade unconfirmed");
        if (outcome.cause != UpgradeOutcome::Cause::StoppedByUser)
            box = tr("All blocks sent; the instrument has not come back within %1 s, so the upgrade is "
                     "unconfirmed.\nReconnect the instrument and look at its firmware version.")
                      .arg(outcome.quietMs / 1000.0);
        break;
    case UpgradeOutcome::Kind::Rejected:
        outcomeLine = tr("Upgrade rejected: %1").arg(outcome.statusText);
        box = tr("The instrument rejected the image: %1 (firmware verification error)")
                  .arg(outcome.statusText);
        ui->progressBar->setValue(0);
        break;
    case UpgradeOutcome::Kind::Interrupted:
        outcomeLine = tr("Upgrade interrupted at %1 %").arg(outcome.percent());
        // The user who broke it off has just been told what that means.
        if (outcome.cause != UpgradeOutcome::Cause::StoppedByUser)
            box = tr("Upgrade interrupted at %1 %: reconnect the instrument and upgrade again")
                      .arg(outcome.percent());
        break;
    case UpgradeOutcome::Kind::Impossible:
        outcomeLine = tr("Upgrade stopped: blocks too long");
        box = tr("Upgrade stopped: the instrument asked for blocks of %1 bytes, more than a reply can "
                 "carry (%2)")
                  .arg(outcome.blockLength)
                  .arg(largestReplyBlock);
        break;
    }
    QString detail = describeOutcome(outcome);
    detail[0] = detail[0].toUpper();
    ui->label_4->setToolTip(detail);
    updateStatus();
    // Out of the signal's call chain: the box's own event loop must not run inside it.
    if (box.isEmpty())
        return;
    QTimer::singleShot(0, this, [box, warn] {
        if (warn)
            prompt().warning(nullptr, tr("Error"), box, QMessageBox::Ok);
        else
            prompt().information(nullptr, tr("Upgrade"), box, QMessageBox::Ok, QMessageBox::Ok);
    });
}

// After the last block the instrument checks the image, restarts and comes back as a new port.
QString DFUMain::upgradeStatusLine() const
{
    switch (connection->upgradePhase()) {
    case UpgradeExchange::Phase::Delivered:
    case UpgradeExchange::Phase::Away:
        return tr("Waiting for the instrument to restart…");
    case UpgradeExchange::Phase::Back:
        return tr("Reading the firmware version…");
    default:
        return tr("Upgrading…");
    }
}

void DFUMain::on_PB_refresh_clicked()
{
    refreshPorts();
}

// The boot loader answers nothing the window shows, so the window says what it asked for.
void DFUMain::on_PB_backgrade_clicked()
{
    if (!connection->sendFrame(payloads::gotoBootloader())) {
        prompt().information(
            this, tr("Note"), tr("Connect the instrument first."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    forgetOutcome();
    outcomeLine = tr("Boot loader requested: open the image and press \"Upgrade\"");
    updateStatus();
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
    showTitle(windowTitleBase);
    const QList<SerialPortEntry_T> ports = options.listPorts();
    const QStringList matches = options.forcedPort.isEmpty()
        ? matchingPortNames(ports, config.vid, config.pid)
        : QStringList { options.forcedPort };
    ui->comboBox->clear();
    if (matches.isEmpty()) {
        for (const SerialPortEntry_T &port : ports)
            ui->comboBox->addItem(port.portName);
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
    if (!isConnected)
        ui->progressBar->hide();
    if (upgrading) {
        ui->label_4->setText(upgradeStatusLine());
        return;
    }
    if (!outcomeLine.isEmpty()) {
        ui->label_4->setText(outcomeLine);
        return;
    }
    QString text;
    if (!isConnected)
        text += tr("device disconnected ");
    if (!imageLoaded())
        text += tr("No Firmware file");
    if (isConnected && imageLoaded())
        text = tr("Ready");
    ui->label_4->setText(text);
}

} // namespace flashtool
