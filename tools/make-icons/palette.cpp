/*
 * Provides the shared round-capped stroke pen and a helper that clears a disc to transparent,
 * restoring the painter's state afterwards.
 */
#include "palette.h"

#include <QPainter>

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void punchHole(QPainter &p, const QPointF &centre, qreal radius)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}
