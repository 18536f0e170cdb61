#pragma once

#include "referenceblock.h"

#include <QDialog>

namespace Ui {
class ReferenceBlockDialog;
}

// Asks for a new reference block: identifier, certified value and unit,
// tolerance, and optionally a spread limit and the certificate's due date.
class ReferenceBlockDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReferenceBlockDialog(QWidget *parent = nullptr);
    ~ReferenceBlockDialog() override;

    // The block as entered.
    ReferenceBlock_T block() const;

public slots:
    // Closes only with a usable block; otherwise says what is missing.
    void accept() override;

private slots:
    void on_checkBox_spread_toggled(bool checked);
    void on_checkBox_due_toggled(bool checked);

private:
    Ui::ReferenceBlockDialog *ui;
};
