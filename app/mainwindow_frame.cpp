// The window's own frame: it has no system title bar, so it maximises and
// moves itself.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

// The toggle follows the window's real state: a window manager may refuse
// or undo a maximise, and a flag of its own would then disagree with it (and
// keep a normal window from being dragged).
void MainWindow::on_pushButton_maxwindow_clicked()
{
    if (fillsScreenMaximized()) {
        showNormal();
        return;
    }
    // Qt keeps the maximised state it asked for even when the window manager
    // (or the lack of one) never carried it out; asked again from the normal
    // state, the request reaches the window manager anew.
    if (isMaximized())
        showNormal();
    showMaximized();
}

// Maximised as the screen shows it: the state Qt reports is the one last
// asked for, which a window manager may not have carried out, so the window
// must also be as large as its screen's free area (or larger, when its
// minimum exceeds a small screen).
bool MainWindow::fillsScreenMaximized() const
{
    if (!isMaximized())
        return false;
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    const QSize free = screen->availableGeometry().size();
    const QSize size = frameGeometry().size();
    return size.width() >= free.width() && size.height() >= free.height();
}

// Pressing anywhere on the window's own surface (not on a control that takes
// the click) drags it; a maximised window stays where it is.
void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !fillsScreenMaximized()) {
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

// Everything below the title area scrolls when the screen is too small for
// it (a high scale factor on a small screen): the window fits the screen
// with its own title bar, and every control can still be reached.
void MainWindow::makeContentsScrollable()
{
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("widget_contents"));
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *part : { ui->widget_toolbar, ui->widget_settings, ui->widget_body }) {
        ui->verticalLayout->removeWidget(part);
        layout->addWidget(part, part == ui->widget_body ? 1 : 0);
    }
    contentsScrollArea = new QScrollArea;
    contentsScrollArea->setObjectName(QStringLiteral("scrollArea_contents"));
    contentsScrollArea->setFrameShape(QFrame::NoFrame);
    contentsScrollArea->setWidgetResizable(true);
    contentsScrollArea->setWidget(contents);
    contentsScrollArea->viewport()->setAutoFillBackground(false);
    contents->setAutoFillBackground(false);
    ui->verticalLayout->addWidget(contentsScrollArea, 1);
}

// The designer's size suits a large screen; on a laptop of 1366 x 768 (less
// its panels) the window starts as large as the screen leaves room for,
// centred on it, never smaller than its contents need.
void MainWindow::fitToScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize fitted = size().boundedTo(available.size()).expandedTo(minimumSize());
    resize(fitted);
    move(centredOn(available, fitted));
}

// The top left corner of a window of this size centred on the free area. QRect::center()
// rounds down, which put a window of the area's full height one pixel above it. A window
// larger than the area starts at its top left, so that its title bar stays on the screen.
QPoint MainWindow::centredOn(const QRect &available, const QSize &size)
{
    return available.topLeft()
        + QPoint(qMax(0, (available.width() - size.width()) / 2),
            qMax(0, (available.height() - size.height()) / 2));
}

// Without a system frame the window is not repainted after being restored
// from the task bar unless it counts as mapped.
void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}
