#include "mainwindow.h"

#include "applogging.h"
#include "datatable.h"
#include "devicecontroller.h"
#include "picturepanel.h"
#include "prompt.h"
#include "recoveryfile.h"
#include "serialhandle.h"
#include "settingspanel.h"
#include "treenamedelegate.h"
#include "ui_mainwindow.h"
#include "uiconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>

namespace {

// The main window's defaults, with the data folder this installation uses.
AppSettings windowDefaults(const FileLocations &locations)
{
    AppSettings settings = mainWindowDefaults(QCoreApplication::applicationDirPath(), QLocale::system());
    settings.dataDir = locations.dataDir;
    return settings;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , locations(fileLocations())
    , appSettings(windowDefaults(locations))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    document = new ArchiveDocument(this);
    device = new DeviceController(locations.iniFile, this);
    createComponents();

    readConfigFile(locations.settingsFile, &appSettings);
    createDefaultModel();
    statisticsLabels = QStringList { tr("最大值"), tr("最小值"), tr("平均值"), tr("S.Dev") };

    initWindow();
    refreshMeasurementView();
    connectDevice();
}

// A window that ends without closing (the program is asked to quit) keeps
// its unsaved archives in the recovery file, written whole before it goes.
MainWindow::~MainWindow()
{
    if (recovery) {
        if (document->isModified())
            recovery->writeNow();
        else
            recovery->remove();
        delete recovery;
    }
    delete settingsDialog;
    delete ui;
}

// The components keep the designer widgets they are given; the window keeps
// the model and hands them the current measurement on every call.
void MainWindow::createComponents()
{
    dataTable = new DataTable(ui->tableWidget,
        { ui->pushButton_max, ui->pushButton_min, ui->pushButton_avg, ui->pushButton_dev },
        { ui->label_value, ui->label_value2, ui->label_test_time }, this);
    connect(dataTable, &DataTable::menuActionTriggered, this, &MainWindow::handleTableMenu);
    connect(dataTable, &DataTable::readingsRemoved, this, &MainWindow::refreshMeasurementView);
    connect(dataTable, &DataTable::readingsRemoved, this, [this](int count) {
        if (const Measurement_T *current = document->currentMeasurement())
            showStatusMessage(tr("已从测量“%1”中删除 %n 个读数", nullptr, count).arg(current->name));
    });

    settingsPanel = new SettingsPanel(
        { ui->pushButton_hardrank_type, ui->pushButton_material_type, ui->pushButton_hardrank_unit,
            ui->pushButton_impact_dev, ui->pushButton_impact_direction, ui->spinBox_times, ui->SpinBox_Hi,
            ui->SpinBox_Low },
        this, this);
    connect(settingsPanel, &SettingsPanel::settingsMenuTriggered, this, &MainWindow::handleSettingsMenu);
    placeholderText = settingsPanel->placeholderText();

    picturePanel = new PicturePanel({ ui->label_8, ui->label_picinfo, ui->label_value, ui->label_value2,
                                        ui->label_test_time, ui->listWidget, ui->label_screen_print },
        dataTable, this, this);
    connect(
        picturePanel, &PicturePanel::pictureMenuTriggered, this, &MainWindow::handlePictureMunuRightClicked);
    connect(picturePanel, &PicturePanel::pictureSaved, this, [this](const QString &path) {
        showStatusMessage(tr("已保存到 %1").arg(QDir::toNativeSeparators(path)));
    });

    chartViews = createChartViews(this, ui->gridLayout_9, ui->gridLayout_11);
    connect(picturePanel, &PicturePanel::redrawCharts, this, &MainWindow::drawCharts);
}

// One archive with one measurement, selected.
void MainWindow::createDefaultModel()
{
    Archive_T archive;
    archive.measurements.append(document->newLiveMeasurement());
    document->open({ archive }, QString());
    connect(document, &ArchiveDocument::changed, this, &MainWindow::handleDocumentChanged);
    connect(document, &ArchiveDocument::savedStateChanged, this, &MainWindow::handleSavedStateChanged);
}

void MainWindow::initWindow()
{
    titleText = ui->label_title->text();
    updateWindowTitle();
    loadStyleSheet();
    styleButtons();
    if (appSettings.language == SettingsLanguage::English)
        widenToolBarForEnglish();

    ui->label_value->setStyleSheet(QStringLiteral("color:#ff6a14"));
    ui->label_value2->setStyleSheet(QStringLiteral("color:#ff6a14"));
    ui->label_picinfo->setStyleSheet(QStringLiteral("color:#cccccc"));
    ui->tabWidget_data->tabBar()->hide();
    selectView(0);

    buildTreeMenu();

    // The window draws its own title area; the status bar keeps the size grip.
    ui->menuBar->hide();
    ui->statusBar->addWidget(ui->widget_status, 1);
    makeContentsScrollable();

    // The tree can be dragged wider for long archive names; the table takes
    // what the window gains.
    ui->splitter_body->setStretchFactor(0, 0);
    ui->splitter_body->setStretchFactor(1, 1);
    addSettingsSourceLine();
    ui->treeWidget->setHeaderLabel(QStringLiteral("HTZ-710 PC"));
    ui->treeWidget->setItemDelegate(new TreeNameDelegate(ui->treeWidget));
    fillTree();
    selectTreeItem(document->currentArchiveIndex(), document->currentMeasurementIndex());
    keepContentsVisible();
    fitToScreen();
}

// Longer (English) texts can need more room than the designer's minimum size;
// the window then does not get narrower than its contents, unless the
// screen's free area is smaller still: then the window fits the screen and
// its contents scroll.
void MainWindow::keepContentsVisible()
{
    QSize needed = minimumSizeHint();
    if (const QWidget *contents = contentsScrollArea ? contentsScrollArea->widget() : nullptr)
        needed = QSize(qMax(ui->widget_title->minimumSizeHint().width(), contents->minimumSizeHint().width()),
            ui->widget_title->sizeHint().height() + contents->minimumSizeHint().height()
                + ui->statusBar->sizeHint().height());
    QSize minimum = minimumSize().expandedTo(needed);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        minimum = minimum.boundedTo(screen->availableGeometry().size());
    setMinimumSize(minimum);
}

// A missing style sheet leaves the designer's.
void MainWindow::loadStyleSheet()
{
    QFile file(QDir(locations.resourceDir).filePath(QStringLiteral("main.qss")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Some widgets are polished while the form is built, and not all of them
    // pick up the sheet's rules afterwards (the progress bar kept its height);
    // with the whole window polished first, the sheet repolishes every widget.
    ensurePolished();
    setStyleSheet(QString::fromLatin1(file.readAll()));
}

void MainWindow::setLanguage(int language)
{
    appSettings.language = language;
    if (language == SettingsLanguage::English) {
        widenToolBarForEnglish();
        keepContentsVisible();
        fitToScreen();
    }
}

void MainWindow::setPortOverride(const QString &portPath)
{
    device->setPortOverride(portPath);
}

// The English labels of these tool-bar buttons are longer than the Chinese ones
// (never narrower than their text already made them).
void MainWindow::widenToolBarForEnglish()
{
    static const struct
    {
        const char *objectName;
        int minimumWidth;
    } widerButtons[] = {
        { "pushButton_download", 150 },
        { "pushButton_read_data", 150 },
        { "pushButton_read_pic", 150 },
        { "pushButton_connect", 120 },
    };
    for (const auto &wider : widerButtons) {
        const auto buttons = findChildren<QPushButton *>(QLatin1String(wider.objectName));
        for (QPushButton *button : buttons)
            button->setMinimumWidth(qMax(button->minimumWidth(), wider.minimumWidth));
    }
}

void MainWindow::handleSettingConfig(const QByteArray &setting)
{
    const int previousLanguage = appSettings.language;
    const QString previousDataDir = appSettings.dataDir;
    AppSettings received;
    if (!decodeSettingsBlob(setting, &received)) {
        qCWarning(lcApp) << "settings not applied: malformed settings blob of" << setting.size() << "bytes";
        prompt().information(this, QString(), tr("设置无法读取，没有生效。"));
        return;
    }
    appSettings = received;
    if (appSettings.language != previousLanguage)
        announceLanguageChange(appSettings.language);
    // Once the settings dialog has closed: the new folder may hold a recovery
    // file to offer.
    if (appSettings.dataDir != previousDataDir)
        QTimer::singleShot(0, this, &MainWindow::moveRecoveryToDataDir);
}

// The running interface keeps its language, so the note is written in the
// new language, not translated into the current one, and so is its button.
void MainWindow::announceLanguageChange(int newLanguage)
{
    if (newLanguage == SettingsLanguage::Chinese) {
        prompt().informationWithButtonText(this, QStringLiteral("信息"),
            QStringLiteral("语言设置会在软件下次启动时生效"), QStringLiteral("确定"));
    } else if (newLanguage == SettingsLanguage::English) {
        prompt().informationWithButtonText(this, QStringLiteral("Note"),
            QStringLiteral("The language Settings take effect the next time the software starts"),
            QStringLiteral("OK"));
    }
}
