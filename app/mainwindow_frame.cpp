// The window's own frame: it has no system title bar, so it maximises and
// moves itself.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QMouseEvent>
#include <QShowEvent>

void MainWindow::on_pushButton_maxwindow_clicked()
{
    if (maximized)
        showNormal();
    else
        showMaximized();
    maximized = !maximized;
}

// Pressing anywhere on the window's own surface (not on a control that takes
// the click) drags it; a maximised window stays where it is.
void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !maximized) {
        dragging = true;
        dragPressPos = event->globalPos();
        dragWindowPos = frameGeometry().topLeft();
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        move(dragWindowPos + event->globalPos() - dragPressPos);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    QMainWindow::mouseReleaseEvent(event);
}

// Without a system frame the window is not repainted after being restored
// from the task bar unless it counts as mapped.
void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}
