#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box and file dialog of the programs goes through prompt(), so
// that tests can answer them with a scripted Prompt instead of blocking on a
// modal dialog. The signatures are those of the QMessageBox and QFileDialog
// static functions.
class Prompt
{
public:
    virtual ~Prompt() = default;

    virtual QMessageBox::StandardButton information(QWidget *parent, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
        = 0;
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons
        = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
        = 0;
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
        = 0;

    // An information box with a second button, of the caller's text, that
    // does something; true when the user chose it. By default the question
    // goes through information() with QMessageBox::Open standing for that
    // button, so a Prompt that answers boxes answers this one too.
    virtual bool informationWithAction(
        QWidget *parent, const QString &title, const QString &text, const QString &actionText)
    {
        Q_UNUSED(actionText)
        return information(parent, title, text, QMessageBox::Ok | QMessageBox::Open, QMessageBox::Ok)
            == QMessageBox::Open;
    }

    // An information box whose one button reads `buttonText`: for a note in
    // another language than the running interface's, whose "OK" would be in
    // that one. By default it goes through information().
    virtual void informationWithButtonText(
        QWidget *parent, const QString &title, const QString &text, const QString &buttonText)
    {
        Q_UNUSED(buttonText)
        information(parent, title, text);
    }

    virtual QString getSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
        const QString &dir = QString(), const QString &filter = QString(), QString *selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options())
        = 0;
    virtual QString getOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
        const QString &dir = QString(), const QString &filter = QString(), QString *selectedFilter = nullptr,
        QFileDialog::Options options = QFileDialog::Options())
        = 0;
    virtual QString getExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
        const QString &dir = QString(), QFileDialog::Options options = QFileDialog::ShowDirsOnly)
        = 0;
};

// The Prompt in use: the one installed with setPrompt(), else the real dialogs.
Prompt &prompt();

// Installs a Prompt (not owned); nullptr goes back to the real dialogs.
void setPrompt(Prompt *replacement);
