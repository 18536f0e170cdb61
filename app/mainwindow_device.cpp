// What the instrument sends, as it reaches the window, and the window's
// device commands: connecting, reading records, settings and pictures, and
// handing the port to the firmware upgrade tool. The DeviceController does
// the work; the window shows what it reports and asks what it needs.
#include "applogging.h"
#include "codetables.h"
#include "devicecontroller.h"
#include "formreaddevdata.h"
#include "mainwindow.h"
#include "noticequeue.h"
#include "picturepanel.h"
#include "popupmenu.h"
#include "prompt.h"
#include "recordcodec.h"
#include "serialhandle.h"
#include "settingsmessages.h"
#include "settingspanel.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPicturePage = 3;

// The menu entry a code selects: code - 1 within the table, else the first.
int entryForCode(const QStringList &table, int code)
{
    return code >= 1 && code <= table.size() ? code - 1 : 0;
}

QString textForCode(const QStringList &table, int code)
{
    return table.isEmpty() ? QString() : table.at(entryForCode(table, code));
}

} // namespace

// The controller drives the instrument; the link's signals reach the window's slots.
void MainWindow::connectDevice()
{
    device->createConnection(portName1);
    serial = device->serial();
    connect(device, &DeviceController::statusMessage, this, &MainWindow::showDeviceStatus);
    connect(serial, &SerialHandle::updateCOMInfo, this, &MainWindow::handleUpdateCOMInfo);
    connect(serial, &SerialHandle::updateLiveData, this, &MainWindow::handleUpdateLiveData);
    connect(serial, &SerialHandle::updateSetting, this, &MainWindow::handleUpdateSetting);
    connect(serial, &SerialHandle::updatePic, this, &MainWindow::handdleUpdatePic);
    connect(serial, &SerialHandle::updatePicPercent, ui->progressBar, &QProgressBar::setValue);
    connect(serial, &SerialHandle::readFromDev, this, &MainWindow::handleReadFromDev);
    connect(serial, &SerialHandle::printMsg, this, &MainWindow::handlePrintMsg);
    connect(serial, &SerialHandle::updateStartEndNumber, this, &MainWindow::handleUpdateStartEndNumber);
    connectTransferFeedback();
    buildDeviceMenus();
}

// A click on "读取数据" or "读取图片" reads everything; their right-click menus
// offer the other ways.
void MainWindow::buildDeviceMenus()
{
    readDataMenu = new PopupMenu(ui->pushButton_read_data, this);
    readDataMenu->setObjectName(QStringLiteral("readDataMenu"));
    const QStringList dataEntries { tr("读取全部数据"), tr("从编号开始..") };
    for (int i = 0; i < dataEntries.size(); ++i)
        connect(readDataMenu->addAction(dataEntries.at(i)), &QAction::triggered, this,
            [this, i] { handleReadData(i); });

    readPictureMenu = new PopupMenu(ui->pushButton_read_pic, this);
    readPictureMenu->setObjectName(QStringLiteral("readPictureMenu"));
    const QStringList pictureEntries { tr("读取全部图片"), tr("从编号开始.."), tr("图片缓冲区") };
    for (int i = 0; i < pictureEntries.size(); ++i)
        connect(readPictureMenu->addAction(pictureEntries.at(i)), &QAction::triggered, this,
            [this, i] { handleReadPicture(i); });

    const QList<QPair<QWidget *, QMenu *>> anchors { { ui->pushButton_read_data, readDataMenu },
        { ui->pushButton_read_pic, readPictureMenu } };
    for (const auto &anchor : anchors) {
        anchor.first->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu *menu = anchor.second;
        // PopupMenu moves itself beside its button.
        connect(anchor.first, &QWidget::customContextMenuRequested, menu,
            [menu, button = anchor.first] { menu->popup(button->mapToGlobal(QPoint(0, 0))); });
    }
}

void MainWindow::setDetachedLauncher(DetachedLauncher launcher)
{
    device->setDetachedLauncher(std::move(launcher));
}

QString MainWindow::portOverride() const
{
    return device->portOverride();
}

void MainWindow::setPictureBuffer(const QList<QByteArray> &pictures, const QList<int> &numbers)
{
    device->setPictureBuffer(pictures, numbers);
}

bool MainWindow::requireConnection()
{
    if (device->isConnected())
        return true;
    prompt().information(this, QString(), tr("请先连接设备"));
    return false;
}

void MainWindow::handleUpdateCOMInfo(int arg)
{
    ui->label_COMinfo->setText(arg ? tr("已连接设备") : tr("未连接设备"));
    ui->pushButton_connect->setText(arg ? tr("断开连接") : tr("连接"));
}

