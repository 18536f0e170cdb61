/*
 * Declares NavButton's look as Q_PROPERTY pairs, each with an inline getter and a setter that is
 * also a slot. That lets the values be set by name through the meta-object system, as from style
 * sheets with qproperty- entries, or from signal connections. The enums are registered with Q_ENUM
 * so those properties accept names. Brushes, text offsets, the disabled-hover rule and the elide
 * mode are plain methods outside the property system. All look state lives in the private fields
 * and is read at each paint by the private draw helpers.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QSize>

class QPainter;

// A push button that paints itself completely: background, optional icon, text,
// optional side line (while checked) and optional triangle marker (on hover or
// while checked), each with its own normal, hover and checked look.
class NavButton : public QPushButton
{
    Q_OBJECT

    Q_PROPERTY(int paddingLeft READ getPaddingLeft WRITE setPaddingLeft)
    Q_PROPERTY(int paddingRight READ getPaddingRight WRITE setPaddingRight)
    Q_PROPERTY(int paddingTop READ getPaddingTop WRITE setPaddingTop)
    Q_PROPERTY(int paddingBottom READ getPaddingBottom WRITE setPaddingBottom)
    Q_PROPERTY(TextAlign textAlign READ getTextAlign WRITE setTextAlign)

    Q_PROPERTY(bool showTriangle READ getShowTriangle WRITE setShowTriangle)
    Q_PROPERTY(int triangleLen READ getTriangleLen WRITE setTriangleLen)
    Q_PROPERTY(TrianglePosition trianglePosition READ getTrianglePosition WRITE setTrianglePosition)
    Q_PROPERTY(QColor triangleColor READ getTriangleColor WRITE setTriangleColor)

    Q_PROPERTY(bool showIcon READ getShowIcon WRITE setShowIcon)
    Q_PROPERTY(int iconSpace READ getIconSpace WRITE setIconSpace)
    Q_PROPERTY(QSize iconSize READ getIconSize WRITE setIconSize)
    Q_PROPERTY(QPixmap iconNormal READ getIconNormal WRITE setIconNormal)
    Q_PROPERTY(QPixmap iconHover READ getIconHover WRITE setIconHover)
    Q_PROPERTY(QPixmap iconCheck READ getIconCheck WRITE setIconCheck)

    Q_PROPERTY(bool showLine READ getShowLine WRITE setShowLine)
    Q_PROPERTY(int lineSpace READ getLineSpace WRITE setLineSpace)
    Q_PROPERTY(int lineWidth READ getLineWidth WRITE setLineWidth)
    Q_PROPERTY(LinePosition linePosition READ getLinePosition WRITE setLinePosition)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)

    Q_PROPERTY(QColor normalBgColor READ getNormalBgColor WRITE setNormalBgColor)
    Q_PROPERTY(QColor hoverBgColor READ getHoverBgColor WRITE setHoverBgColor)
    Q_PROPERTY(QColor checkBgColor READ getCheckBgColor WRITE setCheckBgColor)
    Q_PROPERTY(QColor normalTextColor READ getNormalTextColor WRITE setNormalTextColor)
    Q_PROPERTY(QColor hoverTextColor READ getHoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor checkTextColor READ getCheckTextColor WRITE setCheckTextColor)

public:
    // 1, 2, 4, 32 and 64 are Qt's own alignment flags and go to drawText as they are;
    // 5 to 12 centre the text in the whole button shifted by the text offsets.
    enum TextAlign {
        TextAlign_Left = 0x0001,
        TextAlign_Right = 0x0002,
        TextAlign_Top = 0x0020,
        TextAlign_Bottom = 0x0040,
        TextAlign_Center = 0x0004,
        // As Qt flags, 5 equals AlignLeft | AlignHCenter, so these values must be caught by
        // hasCentredAlignment before anything reaches drawText.
        TextAlign_Center_Left = 5,
        TextAlign_Center_right = 6,
        TextAlign_Center_up = 7,
        TextAlign_Center_down = 8,
        TextAlign_Center_Left_up = 9,
        TextAlign_Center_Left_down = 10,
        TextAlign_Center_right_up = 11,
        TextAlign_Center_right_down = 12
    };
    // Registers the value names with the meta-object system, so the property can be set by name.
    Q_ENUM(TextAlign)

    enum TrianglePosition {
        // Edge on which the triangle's base lies; the tip points into the button.
        TrianglePosition_Left = 0,
        TrianglePosition_Right = 1,
        TrianglePosition_Top = 2,
        TrianglePosition_Bottom = 3
    };
    Q_ENUM(TrianglePosition)

    enum IconPosition {
        IconPosition_Left = 0,
        IconPosition_Right = 1,
        IconPosition_Top = 2,
        IconPosition_Bottom = 3,
        // The default: centred on both axes and shifted left by iconSpace.
        IconPosition_mid = 4
    };
    Q_ENUM(IconPosition)

    enum LinePosition {
        // Edge that carries the checked-state line; drawBackground also uses it to leave the
        // lineSpace strip free.
        LinePosition_Left = 0,
        LinePosition_Right = 1,
        LinePosition_Top = 2,
        LinePosition_Bottom = 3
    };
    Q_ENUM(LinePosition)

    explicit NavButton(QWidget *parent = nullptr);

    int getPaddingLeft() const { return m_paddingLeft; }
    int getPaddingRight() const { return m_paddingRight; }
    int getPaddingTop() const { return m_paddingTop; }
    int getPaddingBottom() const { return m_paddingBottom; }
    TextAlign getTextAlign() const { return m_textAlign; }

    bool getShowTriangle() const { return m_showTriangle; }
    int getTriangleLen() const { return m_triangleLen; }
    TrianglePosition getTrianglePosition() const { return m_trianglePosition; }
    QColor getTriangleColor() const { return m_triangleColor; }

    bool getShowIcon() const { return m_showIcon; }
    int getIconSpace() const { return m_iconSpace; }
    QSize getIconSize() const { return m_iconSize; }
    QPixmap getIconNormal() const { return m_iconNormal; }
    QPixmap getIconHover() const { return m_iconHover; }
    QPixmap getIconCheck() const { return m_iconCheck; }

    bool getShowLine() const { return m_showLine; }
    int getLineSpace() const { return m_lineSpace; }
    int getLineWidth() const { return m_lineWidth; }
    LinePosition getLinePosition() const { return m_linePosition; }
    QColor getLineColor() const { return m_lineColor; }

    QColor getNormalBgColor() const { return m_normalBgColor; }
    QColor getHoverBgColor() const { return m_hoverBgColor; }
    QColor getCheckBgColor() const { return m_checkBgColor; }
    QColor getNormalTextColor() const { return m_normalTextColor; }
    QColor getHoverTextColor() const { return m_hoverTextColor; }
    QColor getCheckTextColor() const { return m_checkTextColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Text offsets take effect only with the text alignments 5 to 12; they do not repaint.
    void setTextOffsetLeft(int offset);
    void setTextOffsetTop(int offset);
    void setTextOffsetBottom(int offset);

    // Off by default. When on, a disabled button keeps its normal look under the mouse
    // (flashtool's buttons must not look clickable while an upgrade runs).
    bool getHoverOnlyWhenEnabled() const { return m_hoverOnlyWhenEnabled; }
    void setHoverOnlyWhenEnabled(bool on);

    // Qt::ElideNone by default: a text too long for one line wraps. Otherwise it stays on
    // one line, cut with "…", and the whole text shows as the button's tool tip.
    Qt::TextElideMode getElideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);

public Q_SLOTS:
    void setPaddingLeft(int paddingLeft);
    void setPaddingRight(int paddingRight);
    void setPaddingTop(int paddingTop);
    void setPaddingBottom(int paddingBottom);
    void setPadding(int padding);
    void setPadding(int paddingLeft, int paddingRight, int paddingTop, int paddingBottom);

    void setTextAlign(NavButton::TextAlign textAlign);
    // Sets iconPosition, which is not a property and has no getter.
    void setIconAlign(NavButton::IconPosition position);

    void setShowTriangle(bool showTriangle);
    void setTriangleLen(int triangleLen);
    void setTrianglePosition(NavButton::TrianglePosition trianglePosition);
    void setTriangleColor(const QColor &triangleColor);

    void setShowIcon(bool showIcon);
    void setIconSpace(int iconSpace);
    void setIconSize(const QSize &iconSize);
    void setIconNormal(const QPixmap &iconNormal);
    void setIconHover(const QPixmap &iconHover);
    void setIconCheck(const QPixmap &iconCheck);

    void setShowLine(bool showLine);
    void setLineSpace(int lineSpace);
    void setLineWidth(int lineWidth);
    void setLinePosition(NavButton::LinePosition linePosition);
    void setLineColor(const QColor &lineColor);

    void setNormalBgColor(const QColor &normalBgColor);
    void setHoverBgColor(const QColor &hoverBgColor);
    void setCheckBgColor(const QColor &checkBgColor);
    void setNormalTextColor(const QColor &normalTextColor);
    void setHoverTextColor(const QColor &hoverTextColor);
    void setCheckTextColor(const QColor &checkTextColor);

    void setNormalBgBrush(const QBrush &normalBgBrush);
    void setHoverBgBrush(const QBrush &hoverBgBrush);
    void setCheckBgBrush(const QBrush &checkBgBrush);

protected:
    // Handles tool tip events for elided text; every other event goes to QPushButton.
    bool event(QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Checked outranks Hover, which outranks Normal; it is computed fresh at each paint and never
    // stored.
    enum class LookState { Normal, Hover, Checked };
    LookState lookState() const;

    void drawBackground(QPainter *painter, LookState state) const;
    void drawIcon(QPainter *painter, LookState state) const;
    void drawText(QPainter *painter, LookState state) const;
    void drawTextIn(QPainter *painter, const QRect &box, int alignment) const;
    bool hasCentredAlignment() const;
    QRect textBox() const;
    bool textIsElided() const;
    void drawLine(QPainter *painter) const;
    void drawTriangle(QPainter *painter) const;
    QPoint iconTopLeft() const;

    // T needs operator== and assignment; the pixmap setters do not use it.
    template <typename T> void assignAndRepaint(T &member, const T &value);

    // Paddings bound the text box for alignments outside 5 to 12; they do not move the icon.
    int m_paddingLeft = 5;
    int m_paddingRight = 5;
    int m_paddingTop = 5;
    int m_paddingBottom = 5;
    // Used only by textBox for the alignments 5 to 12. Positive left and top values move the text
    // left or up, so textOffsetTop 2 lifts it 3 pixels.
    int textOffsetLeft = 0;
    int textOffsetRight = 0;
    int textOffsetTop = 0;
    int textOffsetBottom = 0;
    // TextAlign_Center (4) centres within the paddings, and drawText adds vertical centring.
    TextAlign m_textAlign = TextAlign_Center;

    bool m_showTriangle = false;
    // Half the base and the full depth of the triangle, in pixels.
    int m_triangleLen = 5;
    TrianglePosition m_trianglePosition = TrianglePosition_Right;
    QColor m_triangleColor = QColor(255, 255, 255);

    bool m_showIcon = false;
    // Distance of the icon from the chosen edge, or its leftward shift when centred.
    int m_iconSpace = 0;
    // Box the pixmaps are scaled into, keeping their aspect ratio.
    QSize m_iconSize = QSize(16, 16);
    QPixmap m_iconNormal;
    QPixmap m_iconHover;
    QPixmap m_iconCheck;
    IconPosition iconPosition = IconPosition_mid;

    bool m_showLine = false;
    // Strip left unpainted beside the line; 0 lets the background fill the whole button.
    int m_lineSpace = 0;
    int m_lineWidth = 5;
    LinePosition m_linePosition = LinePosition_Left;
    QColor m_lineColor = QColor(0, 187, 158);

    QColor m_normalBgColor = QColor(230, 230, 230);
    QColor m_hoverBgColor = QColor(130, 130, 130);
    QColor m_checkBgColor = QColor(80, 80, 80);
    QColor m_normalTextColor = QColor(100, 100, 100);
    QColor m_hoverTextColor = QColor(255, 255, 255);
    QColor m_checkTextColor = QColor(255, 255, 255);

    // Qt::NoBrush means the matching colour above is used; any other style overrides that colour.
    QBrush m_normalBgBrush = QBrush(Qt::NoBrush);
    QBrush m_hoverBgBrush = QBrush(Qt::NoBrush);
    QBrush m_checkBgBrush = QBrush(Qt::NoBrush);

    // Set by enterEvent and cleared by leaveEvent; the disabled-hover rule is applied later in
    // lookState, not here.
    bool m_hover = false;
    bool m_hoverOnlyWhenEnabled = false;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
};
