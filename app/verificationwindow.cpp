/*
 * Verifies the instrument against a chosen reference block and appends the result to the
 * verification log. The blocks are read from the context's blocks file into m_blocks and the block
 * combo. Adding or removing a block writes the whole list and then reads it back. Start either
 * replays a stored measurement's readings through a local VerificationRun at once, or creates
 * m_run and waits for takeReading to be fed live readings until the run is complete. While m_run
 * exists, setTaking keeps the block and source choices disabled. Both paths end in finish, which
 * evaluates the run, shows the outcome, appends the record and reloads the history window if it is
 * open.
 */
#include "verificationwindow.h"

#include "codetables.h"
#include "prompt.h"
#include "referenceblockdialog.h"
#include "ui_verificationwindow.h"
#include "verificationhistory.h"

#include <QDateTime>

namespace {

QString blockLabel(const ReferenceBlock_T &block)
{
    // Shows the id, value, unit name and tolerance, plus the due date in ISO form when it is
    // valid. The combo's item data holds only the id.
    QString label = QStringLiteral("%1 — %2 %3 ±%4")
                        .arg(block.id, blockFigure(block.value), CodeTables().unitName(block.unit),
                            blockFigure(block.tolerance));
    if (block.due.isValid())
        label += QStringLiteral("  (%1)").arg(block.due.toString(Qt::ISODate));
    return label;
}

// The settings a verification records, from the instrument's as read or a measurement's.
VerificationRecord_T settingsOf(const Measurement_T &settings)
{
    // Only the settings fields are copied. The callers fill in instrument identity and source.
    VerificationRecord_T facts;
    facts.material = settings.material;
    facts.scaleKind = settings.scaleKind;
    facts.impactDevice = settings.impactDevice;
    facts.impactDirection = settings.impactDirection;
    facts.unit = settings.unit;
    return facts;
}

} // namespace

VerificationWindow::VerificationWindow(const VerificationContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::VerificationWindow)
    , m_context(context)
{
    ui->setupUi(this);
    QFont large = ui->label_result->font();
    large.setPixelSize(56);
    large.setBold(true);
    ui->label_result->setFont(large);
    QFont figures = ui->label_figures->font();
    figures.setPixelSize(20);
    ui->label_figures->setFont(figures);
    ui->pushButton_start->setStyleSheet(QStringLiteral(
        "QPushButton:enabled { background: #ff6a14; color: white; border: none; padding: 6px 18px; }"));
    // The upper limit kMostVerificationImpacts caps the number of impacts a user can request.
    ui->spinBox_impacts->setRange(1, kMostVerificationImpacts);
    ui->spinBox_impacts->setValue(kDefaultVerificationImpacts);
    ui->radioButton_instrument->setChecked(true);
    // Checking the instrument radio does not emit toggled on the measurement radio, which was
    // already unchecked. This direct call sets the enabled states for the starting source.
    on_radioButton_measurement_toggled(false);
    // Runs before loadBlocks, while m_blocks is still empty, so the remove button starts disabled.
    // loadBlocks then sets it from the list.
    setTaking(false);
    clearResult();
    loadBlocks();
}

VerificationWindow::~VerificationWindow()
{
    delete ui;
}

void VerificationWindow::setContext(const VerificationContext &context)
{
    // The current block's id is kept so the same block stays selected after the blocks are read
    // again.
    const QString chosen = ui->comboBox_block->currentData().toString();
    m_context = context;
    loadBlocks(chosen);
}

void VerificationWindow::setMeasurements(const QList<QPair<QString, Measurement_T>> &measurements)
{
    // Combo index i matches m_measurements index i. verifyMeasurement relies on this.
    m_measurements = measurements;
    ui->comboBox_measurement->clear();
    for (const auto &entry : measurements)
        ui->comboBox_measurement->addItem(entry.first);
    ui->radioButton_measurement->setEnabled(!measurements.isEmpty());
}

