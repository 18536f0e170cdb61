/*
 * A prompt for a new archive's name that, when confirmed, writes the edited text and a zero flag
 * back through the caller's pointers.
 */
#include "formnewtable.h"

#include "formhost.h"
#include "ui_formnewtable.h"

#include <QDialog>

FormNewTable::FormNewTable(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormNewTable)
{
    ui->setupUi(this);
    styleFormButton(ui->pushButton, FormButtonRole::Confirm);
}

FormNewTable::~FormNewTable()
{
    delete ui;
}

void FormNewTable::setText(QString *text, int *flag)
{
    this->text = text;
    this->flag = flag;
    if (text)
        ui->lineEdit->setText(*text);
}

void FormNewTable::on_pushButton_clicked()
{
    // Either pointer may be null; each is written only when set.
    if (text)
        *text = ui->lineEdit->text();
    if (flag)
        *flag = 0;
    finishHostWindow(this, QDialog::Accepted);
}
