/*
 * A rename dialog that shows the caller's name and widens its field so the whole name fits. On
 * confirm it writes the edit back through the pointer before ending the host dialog.
 */
#include "formrename.h"

#include "formhost.h"
#include "ui_formrename.h"

#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

FormRename::FormRename(QString *text, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormRename)
    , text(text)
{
    ui->setupUi(this);
    setWindowTitle(tr("重命名"));
    styleFormButton(ui->pushButton, FormButtonRole::Confirm);
    styleFormButton(ui->pushButton_2, FormButtonRole::Cancel);
    if (text)
        ui->lineEdit->setText(*text);
    fitFieldToName();
}

// The whole name shows in the field as it opens (up to most of the screen's width).
void FormRename::fitFieldToName()
{
    QLineEdit *field = ui->lineEdit;
    const QMargins margins = field->textMargins() + field->contentsMargins();
    const int frame = 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    // The frame counts twice (both sides), plus text and content margins. For example, text plus
    // two spaces at 210 px, margins 4 on each side and a frame width of 1 give 210 + 8 + 2 = 220.
    const int needed = field->fontMetrics().horizontalAdvance(field->text() + QStringLiteral("  "))
        + margins.left() + margins.right() + frame;
    const QScreen *screen = field->screen();
    // Capped at three quarters of the screen's free width, or 960 when the field has no screen.
    // The designer's minimum is never lowered.
    const int limit = screen ? screen->availableGeometry().width() * 3 / 4 : 960;
    field->setMinimumWidth(qMax(field->minimumWidth(), qMin(needed, limit)));
}

FormRename::~FormRename()
{
    delete ui;
}

void FormRename::on_pushButton_clicked()
{
    if (text)
        *text = ui->lineEdit->text();
    endHostDialog(QDialog::Accepted);
}

void FormRename::on_pushButton_2_clicked()
{
    endHostDialog(QDialog::Rejected);
}

void FormRename::endHostDialog(int result)
{
    // Only a QDialog parent is ended; with any other parent this does nothing.
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->done(result);
}
