/*
 * Checks NavButton by rendering it into transparent ARGB images and testing single pixels, ink
 * bounding boxes and colour boxes, and by driving its meta-object. The anonymous-namespace helpers
 * fix the font and size, paint, compare colours within tolerances and find setter slots by
 * property name. Hover comes from synthetic Enter and Leave events. Each _data table feeds the
 * slot of the same stem, and the repaint tests count Paint events on a shown button through an
 * event filter. initTestCase must pass first, because every pixel expectation assumes its font.
 */
#include "navbutton.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QToolTip>
#include <QtTest>
#include <functional>
#include <memory>

// Every check here looks at the painted pixels of a 200 x 60 button (or at its
// meta-object); expected coordinates are worked out from the drawing rules by hand.
namespace {

// All coordinates in the tables assume this 200 x 60 size, so H / 2 is 30 and W / 2 is 100.
const int W = 200;
const int H = 60;
// These are the expected default state colours, the same values propertyRoundTrip_data gives as
// defaults for normalBgColor, hoverBgColor, checkBgColor and lineColor.
const QColor normalBg(230, 230, 230);
const QColor hoverBg(130, 130, 130);
const QColor checkBg(80, 80, 80);
const QColor lineColor(0, 187, 158);
// Alpha 0 is what an unpainted pixel keeps after paint fills the image with Qt::transparent.
const QColor transparent(0, 0, 0, 0);

// A named family at 16 pixels without hinting, so that glyph shapes do not vary with hinting;
// initTestCase fails the run when this family is not the one resolved.
QFont fixedFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(16);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Every drawing test goes through this, so font and size match the hand-worked coordinates; the
// repaint tests only resize, because they count events instead of reading pixels.
void prepare(NavButton &button)
{
    button.setFont(fixedFont());
    button.resize(W, H);
}

// Painted onto a transparent image without the window background, so unpainted
// pixels stay fully transparent.
QImage paint(NavButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// QImage::pixel returns ARGB, and fromRgba keeps the alpha, so comparisons with transparent work.
QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// Each of the four channels, alpha included, may differ by at most tolerance: (230,230,230) and
// (240,225,230) are near at tolerance 10.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Bounding box of the pixels that differ clearly from the background colour.
QRect inkBox(const QImage &image, const QColor &background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(at(image, x, y), background, 40))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Whether some pixel inside box is (nearly) the given colour: full-coverage text pixels.
bool hasColorIn(const QImage &image, const QRect &box, const QColor &color, int tolerance)
{
    // Returns at the first match; an empty QRect has bottom above top, so nothing is scanned and
    // the answer is false.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (near(at(image, x, y), color, tolerance))
                return true;
    return false;
}

// Tolerance 8 picks out the solid icon colour; the box is empty when the colour never appears.
QRect boxOfColor(const QImage &image, const QColor &color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(at(image, x, y), color, 8))
                box |= QRect(x, y, 1, 1);
    return box;
}

QPixmap solid(int width, int height, const QColor &color)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// Sends Enter or Leave straight to the button, so hover changes without a real cursor.
void hover(NavButton &button, bool on)
{
    QEvent event(on ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

// Returning false passes each event on, so counting never stops the painting.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Walks from the last method down to methodOffset, so only NavButton's own one-argument slots are
// seen and the last declared of that name wins; returns an invalid QMetaMethod when none matches.
QMetaMethod ownSetter(const QMetaObject *mo, const QByteArray &name)
{
    for (int i = mo->methodCount() - 1; i >= mo->methodOffset(); --i) {
        const QMetaMethod method = mo->method(i);
        if (method.name() == name && method.parameterCount() == 1 && method.methodType() == QMetaMethod::Slot)
            return method;
    }
    return QMetaMethod();
}

// Calls the method directly with the variant's data labelled by the parameter's type name, so
// value must already hold that very type.
bool invokeWith(QObject *object, const QMetaMethod &method, const QVariant &value)
{
    const QByteArray typeName = method.parameterTypes().at(0);
    return method.invoke(
        object, Qt::DirectConnection, QGenericArgument(typeName.constData(), value.constData()));
}

// Upper-cases the first letter, so "paddingLeft" becomes "setPaddingLeft".
QByteArray setterName(const QByteArray &property)
{
    return "set" + property.left(1).toUpper() + property.mid(1);
}

// Pixmaps are compared through their images, pixel by pixel; other types use QVariant equality.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() == QMetaType::QPixmap)
        return a.value<QPixmap>().toImage() == b.value<QPixmap>().toImage();
    return a == b;
}

} // namespace

class TestNavButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshButton();
    void stateColours_data();
    void stateColours();
    void brushReplacesColour();
    void lineOnlyWhileChecked_data();
    void lineOnlyWhileChecked();
    void triangleOnHoverAndChecked_data();
    void triangleOnHoverAndChecked();
    void iconPlacedAsIfItFilledItsBox_data();
    void iconPlacedAsIfItFilledItsBox();
    void iconFollowsState();
    void centredAlignmentsIgnorePaddings_data();
    void centredAlignmentsIgnorePaddings();
    void textOffsetsMoveTheCentre_data();
    void textOffsetsMoveTheCentre();
    void plainAlignmentsUsePaddings_data();
    void plainAlignmentsUsePaddings();
    void hoverOnlyWhenEnabledOptIn();
    void elidedTextStaysOnOneLine_data();
    void elidedTextStaysOnOneLine();
    void enumerationValues_data();
    void enumerationValues();
    void propertiesInOrder();
    void propertyRoundTrip_data();
    void propertyRoundTrip();
    void repaintRules_data();
    void repaintRules();
    void paddingAndBrushRepaint();
};

