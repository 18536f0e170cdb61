#include "uiconfig.h"

#include "applogging.h"
#include "navbutton.h"
#include "pictureimport.h"
#include "prompt.h"
#include "traceability.h"
#include "ui_uiconfig.h"
#include "writefailure.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace {

constexpr int kLogoIconHeight = 50;
// The report prints the logo a few centimetres wide: 1024 pixels a side are
// plenty, whatever its shape.
constexpr int kLogoSide = 1024;
constexpr PictureLimits kLogoLimits { qint64(1) << 30, qint64(1) << 30 };
constexpr int kLogoRowHeight = 30; // the form's height of every row
constexpr int kLogoMargin = 8; // above and below the logo together

bool isWithin(const QString &dir, const QString &folder)
{
    return dir == folder || dir.startsWith(folder + QLatin1Char('/'));
}

// A folder as the user thinks of it: below the program it starts with ".",
// below the user's home with "~", anywhere else it is shown as it is.
QString shownDirectory(const QString &dir, const QString &appDirPath)
{
    if (isWithin(dir, appDirPath))
        return QLatin1Char('.') + dir.mid(appDirPath.size());
    const QString home = QDir::homePath();
    if (home != QLatin1String("/") && isWithin(dir, home))
        return QLatin1Char('~') + dir.mid(home.size());
    return dir;
}

// The width a list needs to show its longest choice whole, with the frame, padding and arrow
// the style sheet gives it (the list's own size hint leaves the padding out).
int wholeChoiceWidth(QComboBox *choices)
{
    choices->ensurePolished();
    QStyleOptionComboBox option;
    option.initFrom(choices);
    option.rect = QRect(0, 0, 1000, choices->height());
    const QRect field = choices->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choices);
    int longest = 0;
    for (int i = 0; i < choices->count(); ++i)
        longest = qMax(longest, choices->fontMetrics().horizontalAdvance(choices->itemText(i)));
    return longest + option.rect.width() - field.width();
}

} // namespace

UI_Config::UI_Config(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ui_config)
    , appDirPath(QCoreApplication::applicationDirPath())
    , locations(fileLocations())
{
    ui->setupUi(this);
    setWindowTitle(tr("设置"));
    loadStyleSheet();
    // The program's typeface (which follows its language) at 12 points.
    QFont font = QApplication::font();
    font.setPointSize(12);
    setFont(font);
    ui->stackedWidget->setCurrentIndex(0);
    styleButtons();
    hideEmptyRows();
    fitTranslatedTexts();
    showDataDir();
    showSettingsLocation();
    showLogo();
    ui->comboBox_chart->setCurrentIndex(settings.pdfChart);
    ui->checkBox_traceability->setChecked(traceabilityEnabled(locations.iniFile));
    // The language is chosen here; it is stored on "确认" and takes effect
    // at the next start (the main window says so). loadSettings shows the
    // stored one.
    ui->comboBox_lange->setCurrentIndex(SettingsLanguage::English);
    auto *cancel = new QShortcut(QKeySequence::Cancel, this);
    connect(cancel, &QShortcut::activated, this, &QWidget::close);
}

UI_Config::~UI_Config()
{
    delete ui;
}

// Read from where the program's other style sheet is;
// without the file the window is plain.
void UI_Config::loadStyleSheet()
{
    QFile file(QDir(locations.resourceDir).filePath(QStringLiteral("widget.qss")));
    if (file.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromLatin1(file.readAll()));
}

void UI_Config::styleButtons()
{
    const QList<NavButton *> buttons = { ui->PB_path, ui->PB_chart, ui->PB_lange, ui->PB_tester,
        ui->PB_Log_pic, ui->PB_pdf_set, ui->PB_sys_set, ui->PB_com_name, ui->PB_pdf_logo, ui->PB_path_2,
        ui->PB_path_3, ui->PB_path_4, ui->PB_path2, ui->PB_pdf_logo_2 };
    const QColor white(255, 255, 255);
    const QColor accent(255, 106, 20);
    for (NavButton *button : buttons) {
        button->setCheckable(false);
        button->setIconAlign(NavButton::IconPosition_mid);
        button->setIconSpace(40);
        button->setShowIcon(true);
        button->setNormalBgColor(white);
        button->setHoverBgColor(white);
        button->setCheckBgColor(white);
        button->setHoverTextColor(accent);
        button->setCheckTextColor(accent);
    }
    styleConfirmButton();
    styleCancelButton();
}

