/*
 * Dialog that picks what to export: the combo box chooses the Excel workbook (index 0) or the PDF
 * report, and a label describes the choice and the target folder. setTargets() stores the data
 * directory and selected measurement that describeChoice() reads, so it must come before the label
 * is right. Confirm writes the chosen index into the caller's int, then closes the host window as
 * Accepted.
 */
#include "formexport.h"

#include "formhost.h"
#include "ui_formexport.h"

#include <QDialog>
#include <QDir>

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
    // May stay null; confirming then only closes the window.
    this->result = result;
}

void FormExport::setTargets(const QString &dataDir, bool measurementSelected, const QString &measurementName)
{
    this->dataDir = dataDir;
    this->measurementSelected = measurementSelected;
    this->measurementName = measurementName;
    describeChoice(ui->comboBox->currentIndex());
}

void FormExport::on_comboBox_currentIndexChanged(int index)
{
    describeChoice(index);
}

void FormExport::describeChoice(int index)
{
    QString what;
    // Every index other than 0 is taken as the PDF report.
    if (index == 0)
        what = tr("Excel 工作簿：全部档案，每个档案一张工作表。");
    else if (measurementSelected)
        what = tr("PDF 测试报告：当前测量“%1”。").arg(measurementName);
    else
        what = tr("PDF 测试报告：当前测量。尚未选择测量，请先在左侧选择一个。");
    const QString where = tr("保存到 %1（文件名为导出时间）").arg(QDir::toNativeSeparators(dataDir));
    ui->label_target->setText(what + QLatin1Char('\n') + where);
}

void FormExport::on_pushButton_clicked()
{
    if (result)
        *result = ui->comboBox->currentIndex();
    finishHostWindow(this, QDialog::Accepted);
}

void FormExport::on_pushButton_2_clicked()
{
    // Cancel leaves the caller's int untouched.
    finishHostWindow(this, QDialog::Rejected);
}
