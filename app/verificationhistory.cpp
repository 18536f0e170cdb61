/*
 * Shows the verification log as a table and exports the rows currently shown. reload reads the
 * log, sorts it newest first and keeps the count of damaged records. applyFilters then copies into
 * m_shown each entry that passes both the result choice and the text filter, and fillTable
 * rebuilds the table from m_shown. Both exports take m_shown, so a CSV or PDF holds exactly the
 * rows on screen, in the same order. rowTexts is the single source of cell texts for the table,
 * the text filter and the PDF.
 */
#include "verificationhistory.h"

#include "atomicfile.h"
#include "codetables.h"
#include "prompt.h"
#include "traceability.h"
#include "ui_verificationhistory.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>

namespace {

// The order must match the list rowTexts returns and the header labels. ColumnCount is the number
// of columns, 10.
enum Column {
    TimeColumn,
    BlockColumn,
    CertifiedColumn,
    MeanColumn,
    DeviationColumn,
    SpreadColumn,
    ResultColumn,
    DeviceColumn,
    OperatorColumn,
    InstrumentColumn,
    ColumnCount
};

// passes compares comboBox_result's current index with these values, so the combo's items must
// stay in this order.
enum ResultFilter { AllResults, PassedOnly, FailedOnly };

// One row of texts, as the table and the PDF show it.
QStringList rowTexts(const VerificationRecord_T &entry)
{
    const CodeTables codes;
    const QString unit = codes.unitName(entry.block.unit);
    // The serial number comes first with the port in parentheses, for example "A123 (COM3)".
    // Without a serial number the cell shows the port alone.
    QString instrument = entry.instrument.serialNumber.isEmpty()
        ? entry.instrument.port
        : QStringLiteral("%1 (%2)").arg(entry.instrument.serialNumber, entry.instrument.port);
    // When both the serial number and the port are empty, the record's source text fills the cell.
    if (instrument.isEmpty())
        instrument = entry.source;
    // The texts follow Column's order. The time and PASS/FAIL are formatted here, so the text
    // filter can match them as shown.
    return {
        entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
        entry.block.id,
        QStringLiteral("%1 %2 ±%3").arg(blockFigure(entry.block.value), unit, blockFigure(entry.block.tolerance)),
        verificationNumber(entry.mean, entry.decimals),
        verificationDeviation(entry.deviation, entry.decimals),
        QString::number(entry.spread, 'f', entry.decimals),
        entry.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
        codes.impactDeviceName(entry.impactDevice),
        entry.operatorName,
        instrument,
    };
}

} // namespace

// Qt::Window makes this a separate top-level window even though it has a parent.
VerificationHistory::VerificationHistory(const QString &logFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::VerificationHistory)
    , m_logFile(logFile)
{
    ui->setupUi(this);
    ui->tableWidget->setColumnCount(ColumnCount);
    // Ten labels, one for each Column value.
    ui->tableWidget->setHorizontalHeaderLabels({ tr("时间"), tr("标准块"), tr("标准值"), tr("平均值"),
        tr("偏差"), tr("离散"), tr("结果"), tr("冲击装置"), tr("操作员"), tr("仪器") });
    reload();
}

VerificationHistory::~VerificationHistory()
{
    delete ui;
}

void VerificationHistory::reload()
{
    VerificationLog_T log;
    QString error;
    // After a failed read the warning is shown, but whatever entries log holds are still used
    // below.
    if (!readVerificationLog(m_logFile, &log, &error))
        prompt().warning(this, QString(), tr("校验记录无法读取：%1").arg(error));
    m_entries = log.entries;
    // Newest first; the log keeps the order written.
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const VerificationRecord_T &a, const VerificationRecord_T &b) { return a.time > b.time; });
    // Only shown in the count label, as records skipped.
    m_damaged = log.damaged;
    applyFilters();
}

bool VerificationHistory::passes(const VerificationRecord_T &entry) const
{
    const int result = ui->comboBox_result->currentIndex();
    if ((result == PassedOnly && !entry.passed) || (result == FailedOnly && entry.passed))
        return false;
    // Trimming means a text of only spaces filters nothing.
    const QString text = ui->lineEdit_filter->text().trimmed();
    if (text.isEmpty())
        return true;
    // This is a case-insensitive substring match against every cell. For example, "fail" matches
    // each failed row, and "2024-05" matches by time.
    const QStringList cells = rowTexts(entry);
    return std::any_of(cells.cbegin(), cells.cend(),
        [&text](const QString &cell) { return cell.contains(text, Qt::CaseInsensitive); });
}

