#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class FormNewTable;
}

// Asks for the name of a new archive.
class FormNewTable : public QWidget
{
    Q_OBJECT

public:
    explicit FormNewTable(QWidget *parent = nullptr);
    ~FormNewTable() override;

    // Shows *text for editing. "确定" writes the edited text back to *text and
    // 0 to *flag; a window closed otherwise leaves both as they were.
    void setText(QString *text, int *flag);

private slots:
    void on_pushButton_clicked();

private:
    Ui::FormNewTable *ui;
    QString *text = nullptr;
    int *flag = nullptr;
};
