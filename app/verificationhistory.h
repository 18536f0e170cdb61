#pragma once

#include "verificationlog.h"

#include <QList>
#include <QWidget>

namespace Ui {
class VerificationHistory;
}

// The verification log as a table: filtered by a text (block, operator,
// instrument) and by result, exported as CSV or as a PDF table.
class VerificationHistory : public QWidget
{
    Q_OBJECT

public:
    explicit VerificationHistory(const QString &logFile, QWidget *parent = nullptr);
    ~VerificationHistory() override;

    // Reads the log again (after a verification).
    void reload();

private slots:
    void on_lineEdit_filter_textChanged(const QString &text);
    void on_comboBox_result_currentIndexChanged(int index);
    void on_pushButton_export_csv_clicked();
    void on_pushButton_export_pdf_clicked();

private:
    void applyFilters();
    void fillTable();
    bool passes(const VerificationRecord_T &entry) const;
    QString exportPath(const QString &filter, const QString &suffix);

    Ui::VerificationHistory *ui;
    QString m_logFile;
    QList<VerificationRecord_T> m_entries;
    QList<VerificationRecord_T> m_shown;
    int m_damaged = 0;
};

// The entries as a PDF table (A4 landscape), written atomically; false with *error.
bool writeVerificationsPdf(const QString &path, const QList<VerificationRecord_T> &entries, QString *error);