void VerificationHistory::applyFilters()
{
    // m_shown is rebuilt from scratch, keeping m_entries' newest-first order.
    m_shown.clear();
    for (const VerificationRecord_T &entry : qAsConst(m_entries)) {
        if (passes(entry))
            m_shown.append(entry);
    }
    fillTable();
}

void VerificationHistory::fillTable()
{
    // setRowCount drops rows left over from a longer earlier list. setItem replaces the items in
    // the rows that remain.
    ui->tableWidget->setRowCount(m_shown.size());
    for (int row = 0; row < m_shown.size(); ++row) {
        const QStringList texts = rowTexts(m_shown.at(row));
        for (int column = 0; column < texts.size(); ++column)
            ui->tableWidget->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        // Only the result cell is coloured: green for PASS, red for FAIL.
        ui->tableWidget->item(row, ResultColumn)
            ->setForeground(m_shown.at(row).passed ? QColor(0x1e, 0x84, 0x49) : QColor(0xc0, 0x39, 0x2b));
    }
    ui->tableWidget->resizeColumnsToContents();
    // For example, 12 records with 3 left after filtering read "共 12 条记录，显示 3 条".
    QString count = tr("共 %1 条记录，显示 %2 条").arg(m_entries.size()).arg(m_shown.size());
    if (m_damaged > 0)
        count += tr("；%1 条损坏的记录已跳过").arg(m_damaged);
    ui->label_count->setText(count);
}

void VerificationHistory::on_lineEdit_filter_textChanged(const QString &)
{
    applyFilters();
}

void VerificationHistory::on_comboBox_result_currentIndexChanged(int)
{
    applyFilters();
}

QString VerificationHistory::exportPath(const QString &filter, const QString &suffix)
{
    // Proposes "verifications" plus the suffix in the log's directory. For a log in /data, that is
    // /data/verifications.csv. Callers treat an empty result as nothing chosen.
    const QString proposed = QFileInfo(m_logFile).absolutePath() + QStringLiteral("/verifications") + suffix;
    return prompt().getSaveFileName(this, tr("导出校验记录"), proposed, filter);
}

void VerificationHistory::on_pushButton_export_csv_clicked()
{
    const QString path = exportPath(tr("CSV 文件 (*.csv)"), QStringLiteral(".csv"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFileAtomically(path, verificationsCsv(m_shown), &error))
        prompt().warning(this, QString(), tr("文件无法保存：%1").arg(error));
}

void VerificationHistory::on_pushButton_export_pdf_clicked()
{
    const QString path = exportPath(tr("PDF 文件 (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeVerificationsPdf(path, m_shown, &error))
        prompt().warning(this, QString(), tr("文件无法保存：%1").arg(error));
}

// Builds one HTML table from rowTexts, escaping every header and cell, and prints it to a PDF.
bool writeVerificationsPdf(const QString &path, const QList<VerificationRecord_T> &entries, QString *error)
{
    QString html = QStringLiteral("<h2>%1</h2><table border='1' cellspacing='0' cellpadding='3'><tr>")
                       .arg(VerificationHistory::tr("校验记录").toHtmlEscaped());
    const QStringList headers { VerificationHistory::tr("时间"), VerificationHistory::tr("标准块"),
        VerificationHistory::tr("标准值"), VerificationHistory::tr("平均值"), VerificationHistory::tr("偏差"),
        VerificationHistory::tr("离散"), VerificationHistory::tr("结果"), VerificationHistory::tr("冲击装置"),
        VerificationHistory::tr("操作员"), VerificationHistory::tr("仪器") };
    for (const QString &header : headers)
        html += QStringLiteral("<th>%1</th>").arg(header.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const VerificationRecord_T &entry : entries) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : rowTexts(entry))
            html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>%1</p>").arg(versionLine().toHtmlEscaped());

    // Nothing reaches path until commit succeeds.
    AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setTitle(VerificationHistory::tr("校验记录"));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    if (file.commit())
        return true;
    *error = file.errorString();
    return false;
}