void TestNavButton::initTestCase()
{
    // QFontInfo reports the family actually resolved, so a fallback font stops the run here
    // instead of failing each pixel test.
    QVERIFY2(QFontInfo(fixedFont()).family() == QStringLiteral("WenQuanYi Micro Hei"),
        "tests need fonts-wqy-microhei for stable pixels");
}

void TestNavButton::freshButton()
{
    NavButton button;
    prepare(button);
    QCOMPARE(button.text(), QString::fromUtf8("菜单按钮"));
    QVERIFY(!button.isCheckable());
    QCOMPARE(button.sizeHint(), QSize(100, 30));
    QCOMPARE(button.minimumSizeHint(), QSize(20, 10));

    const QImage image = paint(button);
    // All four corners show the face colour.
    for (const QPoint &corner : { QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1) })
        QCOMPARE(at(image, corner.x(), corner.y()), normalBg);
    // No triangle at the right edge, no line at the left edge.
    QCOMPARE(at(image, W - 1, H / 2), normalBg);
    QCOMPARE(at(image, 0, H / 2), normalBg);

    const QRect ink = inkBox(image, normalBg);
    QVERIFY(!ink.isEmpty());
    // A single modest label: the ink is 50 to 80 pixels wide and 10 to 20 high.
    QVERIFY2(ink.width() > 50 && ink.width() < 80 && ink.height() > 10 && ink.height() < 20,
        qPrintable(QString("ink %1x%2").arg(ink.width()).arg(ink.height())));
    // The ink is centred within 2 pixels horizontally and 3 vertically of the middle point (100,
    // 30).
    QVERIFY(qAbs(ink.center().x() - W / 2) <= 2);
    QVERIFY(qAbs(ink.center().y() - H / 2) <= 3);
    // Full-coverage text pixels have the normal text colour (100,100,100), within 12.
    QVERIFY(hasColorIn(image, ink, QColor(100, 100, 100), 12));
    // Nothing darker than the text colour: it is grey, not black.
    QVERIFY(!hasColorIn(image, ink, QColor(50, 50, 50), 45));
}

// Each row gives a state, the face colour expected at (2,2) and a text colour to find inside the
// ink; the last row shows checked taking precedence when both states apply.
void TestNavButton::stateColours_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("textColour");

    QTest::newRow("normal") << false << false << normalBg << QColor(100, 100, 100);
    QTest::newRow("hover") << false << true << hoverBg << QColor(255, 255, 255);
    QTest::newRow("checked") << true << false << checkBg << QColor(255, 255, 255);
    QTest::newRow("checked wins over hover") << true << true << checkBg << QColor(255, 255, 255);
}

void TestNavButton::stateColours()
{
    QFETCH(bool, checked);
    QFETCH(bool, hovered);
    QFETCH(QColor, background);
    QFETCH(QColor, textColour);

    NavButton button;
    prepare(button);
    // Checkable first, because setChecked has no effect on a button that is not checkable.
    button.setCheckable(true);
    button.setChecked(checked);
    hover(button, hovered);

    const QImage image = paint(button);
    // (2,2) lies on the face, away from the text.
    QCOMPARE(at(image, 2, 2), background);
    const QRect ink = inkBox(image, background);
    QVERIFY(!ink.isEmpty());
    QVERIFY(hasColorIn(image, ink, textColour, 12));
}