// The form keeps three rows of the system page without text or function; shown, they
// would look like settings that forgot their names.
void UI_Config::hideEmptyRows()
{
    for (NavButton *label : { ui->PB_path_2, ui->PB_path_3, ui->PB_path_4 })
        label->parentWidget()->hide();
}

// The form is laid out for the Chinese texts. Translated ones can be longer (English): the
// label column grows to its longest label, so no label wraps out of sight, and the window to
// the widest choice of its lists.
void UI_Config::fitTranslatedTexts()
{
    const QList<NavButton *> labels = { ui->PB_lange, ui->PB_path, ui->PB_Log_pic, ui->PB_pdf_logo,
        ui->PB_tester, ui->PB_com_name, ui->PB_chart };
    int labelWidth = 0;
    for (NavButton *label : labels) {
        label->ensurePolished();
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        labelWidth = qMax(labelWidth, textWidth + label->getPaddingLeft() + label->getPaddingRight() + 1);
    }
    for (NavButton *label : labels)
        label->setMinimumWidth(qMax(label->minimumWidth(), labelWidth));

    int choiceWidth = 0;
    for (QComboBox *choices : { ui->comboBox_lange, ui->comboBox_log_pic, ui->comboBox_chart })
        choiceWidth = qMax(choiceWidth, wholeChoiceWidth(choices));
    const auto sideMargins = [](const QWidget *widget) {
        const QMargins margins = widget->layout()->contentsMargins();
        return margins.left() + margins.right();
    };
    const int needed
        = sideMargins(this) + qMax(sideMargins(ui->page), sideMargins(ui->page_2)) + labelWidth + choiceWidth;
    if (needed > width())
        resize(needed, height());
}

// The accent colour of the program's confirming buttons.
void UI_Config::styleConfirmButton()
{
    NavButton *button = ui->pushButton_confirm;
    button->setNormalBgColor(QColor(0xff, 0x6a, 0x14));
    button->setHoverBgColor(QColor(0xfb, 0x7f, 0x1e));
    button->setCheckBgColor(QColor(0xfb, 0x7f, 0x1e));
    button->setNormalTextColor(Qt::white);
    button->setHoverTextColor(Qt::white);
    button->setCheckTextColor(Qt::white);
}

void UI_Config::styleCancelButton()
{
    NavButton *button = ui->pushButton_cancel;
    button->setNormalBgColor(QColor(0xf0, 0xf0, 0xf0));
    button->setHoverBgColor(QColor(0xff, 0xf0, 0xe6));
    button->setCheckBgColor(QColor(0xff, 0xf0, 0xe6));
    button->setNormalTextColor(QColor(0x33, 0x33, 0x33));
    button->setHoverTextColor(QColor(0xff, 0x6a, 0x14));
    button->setCheckTextColor(QColor(0xff, 0x6a, 0x14));
}

void UI_Config::loadSettings(const QByteArray &setting)
{
    if (!decodeSettingsBlob(setting, &settings))
        qCWarning(lcApp) << "settings blob of" << setting.size() << "bytes ends early or is malformed";
    const AppSettings loaded = settings; // the widgets' slots write back while they are set
    showDataDir();
    showLogo();
    ui->comboBox_chart->setCurrentIndex(loaded.pdfChart);
    ui->comboBox_tester->setCurrentText(loaded.tester);
    ui->comboBox_com_name->setCurrentText(loaded.company);
    ui->comboBox_log_pic->setCurrentIndex(loaded.pdfPicture);
    ui->comboBox_lange->setCurrentIndex(loaded.language);
    settings = loaded;
}

void UI_Config::showDataDir()
{
    ui->PB_path2->setText(shownDirectory(settings.dataDir, appDirPath));
}

