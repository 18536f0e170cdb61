#pragma once

#include "prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

// A Prompt for tests: records every box and dialog the code opens and answers
// from queues filled by the test. With no button queued a box returns NoButton
// (the user closed it), or its default button (Ok if none) when
// unansweredTakesDefault is set, as pressing Enter does; with no path queued a
// file dialog returns an empty path (cancelled). Installed for its lifetime.
class ScriptedPrompt : public Prompt
{
public:
    enum Kind { Information, Question, Warning, SaveFile, OpenFile, Directory };
    struct Shown
    {
        Kind kind;
        QString title; // caption for file dialogs
        QString text; // filter for file dialogs, empty for a directory
        QWidget *parent = nullptr;
        QMessageBox::StandardButtons offered; // boxes
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // boxes
        QString dir; // file dialogs
    };

    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    QList<Shown> shown;
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> paths;
    bool unansweredTakesDefault = false;

    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons offered, QMessageBox::StandardButton defaultButton) override
    {
        return box({ Information, title, text, parent, offered, defaultButton, QString() });
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons offered, QMessageBox::StandardButton defaultButton) override
    {
        return box({ Question, title, text, parent, offered, defaultButton, QString() });
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons offered, QMessageBox::StandardButton defaultButton) override
    {
        return box({ Warning, title, text, parent, offered, defaultButton, QString() });
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *, QFileDialog::Options) override
    {
        return dialog({ SaveFile, caption, filter, parent, {}, QMessageBox::NoButton, dir });
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *, QFileDialog::Options) override
    {
        return dialog({ OpenFile, caption, filter, parent, {}, QMessageBox::NoButton, dir });
    }
    QString getExistingDirectory(
        QWidget *parent, const QString &caption, const QString &dir, QFileDialog::Options) override
    {
        return dialog({ Directory, caption, QString(), parent, {}, QMessageBox::NoButton, dir });
    }

private:
    QMessageBox::StandardButton box(const Shown &asked)
    {
        shown.append(asked);
        if (!buttons.isEmpty())
            return buttons.dequeue();
        if (!unansweredTakesDefault)
            return QMessageBox::NoButton;
        return asked.defaultButton != QMessageBox::NoButton ? asked.defaultButton : QMessageBox::Ok;
    }
    QString dialog(const Shown &asked)
    {
        shown.append(asked);
        return paths.isEmpty() ? QString() : paths.dequeue();
    }
};
