#pragma once

#include "appsettings.h"
#include "archive.h"
#include "archivedocument.h"
#include "charts.h"
#include "filelocations.h"
#include "measuredata.h"
#include "measurement.h"
#include "settingsmessages.h"
#include "transferwording.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class DataTable;
class DeviceController;
class NoticeQueue;
class PicturePanel;
class QCloseEvent;
class RecoveryFile;
class RefreshPacer;
class QLabel;
class QListWidgetItem;
class QMenu;
class QScrollArea;
class QTreeWidgetItem;
class SerialHandle;
class SettingsPanel;
struct DeviceSettings_T;
struct TransferOutcome_T;
class UI_Config;
class VerificationWindow;
struct VerificationContext;

namespace Ui {
class MainWindow;
}

// The program's window. It shows the archives its ArchiveDocument holds and
// changes them only through it; it drives the instrument through its
// DeviceController and shows what that reports. It keeps the user's settings,
// draws its own title area (frameless) and moves with the mouse.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The language the program started in (the one the translators follow).
    void setLanguage(int language);
    // A serial device named on the command line, used instead of the USB search.
    void setPortOverride(const QString &portPath);
    // Connects as a click on "连接" does, unless already connected: a port
    // named on the command line is the one the user means to use.
    void connectAtStart();
    // Opens a .dat file named on the command line in place of the empty
    // default archive, with the checks and messages of "打开".
    void openFileAtStart(const QString &path);

    // Starts a program that outlives this one (the firmware upgrade tool); tests replace it.
    using DetachedLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setDetachedLauncher(DetachedLauncher launcher);

    const AppSettings &settings() const { return appSettings; }
    QString portOverride() const;

    // Where a window of this size starts, centred on the screen's free area.
    static QPoint centredOn(const QRect &available, const QSize &size);

    // The archives, the current position and what is unsaved.
    ArchiveDocument *archiveDocument() const { return document; }
    const QList<Archive_T> &archiveList() const;
    // What the views show; null while an archive or nothing is selected.
    const Measurement_T *currentMeasurementData() const;

    // Pictures read from the instrument: BMP bytes and their numbers, in the same order.
    void setPictureBuffer(const QList<QByteArray> &pictures, const QList<int> &numbers);

    // Whether the archives hold changes that no file has; the title shows it.
    bool isModified() const;
    // The .dat file last opened (replacing the archives) or saved; empty for none.
    QString currentFile() const;
    // Keeps unsaved archives in a recovery file in the data folder from now
    // on, and first offers what a window that ended without saving left there.
    void startRecovery();
    RecoveryFile *recoveryFile() const { return recovery; }

