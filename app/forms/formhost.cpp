/*
 * Shared helpers for the small forms: ending the host window a form sits in, and giving form
 * buttons their confirm or cancel colours.
 */
#include "formhost.h"

#include "navbutton.h"

#include <QColor>
#include <QDialog>

void finishHostWindow(QWidget *form, int result)
{
    form->close();
    QWidget *host = form->parentWidget();
    if (!host)
        return;
    // done() makes the dialog's exec() return this result; any other host is just closed.
    if (auto *dialog = qobject_cast<QDialog *>(host))
        dialog->done(result);
    else
        host->close();
    host->deleteLater();
}

void styleFormButton(NavButton *button, FormButtonRole role)
{
    const bool confirm = role == FormButtonRole::Confirm;
    button->setNormalBgColor(confirm ? QColor(0xff, 0x6a, 0x14) : QColor(0xf0, 0xf0, 0xf0));
    button->setHoverBgColor(confirm ? QColor(0xfb, 0x7f, 0x1e) : QColor(0xe2, 0xe2, 0xe2));
    // Checked and hover share one background, and the text keeps one colour in every state.
    button->setCheckBgColor(button->getHoverBgColor());
    button->setNormalTextColor(confirm ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33));
    button->setHoverTextColor(button->getNormalTextColor());
    button->setCheckTextColor(button->getNormalTextColor());
}
