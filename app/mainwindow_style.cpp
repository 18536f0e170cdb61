// The looks of the window's buttons. NavButtons paint themselves, so their
// colours and pictures are set here rather than in the style sheet.
#include "mainwindow.h"
#include "settingspanel.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <iterator>

namespace {

const QColor kAccent(0xff, 0x6a, 0x14);
const QColor kAccentLight(0xfb, 0x7f, 0x1e);
const QColor kAccentPale(0xff, 0xf0, 0xe6);
const QColor kText(0x33, 0x33, 0x33);
const QColor kWhite(Qt::white);

struct ButtonLook
{
    QColor background;
    QColor hoverBackground;
    QColor checkedBackground;
    QColor text;
    QColor hoverText;
    QColor checkedText;
};

void applyLook(NavButton *button, const ButtonLook &look)
{
    button->setNormalBgColor(look.background);
    button->setHoverBgColor(look.hoverBackground);
    button->setCheckBgColor(look.checkedBackground);
    button->setNormalTextColor(look.text);
    button->setHoverTextColor(look.hoverText);
    button->setCheckTextColor(look.checkedText);
}

// Through QIcon, so that the @2x pictures are taken on high-density screens.
QPixmap resourcePicture(const char *name, const QSize &size)
{
    return QIcon(QStringLiteral(":/resource/RQ518C/") + QLatin1String(name)).pixmap(size);
}

void setIcons(NavButton *button, const QPixmap &normal, const QPixmap &hover, const QPixmap &checked)
{
    button->setShowIcon(true);
    button->setIconNormal(normal);
    button->setIconHover(hover);
    button->setIconCheck(checked);
}

// NavButton's size hint ignores its text, so each button is made wide enough
// for its text (or the longest of `texts` it may show) in the language the
// program runs in; `chrome` is what the button needs beside the text
// (padding, icon).
void fitWidthToText(NavButton *button, int chrome, const QStringList &texts = {})
{
    int needed = 0;
    for (const QString &text : texts.isEmpty() ? QStringList { button->text() } : texts)
        needed = qMax(needed, button->fontMetrics().horizontalAdvance(text) + chrome);
    button->setMinimumWidth(qMax(button->minimumWidth(), needed));
}

} // namespace

void MainWindow::styleButtons()
{
    ui->label_logo->setPixmap(resourcePicture("ZEPlogo.png", QSize(104, 40)));
    styleTitleButtons();
    styleToolBarButtons();
    styleStatisticsButtons();
    styleTreeBlockButtons();
    styleViewButtons();
    styleSettingsButtons();
}

void MainWindow::styleTitleButtons()
{
    const QColor titleBackground(0x2b, 0x2f, 0x36);
    const QColor hover(0x40, 0x45, 0x4e);
    const struct
    {
        NavButton *button;
        const char *picture;
        QColor hoverBackground;
    } titleButtons[] = {
        { ui->pushButton_minwindow, "ic_sx.png", hover },
        { ui->pushButton_maxwindow, "ic_fd.png", hover },
        { ui->pushButton_closewindow, "ic_gb.png", QColor(0xe8, 0x11, 0x23) },
    };
    for (const auto &title : titleButtons) {
        applyLook(title.button,
            { titleBackground, title.hoverBackground, title.hoverBackground, kWhite, kWhite, kWhite });
        const QPixmap picture = resourcePicture(title.picture, QSize(18, 18));
        setIcons(title.button, picture, picture, picture);
        title.button->setIconSize(QSize(18, 18));
        title.button->setIconSpace(0);
        title.button->setFocusPolicy(Qt::NoFocus);
    }
}

void MainWindow::styleToolBarButtons()
{
    const ButtonLook plain { kWhite, kAccentPale, kAccentPale, kText, kAccent, kAccent };
    NavButton *const toolButtons[] = { ui->pushButton_open, ui->pushButton_new, ui->pushButton_save,
        ui->pushButton_export, ui->pushButton_connect, ui->pushButton_read_data, ui->pushButton_read_pic,
        ui->pushButton_data_dir, ui->pushButton_setting, ui->pushButton_download, ui->pushButton_verify };
    for (NavButton *button : toolButtons) {
        applyLook(button, plain);
        fitWidthToText(button, 28);
    }
    // The way to the instrument stands out.
    applyLook(ui->pushButton_connect, { kAccent, kAccentLight, kAccentLight, kWhite, kWhite, kWhite });
}

// Coloured tiles with a white glyph on the left and "number\nlabel" beside it.
void MainWindow::styleStatisticsButtons()
{
    const struct
    {
        NavButton *button;
        const char *picture;
        QColor colour;
    } tiles[] = {
        { ui->pushButton_max, "im_zdz.png", QColor(0xff, 0x6a, 0x14) },
        { ui->pushButton_min, "im_zxz.png", QColor(0x2f, 0x8f, 0xe0) },
        { ui->pushButton_avg, "im_pjz.png", QColor(0x27, 0xae, 0x60) },
        { ui->pushButton_dev, "im_dev.png", QColor(0x8e, 0x5c, 0xd9) },
    };
    QFont font = QApplication::font();
    font.setPointSize(16);
    font.setWeight(70);
    for (int i = 0; i < int(std::size(tiles)); ++i) {
        NavButton *button = tiles[i].button;
        applyLook(button,
            { tiles[i].colour, tiles[i].colour.lighter(110), tiles[i].colour, kWhite, kWhite, kWhite });
        const QPixmap glyph = resourcePicture(tiles[i].picture, QSize(36, 36));
        setIcons(button, glyph, glyph, glyph);
        button->setIconSize(QSize(36, 36));
        button->setIconAlign(NavButton::IconPosition_Left);
        button->setIconSpace(10);
        button->setPadding(50, 4, 4, 4);
        button->setFont(font);
        button->setText(button->text() + QLatin1Char('\n') + statisticsLabels.value(i));
        // A tree dragged wider must not squeeze a tile below its label
        // ("Maximum" was cut to "laximur") or a four-digit average.
        fitWidthToText(button, button->getPaddingLeft() + button->getPaddingRight(),
            { statisticsLabels.value(i), QStringLiteral("9999.9") });
        button->setFocusPolicy(Qt::NoFocus);
    }
}

