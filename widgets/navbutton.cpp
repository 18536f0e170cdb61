/*
 * Implements NavButton's painting and its property setters. Each paint first picks one look state
 * and hands it to helpers that draw the background, icon, text, side line and triangle in that
 * order, later ones over earlier ones. Most setters go through assignAndRepaint, which skips the
 * repaint when the value is unchanged. Text lands in the padding box, or, for the alignments 5 to
 * 12, in a box centred on the button and moved by the text offsets. With an elide mode set, a text
 * that is cut shows whole as a tool tip.
 */
#include "navbutton.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>

NavButton::NavButton(QWidget *parent)
    : QPushButton(parent)
{
    // The button starts not checkable, so the checked look, side line and checked triangle appear
    // only once a caller makes it checkable and checks it.
    setCheckable(false);
    setText(tr("菜单按钮"));
}

template <typename T> void NavButton::assignAndRepaint(T &member, const T &value)
{
    // An equal value returns before update, so setting the same value again schedules no repaint.
    if (member == value)
        return;
    member = value;
    update();
}

QSize NavButton::sizeHint() const
{
    // Fixed, independent of text, font or icon.
    return QSize(100, 30);
}

QSize NavButton::minimumSizeHint() const
{
    return QSize(20, 10);
}

void NavButton::setTextOffsetLeft(int offset)
{
    textOffsetLeft = offset;
}

void NavButton::setTextOffsetTop(int offset)
{
    textOffsetTop = offset;
}

void NavButton::setTextOffsetBottom(int offset)
{
    textOffsetBottom = offset;
}

void NavButton::setHoverOnlyWhenEnabled(bool on)
{
    assignAndRepaint(m_hoverOnlyWhenEnabled, on);
}

void NavButton::setPaddingLeft(int paddingLeft)
{
    assignAndRepaint(m_paddingLeft, paddingLeft);
}

void NavButton::setPaddingRight(int paddingRight)
{
    assignAndRepaint(m_paddingRight, paddingRight);
}

void NavButton::setPaddingTop(int paddingTop)
{
    assignAndRepaint(m_paddingTop, paddingTop);
}

void NavButton::setPaddingBottom(int paddingBottom)
{
    assignAndRepaint(m_paddingBottom, paddingBottom);
}

void NavButton::setPadding(int padding)
{
    setPadding(padding, padding, padding, padding);
}

void NavButton::setPadding(int paddingLeft, int paddingRight, int paddingTop, int paddingBottom)
{
    // Assigns all four directly and repaints once, even when nothing changed.
    m_paddingLeft = paddingLeft;
    m_paddingRight = paddingRight;
    m_paddingTop = paddingTop;
    m_paddingBottom = paddingBottom;
    update();
}

void NavButton::setTextAlign(NavButton::TextAlign textAlign)
{
    assignAndRepaint(m_textAlign, textAlign);
}

void NavButton::setIconAlign(NavButton::IconPosition position)
{
    assignAndRepaint(iconPosition, position);
}

void NavButton::setShowTriangle(bool showTriangle)
{
    assignAndRepaint(m_showTriangle, showTriangle);
}

void NavButton::setTriangleLen(int triangleLen)
{
    assignAndRepaint(m_triangleLen, triangleLen);
}

void NavButton::setTrianglePosition(NavButton::TrianglePosition trianglePosition)
{
    assignAndRepaint(m_trianglePosition, trianglePosition);
}

void NavButton::setTriangleColor(const QColor &triangleColor)
{
    assignAndRepaint(m_triangleColor, triangleColor);
}

void NavButton::setShowIcon(bool showIcon)
{
    assignAndRepaint(m_showIcon, showIcon);
}

void NavButton::setIconSpace(int iconSpace)
{
    assignAndRepaint(m_iconSpace, iconSpace);
}

void NavButton::setIconSize(const QSize &iconSize)
{
    assignAndRepaint(m_iconSize, iconSize);
}

