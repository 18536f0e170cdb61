/*
 * Looks up, once per painter font, the glyph index and advance of each character from 0x20 to
 * 0x7e. Texts are then drawn by placing those glyphs side by side at the summed advances. The
 * table stays empty when the font is invalid, lacks a glyph, or is not fixed pitch, and draw then
 * returns false.
 */
#include "asciiglyphs.h"

#include <QGlyphRun>
#include <QPainter>

AsciiGlyphs::AsciiGlyphs(const QPainter &painter)
    : font(QRawFont::fromFont(painter.font()))
{
    QString characters;
    for (int c = kFirst; c <= kLast; ++c)
        characters += QChar(c);
    const QVector<quint32> found = font.glyphIndexesForString(characters);
    // Glyph index 0 means the font has no glyph for that character.
    if (!font.isValid() || found.size() != characters.size() || found.contains(0))
        return;
    const QVector<QPointF> widths = font.advancesForGlyphIndexes(found);
    // Fixed pitch: the same advance for every character, so that no pair of
    // them would have been moved by kerning either.
    for (const QPointF &width : widths) {
        if (!qFuzzyCompare(width.x(), widths.first().x()))
            return;
    }
    glyphs = found;
    for (const QPointF &width : widths)
        advances.append(width.x());
}

bool AsciiGlyphs::draw(QPainter *painter, const QPointF &baseline, const QString &text) const
{
    if (glyphs.isEmpty())
        return false;
    QVector<quint32> indexes(text.size());
    QVector<QPointF> positions(text.size());
    qreal x = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < kFirst || c > kLast)
            return false;
        // In "10", '1' (0x31) takes entry 0x11 and sits at x 0; '0' sits at the advance of '1'.
        indexes[i] = glyphs.at(c - kFirst);
        positions[i] = QPointF(x, 0);
        x += advances.at(c - kFirst);
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter->drawGlyphRun(baseline, run);
    return true;
}
