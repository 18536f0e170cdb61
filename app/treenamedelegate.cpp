#include "treenamedelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>

TreeNameDelegate::TreeNameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    // The download names an incomplete archive with it (RecordDownload).
    , m_mark(QCoreApplication::translate("RecordDownload", "（不完整）"))
{ }

QString TreeNameDelegate::textShown(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    return shown.text;
}

void TreeNameDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_mark.isEmpty() || !option->text.endsWith(m_mark))
        return;
    const QWidget *widget = option->widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    // The style draws the text inside a margin on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QFontMetrics metrics(option->font);
    const int width = textRect.width() - 2 * margin;
    if (metrics.horizontalAdvance(option->text) <= width)
        return;
    const int room = width - metrics.horizontalAdvance(m_mark);
    const QString name = option->text.left(option->text.size() - m_mark.size());
    option->text = (room > 0 ? metrics.elidedText(name, Qt::ElideRight, room) : QString()) + m_mark;
}
