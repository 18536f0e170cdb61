#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

// The instrument's 320 x 240 screen as colour indices, with the few drawing operations its
// firmware uses: filled boxes and a 5 x 7 dot-matrix font drawn at whole-number magnification.
class ScreenCanvas
{
public:
    static constexpr int width = 320;
    static constexpr int height = 240;
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 7;

    explicit ScreenCanvas(quint8 background);

    void fillBox(int x, int y, int w, int h, quint8 colour);
    // Upper-case letters, digits and . - : / = and space; anything else is drawn as a space.
    void drawText(int x, int y, const QString &text, int scale, quint8 colour);
    static int textWidth(const QString &text, int scale);

    const QByteArray &pixels() const { return dots; }

private:
    void drawGlyph(int x, int y, QChar c, int scale, quint8 colour);

    QByteArray dots;
};

} // namespace sim
