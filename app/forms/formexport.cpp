#include "formexport.h"

#include "formhost.h"
#include "ui_formexport.h"

#include <QDialog>

FormExport::FormExport(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormExport)
{
    ui->setupUi(this);
    styleFormButton(ui->pushButton, FormButtonRole::Confirm);
    styleFormButton(ui->pushButton_2, FormButtonRole::Cancel);
}

FormExport::~FormExport()
{
    delete ui;
}

void FormExport::setResult(int *result)
{
    this->result = result;
}

void FormExport::on_pushButton_clicked()
{
    if (result)
        *result = ui->comboBox->currentIndex();
    finishHostWindow(this, QDialog::Accepted);
}

void FormExport::on_pushButton_2_clicked()
{
    finishHostWindow(this, QDialog::Rejected);
}
