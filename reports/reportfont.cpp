/*
 * Builds the report font as a non-italic font whose family list lets missing glyphs fall back.
 */
#include "reportfont.h"

#include <QStringList>

QFont reportFont(int pointSize, int weight)
{
    QFont font(QStringLiteral("Consolas"), pointSize, weight, false);
    font.setFamilies({ QStringLiteral("Consolas"), QStringLiteral("WenQuanYi Micro Hei") });
    return font;
}