void MainWindow::on_pushButton_connect_clicked()
{
    tellConnectFailure(device->toggleConnection());
}

void MainWindow::connectAtStart()
{
    tellConnectFailure(device->connectDevice(DeviceController::ConnectAsked::AtStart));
}

void MainWindow::tellConnectFailure(const QString &text)
{
    if (!text.isEmpty())
        prompt().information(this, QString(), text);
}

// The downloaded archive goes after the others; the selection stays where it was.
void MainWindow::handleReadFromDev(QByteArray s)
{
    Archive_T archive(Qt::Uninitialized);
    if (!decodeArchive(s, &archive)) {
        qCWarning(lcApp) << "download not added: undecodable archive of" << s.size() << "bytes";
        return;
    }
    document->appendArchive(archive);
    // Only the tree is rebuilt: the views and the settings panel (which may
    // hold edits not yet written) still show what they showed.
    const QSignalBlocker quiet(ui->treeWidget);
    selectTreeItem(document->currentArchiveIndex(), document->currentMeasurementIndex());
}

void MainWindow::handlePrintMsg(QString s)
{
    ui->label->setText(s);
    ui->label_screen_print->setText(s);
    repaint();
}

void MainWindow::on_pushButton_read_data_clicked()
{
    handleReadData(0);
}

// 0 all records; 1 ask the instrument for its number range, then for the
// range chosen in the dialog.
void MainWindow::handleReadData(int entry)
{
    if (!requireConnection())
        return;
    if (entry == 0)
        device->readAllRecords();
    else
        device->askRecordNumbers();
}

// The range dialog opens on the outcome of the question for the stored numbers.
void MainWindow::handleUpdateStartEndNumber(int start, int end)
{
    device->setStoredRange(start, end);
}

// Modal for the whole program, but not run in a loop of its own: the form
// sends the request and closes its window.
void MainWindow::openRangeDialog()
{
    auto *host = new QWidget(this, Qt::Dialog | Qt::WindowCloseButtonHint);
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->setObjectName(QStringLiteral("readRangeWindow"));
    auto *form = new FormReadDevData(host);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    form->setRange(device->rangeStart(), device->rangeEnd());
    form->setSerial(serial);
    form->setMode(device->rangeRequestMode());
    host->setWindowTitle(tr("读取数据"));
    host->setWindowModality(Qt::ApplicationModal);
    host->show();
}

void MainWindow::on_pushButton_read_setting_clicked()
{
    if (!requireConnection())
        return;
    device->readSettings();
}

void MainWindow::handleUpdateSetting(QByteArray s)
{
    qCDebug(lcApp) << "updateSetting" << s.toHex();
    const std::optional<DeviceSettings_T> block = device->takeSettings(s);
    if (!block)
        return;
    showDeviceSettings(*block);
    // Whatever is selected: the panel says these are the instrument's.
    showDeviceSettingsSource();
}

// The kind and material go through their menus, so the material and unit
// buttons get the drop-down lists that go with them.
void MainWindow::showDeviceSettings(const DeviceSettings_T &settings)
{
    const CodeTables codes;
    handleSettingsMenu(SettingsPanel::ScaleKindMenu, entryForCode(codes.scaleKinds(), settings.scaleKind));
    if (settings.scaleKind == CodeTables::HardnessScale)
        handleSettingsMenu(
            SettingsPanel::HardnessMaterialMenu, entryForCode(codes.hardnessMaterials(), settings.material));
    else if (settings.scaleKind == CodeTables::StrengthScale)
        handleSettingsMenu(
            SettingsPanel::StrengthMaterialMenu, entryForCode(codes.strengthMaterials(), settings.material));

    ui->pushButton_impact_dev->setText(textForCode(codes.impactDevices(), settings.impactDevice));
    ui->pushButton_impact_direction->setText(textForCode(codes.directions(), settings.impactDirection));
    ui->pushButton_hardrank_unit->setText(textForCode(codes.units(), settings.unit));
    settingsPanel->applyUnitLimits();
    ui->spinBox_times->setValue(settings.impactCount);

    // The two boxes keep upper >= lower at every step, so the one that moves
    // away from the other is set first.
    if (settings.upperLimit < ui->SpinBox_Low->value()) {
        ui->SpinBox_Low->setValue(settings.lowerLimit);
        ui->SpinBox_Hi->setValue(settings.upperLimit);
    } else {
        ui->SpinBox_Hi->setValue(settings.upperLimit);
        ui->SpinBox_Low->setValue(settings.lowerLimit);
    }
}

