#pragma once

#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

class QPainter;

// Draws short texts of printable ASCII (numbers, times, values and unit
// names) from glyphs looked up once, without shaping each text again: the
// rows of a report of 100,000 readings are 300,000 texts, and shaping them
// one by one took a quarter of the report's time. Only for a font whose
// glyphs do not change with their neighbours (no kerning, no ligatures), as
// the report's fixed-pitch body font.
class AsciiGlyphs
{
public:
    // The glyphs of the painter's current font.
    explicit AsciiGlyphs(const QPainter &painter);

    // Draws `text` with its baseline starting at `baseline`; false, drawing
    // nothing, when a character of it has no glyph here (the caller draws it
    // the usual way).
    bool draw(QPainter *painter, const QPointF &baseline, const QString &text) const;

private:
    static constexpr int kFirst = 0x20;
    static constexpr int kLast = 0x7e;
    QRawFont font;
    QVector<quint32> glyphs; // of characters kFirst to kLast; empty when unusable
    QVector<qreal> advances;
};
