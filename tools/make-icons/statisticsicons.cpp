/*
 * Draws the four statistics badges. Each one starts with drawDisc, which paints the translucent
 * disc and then leaves a white 1.75-unit pen and no brush set. Every stroke that follows in the
 * badge uses that pen, including the arrow helpers, so they must run after drawDisc.
 */
#include "statisticsicons.h"

#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const qreal kGlyphStroke = 1.75;

void drawDisc(QPainter &p)
{
    p.setPen(Qt::NoPen);
    // Alpha 56 of 255, about 22 % opaque, so the tile colour shows through the disc.
    p.setBrush(QColor(255, 255, 255, 56));
    p.drawEllipse(QPointF(12, 12), 12, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(palette::white, kGlyphStroke));
}

// direction -1 points up, +1 points down.
void drawArrowHead(QPainter &p, const QPointF &tip, qreal direction)
{
    const qreal arm = 3.5;
    // With tip (12, 11) and direction -1, the arms end at (8.5, 14.5) and (15.5, 14.5), below the
    // tip, so the head points up.
    p.drawPolyline(QPolygonF(
        { { tip.x() - arm, tip.y() - arm * direction }, tip, { tip.x() + arm, tip.y() - arm * direction } }));
}

// direction -1 points left, +1 points right.
void drawSideArrowHead(QPainter &p, const QPointF &tip, qreal direction)
{
    const qreal arm = 2;
    p.drawPolyline(QPolygonF(
        { { tip.x() - arm * direction, tip.y() - arm }, tip, { tip.x() - arm * direction, tip.y() + arm } }));
}

} // namespace

void drawMaximumBadge(QPainter &p)
{
    drawDisc(p);
    p.drawLine(QPointF(7, 7), QPointF(17, 7));
    p.drawLine(QPointF(12, 18), QPointF(12, 11));
    drawArrowHead(p, QPointF(12, 11), -1);
}

void drawMinimumBadge(QPainter &p)
{
    drawDisc(p);
    p.drawLine(QPointF(7, 17), QPointF(17, 17));
    p.drawLine(QPointF(12, 6), QPointF(12, 13));
    drawArrowHead(p, QPointF(12, 13), 1);
}

void drawAverageBadge(QPainter &p)
{
    drawDisc(p);
    p.drawLine(QPointF(8, 7), QPointF(16, 7));
    p.drawLine(QPointF(8.5, 10.5), QPointF(15.5, 17.5));
    p.drawLine(QPointF(15.5, 10.5), QPointF(8.5, 17.5));
}

void drawSpreadBadge(QPainter &p)
{
    drawDisc(p);
    QPainterPath bell(QPointF(6, 13));
    bell.cubicTo(QPointF(9.5, 13), QPointF(10, 5.5), QPointF(12, 5.5));
    bell.cubicTo(QPointF(14, 5.5), QPointF(14.5, 13), QPointF(18, 13));
    p.drawPath(bell);
    p.drawLine(QPointF(8, 17.5), QPointF(16, 17.5));
    // The two side heads sit on the ends of the line at x 8 and 16 and point outwards.
    drawSideArrowHead(p, QPointF(8, 17.5), -1);
    drawSideArrowHead(p, QPointF(16, 17.5), 1);
}
