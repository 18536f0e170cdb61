#pragma once

#include "prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

// A Prompt for tests: records every box and dialog the code opens and answers
// from queues filled by the test (no answer queued: NoButton / empty path,
// i.e. the user cancelled). Installed for its lifetime.
class ScriptedPrompt : public Prompt
{
public:
    enum Kind { Information, Question, Warning, SaveFile, OpenFile, Directory };
    struct Shown
    {
        Kind kind;
        QString title; // caption for file dialogs
        QString text; // filter for file dialogs, empty for a directory
    };

    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    QList<Shown> shown;
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> paths;

    QMessageBox::StandardButton information(QWidget *, const QString &title, const QString &text,
        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return box(Information, title, text);
    }
    QMessageBox::StandardButton question(QWidget *, const QString &title, const QString &text,
        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return box(Question, title, text);
    }
    QMessageBox::StandardButton warning(QWidget *, const QString &title, const QString &text,
        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return box(Warning, title, text);
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &, const QString &filter,
        QString *, QFileDialog::Options) override
    {
        return dialog(SaveFile, caption, filter);
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &, const QString &filter,
        QString *, QFileDialog::Options) override
    {
        return dialog(OpenFile, caption, filter);
    }
    QString getExistingDirectory(
        QWidget *, const QString &caption, const QString &, QFileDialog::Options) override
    {
        return dialog(Directory, caption, QString());
    }

private:
    QMessageBox::StandardButton box(Kind kind, const QString &title, const QString &text)
    {
        shown.append({ kind, title, text });
        return buttons.isEmpty() ? QMessageBox::NoButton : buttons.dequeue();
    }
    QString dialog(Kind kind, const QString &caption, const QString &filter)
    {
        shown.append({ kind, caption, filter });
        return paths.isEmpty() ? QString() : paths.dequeue();
    }
};
