// What the instrument sends, as it reaches the window, and the window's
// device commands: connecting, reading records, settings and pictures, and
// handing the port to the firmware upgrade tool.
#include "applogging.h"
#include "atomicfile.h"
#include "autoconnect.h"
#include "codetables.h"
#include "devicefeedback.h"
#include "formreaddevdata.h"
#include "mainwindow.h"
#include "noticequeue.h"
#include "picturepanel.h"
#include "popupmenu.h"
#include "portdiscovery.h"
#include "prompt.h"
#include "protocol.h"
#include "recordcodec.h"
#include "serialhandle.h"
#include "settingsmessages.h"
#include "settingspanel.h"
#include "ui_mainwindow.h"
#include "writefailure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPicturePage = 3;
// The worker closes the port on its next pass, normally within milliseconds.
constexpr int kPortCloseWaitMs = 1000;

// The firmware upgrade program lies next to this one.
QString flashtoolPath()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/flashtool.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/flashtool");
#endif
}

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

void MainWindow::connectDevice()
{
    const DeviceIds_T ids = readDeviceIds(locations.iniFile);
    vid = ids.vendorId;
    pid = ids.productId;
    detachedLauncher = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };

    serial = new SerialHandle(portName1, this);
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
    startAutoConnect();
}

// Plugged in while the window is not connected, the instrument is connected by itself; the
// status line says so (a failure too: nobody asked for a box).
void MainWindow::startAutoConnect()
{
    autoConnect = new AutoConnect(serial, vid, pid, this);
    connect(autoConnect, &AutoConnect::connected, this,
        [this](const QString &port) { showDeviceStatus(tr("已自动连接仪器（%1）").arg(port)); });
    connect(autoConnect, &AutoConnect::failed, this,
        [this](SerialHandle::ConnectResult result, const QString &port, int openError) {
            const QString text
                = DeviceFeedback::connectFailure(result, port, openError, vid, pid, everConnected);
            showDeviceStatus(text.split(QLatin1Char('\n')).join(QLatin1Char(' ')));
        });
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
    detachedLauncher = std::move(launcher);
}

bool MainWindow::requireConnection()
{
    if (serial && serial->isOpen())
        return true;
    prompt().information(this, QString(), tr("请先连接设备"));
    return false;
}

void MainWindow::handleUpdateCOMInfo(int arg)
{
    everConnected = everConnected || arg;
    ui->label_COMinfo->setText(arg ? tr("已连接设备") : tr("未连接设备"));
    ui->pushButton_connect->setText(arg ? tr("断开连接") : tr("连接"));
}

void MainWindow::on_pushButton_connect_clicked()
{
    if (serial->isOpen()) {
        autoConnect->hold();
        serial->disconnectDevice();
        return;
    }
    autoConnect->release();
    connectOrTell(ConnectAsked::ByUser);
}

void MainWindow::connectAtStart()
{
    if (!serial->isOpen())
        connectOrTell(ConnectAsked::AtStart);
}

// A failure goes on the status line (its first line) and into a box. At start an instrument
// that is not plugged in yet gets no box: it is connected by itself once it is, and a box
// would stand there out of date, waiting for an answer.
void MainWindow::connectOrTell(ConnectAsked asked)
{
    using Result = SerialHandle::ConnectResult;
    const Result result = serial->connectDevice(vid, pid);
    if (result == Result::Connected)
        return;
    const QString text = DeviceFeedback::connectFailure(
        result, serial->lastPortName(), serial->lastOpenError(), vid, pid, everConnected);
    showDeviceStatus(text.section(QLatin1Char('\n'), 0, 0));
    const bool notPluggedIn = result == Result::PortGone || result == Result::NoDevice;
    if (asked == ConnectAsked::ByUser || !notPluggedIn)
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
    archives.append(archive);
    markModified();
    relinkCurrentMeasurement();
    fillTree();
    // Only the tree is rebuilt: the views and the settings panel (which may
    // hold edits not yet written) still show what they showed.
    const QSignalBlocker quiet(ui->treeWidget);
    selectTreeItem(currentArchiveIndex, currentMeasurementIndex);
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
    serial->clearReaddataList();
    if (entry == 0) {
        serial->readRecords(Protocol::allRecords());
    } else {
        rangeRequestMode = FormReadDevData::RecordMode;
        serial->askStoredNumbers(TransferKind::RecordNumbers);
    }
}

// The instrument did not report its stored numbers.
void MainWindow::handleClearStartEndNumber()
{
    rangeStart = 0;
    rangeEnd = 0xFFFF;
}

// The range dialog opens on the outcome of the question for the stored numbers.
void MainWindow::handleUpdateStartEndNumber(int start, int end)
{
    rangeStart = start;
    rangeEnd = end;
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
    form->setRange(rangeStart, rangeEnd);
    form->setSerial(serial);
    form->setMode(rangeRequestMode);
    host->setWindowTitle(tr("读取数据"));
    host->setWindowModality(Qt::ApplicationModal);
    host->show();
}

void MainWindow::on_pushButton_read_setting_clicked()
{
    if (!requireConnection())
        return;
    serial->readSettings();
}

