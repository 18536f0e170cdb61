#pragma once

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

// Draws the archive tree's names. A name that ends with the mark of an
// incomplete download (in this language or the other: files travel) keeps
// the mark in view however narrow the tree is: the name before it is
// shortened instead of the end.
class TreeNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TreeNameDelegate(QObject *parent = nullptr);

    // The text drawn for the item in `option` (its rect, font and widget set).
    QString textShown(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QStringList m_marks;
};