void NavButton::setIconNormal(const QPixmap &iconNormal)
{
    // Pixmaps are assigned and repainted without the equality check that the other setters use.
    m_iconNormal = iconNormal;
    update();
}

void NavButton::setIconHover(const QPixmap &iconHover)
{
    m_iconHover = iconHover;
    update();
}

void NavButton::setIconCheck(const QPixmap &iconCheck)
{
    m_iconCheck = iconCheck;
    update();
}

void NavButton::setShowLine(bool showLine)
{
    assignAndRepaint(m_showLine, showLine);
}

void NavButton::setLineSpace(int lineSpace)
{
    assignAndRepaint(m_lineSpace, lineSpace);
}

void NavButton::setLineWidth(int lineWidth)
{
    assignAndRepaint(m_lineWidth, lineWidth);
}

void NavButton::setLinePosition(NavButton::LinePosition linePosition)
{
    assignAndRepaint(m_linePosition, linePosition);
}

void NavButton::setLineColor(const QColor &lineColor)
{
    assignAndRepaint(m_lineColor, lineColor);
}

void NavButton::setNormalBgColor(const QColor &normalBgColor)
{
    assignAndRepaint(m_normalBgColor, normalBgColor);
}

void NavButton::setHoverBgColor(const QColor &hoverBgColor)
{
    assignAndRepaint(m_hoverBgColor, hoverBgColor);
}

void NavButton::setCheckBgColor(const QColor &checkBgColor)
{
    assignAndRepaint(m_checkBgColor, checkBgColor);
}

void NavButton::setNormalTextColor(const QColor &normalTextColor)
{
    assignAndRepaint(m_normalTextColor, normalTextColor);
}

void NavButton::setHoverTextColor(const QColor &hoverTextColor)
{
    assignAndRepaint(m_hoverTextColor, hoverTextColor);
}

void NavButton::setCheckTextColor(const QColor &checkTextColor)
{
    assignAndRepaint(m_checkTextColor, checkTextColor);
}

void NavButton::setNormalBgBrush(const QBrush &normalBgBrush)
{
    assignAndRepaint(m_normalBgBrush, normalBgBrush);
}

void NavButton::setHoverBgBrush(const QBrush &hoverBgBrush)
{
    assignAndRepaint(m_hoverBgBrush, hoverBgBrush);
}

void NavButton::setCheckBgBrush(const QBrush &checkBgBrush)
{
    assignAndRepaint(m_checkBgBrush, checkBgBrush);
}

void NavButton::enterEvent(QEvent *event)
{
    // m_hover is the only record of the mouse being over the button. lookState reads it on every
    // paint, so each change must be followed by update.
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void NavButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

NavButton::LookState NavButton::lookState() const
{
    // A checked button under the mouse keeps the checked look.
    if (isChecked())
        return LookState::Checked;
    // With m_hoverOnlyWhenEnabled on, a disabled button under the mouse stays Normal; with it off,
    // the mouse gives Hover whether the button is enabled or not.
    const bool hoverShown = m_hover && (isEnabled() || !m_hoverOnlyWhenEnabled);
    return hoverShown ? LookState::Hover : LookState::Normal;
}

void NavButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const LookState state = lookState();
    // Each helper paints over the ones before it, so the line and triangle end up on top of the
    // icon and text.
    drawBackground(&painter, state);
    drawIcon(&painter, state);
    drawText(&painter, state);
    drawLine(&painter);
    drawTriangle(&painter);
}

