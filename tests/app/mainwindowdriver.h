#pragma once

// Drives a MainWindow the way a user does: through its named widgets, its
// menus and its modal dialogs.

#include "mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace driver {

template <typename T> T *widget(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget named %s", name);
    return found;
}

inline void click(const QWidget &window, const char *buttonName)
{
    widget<QAbstractButton>(window, buttonName)->click();
}

inline QTreeWidget *tree(const QWidget &window)
{
    return widget<QTreeWidget>(window, "treeWidget");
}

// The tree as text: "archive[child,child]" per top-level item, "|" between them.
inline QString treeText(const QWidget &window)
{
    QStringList archives;
    QTreeWidget *treeWidget = tree(window);
    for (int a = 0; a < treeWidget->topLevelItemCount(); ++a) {
        QTreeWidgetItem *archive = treeWidget->topLevelItem(a);
        QStringList children;
        for (int m = 0; m < archive->childCount(); ++m)
            children << archive->child(m)->text(0);
        archives << archive->text(0) + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return archives.join(QLatin1Char('|'));
}

// The selected tree item's position, "a" or "a/m", or "" when none is selected.
inline QString selectedPosition(const QWidget &window)
{
    QTreeWidget *treeWidget = tree(window);
    QTreeWidgetItem *item = treeWidget->currentItem();
    if (!item || !item->isSelected())
        return QString();
    if (!item->parent())
        return QString::number(treeWidget->indexOfTopLevelItem(item));
    return QStringLiteral("%1/%2")
        .arg(treeWidget->indexOfTopLevelItem(item->parent()))
        .arg(item->parent()->indexOfChild(item));
}

inline void selectItem(const QWidget &window, int archiveIndex, int measurementIndex = -1)
{
    QTreeWidgetItem *item = tree(window)->topLevelItem(archiveIndex);
    if (item && measurementIndex >= 0)
        item = item->child(measurementIndex);
    QVERIFY(item);
    tree(window)->setCurrentItem(item);
}

inline void clearSelection(const QWidget &window)
{
    tree(window)->setCurrentItem(nullptr);
}

// Where the current measurement lies in the model: "a/m", "null", or
// "dangling" when the pointer is not one of the model's measurements.
inline QString currentPosition(const MainWindow &window)
{
    const Measurement_T *current = window.currentMeasurementData();
    if (!current)
        return QStringLiteral("null");
    const QList<Archive_T> &archives = window.archiveList();
    for (int a = 0; a < archives.size(); ++a) {
        for (int m = 0; m < archives[a].measurements.size(); ++m) {
            if (&archives[a].measurements[m] == current)
                return QStringLiteral("%1/%2").arg(a).arg(m);
        }
    }
    return QStringLiteral("dangling");
}

// Runs `answer` on the next modal dialog as soon as it is up (the caller then
// triggers what opens it). Gives up after two seconds so a test cannot hang.
inline void onNextDialog(std::function<void(QDialog *)> answer)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < 2000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog)
            answer(dialog);
    });
    timer->start();
}

// Types `text` into the dialog's line edit and clicks its button `buttonName`.
inline void fillAndClick(QDialog *dialog, const QString &text, const char *buttonName)
{
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit")))
        edit->setText(text);
    if (auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(buttonName)))
        button->click();
}

// A picture as the instrument sends it: BMP bytes of one colour.
inline QByteArray bmpBytes(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace driver