void TestNavButton::brushReplacesColour()
{
    NavButton button;
    prepare(button);
    // A solid blue brush replaces the normal colour.
    button.setNormalBgBrush(QBrush(QColor(0, 0, 255)));
    QCOMPARE(at(paint(button), 2, 2), QColor(0, 0, 255));

    // A plain NoBrush brings back the normalBgColor face.
    button.setNormalBgBrush(QBrush(Qt::NoBrush));
    QCOMPARE(at(paint(button), 2, 2), normalBg);

    // A NoBrush style with a colour still means "no brush": the face must not vanish.
    button.setNormalBgBrush(QBrush(QColor(0, 0, 255), Qt::NoBrush));
    QCOMPARE(at(paint(button), 2, 2), normalBg);

    // The hover and checked brushes apply to their own states only.
    button.setHoverBgBrush(QBrush(QColor(255, 0, 0)));
    button.setCheckBgBrush(QBrush(QColor(0, 255, 0)));
    // Neither hovered nor checked yet, so neither new brush shows.
    QCOMPARE(at(paint(button), 2, 2), normalBg);
    hover(button, true);
    QCOMPARE(at(paint(button), 2, 2), QColor(255, 0, 0));
    button.setCheckable(true);
    button.setChecked(true);
    // Still hovered but now checked, the check brush wins, as in the colour rows.
    QCOMPARE(at(paint(button), 2, 2), QColor(0, 255, 0));
}

void TestNavButton::lineOnlyWhileChecked_data()
{
    QTest::addColumn<NavButton::LinePosition>("position");
    QTest::addColumn<QPoint>("edge"); // on the line, inside the 4 px strip
    QTest::addColumn<QPoint>("stripInside"); // last strip pixel, beyond the line's reach
    QTest::addColumn<QPoint>("faceStart"); // first pixel of the painted face

    // For the left row, x 0 is on the line, x 3 is the last of the four strip pixels and x 4 is
    // the first face pixel; the other rows mirror this, for example right uses 199, 196 and 195.
    QTest::newRow("left") << NavButton::LinePosition_Left << QPoint(0, H / 2) << QPoint(3, H / 2)
                          << QPoint(4, H / 2);
    QTest::newRow("right") << NavButton::LinePosition_Right << QPoint(W - 1, H / 2) << QPoint(W - 4, H / 2)
                           << QPoint(W - 5, H / 2);
    QTest::newRow("top") << NavButton::LinePosition_Top << QPoint(W / 2, 0) << QPoint(W / 2, 3)
                         << QPoint(W / 2, 4);
    QTest::newRow("bottom") << NavButton::LinePosition_Bottom << QPoint(W / 2, H - 1) << QPoint(W / 2, H - 4)
                            << QPoint(W / 2, H - 5);
}

void TestNavButton::lineOnlyWhileChecked()
{
    QFETCH(NavButton::LinePosition, position);
    QFETCH(QPoint, edge);
    QFETCH(QPoint, stripInside);
    QFETCH(QPoint, faceStart);

    NavButton button;
    prepare(button);
    // Empty text, so no glyph pixel lands on a checked point.
    button.setText(QString());
    button.setCheckable(true);
    button.setShowLine(true);
    button.setLineSpace(4);
    button.setLinePosition(position);

    QImage image = paint(button);
    // Unchecked, there is no line, so both strip pixels keep the transparent fill.
    QCOMPARE(at(image, edge.x(), edge.y()), transparent);
    QCOMPARE(at(image, stripInside.x(), stripInside.y()), transparent);
    QCOMPARE(at(image, faceStart.x(), faceStart.y()), normalBg);

    button.setChecked(true);
    image = paint(button);
    // A 5 px line centred on the edge covers the two outermost pixels fully.
    QCOMPARE(at(image, edge.x(), edge.y()), lineColor);
    // The line stops short of the strip's inner pixel, which stays transparent while the face
    // takes the checked colour.
    QCOMPARE(at(image, stripInside.x(), stripInside.y()), transparent);
    QCOMPARE(at(image, faceStart.x(), faceStart.y()), checkBg);

    button.setChecked(false);
    // Unchecking takes the line away again.
    QCOMPARE(at(paint(button), edge.x(), edge.y()), transparent);
}

void TestNavButton::triangleOnHoverAndChecked_data()
{
    QTest::addColumn<NavButton::TrianglePosition>("position");
    QTest::addColumn<QPoint>("base"); // on the named edge, middle of the base
    QTest::addColumn<QPoint>("outside"); // same edge, beyond the base's half length 5

    QTest::newRow("left") << NavButton::TrianglePosition_Left << QPoint(0, H / 2) << QPoint(0, H / 2 - 8);
    QTest::newRow("right") << NavButton::TrianglePosition_Right << QPoint(W - 1, H / 2)
                           << QPoint(W - 1, H / 2 + 8);
    QTest::newRow("top") << NavButton::TrianglePosition_Top << QPoint(W / 2, 0) << QPoint(W / 2 + 8, 0);
    QTest::newRow("bottom") << NavButton::TrianglePosition_Bottom << QPoint(W / 2, H - 1)
                            << QPoint(W / 2 - 8, H - 1);
}