void NavButton::drawBackground(QPainter *painter, LookState state) const
{
    const int w = width();
    const int h = height();
    // The strip beside the line stays unpainted so the line can stand apart from the face.
    QRect face(0, 0, w, h);
    // With the line on the left and m_lineSpace 3, columns 0 to 2 stay unpainted. setRight and
    // setBottom take inclusive coordinates, hence w - 1 - m_lineSpace.
    switch (m_linePosition) {
    case LinePosition_Left:
        face.setLeft(m_lineSpace);
        break;
    case LinePosition_Right:
        face.setRight(w - 1 - m_lineSpace);
        break;
    case LinePosition_Top:
        face.setTop(m_lineSpace);
        break;
    case LinePosition_Bottom:
        face.setBottom(h - 1 - m_lineSpace);
        break;
    }

    QBrush brush = m_normalBgBrush;
    QColor color = m_normalBgColor;
    if (state == LookState::Checked) {
        brush = m_checkBgBrush;
        color = m_checkBgColor;
    } else if (state == LookState::Hover) {
        brush = m_hoverBgBrush;
        color = m_hoverBgColor;
    }
    // A brush of style NoBrush (whatever its colour) means "use the plain colour".
    if (brush.style() == Qt::NoBrush)
        brush = QBrush(color);

    // save and restore keep NoPen from carrying over into the icon and text drawing that follows.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRect(face);
    painter->restore();
}

QPoint NavButton::iconTopLeft() const
{
    const int w = width();
    const int h = height();
    const int iconWidth = m_iconSize.width();
    const int iconHeight = m_iconSize.height();
    switch (iconPosition) {
    case IconPosition_Left:
        // Each case returns the icon's top-left corner; for Left it is m_iconSpace from the left
        // edge and centred vertically, so h 30 with a 16-high icon gives y = 7.
        return QPoint(m_iconSpace, (h - iconHeight) / 2);
    case IconPosition_Right:
        return QPoint(w - m_iconSpace, (h - iconHeight) / 2);
    case IconPosition_Top:
        return QPoint((w - iconWidth) / 2, m_iconSpace);
    case IconPosition_Bottom:
        return QPoint((w - iconWidth) / 2, h - m_iconSpace);
    case IconPosition_mid:
        break;
    }
    // IconPosition_mid ends here: centred on both axes, then moved left by m_iconSpace; width 100,
    // icon 16 and space 0 give x = 42.
    return QPoint((w - iconWidth) / 2 - m_iconSpace, (h - iconHeight) / 2);
}