// Below the data folder, where the settings themselves are kept: the program
// folder's working directory, or the user's own settings folder. The
// program's folder is written out ("." alone read as no folder at all).
void UI_Config::showSettingsLocation()
{
    const QString shown = isWithin(locations.configDir, appDirPath)
        ? QDir::toNativeSeparators(locations.configDir)
        : shownDirectory(locations.configDir, appDirPath);
    auto *label = new QLabel(tr("设置文件保存在：%1").arg(shown), ui->page);
    label->setObjectName(QStringLiteral("label_settings_location"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color:#808080"));
    auto *rows = qobject_cast<QVBoxLayout *>(ui->page->layout());
    rows->insertWidget(rows->indexOf(ui->widget_4) + 1, label);
}

// A tall logo is shown 50 pixels high (at least 50 wide), a small one as it
// is; the button grows to the picture's height so none of it is cut off.
void UI_Config::showLogo()
{
    QPixmap icon = settings.pdfLogo;
    if (icon.height() > kLogoIconHeight)
        icon = icon.scaled(
            kLogoIconHeight, kLogoIconHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    NavButton *button = ui->PB_pdf_logo_2;
    // Without a logo the row still shows what to click.
    button->setText(icon.isNull() ? tr("选择图片...") : QString());
    button->setIconSize(icon.size());
    button->setIconNormal(icon);
    button->setIconHover(icon);
    button->setMinimumHeight(qMax(kLogoRowHeight, icon.height() + kLogoMargin));
}

void UI_Config::on_PB_sys_set_clicked()
{
    ui->stackedWidget->setCurrentIndex(0);
}

void UI_Config::on_PB_pdf_set_clicked()
{
    ui->stackedWidget->setCurrentIndex(1);
}

void UI_Config::on_comboBox_lange_currentIndexChanged(int index)
{
    settings.language = index;
}

void UI_Config::on_comboBox_log_pic_currentIndexChanged(int index)
{
    settings.pdfPicture = index;
}

void UI_Config::on_comboBox_chart_currentIndexChanged(int index)
{
    settings.pdfChart = index;
}

void UI_Config::on_comboBox_tester_editTextChanged(const QString &)
{
    settings.tester = ui->comboBox_tester->currentText();
}

void UI_Config::on_comboBox_com_name_editTextChanged(const QString &)
{
    settings.company = ui->comboBox_com_name->currentText();
}

void UI_Config::on_PB_path2_clicked()
{
    const QString dir = prompt().getExistingDirectory(
        this, tr("选择保存的文件路径"), locations.dataDir, QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;
    settings.dataDir = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    ui->PB_path2->setText(shownDirectory(dir, appDirPath));
}

// The logo is kept no larger than the report can use, which also keeps the
// settings small enough to read back. A file that gives no picture leaves
// the logo as it was and says why.
void UI_Config::on_PB_pdf_logo_2_clicked()
{
    const QString file = prompt().getOpenFileName(this, tr("打开图像文件."),
        lastLogoPath.isEmpty() ? appDirPath : lastLogoPath,
        tr("Image Files") + QStringLiteral("(*.jpg *.png)"));
    if (file.isEmpty())
        return;
    lastLogoPath = file;
    const ImportedPicture logo = readImportedPicture(file, kLogoLimits);
    if (logo.image.isNull()) {
        qCDebug(lcApp) << "logo not loaded" << file << logo.outcome << logo.error;
        prompt().information(this, QString(),
            logo.outcome == ImportedPicture::TooLarge ? tr("图片太大，无法用作标志。标志没有改变。")
                                                      : tr("无法读取这个图片文件。标志没有改变。"));
        return;
    }
    const bool tooLarge = logo.image.width() > kLogoSide || logo.image.height() > kLogoSide;
    settings.pdfLogo = QPixmap::fromImage(
        tooLarge ? scaledPicture(logo.image, QSize(kLogoSide, kLogoSide), Qt::KeepAspectRatio) : logo.image);
    showLogo();
}

// Nothing is sent or written: the window and the file keep their settings.
void UI_Config::on_pushButton_cancel_clicked()
{
    close();
}

// The main window takes the settings even when the file cannot be written;
// they then last until the program ends. Settings that would not read back
// are neither sent nor saved: the window and the file keep the ones before.
void UI_Config::on_pushButton_confirm_clicked()
{
    const QByteArray blob = encodeSettingsBlob(settings);
    qCDebug(lcApp) << "save" << settings.language << settings.dataDir;
    AppSettings readBack;
    // A logo the reader would leave out counts as settings that do not read back.
    if (!decodeSettingsBlob(blob, &readBack) || readBack.pdfLogo.isNull() != settings.pdfLogo.isNull()) {
        qCWarning(lcApp) << "settings not saved: their blob of" << blob.size() << "bytes does not read back";
        prompt().information(this, QString(), tr("设置无法保存（例如标志图片无法存储）。设置没有改变。"));
        return;
    }
    emit handleSettingConfig(blob);
    // The report's traceability switch lives in config.ini, beside the blob rather than in it.
    const bool traceability = ui->checkBox_traceability->isChecked();
    QString switchWhy;
    const bool switchKept = traceability == traceabilityEnabled(locations.iniFile)
        || setTraceabilityEnabled(locations.iniFile, traceability, &switchWhy);
    QString why;
    if (!writeConfigFile(locations.settingsFile, blob, &why))
        prompt().information(this, QString(), writeFailureText(locations.settingsFile, why));
    else if (!switchKept)
        prompt().information(this, QString(), writeFailureText(locations.iniFile, switchWhy));
    close();
}