void TestNavButton::triangleOnHoverAndChecked()
{
    QFETCH(NavButton::TrianglePosition, position);
    QFETCH(QPoint, base);
    QFETCH(QPoint, outside);
    const QColor red(255, 0, 0);

    NavButton button;
    prepare(button);
    button.setText(QString());
    button.setShowTriangle(true);
    button.setTriangleColor(red);
    button.setTrianglePosition(position);
    // No triangle while the button is neither hovered nor checked.
    QCOMPARE(at(paint(button), base.x(), base.y()), normalBg);

    hover(button, true);
    QImage image = paint(button);
    QCOMPARE(at(image, base.x(), base.y()), red);
    // Past the base, the hover face shows instead of the triangle.
    QCOMPARE(at(image, outside.x(), outside.y()), hoverBg);

    hover(button, false);
    QCOMPARE(at(paint(button), base.x(), base.y()), normalBg);

    // Checked without hover also draws the triangle, this time on the checked face.
    button.setCheckable(true);
    button.setChecked(true);
    image = paint(button);
    QCOMPARE(at(image, base.x(), base.y()), red);
    QCOMPARE(at(image, outside.x(), outside.y()), checkBg);
}

void TestNavButton::iconPlacedAsIfItFilledItsBox_data()
{
    QTest::addColumn<NavButton::IconPosition>("position");
    QTest::addColumn<int>("space");
    QTest::addColumn<QSize>("pixmapSize");
    QTest::addColumn<QRect>("expected");

    // A 40x20 picture in the 16x16 box becomes 16x8, a 10x40 one 4x16; the top-left
    // corner is that of the full box, so the picture is not centred inside it.
    QTest::newRow("left, wide") << NavButton::IconPosition_Left << 3 << QSize(40, 20) << QRect(3, 22, 16, 8);
    // The expected boxes put the right icon at x 170 = 200 - 30, the bottom one at y 30 = 60 - 30
    // and the mid one with space 10 at x 82 = 92 - 10; 92 = (200 - 16) / 2 and 22 = (60 - 16) / 2
    // centre the 16 px box.
    QTest::newRow("right, wide") << NavButton::IconPosition_Right << 30 << QSize(40, 20)
                                 << QRect(170, 22, 16, 8);
    QTest::newRow("top, tall") << NavButton::IconPosition_Top << 4 << QSize(10, 40) << QRect(92, 4, 4, 16);
    QTest::newRow("bottom, wide") << NavButton::IconPosition_Bottom << 30 << QSize(40, 20)
                                  << QRect(92, 30, 16, 8);
    QTest::newRow("mid, tall") << NavButton::IconPosition_mid << 10 << QSize(10, 40) << QRect(82, 22, 4, 16);
    QTest::newRow("mid, square") << NavButton::IconPosition_mid << 0 << QSize(32, 32)
                                 << QRect(92, 22, 16, 16);
}

void TestNavButton::iconPlacedAsIfItFilledItsBox()
{
    QFETCH(NavButton::IconPosition, position);
    QFETCH(int, space);
    QFETCH(QSize, pixmapSize);
    QFETCH(QRect, expected);
    const QColor blue(0, 0, 255);

    NavButton button;
    prepare(button);
    button.setText(QString());
    button.setIconNormal(solid(pixmapSize.width(), pixmapSize.height(), blue));
    button.setIconAlign(position);
    button.setIconSpace(space);
    // The pixmap alone draws nothing until showIcon is set.
    QVERIFY(boxOfColor(paint(button), blue).isEmpty());

    button.setShowIcon(true);
    QCOMPARE(boxOfColor(paint(button), blue), expected);
}

void TestNavButton::iconFollowsState()
{
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    NavButton button;
    prepare(button);
    button.setText(QString());
    button.setShowIcon(true);
    button.setIconNormal(solid(16, 16, blue));
    button.setIconCheck(solid(16, 16, red));
    const QRect box(92, 22, 16, 16);

    QCOMPARE(boxOfColor(paint(button), blue), box);
    // No hover picture: nothing is drawn on hover rather than the normal one.
    hover(button, true);
    QVERIFY(boxOfColor(paint(button), blue).isEmpty());
    button.setCheckable(true);
    button.setChecked(true);
    const QImage image = paint(button);
    // Checked shows only the check picture, in the same 16 x 16 box.
    QCOMPARE(boxOfColor(image, red), box);
    QVERIFY(boxOfColor(image, blue).isEmpty());
}

