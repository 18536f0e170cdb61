/*
 * Builds a reference block from the dialog's fields and refuses to close until it has an
 * identifier and referenceBlockProblem finds nothing wrong with it. Each of the two check boxes
 * controls one optional value: it enables that value's field and decides whether block() copies
 * it.
 */
#include "referenceblockdialog.h"

#include "codetables.h"
#include "prompt.h"
#include "ui_referenceblockdialog.h"

ReferenceBlockDialog::ReferenceBlockDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReferenceBlockDialog)
{
    ui->setupUi(this);
    ui->comboBox_unit->addItems(CodeTables().units());
    ui->dateEdit_due->setDate(QDate::currentDate().addYears(1));
    // The slots are called directly to set both optional fields to their unchecked state,
    // disabled, since no toggled signal comes for the starting state.
    on_checkBox_spread_toggled(false);
    on_checkBox_due_toggled(false);
}

ReferenceBlockDialog::~ReferenceBlockDialog()
{
    delete ui;
}

ReferenceBlock_T ReferenceBlockDialog::block() const
{
    ReferenceBlock_T block;
    block.id = ui->lineEdit_id->text().trimmed();
    block.value = ui->doubleSpinBox_value->value();
    // Combo index 0 becomes unit code 1, so the codes follow the order of CodeTables().units(),
    // counting from 1.
    block.unit = quint8(ui->comboBox_unit->currentIndex() + 1);
    block.tolerance = ui->doubleSpinBox_tolerance->value();
    if (ui->checkBox_spread->isChecked())
        block.spreadLimit = ui->doubleSpinBox_spread->value();
    if (ui->checkBox_due->isChecked())
        block.due = ui->dateEdit_due->date();
    return block;
}

void ReferenceBlockDialog::accept()
{
    const ReferenceBlock_T entered = block();
    QString missing;
    if (entered.id.isEmpty())
        missing = tr("请填写标准块编号。");
    else if (!referenceBlockProblem(entered).isEmpty())
        missing = tr("标准值和允差须大于 0。");
    if (!missing.isEmpty()) {
        prompt().information(this, QString(), missing);
        return;
    }
    QDialog::accept();
}

void ReferenceBlockDialog::on_checkBox_spread_toggled(bool checked)
{
    ui->doubleSpinBox_spread->setEnabled(checked);
}

void ReferenceBlockDialog::on_checkBox_due_toggled(bool checked)
{
    ui->dateEdit_due->setEnabled(checked);
}
