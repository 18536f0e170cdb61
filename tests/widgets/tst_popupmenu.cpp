/*
 * Checks where PopupMenu opens. With an anchor, it opens at the requested point moved right by the
 * anchor's width, and it lands in the same place every time it is shown. Once the anchor is
 * deleted, it opens exactly at the requested point. Each test pops the menu up inside a real,
 * shown window.
 */
#include "popupmenu.h"

#include <QtTest>

class TestPopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void opensBesideItsAnchor_data();
    void opensBesideItsAnchor();
    void survivesItsAnchor();
};

void TestPopupMenu::opensBesideItsAnchor_data()
{
    QTest::addColumn<int>("anchorWidth");
    QTest::addColumn<QPoint>("requested");
    QTest::addColumn<QPoint>("expected");

    // Only x moves, by the width: 40 + 100 = 140, while y stays 50; in the next row 10 + 37 = 47.
    QTest::newRow("100 wide") << 100 << QPoint(40, 50) << QPoint(140, 50);
    QTest::newRow("37 wide") << 37 << QPoint(10, 120) << QPoint(47, 120);
}

void TestPopupMenu::opensBesideItsAnchor()
{
    QFETCH(int, anchorWidth);
    QFETCH(QPoint, requested);
    QFETCH(QPoint, expected);

    QWidget window;
    QWidget anchor(&window);
    anchor.resize(anchorWidth, 30);
    window.show();
    // The window must be exposed before the menu pops up, so the anchor has been laid out on
    // screen when the menu is placed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    PopupMenu menu(&anchor, &window);
    menu.addAction(QStringLiteral("HRC"));
    menu.addAction(QStringLiteral("HB"));
    menu.popup(requested);
    // QTRY_VERIFY polls, so a menu that becomes visible a little after popup() still passes.
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), expected);

    // Every opening moves it beside the anchor once, not cumulatively.
    menu.hide();
    menu.popup(requested);
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), expected);
}

void TestPopupMenu::survivesItsAnchor()
{
    QWidget window;
    auto *anchor = new QWidget(&window);
    anchor->resize(80, 30);
    PopupMenu menu(anchor, &window);
    menu.addAction(QStringLiteral("HV"));
    // The anchor is deleted before the first popup, so the menu must cope with a null anchor; the
    // expected position is then the requested point, unchanged.
    delete anchor;

    menu.popup(QPoint(30, 40));
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.pos(), QPoint(30, 40));
}

QTEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
