/*
 * Before each show, moves the menu right by the live anchor's width.
 */
#include "popupmenu.h"

PopupMenu::PopupMenu(QWidget *anchor, QWidget *parent)
    : QMenu(parent)
    , m_anchor(anchor)
{ }

void PopupMenu::showEvent(QShowEvent *event)
{
    if (m_anchor)
        move(x() + m_anchor->width(), y());
    QMenu::showEvent(event);
}