void TestNavButton::centredAlignmentsIgnorePaddings_data()
{
    QTest::addColumn<int>("align");
    // Rows 5 to 12 are the TextAlign_Center_* values listed in enumerationValues_data.
    for (int align = 5; align <= 12; ++align)
        QTest::newRow(qPrintable(QString::number(align))) << align;
}

void TestNavButton::centredAlignmentsIgnorePaddings()
{
    QFETCH(int, align);

    NavButton reference;
    prepare(reference);
    reference.setPadding(0);
    reference.setTextAlign(NavButton::TextAlign_Center);

    NavButton button;
    prepare(button);
    // Left and right paddings of 40 and 20 would shift text that honoured them, so pixel equality
    // with the centred, unpadded reference shows they are ignored.
    button.setPadding(40, 0, 20, 0);
    button.setTextAlign(static_cast<NavButton::TextAlign>(align));

    const QImage expected = paint(reference);
    const QImage actual = paint(button);
    // This keeps two empty images from passing as equal.
    QVERIFY(!inkBox(expected, normalBg).isEmpty());
    QCOMPARE(actual, expected);
}

void TestNavButton::textOffsetsMoveTheCentre_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QPoint>("shift");

    // In these rows the expected shift is 1.5 times the offsets: left 30 gives -45, top 10 gives
    // -15, bottom 10 gives +15, and equal top and bottom offsets cancel.
    QTest::newRow("statistics buttons: left 30, top 10") << 30 << 10 << 0 << QPoint(-45, -15);
    QTest::newRow("icon-above-text buttons: bottom 10") << 0 << 0 << 10 << QPoint(0, 15);
    QTest::newRow("top and bottom cancel") << 0 << 8 << 8 << QPoint(0, 0);
}

void TestNavButton::textOffsetsMoveTheCentre()
{
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QPoint, shift);

    NavButton button;
    prepare(button);
    button.setTextAlign(NavButton::TextAlign_Center_Left_up);
    // The shift is measured against the same button painted before the offsets are set.
    const QRect before = inkBox(paint(button), normalBg);

    button.setTextOffsetLeft(left);
    button.setTextOffsetTop(top);
    button.setTextOffsetBottom(bottom);
    const QRect after = inkBox(paint(button), normalBg);

    // The ink keeps its size and only moves, within 1 pixel per axis of the expected shift.
    QCOMPARE(after.size(), before.size());
    const QPoint moved = after.topLeft() - before.topLeft();
    QVERIFY2(qAbs(moved.x() - shift.x()) <= 1 && qAbs(moved.y() - shift.y()) <= 1,
        qPrintable(QString("moved by %1,%2").arg(moved.x()).arg(moved.y())));
}

void TestNavButton::plainAlignmentsUsePaddings_data()
{
    QTest::addColumn<NavButton::TextAlign>("align");
    QTest::addColumn<int>("alignedEdge"); // box edge the ink should hug

    // Paddings left 20, right 30: the text box runs from x 20 to W - 31 inclusive.
    QTest::newRow("left") << NavButton::TextAlign_Left << 20;
    // 200 - 30 = 170 is the first pixel of the right padding, so 169 = W - 31 is the last text
    // pixel.
    QTest::newRow("right") << NavButton::TextAlign_Right << W - 31;
}

void TestNavButton::elidedTextStaysOnOneLine_data()
{
    QTest::addColumn<NavButton::TextAlign>("align");
    QTest::addColumn<int>("textWidth"); // the box the text is drawn in
    // Paddings 10 and 30: 200 - 10 - 30 = 160 for the plain alignments; the centred ones
    // (5 to 12) draw across the whole 200 pixels.
    QTest::newRow("left, paddings") << NavButton::TextAlign_Left << 160;
    QTest::newRow("centre, paddings") << NavButton::TextAlign_Center << 160;
    QTest::newRow("centred, whole width") << NavButton::TextAlign_Center_up << 200;
}

