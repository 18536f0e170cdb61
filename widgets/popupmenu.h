#pragma once

#include <QMenu>
#include <QPointer>

// A menu that opens beside the widget it belongs to instead of over it.
class PopupMenu : public QMenu
{
    Q_OBJECT

public:
    PopupMenu(QWidget *anchor, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Not owned; guarded because the anchor may be destroyed before the menu.
    QPointer<QWidget> m_anchor;
};
