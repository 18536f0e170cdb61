#include "formrename.h"

#include "formhost.h"
#include "ui_formrename.h"

#include <QDialog>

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
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->done(result);
}