// "Chromium-nickel-molybdenum steel" is wider than the button: wrapped it takes two
// lines; elided it takes one, drawn exactly like its elided form set as the text.
void TestNavButton::elidedTextStaysOnOneLine()
{
    QFETCH(NavButton::TextAlign, align);
    QFETCH(int, textWidth);
    const QString name = QStringLiteral("Chromium-nickel-molybdenum steel");
    const QFontMetrics metrics(fixedFont());
    // The name must not fit in 200 pixels, or wrapping and eliding would look the same.
    QVERIFY(metrics.horizontalAdvance(name) > W);

    // Each call builds a fresh button with paddings of 10 left and 30 right, which the textWidth
    // column is worked out from.
    const auto button = [&](const QString &text, Qt::TextElideMode mode) {
        auto b = std::make_unique<NavButton>();
        prepare(*b);
        b->setTextAlign(align);
        b->setPadding(10, 30, 5, 5);
        b->setText(text);
        b->setElideMode(mode);
        return b;
    };
    const auto wrapped = button(name, Qt::ElideNone);
    const auto elided = button(name, Qt::ElideRight);
    QCOMPARE(elided->getElideMode(), Qt::ElideRight);
    const QImage elidedImage = paint(*elided);

    // Wrapped ink is taller than one font line, while elided ink fits in one.
    QVERIFY(inkBox(paint(*wrapped), normalBg).height() > metrics.height());
    QVERIFY(inkBox(elidedImage, normalBg).height() <= metrics.height());
    // The same text elided to the same width with the same metrics must give exactly the pixels of
    // the elided button, ending in the horizontal ellipsis U+2026.
    const QString shortened = metrics.elidedText(name, Qt::ElideRight, textWidth);
    QVERIFY(shortened.endsWith(QChar(0x2026)));
    QCOMPARE(elidedImage, paint(*button(shortened, Qt::ElideNone)));
    // A text that fits is drawn as it is.
    QCOMPARE(paint(*button(QStringLiteral("Steel"), Qt::ElideRight)),
        paint(*button(QStringLiteral("Steel"), Qt::ElideNone)));

    // The whole name shows in the tool tip of the elided button only.
    for (NavButton *shown : { wrapped.get(), elided.get() }) {
        // Shown and exposed, so the tool-tip event goes to a visible widget at a point inside it.
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), shown->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(shown, &help);
        QCOMPARE(QToolTip::text(), shown == elided.get() ? name : QString());
        // Hidden, then awaited until gone, so the next button's check starts with no tip showing.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
}

void TestNavButton::plainAlignmentsUsePaddings()
{
    QFETCH(NavButton::TextAlign, align);
    QFETCH(int, alignedEdge);

    NavButton button;
    prepare(button);
    button.setTextAlign(align);
    button.setPadding(20, 30, 5, 5);
    const QRect ink = inkBox(paint(button), normalBg);
    QVERIFY(!ink.isEmpty());
    // All ink stays within the text box from x 20 to 169.
    QVERIFY(ink.left() >= 20 && ink.right() <= W - 31);
    // Within a glyph's side bearing of the aligned edge.
    const int inkEdge = align == NavButton::TextAlign_Left ? ink.left() : ink.right();
    QVERIFY2(qAbs(inkEdge - alignedEdge) <= 3, qPrintable(QString::number(inkEdge)));
    // The equal top and bottom paddings of 5 keep the text centred vertically within 3 pixels.
    QVERIFY(qAbs(ink.center().y() - H / 2) <= 3);
}

void TestNavButton::hoverOnlyWhenEnabledOptIn()
{
    NavButton button;
    prepare(button);
    button.setShowTriangle(true);
    // Disabled and hovered: by default the hover face still shows.
    button.setEnabled(false);
    hover(button, true);
    // Default: the plain look follows the mouse whether enabled or not.
    QCOMPARE(at(paint(button), 2, 2), hoverBg);

    // With the opt-in, the disabled button draws the normal face, no triangle at the right edge
    // and grey text.
    button.setHoverOnlyWhenEnabled(true);
    QImage image = paint(button);
    QCOMPARE(at(image, 2, 2), normalBg);
    QCOMPARE(at(image, W - 1, H / 2), normalBg);
    QVERIFY(hasColorIn(image, inkBox(image, normalBg), QColor(100, 100, 100), 12));

    button.setEnabled(true);
    image = paint(button);
    QCOMPARE(at(image, 2, 2), hoverBg);
    // Enabled again, the hover face returns, and the right edge shows the triangle in white
    // (255,255,255), the default triangleColor in propertyRoundTrip_data.
    QCOMPARE(at(image, W - 1, H / 2), QColor(255, 255, 255));
}

