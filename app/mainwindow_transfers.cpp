// How transfers from the instrument end, as the user sees them: the status line, one message
// box at a time (never opened while received bytes are handled), the read buttons while a
// transfer runs, the downloaded archive selected; and live readings redrawn a few times a second.
#include "applogging.h"
#include "devicecontroller.h"
#include "devicefeedback.h"
#include "mainwindow.h"
#include "noticequeue.h"
#include "picturepanel.h"
#include "prompt.h"
#include "refreshpacer.h"
#include "serialhandle.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

// A flood of live readings redraws the views at most about five times a second: a chart of
// thousands of readings takes tens of milliseconds to draw and as long again to paint, and
// the window must answer a click within a tenth of a second meanwhile.
constexpr int kLiveRefreshGapMs = 200;

} // namespace

void MainWindow::connectTransferFeedback()
{
    deviceNotices = new NoticeQueue(this);
    liveRefresh = new RefreshPacer(kLiveRefreshGapMs, this);
    connect(liveRefresh, &RefreshPacer::due, this, &MainWindow::refreshAfterLiveReadings);

    connect(serial, &SerialHandle::transferStarted, this, &MainWindow::handleTransferStarted);
    connect(serial, &SerialHandle::transferFinished, this, &MainWindow::handleTransferFinished);
    connect(serial, &SerialHandle::screenshotFailed, this, [this](int problem) {
        ui->progressBar->setValue(0);
        showDeviceStatus(DeviceFeedback::screenshotProblem(ScreenshotReceiver::Problem(problem)));
    });
    connect(device, &DeviceController::warning, deviceNotices, &NoticeQueue::warn);
}

void MainWindow::scheduleMeasurementRefresh()
{
    liveRefresh->request();
}

void MainWindow::refreshAfterLiveReadings()
{
    refreshingLive = true;
    picturePanel->refreshAfterNewReadings(document->displayedMeasurement());
    refreshingLive = false;
}

// At the end of the user's download its archive is selected, and the settings
// panel follows: it shows the instrument's settings.
void MainWindow::selectDownloadedArchive()
{
    {
        const QSignalBlocker quiet(ui->treeWidget);
        selectTreeItem(document->archives().size() - 1, -1);
    }
    document->setCurrentPosition(document->archives().size() - 1, -1);
    refreshMeasurementView();
    refreshSettingsPanel();
}

// A download or picture transfer holds the instrument: no second one starts beside it.
void MainWindow::handleTransferStarted()
{
    setDeviceCommandsEnabled(false);
}

void MainWindow::setDeviceCommandsEnabled(bool enabled)
{
    for (QWidget *button :
        { static_cast<QWidget *>(ui->pushButton_read_data), static_cast<QWidget *>(ui->pushButton_read_pic),
            static_cast<QWidget *>(ui->pushButton_read_setting),
            static_cast<QWidget *>(ui->pushButton_write_setting) })
        button->setEnabled(enabled);
}

void MainWindow::showDeviceStatus(const QString &text)
{
    ui->label->setText(text);
}

// A question about interrupting the transfer under way. Should the transfer end
// while it stands, its moment has passed: it closes itself, as if answered No.
bool MainWindow::askWhileTransferRuns(const QString &question)
{
    transferQuestion = question;
    transferQuestionPassed = false;
    const QMessageBox::StandardButton answer
        = prompt().question(this, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    transferQuestion.clear();
    return answer == QMessageBox::Yes && !transferQuestionPassed;
}

void MainWindow::closeTransferQuestion()
{
    if (transferQuestion.isEmpty())
        return;
    transferQuestionPassed = true;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box && box->text() == transferQuestion) {
        if (QAbstractButton *no = box->button(QMessageBox::No))
            no->click();
    }
}

// The outcomes name the stall time the connection runs with.
TransferWording MainWindow::transferWording() const
{
    return TransferWording(serial->stallTimeout());
}

