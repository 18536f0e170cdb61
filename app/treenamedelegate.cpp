/*
 * Overrides initStyleOption so that a name ending in the incomplete-download mark is shortened
 * before the mark when it does not fit. textShown runs the same step on a copy of the option to
 * report the text that will be drawn.
 */
#include "treenamedelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>

TreeNameDelegate::TreeNameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    // The download names an incomplete archive with it (RecordDownload).
    , m_marks { QCoreApplication::translate("RecordDownload", "（不完整）"), QStringLiteral("（不完整）") }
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
    QString mark;
    // An empty candidate is skipped because every text ends with the empty string.
    for (const QString &candidate : m_marks) {
        if (!candidate.isEmpty() && option->text.endsWith(candidate))
            mark = candidate;
    }
    if (mark.isEmpty())
        return;
    const QWidget *widget = option->widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    // The style draws the text inside a margin on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QFontMetrics metrics(option->font);
    const int width = textRect.width() - 2 * margin;
    // Text that fits inside the margins is left whole, mark included.
    if (metrics.horizontalAdvance(option->text) <= width)
        return;
    const int room = width - metrics.horizontalAdvance(mark);
    const QString name = option->text.left(option->text.size() - mark.size());
    // For example, 100 pixels of room and a 40-pixel mark leave 60 pixels for the elided name;
    // when the mark alone fills the width, only the mark is drawn.
    option->text = (room > 0 ? metrics.elidedText(name, Qt::ElideRight, room) : QString()) + mark;
}