void TestNavButton::enumerationValues_data()
{
    QTest::addColumn<QByteArray>("enumeration");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("value");

    // The plain four values are powers of two (1, 2, 32, 64), and the centred ones count from 4 to
    // 12.
    const QList<QPair<QByteArray, int>> textAlign = {
        { "TextAlign_Left", 1 },
        { "TextAlign_Right", 2 },
        { "TextAlign_Top", 32 },
        { "TextAlign_Bottom", 64 },
        { "TextAlign_Center", 4 },
        { "TextAlign_Center_Left", 5 },
        { "TextAlign_Center_right", 6 },
        { "TextAlign_Center_up", 7 },
        { "TextAlign_Center_down", 8 },
        { "TextAlign_Center_Left_up", 9 },
        { "TextAlign_Center_Left_down", 10 },
        { "TextAlign_Center_right_up", 11 },
        { "TextAlign_Center_right_down", 12 },
    };
    for (const auto &entry : textAlign)
        QTest::newRow(entry.first.constData()) << QByteArray("TextAlign") << entry.first << entry.second;
    const QList<QByteArray> sides = { "Left", "Right", "Top", "Bottom" };
    // All three position enumerations number their sides in this order (Left 0, Right 1, Top 2,
    // Bottom 3), which gives 12 rows such as TrianglePosition_Top = 2.
    for (int i = 0; i < sides.size(); ++i) {
        for (const QByteArray enumeration : { "TrianglePosition", "IconPosition", "LinePosition" }) {
            const QByteArray key = enumeration + '_' + sides[i];
            QTest::newRow(key.constData()) << enumeration << key << i;
        }
    }
    // IconPosition has one more key after the four sides.
    QTest::newRow("IconPosition_mid") << QByteArray("IconPosition") << QByteArray("IconPosition_mid") << 4;
}

void TestNavButton::enumerationValues()
{
    QFETCH(QByteArray, enumeration);
    QFETCH(QByteArray, key);
    QFETCH(int, value);

    const QMetaObject &mo = NavButton::staticMetaObject;
    // An enumeration not registered with the meta-object gives -1 and fails here.
    const int index = mo.indexOfEnumerator(enumeration.constData());
    QVERIFY(index >= 0);
    bool ok = false;
    // ok tells an unknown key apart from a real value.
    QCOMPARE(mo.enumerator(index).keyToValue(key.constData(), &ok), value);
    QVERIFY(ok);
}

void TestNavButton::propertiesInOrder()
{
    const QStringList expected = { "paddingLeft", "paddingRight", "paddingTop", "paddingBottom", "textAlign",
        "showTriangle", "triangleLen", "trianglePosition", "triangleColor", "showIcon", "iconSpace",
        "iconSize", "iconNormal", "iconHover", "iconCheck", "showLine", "lineSpace", "lineWidth",
        "linePosition", "lineColor", "normalBgColor", "hoverBgColor", "checkBgColor", "normalTextColor",
        "hoverTextColor", "checkTextColor" };
    const QMetaObject &mo = NavButton::staticMetaObject;
    QStringList actual;
    // Starting at propertyOffset skips inherited properties, so only NavButton's own are listed,
    // in declaration order, and each must be readable and writable.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty property = mo.property(i);
        QVERIFY(property.isReadable() && property.isWritable());
        actual << QString::fromLatin1(property.name());
    }
    QCOMPARE(actual, expected);
}

void TestNavButton::propertyRoundTrip_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QVariant>("changed");

    // Each row pairs a property with its expected default and a different value, in the order
    // propertiesInOrder checks.
    auto row = [](const char *name, const QVariant &initial, const QVariant &changed) {
        QTest::newRow(name) << QByteArray(name) << initial << changed;
    };
    row("paddingLeft", 5, 11);
    row("paddingRight", 5, 12);
    row("paddingTop", 5, 13);
    row("paddingBottom", 5, 14);
    row("textAlign", QVariant::fromValue(NavButton::TextAlign_Center),
        QVariant::fromValue(NavButton::TextAlign_Center_right_up));
    row("showTriangle", false, true);
    row("triangleLen", 5, 9);
    row("trianglePosition", QVariant::fromValue(NavButton::TrianglePosition_Right),
        QVariant::fromValue(NavButton::TrianglePosition_Bottom));
    row("triangleColor", QColor(255, 255, 255), QColor(1, 2, 3));
    row("showIcon", false, true);
    row("iconSpace", 0, 6);
    row("iconSize", QSize(16, 16), QSize(24, 20));
    // The pixmap defaults are null pictures; the changed ones are small solid pictures that
    // sameValue compares pixel by pixel.
    row("iconNormal", QPixmap(), solid(3, 2, Qt::red));
    row("iconHover", QPixmap(), solid(4, 2, Qt::green));
    row("iconCheck", QPixmap(), solid(5, 2, Qt::blue));
    row("showLine", false, true);
    row("lineSpace", 0, 3);
    row("lineWidth", 5, 2);
    row("linePosition", QVariant::fromValue(NavButton::LinePosition_Left),
        QVariant::fromValue(NavButton::LinePosition_Top));
    row("lineColor", QColor(0, 187, 158), QColor(4, 5, 6));
    row("normalBgColor", QColor(230, 230, 230), QColor(7, 8, 9));
    row("hoverBgColor", QColor(130, 130, 130), QColor(10, 11, 12));
    row("checkBgColor", QColor(80, 80, 80), QColor(13, 14, 15));
    row("normalTextColor", QColor(100, 100, 100), QColor(0, 0, 0));
    row("hoverTextColor", QColor(255, 255, 255), QColor(16, 17, 18));
    row("checkTextColor", QColor(255, 255, 255), QColor(19, 20, 21));
}

