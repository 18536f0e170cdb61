#include "artwork.h"

#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace {

// Dots along a path segment, as the trail of a moving body.
void drawDottedTrail(QPainter &p, const QPointF &from, const QPointF &to, int dots, qreal radius)
{
    for (int i = 0; i < dots; ++i) {
        const qreal t = qreal(i) / (dots - 1);
        p.drawEllipse(from + (to - from) * t, radius, radius);
    }
}

// The impact body's flight onto the test surface and its rebound, on a 40 x 40 grid scaled
// into box: a dotted V touching the surface and the ball at the top of the (shorter) rebound.
void drawImpactMark(QPainter &p, const QRectF &box, const QColor &ball, const QColor &surface)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 40.0, box.height() / 40.0);
    p.setPen(Qt::NoPen);
    p.setBrush(surface);
    p.drawRoundedRect(QRectF(3, 32, 34, 4), 2, 2);
    QColor trail = surface;
    trail.setAlphaF(0.6);
    p.setBrush(trail);
    drawDottedTrail(p, QPointF(5, 5), QPointF(17, 29.5), 6, 1.3);
    drawDottedTrail(p, QPointF(17, 29.5), QPointF(23.5, 20.5), 3, 1.3);
    p.setBrush(ball);
    p.drawEllipse(QPointF(29, 13), 7, 7);
    p.restore();
}

// The letters H, T and Z as strokes, each letter 14 x 20 on a 52 x 20 grid scaled into box.
void drawWordmark(QPainter &p, const QRectF &box, const QColor &color, qreal stroke)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 52.0, box.height() / 20.0);
    QPen pen(color, stroke * 20.0 / box.height(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(1, 1), QPointF(1, 19));
    p.drawLine(QPointF(13, 1), QPointF(13, 19));
    p.drawLine(QPointF(1, 10), QPointF(13, 10));
    p.drawLine(QPointF(20, 1), QPointF(32, 1));
    p.drawLine(QPointF(26, 1), QPointF(26, 19));
    p.drawPolyline(QPolygonF({ { 39, 1 }, { 51, 1 }, { 39, 19 }, { 51, 19 } }));
    p.restore();
}

} // namespace

void drawTitleLogo(QPainter &p)
{
    drawImpactMark(p, QRectF(0, 0, 40, 40), palette::accent, palette::white);
    drawWordmark(p, QRectF(48, 10, 52, 20), palette::white, 3.5);
}

void drawAppIcon(QPainter &p)
{
    QLinearGradient fill(0, 8, 0, 248);
    fill.setColorAt(0, palette::accentLight);
    fill.setColorAt(1, palette::accent);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    drawImpactMark(p, QRectF(68, 24, 120, 120), palette::white, palette::white);
    drawWordmark(p, QRectF(72, 164, 112, 43), palette::white, 12);
}

void drawNoPicture(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 320, 240), palette::white);
    const QColor ink = palette::placeholderGrey;
    p.setPen(strokePen(ink, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(110, 72, 100, 80), 8, 8);
    p.drawPolyline(QPolygonF({ { 112, 140 }, { 138, 112 }, { 160, 134 }, { 174, 120 }, { 208, 150 } }));
    p.drawEllipse(QPointF(182, 98), 8, 8);
    p.setPen(strokePen(palette::white, 14));
    p.drawLine(QPointF(102, 62), QPointF(218, 162));
    p.setPen(strokePen(ink, 4));
    p.drawLine(QPointF(102, 62), QPointF(218, 162));
}
