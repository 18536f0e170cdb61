// How transfers from the instrument end, as the user sees them: the status line, one message
// box at a time (never opened while received bytes are handled), the read buttons while a
// transfer runs, the downloaded archive selected; and live readings redrawn once per frame.
#include "applogging.h"
#include "autoconnect.h"
#include "devicefeedback.h"
#include "mainwindow.h"
#include "noticequeue.h"
#include "picturepanel.h"
#include "prompt.h"
#include "serialhandle.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// Live readings redraw the views at most this often (one screen frame at 60 Hz), and never
// more often than the last redraw took, so a flood leaves the window time to answer.
constexpr int kScreenFrameMs = 16;

} // namespace

void MainWindow::connectTransferFeedback()
{
    deviceNotices = new NoticeQueue(this);
    liveRefreshTimer = new QTimer(this);
    liveRefreshTimer->setSingleShot(true);
    connect(liveRefreshTimer, &QTimer::timeout, this, &MainWindow::refreshAfterLiveReadings);

    connect(serial, &SerialHandle::transferStarted, this, &MainWindow::handleTransferStarted);
    connect(serial, &SerialHandle::transferFinished, this, &MainWindow::handleTransferFinished);
    connect(serial, &SerialHandle::screenshotFailed, this, [this](int problem) {
        ui->progressBar->setValue(0);
        showDeviceStatus(DeviceFeedback::screenshotProblem(ScreenshotReceiver::Problem(problem)));
    });
    // The read-back's own outcome follows and ends the write.
    connect(serial, &SerialHandle::settingsWriteChecked, this, [this](const QList<SettingField> &notTaken) {
        QStringList problems;
        if (!settingsNotSent.isEmpty())
            problems << DeviceFeedback::settingsNotSent(settingsNotSent);
        if (!notTaken.isEmpty())
            problems << DeviceFeedback::settingsNotTaken(notTaken);
        if (problems.isEmpty()) {
            showDeviceStatus(tr("设置已写入仪器"));
            return;
        }
        showDeviceStatus(problems.join(QLatin1Char(' ')));
        deviceNotices->warn(problems.join(QLatin1Char('\n')));
    });
    connect(serial, &SerialHandle::connectionLost, this, [this] { showDeviceStatus(tr("仪器已断开连接")); });
}

void MainWindow::scheduleMeasurementRefresh()
{
    if (!liveRefreshTimer->isActive())
        liveRefreshTimer->start(qMax(kScreenFrameMs, liveRefreshTimer->interval()));
}

void MainWindow::refreshAfterLiveReadings()
{
    QElapsedTimer took;
    took.start();
    refreshingLive = true;
    picturePanel->refreshAfterNewReadings(currentMeasurement);
    refreshingLive = false;
    liveRefreshTimer->setInterval(int(qMin<qint64>(took.elapsed(), 1000)));
}

// At the end of the user's download its archive is selected, and the settings
// panel follows: it shows the instrument's settings.
void MainWindow::selectDownloadedArchive()
{
    {
        const QSignalBlocker quiet(ui->treeWidget);
        selectTreeItem(archives.size() - 1, -1);
    }
    setCurrentPosition(archives.size() - 1, -1);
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
    handleClearStartEndNumber();
    if (outcome.isComplete()) {
        deviceNotices->inform(tr("设备上没有图片！"));
        return;
    }
    if (outcome.cause != InterruptCause::Cancelled)
        showDeviceStatus(DeviceFeedback::storedNumbersProblem(outcome));
}

// The archive of a download was added (and selected) before its outcome comes.
void MainWindow::showRecordsOutcome(const TransferOutcome_T &outcome)
{
    if (outcome.received > 0)
        selectDownloadedArchive();
    showDeviceStatus(DeviceFeedback::recordsStatus(outcome));
    const QString archiveName = outcome.received > 0 ? archives.constLast().name : QString();
    const QString problem = DeviceFeedback::recordsProblem(outcome, archiveName);
    if (!problem.isEmpty())
        deviceNotices->warn(problem);
}

void MainWindow::showSettingsOutcome(const TransferOutcome_T &outcome)
{
    const bool afterWrite = verifyingSettingsWrite;
    verifyingSettingsWrite = false;
    const QString connectedByItself = autoConnect->takeConnectedPort();
    if (outcome.isComplete()) {
        if (!connectedByItself.isEmpty())
            showDeviceStatus(tr("已自动连接仪器（%1），已读取仪器设置").arg(connectedByItself));
        else if (!afterWrite)
            showDeviceStatus(tr("已读取仪器设置"));
        return;
    }
    if (outcome.cause == InterruptCause::Cancelled)
        return;
    const QString text = DeviceFeedback::settingsProblem(outcome, afterWrite);
    showDeviceStatus(text);
    if (outcome.result == TransferResult::Damaged)
        deviceNotices->warn(text);
}

// One box: what went wrong, if anything, and the question whether to attach the pictures
// that arrived whole; then they are saved.
void MainWindow::showPicturesOutcome(const TransferOutcome_T &outcome)
{
    showDeviceStatus(DeviceFeedback::picturesStatus(outcome));
    // The bar counts bytes: a picture refused or cut short may have filled it.
    if (outcome.result != TransferResult::Complete || outcome.received == 0)
        ui->progressBar->setValue(0);
    const QString problem = DeviceFeedback::picturesProblem(outcome);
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