void TestNavButton::propertyRoundTrip()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, initial);
    QFETCH(QVariant, changed);

    NavButton button;
    // The button is never shown, because only stored values are read.
    QVERIFY2(sameValue(button.property(property.constData()), initial), "default");

    // Written through the setter slot of the property's name...
    const QMetaMethod setter = ownSetter(button.metaObject(), setterName(property));
    QVERIFY(setter.isValid());
    QVERIFY(invokeWith(&button, setter, changed));
    QVERIFY2(sameValue(button.property(property.constData()), changed), "after setter slot");

    // ...and through the property system.
    QVERIFY(button.setProperty(property.constData(), initial));
    QVERIFY2(sameValue(button.property(property.constData()), initial), "after setProperty");
}

void TestNavButton::repaintRules_data()
{
    // The same rows; repaintRules reads only property and changed.
    propertyRoundTrip_data();
}

void TestNavButton::repaintRules()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, changed);
    // Pixmap setters must repaint even when given the value already held, and every other setter
    // must not.
    const bool alwaysRepaints = changed.userType() == QMetaType::QPixmap;

    NavButton button;
    button.resize(W, H);
    button.show();
    // The button is exposed before counting starts, so its first paints are not taken for ones a
    // setter caused.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    PaintCounter counter;
    button.installEventFilter(&counter);
    // This lets pending paints pass before the counter is reset below.
    QTest::qWait(50);

    const QMetaMethod setter = ownSetter(button.metaObject(), setterName(property));
    counter.count = 0;
    // Writes back the current value, which for non-pixmap properties must bring no paint within 50
    // ms.
    QVERIFY(invokeWith(&button, setter, button.property(property.constData())));
    if (alwaysRepaints) {
        QTRY_VERIFY(counter.count > 0);
    } else {
        QTest::qWait(50);
        QCOMPARE(counter.count, 0);
    }

    counter.count = 0;
    // A different value must bring at least one paint; QTRY_VERIFY waits for it.
    QVERIFY(invokeWith(&button, setter, changed));
    QTRY_VERIFY(counter.count > 0);
}

void TestNavButton::paddingAndBrushRepaint()
{
    NavButton button;
    button.resize(W, H);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    PaintCounter counter;
    button.installEventFilter(&counter);
    QTest::qWait(50);

    // setPadding, in both forms, must repaint on every call, even with the same values.
    const std::function<void()> always[] = {
        [&] { button.setPadding(5); },
        [&] { button.setPadding(5, 5, 5, 5); },
    };
    for (const auto &action : always) {
        counter.count = 0;
        action();
        QTRY_VERIFY(counter.count > 0);
    }

    // None of these calls may bring a paint event; they run together and are checked once after 50
    // ms.
    const std::function<void()> unchanged[] = {
        [&] { button.setNormalBgBrush(QBrush(Qt::NoBrush)); },
        [&] { button.setHoverBgBrush(QBrush(Qt::NoBrush)); },
        [&] { button.setCheckBgBrush(QBrush(Qt::NoBrush)); },
        [&] { button.setIconAlign(NavButton::IconPosition_mid); },
        [&] { button.setTextOffsetLeft(30); },
    };
    counter.count = 0;
    for (const auto &action : unchanged)
        action();
    QTest::qWait(50);
    QCOMPARE(counter.count, 0);

    // Each changed brush or icon alignment must bring a paint of its own.
    const std::function<void()> changedValues[] = {
        [&] { button.setNormalBgBrush(QBrush(Qt::red)); },
        [&] { button.setHoverBgBrush(QBrush(Qt::red)); },
        [&] { button.setCheckBgBrush(QBrush(Qt::red)); },
        [&] { button.setIconAlign(NavButton::IconPosition_Top); },
    };
    for (const auto &action : changedValues) {
        counter.count = 0;
        action();
        QTRY_VERIFY(counter.count > 0);
    }
}

// Creates the application the widgets need and runs every private slot in order.
QTEST_MAIN(TestNavButton)
#include "tst_navbutton.moc"