// Without a scale kind the limits would go out as 0 and wipe the instrument's thresholds.
void MainWindow::on_pushButton_write_setting_clicked()
{
    if (!requireConnection())
        return;
    QList<SettingField> notSent;
    const SettingsPanel_T panel = settingsToWrite(&notSent);
    if (panel.scaleKind != CodeTables::HardnessScale && panel.scaleKind != CodeTables::StrengthScale) {
        prompt().information(this, QString(), tr("请先读取仪器设置或选择硬度/强度，再写入设备。"));
        return;
    }
    device->writeSettings(panel, notSent);
}

void MainWindow::on_pushButton_read_pic_clicked()
{
    handleReadPicture(0);
}

// 0 all pictures (after a question); 1 a number range; 2 the pictures read before.
void MainWindow::handleReadPicture(int entry)
{
    if (entry == 2) {
        showPictureBuffer();
        return;
    }
    if (!requireConnection())
        return;
    if (entry == 0) {
        const QMessageBox::StandardButton answer
            = prompt().question(this, QString(), tr("从设备读取图片，可能需要比较长的等待时间，是否继续？"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        showPicturePage();
        device->readAllPictures();
    } else {
        showPicturePage();
        device->askPictureNumbers();
    }
}

// The picture page has no view button of its own: all three are unchecked.
void MainWindow::showPicturePage()
{
    selectView(kPicturePage);
    ui->tabWidget_data->setCurrentIndex(kPicturePage);
}

void MainWindow::showPictureBuffer()
{
    const bool alreadyShown = ui->tabWidget_data->currentIndex() == kPicturePage;
    showPicturePage();
    if (device->pictures().isEmpty()) {
        if (alreadyShown)
            prompt().information(this, QString(), tr("缓冲区没有数据，请先从设备上读取。"));
        return;
    }
    if (QListWidgetItem *first = ui->listWidget->item(0)) {
        ui->listWidget->setCurrentItem(first);
        picturePanel->showInstrumentPicture(first, device->pictures(), device->pictureNumbers());
    }
}

// 1: the screenshot the instrument sent on its own; 2: the stored pictures, whole ones
// only (the transfer's outcome follows and asks what to do with them).
void MainWindow::handdleUpdatePic(int arg, QString s)
{
    Q_UNUSED(s)
    if (arg == 1) {
        showScreenshot();
        return;
    }
    if (arg != 2)
        return;
    device->takeReceivedPictures();
    ui->listWidget->clear();
    for (int number : device->pictureNumbers())
        ui->listWidget->addItem(QString::number(number));
}

void MainWindow::showScreenshot()
{
    const QByteArray bmp = repairScreenshotColours(serial->screenshotBuffer());
    QPixmap picture;
    picture.loadFromData(bmp, "BMP");
    ui->label_screen_print->setPixmap(picture);
}

// Each measurement of a downloaded archive gets the first picture that has its number.
void MainWindow::attachDownloadedPictures()
{
    const QList<int> &pictureNumbers = device->pictureNumbers();
    if (std::all_of(pictureNumbers.cbegin(), pictureNumbers.cend(), [](int number) { return number == 0; }))
        return;
    const QString downloaded = tr("从设备上传");
    const int archiveCount = document->archives().size();
    for (int a = 0; a < archiveCount; ++a) {
        if (!document->archives().at(a).name.contains(downloaded))
            continue;
        const int measurementCount = document->archives().at(a).measurements.size();
        for (int m = 0; m < measurementCount; ++m) {
            const QString &name = document->measurementAt(a, m)->name;
            const int i = pictureNumbers.indexOf(name.toInt());
            if (i < 0 || QString::number(pictureNumbers.at(i)) != name)
                continue;
            QPixmap picture;
            picture.loadFromData(device->pictures().at(i), "BMP");
            document->editMeasurement(a, m, ArchiveDocument::ChangeKind::Picture,
                [&picture](Measurement_T &measurement) { measurement.picture = picture; });
        }
    }
    refreshMeasurementView();
}

void MainWindow::savePictureFiles()
{
    const QString failure = device->savePictureFiles(appSettings.dataDir);
    if (!failure.isEmpty())
        deviceNotices->inform(failure);
}

// The upgrade program needs the instrument's port: the controller lets go of it.
void MainWindow::on_pushButton_download_clicked()
{
    if (serial->isTransferRunning()
        && !askWhileTransferRuns(tr("正在从仪器读取数据，现在升级固件会中断读取。是否继续？")))
        return;
    QString program;
    if (!device->startUpgradeTool(&program))
        prompt().warning(
            this, QString(), tr("无法启动固件升级程序：%1").arg(QDir::toNativeSeparators(program)));
}