public slots:
    // New settings from the settings dialog, as its blob.
    void handleSettingConfig(const QByteArray &setting);

    // A reading pushed by the instrument goes into a measurement made for
    // live readings (routeLiveReading); the selection stays where it is.
    void handleUpdateLiveData(MeasureData_T data);
    // A finished download: one archive in its byte form.
    void handleReadFromDev(QByteArray s);
    void handleUpdateCOMInfo(int arg);
    void handleUpdateSetting(QByteArray s);
    void handdleUpdatePic(int arg, QString s);
    void handlePrintMsg(QString s);
    void handleUpdateStartEndNumber(int start, int end);

    // 0 table, 1 histogram, 2 line chart.
    void selectView(int view);
    // Table, statistics, picture and labels in line with the current measurement.
    void refreshMeasurementView();
    // The selected measurement's settings, or the instrument's; the line
    // under the panel says whose.
    void refreshSettingsPanel();

    // The tree menu's actions by index: 0 new archive, 1 new measurement,
    // 2 delete, 3 move up, 4 synchronise settings, 5 rename, 6 properties,
    // 7 save, 8 open, 9 Excel, 10 PDF, 11 synchronise pictures.
    void handle_tree_view_menu_clicked(int index);
    void handleTableMenu(int index);
    void handleSettingsMenu(int menu, int entry);
    void handlePictureMunuRightClicked(int code);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Every way out of the program comes here: unsaved changes are saved,
    // discarded or the window stays open.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButton_maxwindow_clicked();
    void on_pushButton_data_clicked();
    void on_pushButton_histogram_clicked();
    void on_pushButton_linechart_clicked();

    void on_pushButton_new_clicked();
    void on_pushButton_insert_clicked();
    void on_pushButton_delete_clicked();
    void on_pushButton_mov_up_clicked();
    void on_pushButton_rename_clicked();
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_treeWidget_customContextMenuRequested(const QPoint &pos);

    void on_tableWidget_cellClicked(int row, int column);
    void on_tableWidget_currentCellChanged(
        int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_customContextMenuRequested(const QPoint &pos);

    void on_SpinBox_Hi_valueChanged(double value);
    void on_SpinBox_Low_valueChanged(double value);

    void on_pushButton_open_clicked();
    void on_pushButton_save_clicked();

    void on_pushButton_setting_clicked();
    void on_pushButton_data_dir_clicked();
    void on_pushButton_export_clicked();
    void on_pushButton_download_clicked();

    void on_pushButton_connect_clicked();
    void on_pushButton_read_setting_clicked();
    void on_pushButton_write_setting_clicked();
    void on_pushButton_read_data_clicked();
    void on_pushButton_read_pic_clicked();
    void on_pushButton_verify_clicked();

    void on_pushButton_import_pic_clicked();
    void on_pushButton_del_pic_clicked();
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_label_screen_print_customContextMenuRequested(const QPoint &pos);
    void on_label_8_customContextMenuRequested(const QPoint &pos);

private:
    // Construction steps.
    void createDefaultModel();
    void createComponents();
    void initWindow();
    void loadStyleSheet();
    void styleButtons();
    void styleTitleButtons();
    void styleToolBarButtons();
    void styleStatisticsButtons();
    void styleTreeBlockButtons();
    void styleViewButtons();
    void styleSettingsButtons();
    void buildTreeMenu();
    void connectDevice();
    void tellConnectFailure(const QString &text);

    // The instrument: connection guard, downloads, range requests, settings and pictures.
    bool requireConnection();
    void buildDeviceMenus();
    void handleReadData(int entry);
    void handleReadPicture(int entry);
    void openRangeDialog();
    void showDeviceSettings(const DeviceSettings_T &settings);
    void addSettingsSourceLine();
    SettingsPanel_T settingsToWrite(QList<SettingField> *notSent) const;
    void showDeviceSettingsSource();
    void showPicturePage();
    void showPictureBuffer();
    void showScreenshot();
    void attachDownloadedPictures();
    void savePictureFiles();
    void connectTransferFeedback();
    void handleTransferStarted();
    void handleTransferFinished(const TransferOutcome_T &outcome);
    bool askWhileTransferRuns(const QString &question);
    void closeTransferQuestion();
    void showRecordsOutcome(const TransferOutcome_T &outcome);
    void selectDownloadedArchive();
    void showPicturesOutcome(const TransferOutcome_T &outcome);
    void showSettingsOutcome(const TransferOutcome_T &outcome);
    void showStoredNumbersOutcome(const TransferOutcome_T &outcome);
    TransferWording transferWording() const;
    void setDeviceCommandsEnabled(bool enabled);
    void showDeviceStatus(const QString &text);
    // Live readings redraw the views a few times a second, not once per reading.
    void scheduleMeasurementRefresh();
    void refreshAfterLiveReadings();

    // The status line under the window: what the last action did.
    void showStatusMessage(const QString &text);

    void widenToolBarForEnglish();
    void makeContentsScrollable();
    void keepContentsVisible();
    void fitToScreen();
    bool fillsScreenMaximized() const;
    void announceLanguageChange(int newLanguage);

    // The tree and the recovery file follow every change of the archives.
    void handleDocumentChanged(const ArchiveDocument::Change &change);

    // Archive tree.
    void fillTree();
    void appendTreeMeasurement(int archiveIndex, const QString &name);
    void selectTreeItem(int archiveIndex, int measurementIndex);
    QTreeWidgetItem *treeItemAt(int archiveIndex, int measurementIndex) const;
    bool treePosition(const QTreeWidgetItem *item, int *archiveIndex, int *measurementIndex) const;
    void showTreeItem(QTreeWidgetItem *item);
    void newArchive();
    void insertEntry();
    void deleteEntry();
    void moveEntryUp();
    void renameEntry();
    bool acceptsName(const QString &name);
    void synchroniseSettings();
    void showProperties(QTreeWidgetItem *item);
    void exportPdfOfCurrent();
    void synchronisePictures();
    QString pictureSyncReport(bool archiveSelected, int synchronised, int unreadable) const;

    // Unsaved changes: the title shows them, the recovery file keeps them.
    void handleSavedStateChanged();
    void updateWindowTitle();
    bool confirmClosingDuringTransfer();
    bool resolveUnsavedChanges(const QString &question);
    void offerRecovery(const QString &path);
    void moveRecoveryToDataDir();

    // Archive file. True when the archives were written.
    bool saveArchives();
    void openArchives();
    void openArchiveFile(const QString &path, bool askToClear);
    QString datFileFilter() const;
    QString proposedSavePath() const;

    // The verification on a reference block; while it takes impacts, live readings go to it.
    void openVerificationWindow();
    VerificationContext verificationContext();
    bool verificationTakes(const MeasureData_T &data);

    // Charts, reports, the settings dialog and the data folder.
    void drawCharts(const Measurement_T &measurement);
    void exportExcel();
    void exportPdf(const Measurement_T &measurement);
    void reportExported(const QString &path);
    void offerFolderOf(const QString &path);
    void openSettingsDialog();
    void placeOverWindow(QWidget *window) const;
    void openDataDir();

    Ui::MainWindow *ui;

    QString portName1 = QStringLiteral("Port 1");
    QString placeholderText;
    QStringList statisticsLabels;

    DataTable *dataTable = nullptr;
    SettingsPanel *settingsPanel = nullptr;
    PicturePanel *picturePanel = nullptr;
    QMenu *treeMenu = nullptr;
    DeviceController *device = nullptr; // the instrument: connection, requests, what it reported
    SerialHandle *serial = nullptr; // the controller's connection, whose signals reach the slots
    QMenu *readDataMenu = nullptr;
    QMenu *readPictureMenu = nullptr;
    NoticeQueue *deviceNotices = nullptr;
    RefreshPacer *liveRefresh = nullptr;
    // A live refresh redraws only the chart on screen; the other is drawn
    // again when it is shown (selectView).
    bool refreshingLive = false;
    bool hiddenChartsBehind = false;
    ChartViews chartViews;
    QPointer<QScrollArea> contentsScrollArea; // everything below the title area
    QLabel *settingsSourceLabel = nullptr; // whose settings the panel shows
    QPointer<UI_Config> settingsDialog; // top-level, so not deleted with the window
    QPointer<VerificationWindow> verificationWindow;

    bool dragging = false;
    QPoint dragPressPos;
    QPoint dragWindowPos;

    ArchiveDocument *document = nullptr;

    FileLocations locations; // where settings, resources and exports live
    AppSettings appSettings;

    QString titleText; // the title area's text as the form has it
    RecoveryFile *recovery = nullptr;
    QString transferQuestion; // standing while a transfer runs, else empty
    bool transferQuestionPassed = false; // the transfer ended while it stood
};
