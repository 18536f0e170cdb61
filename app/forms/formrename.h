#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class FormRename;
}

// Edits a name in place: "确定" writes the edited text to *text, "取消" leaves
// it; both end the host dialog.
class FormRename : public QWidget
{
    Q_OBJECT

public:
    FormRename(QString *text, QWidget *parent = nullptr);
    ~FormRename() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void endHostDialog(int result);
    void fitFieldToName();

    Ui::FormRename *ui;
    QString *text;
};