// The archive tree's and the picture's buttons: grey with an icon, orange when pressed.
void MainWindow::styleTreeBlockButtons()
{
    const struct
    {
        NavButton *button;
        const char *picture;
    } blockButtons[] = {
        { ui->pushButton_insert, "ic_xj.png" },
        { ui->pushButton_rename, "ic_cmm.png" },
        { ui->pushButton_mov_up, "ic_yd.png" },
        { ui->pushButton_delete, "ic_sc_01.png" },
        { ui->pushButton_import_pic, "ic_crzp.png" },
        { ui->pushButton_del_pic, "ic_sc_02.png" },
    };
    const QColor checked(0xfb, 0x7f, 0x1e);
    for (const auto &block : blockButtons) {
        applyLook(block.button, { QColor(0xf0, 0xf0, 0xf0), kAccentPale, checked, kText, kAccent, kWhite });
        const QPixmap icon = resourcePicture(block.picture, QSize(18, 18));
        setIcons(block.button, icon, icon, icon);
        block.button->setIconSize(QSize(18, 18));
        block.button->setIconAlign(NavButton::IconPosition_Left);
        block.button->setIconSpace(12);
        block.button->setTextAlign(NavButton::TextAlign_Center);
        block.button->setPadding(30, 6, 2, 2);
        fitWidthToText(block.button, 30 + 6 + 12);
    }
}

void MainWindow::styleViewButtons()
{
    const struct
    {
        NavButton *button;
        const char *normal;
        const char *checked;
    } viewButtons[] = {
        { ui->pushButton_data, "ic_sj_01.png", "ic_sj_02.png" },
        { ui->pushButton_histogram, "ic_zft_01.png", "ic_zft_02.png" },
        { ui->pushButton_linechart, "ic_zxt_01.png", "ic_zxt_02.png" },
    };
    for (const auto &view : viewButtons) {
        view.button->setCheckable(true);
        applyLook(view.button, { kWhite, kAccentPale, kAccent, kText, kAccent, kWhite });
        const QPixmap normal = resourcePicture(view.normal, QSize(18, 18));
        setIcons(view.button, normal, normal, resourcePicture(view.checked, QSize(18, 18)));
        view.button->setIconSize(QSize(18, 18));
        view.button->setIconAlign(NavButton::IconPosition_Left);
        view.button->setIconSpace(14);
        view.button->setTextAlign(NavButton::TextAlign_Center);
        view.button->setPadding(32, 6, 2, 2);
        view.button->setMaximumWidth(QWIDGETSIZE_MAX);
        fitWidthToText(view.button, 32 + 6 + 12);
    }
}

// Drop-down buttons: the text on the left, an arrow on the right that points
// down while the mouse is over them.
void MainWindow::styleSettingsButtons()
{
    const QColor background(0xf5, 0xf5, 0xf5);
    NavButton *const dropDowns[] = { ui->pushButton_hardrank_type, ui->pushButton_material_type,
        ui->pushButton_hardrank_unit, ui->pushButton_impact_dev, ui->pushButton_impact_direction };
    for (NavButton *button : dropDowns) {
        button->setCheckable(false);
        applyLook(button, { background, kAccentPale, kAccentPale, kText, kAccent, kAccent });
        setIcons(button, resourcePicture("ic_xyb.png", QSize(16, 16)),
            resourcePicture("ic_xx.png", QSize(16, 16)), resourcePicture("ic_xx.png", QSize(16, 16)));
        button->setIconSize(QSize(16, 16));
        button->setIconAlign(NavButton::IconPosition_Right);
        button->setIconSpace(24);
        button->setTextAlign(NavButton::TextAlign_Left);
        // Wide enough for every name its menus offer, in a slightly smaller
        // font, so none is cut off (some materials are long in English).
        QFont font = button->font();
        font.setPointSize(11);
        button->setFont(font);
        button->setPadding(8, 28, 0, 0);
        fitWidthToText(button, 8 + 28 + 8, settingsPanel->textsShownOn(button));
    }
    applyLook(ui->pushButton_read_setting,
        { kAccentPale, QColor(0xff, 0xe2, 0xcc), kAccentPale, kAccent, kAccent, kAccent });
    applyLook(ui->pushButton_write_setting, { kAccent, kAccentLight, kAccentLight, kWhite, kWhite, kWhite });
    fitWidthToText(ui->pushButton_read_setting, 24);
    fitWidthToText(ui->pushButton_write_setting, 24);
}
