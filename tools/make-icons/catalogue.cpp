/*
 * Builds the list of every picture the tool writes, pairing each output file name with its size,
 * drawing grid, @2x choice and drawing call. Line icons and badges go through two small helpers
 * that fill in the sizes and grid they share, while the three artwork pictures are spelled out in
 * full. The list's order is the order in which main writes the files.
 */
#include "catalogue.h"

#include "artwork.h"
#include "lineicons.h"
#include "palette.h"
#include "statisticsicons.h"

namespace {

using LineIcon = void (*)(QPainter &, const QColor &);

Picture lineIcon(const QString &fileName, LineIcon draw, const QColor &color)
{
    // The lambda captures draw and color by value, turning a two-argument line icon into the
    // one-argument call Picture expects, so one drawing function yields both the grey and the
    // white variant.
    return { fileName, QSize(24, 24), 24, true, [=](QPainter &p) { draw(p, color); } };
}

Picture badge(const QString &fileName, void (*draw)(QPainter &))
{
    // Badges are 48 pixels on the 24-unit grid, so they draw at twice grid size: factor 2 at 1x
    // and 4 at @2x.
    return { fileName, QSize(48, 48), 24, true, draw };
}

} // namespace

QVector<Picture> allPictures()
{
    using namespace palette;
    // Title logo and placeholder set their grid equal to their width, so they draw at factor 1 at
    // 1x; the app icon gets no @2x file.
    return {
        { "ZEPlogo.png", QSize(104, 40), 104, true, drawTitleLogo },
        { "htz710.png", QSize(256, 256), 256, false, drawAppIcon },
        { "im_sjqs.png", QSize(320, 240), 320, true, drawNoPicture },

        badge("im_zdz.png", drawMaximumBadge),
        badge("im_zxz.png", drawMinimumBadge),
        badge("im_pjz.png", drawAverageBadge),
        badge("im_dev.png", drawSpreadBadge),

        // White glyphs for the dark title bar.
        lineIcon("ic_sx.png", drawMinimise, white),
        lineIcon("ic_fd.png", drawMaximise, white),
        lineIcon("ic_gb.png", drawClose, white),

        lineIcon("ic_xj.png", drawNewFolder, glyphGrey),
        lineIcon("ic_cmm.png", drawRename, glyphGrey),
        lineIcon("ic_yd.png", drawMoveUp, glyphGrey),
        lineIcon("ic_sc_01.png", drawDelete, glyphGrey),
        lineIcon("ic_crzp.png", drawImportPicture, glyphGrey),
        lineIcon("ic_sc_02.png", drawDeletePicture, glyphGrey),

        // View buttons: grey on the light panel, white on the orange checked background.
        lineIcon("ic_sj_01.png", drawTable, glyphGrey),
        lineIcon("ic_sj_02.png", drawTable, white),
        lineIcon("ic_zft_01.png", drawBarChart, glyphGrey),
        lineIcon("ic_zft_02.png", drawBarChart, white),
        lineIcon("ic_zxt_01.png", drawLineChart, glyphGrey),
        lineIcon("ic_zxt_02.png", drawLineChart, white),

        lineIcon("ic_xyb.png", drawChevronRight, glyphGrey),
        lineIcon("ic_xx.png", drawChevronDown, glyphGrey),
        // Up arrow of the style sheets' spin boxes.
        lineIcon("ic_xs.png", drawChevronUp, glyphGrey),
    };
}
