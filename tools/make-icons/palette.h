#pragma once

#include <QColor>
#include <QPen>

class QPainter;
class QPointF;

// The program's colours: orange accents on white and light grey panels, a dark title bar.
namespace palette {
const QColor accent(0xff, 0x6a, 0x14);
const QColor accentLight(0xfb, 0x7f, 0x1e);
const QColor glyphGrey(0x64, 0x64, 0x64); // NavButton's normal text colour
const QColor white(0xff, 0xff, 0xff);
const QColor placeholderGrey(0xd9, 0xd9, 0xd9);
} // namespace palette

// Line icons are drawn on a 24 x 24 grid with 2-unit strokes, round caps and joins.
// Axis-aligned strokes sit on whole units so they stay sharp at 1x and 2x.
QPen strokePen(const QColor &color, qreal width = 2.0);

// Clears a round area to transparent, so that a badge reads on any button colour.
void punchHole(QPainter &p, const QPointF &centre, qreal radius);
