/*
 * Draws the flat line icons as strokes and shapes on the 24 x 24 grid, in the colour the caller
 * passes. Every function sets its own pen from strokePen, and the outlined ones clear the brush,
 * so an icon does not depend on pen or brush settings left by the previous one. The two picture
 * icons share one frame drawing. They then cut a round hole in its lower right corner with
 * punchHole before drawing their small mark inside it.
 */
#include "lineicons.h"

#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Picture frame with a hill and a sun, leaving the lower right corner free for a badge.
void drawPictureFrame(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    // The frame spans 3 to 19 across and 4 to 18 down, so the hole of radius 6 at (18, 18) in the
    // callers cuts away its lower right corner.
    p.drawRoundedRect(QRectF(3, 4, 16, 14), 2, 2);
    p.drawPolyline(QPolygonF({ { 3, 16 }, { 8, 11 }, { 12, 15 } }));
    p.drawEllipse(QPointF(14, 8.5), 1.5, 1.5);
}

} // namespace

void drawMinimise(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.drawLine(QPointF(6, 12), QPointF(18, 12));
}

void drawMaximise(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 6, 12, 12), 1, 1);
}

void drawClose(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
}

void drawNewFolder(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    // The polygon closes itself from (21, 19) back to (3, 19), which draws the bottom edge; the
    // tab is the step from (9, 5) down to (11, 7).
    p.drawPolygon(QPolygonF({ { 3, 19 }, { 3, 5 }, { 9, 5 }, { 11, 7 }, { 21, 7 }, { 21, 19 } }));
    p.drawLine(QPointF(12, 10), QPointF(12, 16));
    p.drawLine(QPointF(9, 13), QPointF(15, 13));
}

void drawRename(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({ { 4, 20 }, { 5, 16 }, { 15, 6 }, { 18, 9 }, { 8, 19 } }));
    p.drawLine(QPointF(13, 8), QPointF(16, 11));
    p.drawLine(QPointF(13, 20), QPointF(20, 20));
}

void drawMoveUp(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 19), QPointF(12, 5));
    p.drawPolyline(QPolygonF({ { 6, 11 }, { 12, 5 }, { 18, 11 } }));
}

void drawDelete(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4, 6), QPointF(20, 6));
    p.drawPolyline(QPolygonF({ { 9, 6 }, { 9, 3 }, { 15, 3 }, { 15, 6 } }));
    p.drawPolyline(QPolygonF({ { 6, 6 }, { 7, 21 }, { 17, 21 }, { 18, 6 } }));
    p.drawLine(QPointF(10, 10), QPointF(10, 17));
    p.drawLine(QPointF(14, 10), QPointF(14, 17));
}

void drawImportPicture(QPainter &p, const QColor &color)
{
    drawPictureFrame(p, color);
    // The hole must come after the frame and before the plus: in the other order the clear would
    // wipe the plus as well.
    punchHole(p, QPointF(18, 18), 6);
    p.setPen(strokePen(color));
    // Arms reach 3 units from the centre, plus 1 for the round cap, so the mark stays inside the
    // hole's radius of 6 and never touches the frame.
    p.drawLine(QPointF(18, 15), QPointF(18, 21));
    p.drawLine(QPointF(15, 18), QPointF(21, 18));
}

void drawDeletePicture(QPainter &p, const QColor &color)
{
    drawPictureFrame(p, color);
    punchHole(p, QPointF(18, 18), 6);
    p.setPen(strokePen(color));
    // The cross reaches 2.5 units each way on both axes, about 3.5 along the diagonal, close to
    // the plus's reach of 3.
    p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
    p.drawLine(QPointF(20.5, 15.5), QPointF(15.5, 20.5));
}

void drawTable(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.drawLine(QPointF(3, 9), QPointF(21, 9));
    p.drawLine(QPointF(3, 15), QPointF(21, 15));
    p.drawLine(QPointF(9, 3), QPointF(9, 21));
}

void drawBarChart(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    // The axis uses the stroke pen. The bars then switch to no pen and a solid brush, so their
    // sizes are exact: 3 wide and 6, 12 and 9 tall, all ending at 18. That leaves a gap above the
    // axis stroke, which covers 20 to 22.
    p.drawPolyline(QPolygonF({ { 3, 3 }, { 3, 21 }, { 21, 21 } }));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(7, 12, 3, 6), 0.5, 0.5);
    p.drawRoundedRect(QRectF(12, 6, 3, 12), 0.5, 0.5);
    p.drawRoundedRect(QRectF(17, 9, 3, 9), 0.5, 0.5);
}

void drawLineChart(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ { 3, 3 }, { 3, 21 }, { 21, 21 } }));
    p.drawPolyline(QPolygonF({ { 7, 16 }, { 11, 10 }, { 14, 14 }, { 20, 6 } }));
}

void drawChevronRight(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.drawPolyline(QPolygonF({ { 10, 6 }, { 16, 12 }, { 10, 18 } }));
}

void drawChevronDown(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.drawPolyline(QPolygonF({ { 6, 10 }, { 12, 16 }, { 18, 10 } }));
}

void drawChevronUp(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color));
    p.drawPolyline(QPolygonF({ { 6, 14 }, { 12, 8 }, { 18, 14 } }));
}