void NavButton::drawIcon(QPainter *painter, LookState state) const
{
    if (!m_showIcon)
        return;
    QPixmap pixmap = m_iconNormal;
    if (state == LookState::Checked)
        pixmap = m_iconCheck;
    else if (state == LookState::Hover)
        pixmap = m_iconHover;
    if (pixmap.isNull())
        return;
    // Placed as if it filled the whole icon box, so icons of different shapes line up.
    const QPixmap scaled = pixmap.scaled(m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A 32 x 16 pixmap scaled into the default 16 x 16 box comes out 16 x 8 and is drawn at the
    // box's top-left, so it sits in the upper half.
    painter->drawPixmap(iconTopLeft(), scaled);
}

void NavButton::drawText(QPainter *painter, LookState state) const
{
    QColor color = m_normalTextColor;
    if (state == LookState::Checked)
        color = m_checkTextColor;
    else if (state == LookState::Hover)
        color = m_hoverTextColor;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(color);

    // Alignments 5 to 12 all become Qt::AlignCenter; the others keep their own flag and gain
    // vertical centring, so TextAlign_Right (0x2) becomes 0x82.
    const int alignment = hasCentredAlignment() ? int(Qt::AlignCenter) : m_textAlign | Qt::AlignVCenter;
    drawTextIn(painter, textBox(), alignment);
}

void NavButton::drawTextIn(QPainter *painter, const QRect &box, int alignment) const
{
    // Without elision the text wraps at word breaks within the box; with elision it is cut to the
    // box's width in pixels.
    if (m_elideMode == Qt::ElideNone)
        painter->drawText(box, alignment | Qt::TextWordWrap, text());
    else
        painter->drawText(box, alignment, fontMetrics().elidedText(text(), m_elideMode, box.width()));
}

// The alignments 5 to 12 centre the text in the whole button, moved by the text offsets;
// the others place it inside the paddings.
bool NavButton::hasCentredAlignment() const
{
    // TextAlign_Center (4) lies below this range, so it centres inside the paddings instead.
    return m_textAlign >= TextAlign_Center_Left && m_textAlign <= TextAlign_Center_right_down;
}

QRect NavButton::textBox() const
{
    if (hasCentredAlignment()) {
        // Moving the box's corner and growing it by the same amount shifts the centre by
        // one and a half times the offset; the statistics buttons are laid out for that.
        const int dx = textOffsetRight - textOffsetLeft;
        const int dy = textOffsetBottom - textOffsetTop;
        // With textOffsetLeft 4, dx = -4: the box starts at x = -4 and is 4 pixels narrower than
        // the button, so its centre lies 6 pixels left of the button's centre.
        return QRect(dx, dy, width() + dx, height() + dy);
    }
    // Both corners are inclusive, so a button 100 pixels wide with paddings of 5 gives a box 90
    // pixels wide.
    return QRect(QPoint(m_paddingLeft, m_paddingTop),
        QPoint(width() - m_paddingRight - 1, height() - m_paddingBottom - 1));
}

bool NavButton::textIsElided() const
{
    if (m_elideMode == Qt::ElideNone)
        return false;
    // Compares the full text's width with the width of the same box that drawTextIn receives.
    return fontMetrics().horizontalAdvance(text()) > textBox().width();
}

void NavButton::setElideMode(Qt::TextElideMode mode)
{
    assignAndRepaint(m_elideMode, mode);
}

// An elided text shows whole in the tool tip, unless the button has a tool tip of its own.
bool NavButton::event(QEvent *event)
{
    // Returning true marks the event handled, so QPushButton's own tool tip handling does not run.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && textIsElided()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QPushButton::event(event);
}

void NavButton::drawLine(QPainter *painter) const
{
    // The line belongs to the checked state only; hover never shows it.
    if (!m_showLine || !isChecked())
        return;
    const int w = width();
    const int h = height();
    // A pen is centred on its line, so with width 5 at x = 0 about 2.5 pixels fall inside the
    // widget.
    painter->setPen(QPen(m_lineColor, m_lineWidth));
    switch (m_linePosition) {
    case LinePosition_Left:
        painter->drawLine(0, 0, 0, h);
        break;
    case LinePosition_Right:
        painter->drawLine(w, 0, w, h);
        break;
    case LinePosition_Top:
        painter->drawLine(0, 0, w, 0);
        break;
    case LinePosition_Bottom:
        painter->drawLine(0, h, w, h);
        break;
    }
}

void NavButton::drawTriangle(QPainter *painter) const
{
    // Shown for Hover and Checked alike; lookState has already applied the disabled-hover rule.
    if (!m_showTriangle || lookState() == LookState::Normal)
        return;
    const int w = width();
    const int h = height();
    const int len = m_triangleLen;
    const int hw = w / 2;
    const int hh = h / 2;
    QPolygon points;
    switch (m_trianglePosition) {
    case TrianglePosition_Left:
        // Each triangle has its base on the chosen edge, 2 × len long, and its tip len pixels
        // inward. The right side of a 100 x 30 button with len 5 gives (95, 15), (100, 10) and
        // (100, 20).
        points << QPoint(len, hh) << QPoint(0, hh - len) << QPoint(0, hh + len);
        break;
    case TrianglePosition_Right:
        points << QPoint(w - len, hh) << QPoint(w, hh - len) << QPoint(w, hh + len);
        break;
    case TrianglePosition_Top:
        points << QPoint(hw, len) << QPoint(hw - len, 0) << QPoint(hw + len, 0);
        break;
    case TrianglePosition_Bottom:
        points << QPoint(hw, h - len) << QPoint(hw - len, h) << QPoint(hw + len, h);
        break;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_triangleColor);
    painter->drawPolygon(points, Qt::OddEvenFill);
}
