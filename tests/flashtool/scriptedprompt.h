/*
 * Stands in for the application's message boxes and file dialogs, so that tests can run without a
 * user. While the object lives it is handed to setPrompt as the prompt, and on destruction nullptr
 * is passed instead. Every override appends a Call to calls before it answers. Boxes take their
 * answers from `answers`, and open dialogs take theirs from openFileAnswers. Save and directory
 * dialogs always answer with an empty string.
 */
#pragma once

#include "prompt.h"

#include <QList>
#include <QStringList>

// Answers every message box and file dialog at once and remembers what was asked. A box
// takes the next of `answers`, or else its default button.
class ScriptedPrompt : public Prompt
{
public:
    // dir and filter are filled only for open dialogs, and buttons and defaultButton only for
    // boxes.
    struct Call
    {
        QString kind;
        QWidget *parent = nullptr;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString dir;
        QString filter;
    };

    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    // Kept in the order asked, across every kind of call.
    QList<Call> calls;
    // Paths the open-file dialog returns in turn; a null QString is "cancelled".
    QStringList openFileAnswers;
    // Consumed front first by information, question and warning alike, so a script must list
    // answers in the order the boxes appear.
    QList<QMessageBox::StandardButton> answers;

    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return box("information", parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return box("question", parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return box("warning", parent, title, text, buttons, defaultButton);
    }
    // Records only the kind and returns a null string, the same value an open dialog uses for
    // "cancelled".
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString *,
        QFileDialog::Options) override
    {
        calls.append(call("save"));
        return {};
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *, QFileDialog::Options) override
    {
        // The caption is stored as the title.
        Call open = call("open", parent, caption);
        open.dir = dir;
        open.filter = filter;
        calls.append(open);
        return openFileAnswers.isEmpty() ? QString() : openFileAnswers.takeFirst();
    }
    QString getExistingDirectory(QWidget *, const QString &, const QString &, QFileDialog::Options) override
    {
        calls.append(call("directory"));
        return {};
    }

private:
    static Call call(const QString &kind, QWidget *parent = nullptr, const QString &title = QString(),
        const QString &text = QString())
    {
        Call made;
        made.kind = kind;
        made.parent = parent;
        made.title = title;
        made.text = text;
        return made;
    }

    // The choice goes from the next scripted answer, to the box's default, to Ok. For example, a
    // question offering Yes|No with default NoButton and no answers left returns Ok, even though
    // Ok is not one of its buttons.
    QMessageBox::StandardButton box(const QString &kind, QWidget *parent, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    {
        Call asked = call(kind, parent, title, text);
        asked.buttons = buttons;
        asked.defaultButton = defaultButton;
        calls.append(asked);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
};