void VerificationWindow::loadBlocks(const QString &select)
{
    QString error;
    // Only an Unusable result warns. In every case the combo is rebuilt from m_blocks as the read
    // left it.
    if (readReferenceBlocks(m_context.blocksFile, &m_blocks, &error) == BlocksFileResult::Unusable)
        prompt().warning(this, QString(), tr("标准块列表无法读取：%1").arg(error));
    ui->comboBox_block->clear();
    for (const ReferenceBlock_T &block : qAsConst(m_blocks))
        ui->comboBox_block->addItem(blockLabel(block), block.id);
    // If select matches no id, for example when it is empty, the first block added stays selected.
    const int index = ui->comboBox_block->findData(select);
    if (index >= 0)
        ui->comboBox_block->setCurrentIndex(index);
    ui->pushButton_remove_block->setEnabled(!m_blocks.isEmpty());
}

bool VerificationWindow::saveBlocks(const QList<ReferenceBlock_T> &blocks)
{
    QString error;
    // On failure this returns false, and callers do not reload. The combo keeps showing the list
    // as it was before the change.
    if (writeReferenceBlocks(m_context.blocksFile, blocks, &error))
        return true;
    prompt().warning(this, QString(), tr("标准块列表无法保存：%1").arg(error));
    return false;
}

std::optional<ReferenceBlock_T> VerificationWindow::chosenBlock() const
{
    // Looks up by the id stored as item data, so this is empty when the combo has no blocks.
    return findReferenceBlock(m_blocks, ui->comboBox_block->currentData().toString());
}

void VerificationWindow::on_pushButton_new_block_clicked()
{
    ReferenceBlockDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ReferenceBlock_T block = dialog.block();
    // The combo is reloaded only after the new list has been saved, and then selects the new block
    // by its id.
    if (saveBlocks(withReferenceBlock(m_blocks, block)))
        loadBlocks(block.id);
}

void VerificationWindow::on_pushButton_remove_block_clicked()
{
    const std::optional<ReferenceBlock_T> block = chosenBlock();
    // Does nothing when no block is chosen or the user does not answer Yes.
    if (!block
        || prompt().question(this, QString(), tr("删除标准块 %1？已有的校验记录不受影响。").arg(block->id))
            != QMessageBox::Yes)
        return;
    // Removes every block with that id from a copy, so m_blocks changes only through the reload
    // after a successful save.
    QList<ReferenceBlock_T> kept = m_blocks;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                   [&block](const ReferenceBlock_T &b) { return b.id == block->id; }),
        kept.end());
    if (saveBlocks(kept))
        loadBlocks();
}

void VerificationWindow::on_radioButton_measurement_toggled(bool checked)
{
    // A measurement fixes the number of impacts itself, so the impact count is editable only for
    // the instrument.
    ui->comboBox_measurement->setEnabled(checked);
    ui->spinBox_impacts->setEnabled(!checked);
}

void VerificationWindow::on_pushButton_start_clicked()
{
    const std::optional<ReferenceBlock_T> block = chosenBlock();
    if (!block) {
        prompt().information(this, QString(), tr("请先新建标准块。"));
        return;
    }
    // Both sources start from a blank result and an empty impact list.
    clearResult();
    ui->listWidget_impacts->clear();
    if (ui->radioButton_measurement->isChecked())
        verifyMeasurement(*block);
    else
        startOnInstrument(*block);
}

// The instrument's unit must be the block's before any impact is worth making.
void VerificationWindow::startOnInstrument(const ReferenceBlock_T &block)
{
    const std::optional<Measurement_T> settings
        = m_context.instrumentSettings ? m_context.instrumentSettings() : std::nullopt;
    if (!settings) {
        prompt().information(this, QString(), tr("请先连接设备"));
        return;
    }
    const CodeTables codes;
    // A unit mismatch stops the run before m_run is created, so takeReading keeps ignoring
    // readings.
    if (settings->unit != block.unit) {
        showRefusal(tr("仪器的单位为 %1，标准块 %2 的单位为 %3：请把仪器设为 %3。")
                        .arg(codes.unitName(settings->unit), block.id, codes.unitName(block.unit)));
        return;
    }
    // Settings and identity are captured now, so the record holds them as they were at the start,
    // not at the last impact.
    m_instrumentFacts = settingsOf(*settings);
    m_instrumentFacts.source = QStringLiteral("instrument");
    if (m_context.instrumentIdentity)
        m_instrumentFacts.instrument = m_context.instrumentIdentity();
    ui->label_settings->setText(tr("仪器设置：%1，%2，%3")
                                    .arg(codes.impactDeviceName(settings->impactDevice),
                                        codes.directionName(settings->impactDirection),
                                        codes.materialName(settings->material, settings->unit)));
    // From here isTakingImpacts is true and takeReading accepts live readings.
    m_run = std::make_unique<VerificationRun>(block, ui->spinBox_impacts->value());
    setTaking(true);
    showProgress();
}