void MainWindow::handleTransferFinished(const TransferOutcome_T &outcome)
{
    closeTransferQuestion();
    if (!serial->isTransferRunning())
        setDeviceCommandsEnabled(true);
    switch (outcome.kind) {
    case TransferKind::Records:
        showRecordsOutcome(outcome);
        break;
    case TransferKind::Pictures:
        showPicturesOutcome(outcome);
        break;
    case TransferKind::Settings:
        showSettingsOutcome(outcome);
        break;
    case TransferKind::RecordNumbers:
    case TransferKind::PictureNumbers:
        showStoredNumbersOutcome(outcome);
        break;
    case TransferKind::Screenshot: // told by updatePic and screenshotFailed
        break;
    }
}

// The stored numbers reported open the range dialog; "no pictures" is told in a box.
void MainWindow::showStoredNumbersOutcome(const TransferOutcome_T &outcome)
{
    if (outcome.isComplete() && outcome.firstStored >= 0) {
        qCDebug(lcApp) << "handleUpdateStartEndNumber";
        openRangeDialog();
        return;
    }
    device->clearStoredRange();
    if (outcome.isComplete()) {
        deviceNotices->inform(tr("设备上没有图片！"));
        return;
    }
    if (outcome.cause != InterruptCause::Cancelled)
        showDeviceStatus(transferWording().storedNumbersProblem(outcome));
}

// The archive of a download was added (and selected) before its outcome comes.
void MainWindow::showRecordsOutcome(const TransferOutcome_T &outcome)
{
    if (outcome.received > 0)
        selectDownloadedArchive();
    showDeviceStatus(transferWording().records(outcome));
    const QString archiveName = outcome.received > 0 ? document->archives().constLast().name : QString();
    const QString problem = DeviceFeedback::recordsProblem(transferWording(), outcome, archiveName);
    if (!problem.isEmpty())
        deviceNotices->warn(problem);
}

void MainWindow::showSettingsOutcome(const TransferOutcome_T &outcome)
{
    const bool afterWrite = device->finishSettingsWrite();
    const QString connectedByItself = device->takeConnectedPort();
    if (outcome.isComplete()) {
        if (!connectedByItself.isEmpty())
            showDeviceStatus(tr("已自动连接仪器（%1），已读取仪器设置").arg(connectedByItself));
        else if (!afterWrite)
            showDeviceStatus(tr("已读取仪器设置"));
        return;
    }
    if (outcome.cause == InterruptCause::Cancelled)
        return;
    const QString text = transferWording().settingsProblem(outcome, afterWrite);
    showDeviceStatus(text);
    if (outcome.result == TransferResult::Damaged)
        deviceNotices->warn(text);
}

// One box: what went wrong, if anything, and the question whether to attach the pictures
// that arrived whole; then they are saved.
void MainWindow::showPicturesOutcome(const TransferOutcome_T &outcome)
{
    showDeviceStatus(transferWording().pictures(outcome));
    // The bar counts bytes: a picture refused or cut short may have filled it.
    if (outcome.result != TransferResult::Complete || outcome.received == 0)
        ui->progressBar->setValue(0);
    const QString problem = DeviceFeedback::picturesProblem(transferWording(), outcome);
    if (outcome.isComplete() && outcome.received == 0 && outcome.refused.isEmpty()) {
        deviceNotices->inform(tr("设备上没有图片！"));
        return;
    }
    if (outcome.received == 0) {
        if (!problem.isEmpty())
            deviceNotices->warn(problem);
        return;
    }
    QString question = tr("读取图片完成，是否自动同步到“从设备上传”的数据表？") + QLatin1Char('\n')
        + tr("或者自行通过右键同步");
    if (!problem.isEmpty())
        question = problem + QStringLiteral("\n\n") + question;
    deviceNotices->ask(question, QMessageBox::Yes, [this](QMessageBox::StandardButton answer) {
        if (answer == QMessageBox::Yes)
            attachDownloadedPictures();
        savePictureFiles();
    });
}
