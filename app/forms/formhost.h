#pragma once

class NavButton;
class QWidget;

// The small forms live as the only child of a host window (a QDialog run with
// exec(), or a plain top-level QWidget) that their caller creates.

// Closes the form, then ends its host: a QDialog's exec() returns `result`, a
// plain window closes. The host is deleted once control is back in the event
// loop, never while the button's clicked signal is still being delivered.
void finishHostWindow(QWidget *form, int result);

// The look of the forms' buttons: the confirming one in the accent colour.
enum class FormButtonRole { Confirm, Cancel };
void styleFormButton(NavButton *button, FormButtonRole role);
