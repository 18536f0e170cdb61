/*
 * A test Prompt that opens real QMessageBox and QFileDialog windows and answers them from scripted
 * queues through a polling timer. Construction installs it as the program's prompt and destruction
 * removes it. Each box or file dialog records its text, counts itself open, takes its next
 * scripted answer, then runs its own exec loop until answerOnceReady's timer clicks, accepts or
 * rejects it. getExistingDirectory opens nothing: it only records its caption and returns an empty
 * path.
 */
#pragma once

#include "prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// Opens the real message boxes and file dialogs, as the program does, and
// answers each from its script once `answerWhen` holds, checked every 10 ms
// while the dialog stands (its own event loop runs meanwhile). After five
// seconds it answers all the same, and `answeredInTime` turns false.
class RealDialogPrompt : public Prompt
{
public:
    RealDialogPrompt() { setPrompt(this); }
    ~RealDialogPrompt() override { setPrompt(nullptr); }

    // One button is taken per box, in order. An empty queue answers Cancel, and a button the box
    // does not show makes it reject instead.
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> paths; // none: the dialog is cancelled
    QStringList texts; // of every box, the caption of every file dialog
    int mostOpenAtOnce = 0; // more than 1: a dialog opened over another
    std::function<bool()> answerWhen = [] { return true; };
    // Once an answer is forced by the five-second limit this stays false for the object's life.
    bool answeredInTime = true;

    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons shown, QMessageBox::StandardButton defaultButton) override
    {
        return box(QMessageBox::Information, parent, title, text, shown, defaultButton);
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons shown, QMessageBox::StandardButton defaultButton) override
    {
        return box(QMessageBox::Question, parent, title, text, shown, defaultButton);
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons shown, QMessageBox::StandardButton defaultButton) override
    {
        return box(QMessageBox::Warning, parent, title, text, shown, defaultButton);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *, QFileDialog::Options) override
    {
        return fileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *, QFileDialog::Options) override
    {
        return fileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen);
    }
    QString getExistingDirectory(
        QWidget *, const QString &caption, const QString &, QFileDialog::Options) override
    {
        texts << caption;
        return QString();
    }

private:
    struct OpenDialog
    {
        explicit OpenDialog(RealDialogPrompt *prompt)
            : prompt(prompt)
        {
            // Raises the open count and keeps its peak; the destructor lowers it when box or
            // fileDialog returns.
            prompt->mostOpenAtOnce = qMax(prompt->mostOpenAtOnce, ++prompt->open);
        }
        ~OpenDialog() { --prompt->open; }
        RealDialogPrompt *prompt;
    };

    QMessageBox::StandardButton box(QMessageBox::Icon icon, QWidget *parent, const QString &title,
        const QString &text, QMessageBox::StandardButtons shown, QMessageBox::StandardButton defaultButton)
    {
        texts << text;
        // Lives until box returns, so a dialog opened while this one's exec runs counts as open on
        // top of it.
        const OpenDialog counted(this);
        QMessageBox box(icon, title, text, shown, parent);
        box.setDefaultButton(defaultButton);
        const QMessageBox::StandardButton answer
            = buttons.isEmpty() ? QMessageBox::Cancel : buttons.dequeue();
        QTimer timer;
        answerOnceReady(&timer, &box, [&box, answer] {
            if (QAbstractButton *button = box.button(answer))
                button->click();
            else
                box.reject();
        });
        box.exec();
        // Maps whichever button was clicked back to its standard value.
        return box.standardButton(box.clickedButton());
    }

    QString fileDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
        QFileDialog::AcceptMode mode)
    {
        texts << caption;
        const OpenDialog counted(this);
        QFileDialog dialog(parent, caption, dir, filter);
        // Qt's widget dialog rather than a native one, so it is the QWidget the timer compares
        // with activeModalWidget. With no overwrite confirmation a save never opens a second box.
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(mode);
        // An empty queue or an empty entry makes the dialog cancel.
        const QString path = paths.isEmpty() ? QString() : paths.dequeue();
        // Chosen before the dialog shows: a file name edit with the focus keeps its text.
        if (!path.isEmpty()) {
            dialog.setDirectory(QFileInfo(path).absolutePath());
            dialog.selectFile(QFileInfo(path).fileName());
        }
        QTimer timer;
        answerOnceReady(&timer, &dialog, [&dialog, path] {
            if (path.isEmpty())
                dialog.reject();
            else
                static_cast<QDialog &>(dialog).accept(); // as the dialog's own button does
        });
        // The accepted result is the file selected before showing; value(0) yields an empty string
        // if nothing is selected.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }

    int open = 0;

    // The timer is the caller's local, so it is destroyed, and stops firing, when box or
    // fileDialog returns. The lambda captures it and the dialog by pointer, both valid that long.
    void answerOnceReady(QTimer *timer, QWidget *dialog, const std::function<void()> &answer)
    {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [=] {
            // Skips ticks until this dialog is the active modal one, so an answer never lands on a
            // dialog opened over it or before it shows.
            if (QApplication::activeModalWidget() != dialog)
                return;
            const bool ready = answerWhen();
            // Example: if answerWhen is still false at 3000 ms, polling goes on; at 5000 ms the
            // answer is given anyway and answeredInTime becomes false.
            if (!ready && clock->elapsed() < 5000)
                return;
            answeredInTime = answeredInTime && ready;
            // Stopped before answering, so each dialog is answered only once.
            timer->stop();
            answer();
        });
        timer->start();
    }
};