void VerificationWindow::verifyMeasurement(const ReferenceBlock_T &block)
{
    const int index = ui->comboBox_measurement->currentIndex();
    if (index < 0 || index >= m_measurements.size())
        return;
    const auto &[label, measurement] = m_measurements.at(index);
    // The run wants as many impacts as the measurement has readings. qMax keeps that number at
    // least 1.
    VerificationRun run(block, qMax(1, measurement.readings.size()));
    for (const MeasureData_T &reading : measurement.readings) {
        // The number is the count of impacts already taken plus one, worked out before take adds
        // this reading.
        const int number = run.impacts().size() + 1;
        showImpact(number, reading, run.take(reading));
        // The loop stops as soon as the run has all its impacts.
        if (run.isComplete())
            break;
    }
    VerificationRecord_T facts = settingsOf(measurement);
    facts.source = tr("测量：%1").arg(label);
    const CodeTables codes;
    ui->label_settings->setText(tr("仪器设置：%1，%2，%3")
                                    .arg(codes.impactDeviceName(measurement.impactDevice),
                                        codes.directionName(measurement.impactDirection),
                                        codes.materialName(measurement.material, measurement.unit)));
    finish(run, facts);
}

void VerificationWindow::takeReading(const MeasureData_T &reading)
{
    // Readings that arrive with no run, after a stop or a finish, are ignored.
    if (!m_run)
        return;
    const int number = m_run->impacts().size() + 1;
    const VerificationRun::Taken taken = m_run->take(reading);
    showImpact(number, reading, taken);
    if (!m_run->isComplete()) {
        showProgress();
        return;
    }
    // m_run is moved out before finish, so readings that arrive while finish shows a warning
    // dialog find no run and are ignored.
    const std::unique_ptr<VerificationRun> run = std::move(m_run);
    setTaking(false);
    finish(*run, m_instrumentFacts);
}

void VerificationWindow::showImpact(int number, const MeasureData_T &reading, VerificationRun::Taken taken)
{
    const QString shown
        = reading.valueText() + QLatin1Char(' ') + CodeTables().unitName(quint8(reading.unit));
    QString line;
    // An unreadable reading gets no number and shows only its raw text. A reading with the wrong
    // unit is listed but flagged.
    switch (taken) {
    case VerificationRun::Taken::Unreadable:
        line = tr("无法读取的冲击（%1），不计入").arg(reading.valueText());
        break;
    case VerificationRun::Taken::WrongUnit:
        line = tr("%1：%2（单位与标准块不符）").arg(number).arg(shown);
        break;
    case VerificationRun::Taken::Impact:
    case VerificationRun::Taken::Complete:
        line = tr("%1：%2").arg(number).arg(shown);
        break;
    }
    ui->listWidget_impacts->addItem(line);
    ui->listWidget_impacts->scrollToBottom();
}

void VerificationWindow::showProgress()
{
    // For example, after 3 of 5 impacts this reads "(3/5)".
    ui->label_status->setText(tr("请在标准块 %1 上冲击（%2/%3）")
                                  .arg(m_run->block().id)
                                  .arg(m_run->impacts().size())
                                  .arg(m_run->impactsWanted()));
}

void VerificationWindow::on_pushButton_stop_clicked()
{
    // Dropping the run discards its impacts, so nothing reaches the log.
    m_run.reset();
    setTaking(false);
    ui->label_status->setText(tr("校验已停止，没有记录。"));
}