void MainWindow::handleUpdateSetting(QByteArray s)
{
    qCDebug(lcApp) << "updateSetting" << s.toHex();
    const std::optional<DeviceSettings_T> block = parseSettingsBlock(s);
    if (!block)
        return;
    deviceSettings.material = block->material;
    deviceSettings.scaleKind = block->scaleKind;
    deviceSettings.impactDevice = block->impactDevice;
    deviceSettings.impactDirection = block->impactDirection;
    deviceSettings.unit = block->unit;
    deviceImpactCount = block->impactCount;
    showDeviceSettings(*block);
    deviceSettingsRead = true;
    deviceSettings.upperLimit = block->upperLimit;
    deviceSettings.lowerLimit = block->lowerLimit;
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
    const SettingsPanel_T panel = settingsToWrite(&settingsNotSent);
    if (panel.scaleKind != CodeTables::HardnessScale && panel.scaleKind != CodeTables::StrengthScale) {
        prompt().information(this, QString(), tr("请先读取仪器设置或选择硬度/强度，再写入设备。"));
        return;
    }
    verifyingSettingsWrite = true;
    showDeviceStatus(tr("正在写入设置..."));
    serial->sendSettings(panel);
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
        serial->clearPictureState();
        serial->readPictures(Protocol::allPictures());
    } else {
        serial->clearPictureState();
        showPicturePage();
        rangeRequestMode = FormReadDevData::PictureMode;
        serial->askStoredNumbers(TransferKind::PictureNumbers);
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
    if (pictureBuffer.isEmpty()) {
        if (alreadyShown)
            prompt().information(this, QString(), tr("缓冲区没有数据，请先从设备上读取。"));
        return;
    }
    if (QListWidgetItem *first = ui->listWidget->item(0)) {
        ui->listWidget->setCurrentItem(first);
        picturePanel->showInstrumentPicture(first, pictureBuffer, pictureNumbers);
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
    setPictureBuffer(serial->pictures(), serial->pictureNumbers());
    ui->listWidget->clear();
    for (int number : pictureNumbers)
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
    if (std::all_of(pictureNumbers.cbegin(), pictureNumbers.cend(), [](int number) { return number == 0; }))
        return;
    const QString downloaded = tr("从设备上传");
    for (Archive_T &archive : archives) {
        if (!archive.name.contains(downloaded))
            continue;
        for (Measurement_T &measurement : archive.measurements) {
            const int i = pictureNumbers.indexOf(measurement.name.toInt());
            if (i < 0 || QString::number(pictureNumbers.at(i)) != measurement.name)
                continue;
            QPixmap picture;
            picture.loadFromData(pictureBuffer.at(i), "BMP");
            measurement.picture = picture;
            markModified();
        }
    }
    refreshMeasurementView();
}

// "编号 <number>  <time>.bmp" in the data directory, the bytes as received.
// Two pictures with the same number a millisecond apart keep their own files.
// A folder that takes no files is reported once for the whole batch.
void MainWindow::savePictureFiles()
{
    QDir().mkpath(appSettings.dataDir);
    QString failedPath;
    QString why;
    for (int i = 0; i < pictureBuffer.size(); ++i) {
        QDateTime time = QDateTime::currentDateTime();
        QString path;
        do {
            path = appSettings.dataDir + tr("编号 ") + QString::number(pictureNumbers.at(i))
                + QStringLiteral("  ") + time.toString(QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz"))
                + QStringLiteral(".bmp");
            time = time.addMSecs(1);
        } while (QFile::exists(path));
        QString error;
        if (!writeFileAtomically(path, pictureBuffer.at(i), &error) && failedPath.isEmpty()) {
            failedPath = path; // the first failure stands for the batch
            why = error;
        }
    }
    if (!failedPath.isEmpty())
        deviceNotices->inform(writeFailureText(failedPath, why));
}

// The upgrade program needs the instrument's port, so this one lets go of it
// first; a port given on the command line goes on to it.
void MainWindow::on_pushButton_download_clicked()
{
    if (serial->isTransferRunning()
        && !askWhileTransferRuns(tr("正在从仪器读取数据，现在升级固件会中断读取。是否继续？")))
        return;
    // The upgrade tool must find the port free, now and once the instrument restarts.
    autoConnect->hold();
    closePortForUpgrade();
    const QString program = flashtoolPath();
    QStringList arguments;
    if (!portPath.isEmpty())
        arguments << QStringLiteral("--port") << portPath;
    if (detachedLauncher(program, arguments))
        return;
    autoConnect->release();
    prompt().warning(this, QString(), tr("无法启动固件升级程序：%1").arg(QDir::toNativeSeparators(program)));
}

// Only one program can hold the port; the worker closes it on its next pass.
void MainWindow::closePortForUpgrade()
{
    if (!serial->isOpen())
        return;
    serial->disconnectDevice();
    QElapsedTimer clock;
    clock.start();
    while (serial->isOpen() && clock.elapsed() < kPortCloseWaitMs)
        QThread::msleep(1);
}
