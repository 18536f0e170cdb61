#pragma once

#include <QWidget>

namespace Ui {
class FormExport;
}

// Asks which export to run: 0 Excel, 1 PDF.
class FormExport : public QWidget
{
    Q_OBJECT

public:
    explicit FormExport(QWidget *parent = nullptr);
    ~FormExport() override;

    // Where "确定" stores the chosen index; "取消" leaves it untouched.
    void setResult(int *result);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    Ui::FormExport *ui;
    int *result = nullptr;
};
