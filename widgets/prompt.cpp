/*
 * Supplies the default Prompt and the global switch between it and an installed replacement. The
 * default forwards each call to the matching QMessageBox or QFileDialog static function, or builds
 * a modal box itself. prompt() returns the installed Prompt while one is set, else the file-local
 * DialogPrompt. setPrompt() only stores the pointer, so the caller keeps ownership and must
 * install nullptr before destroying its replacement.
 */
#include "prompt.h"

#include <QPushButton>

namespace {

class DialogPrompt : public Prompt
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    }
    bool informationWithAction(
        QWidget *parent, const QString &title, const QString &text, const QString &actionText) override
    {
        // Unlike the base default, which stands in QMessageBox::Open, this puts a real ActionRole
        // button with the caller's text beside Ok and makes it the default. The result compares
        // the clicked button to it, so pressing Ok or closing the box gives false.
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        QPushButton *action = box.addButton(actionText, QMessageBox::ActionRole);
        box.setDefaultButton(action);
        box.exec();
        return box.clickedButton() == action;
    }
    void informationWithButtonText(
        QWidget *parent, const QString &title, const QString &text, const QString &buttonText) override
    {
        // NoButton leaves the caller's AcceptRole button as the only one, so no localized OK
        // appears.
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
        box.addButton(buttonText, QMessageBox::AcceptRole);
        box.exec();
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *selectedFilter, QFileDialog::Options options) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
        const QString &filter, QString *selectedFilter, QFileDialog::Options options) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
    }
    QString getExistingDirectory(
        QWidget *parent, const QString &caption, const QString &dir, QFileDialog::Options options) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir, options);
    }
};

// prompt() falls back to this instance whenever nothing is installed.
DialogPrompt dialogPrompt;
Prompt *installedPrompt = nullptr;

} // namespace

Prompt &prompt()
{
    return installedPrompt ? *installedPrompt : dialogPrompt;
}

void setPrompt(Prompt *replacement)
{
    installedPrompt = replacement;
}