void VerificationWindow::finish(const VerificationRun &run, VerificationRecord_T facts)
{
    const VerificationOutcome_T outcome
        = evaluateVerification(run.block(), run.impacts(), QDate::currentDate());
    // The operator comes from the context. The settings, instrument and source come from facts,
    // which hold values captured at the start or taken from the measurement.
    VerificationRecord_T record = verificationRecord(run, outcome, QDateTime::currentDateTime());
    record.operatorName = m_context.operatorName;
    record.instrument = facts.instrument;
    record.source = facts.source;
    record.material = facts.material;
    record.scaleKind = facts.scaleKind;
    record.impactDevice = facts.impactDevice;
    record.impactDirection = facts.impactDirection;
    record.unit = facts.unit;
    // The outcome is shown before the append, so it stays visible even when saving fails.
    showOutcome(record);
    QString error;
    if (appendVerification(verificationLogPath(m_context.dataDir), record, &error)) {
        ui->label_status->setText(tr("校验已记录。"));
    } else {
        ui->label_status->setText(tr("校验没有记录。"));
        prompt().warning(this, QString(), tr("校验记录无法保存：%1").arg(error));
    }
    // m_history becomes null once the history window is closed and deleted.
    if (m_history)
        m_history->reload();
}

void VerificationWindow::showOutcome(const VerificationRecord_T &record)
{
    const QString unit = CodeTables().unitName(record.block.unit);
    showResultText(record.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"), record.passed);
    ui->label_figures->setText(tr("平均值 %1 %4    偏差 %2 %4    离散 %3 %4")
                                   .arg(verificationNumber(record.mean, record.decimals),
                                       verificationDeviation(record.deviation, record.decimals),
                                       QString::number(record.spread, 'f', record.decimals), unit));
    QStringList findings = record.findings;
    // The "within tolerance" line is added only for a pass whose certificate is not past due.
    if (record.passed && !record.certificatePastDue)
        findings.prepend(
            tr("平均值在标准值 %1 %2 的允差 ±%3 %2 之内")
                .arg(blockFigure(record.block.value), unit, blockFigure(record.block.tolerance)));
    ui->label_findings->setText(findings.join(QLatin1Char('\n')));
}

// No impact was taken: the result says why, and nothing is recorded.
void VerificationWindow::showRefusal(const QString &reason)
{
    // A refusal uses the FAIL styling, but the status line says nothing was recorded.
    showResultText(QStringLiteral("FAIL"), false);
    ui->label_figures->clear();
    ui->label_findings->setText(reason);
    ui->label_status->setText(tr("没有冲击，没有记录。"));
}

void VerificationWindow::showResultText(const QString &result, bool passed)
{
    ui->label_result->setText(result);
    ui->label_result->setStyleSheet(passed ? QStringLiteral("color: white; background: #27ae60;")
                                           : QStringLiteral("color: white; background: #d63031;"));
}

void VerificationWindow::clearResult()
{
    ui->label_result->clear();
    ui->label_result->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
    ui->label_figures->clear();
    ui->label_findings->clear();
    ui->label_settings->clear();
    ui->label_status->setText(tr("选择标准块，然后点击“开始”。"));
}

void VerificationWindow::setTaking(bool taking)
{
    ui->pushButton_start->setEnabled(!taking);
    ui->pushButton_stop->setEnabled(taking);
    ui->comboBox_block->setEnabled(!taking);
    ui->groupBox_source->setEnabled(!taking);
    ui->pushButton_new_block->setEnabled(!taking);
    // Removing also needs at least one block.
    ui->pushButton_remove_block->setEnabled(!taking && !m_blocks.isEmpty());
}

void VerificationWindow::on_pushButton_history_clicked()
{
    // The history window is created once. WA_DeleteOnClose deletes it on close, which nulls the
    // QPointer, so the next click builds a new one that reads the log afresh.
    if (!m_history) {
        m_history = new VerificationHistory(verificationLogPath(m_context.dataDir), this);
        m_history->setAttribute(Qt::WA_DeleteOnClose);
        // Centres the history window over this window.
        m_history->move(geometry().center() - m_history->rect().center());
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}
