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
    // What each choice writes, shown under the list: Excel all archives, PDF
    // the selected measurement (or that none is selected), both into `dataDir`.
    void setTargets(const QString &dataDir, bool measurementSelected, const QString &measurementName);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_comboBox_currentIndexChanged(int index);

private:
    void describeChoice(int index);

    Ui::FormExport *ui;
    int *result = nullptr;
    QString dataDir;
    bool measurementSelected = false;
    QString measurementName;
};
