#pragma once

#include "measurement.h"
#include "referenceblock.h"
#include "verification.h"
#include "verificationlog.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class VerificationHistory;

namespace Ui {
class VerificationWindow;
}

// What the verification window needs of the main program.
struct VerificationContext
{
    QString blocksFile; // the reference blocks, beside config.ini
    QString dataDir; // where the log is
    QString operatorName; // the settings' tester
    // The instrument's settings as last read (none when it is not connected or not read),
    // and who it is.
    std::function<std::optional<Measurement_T>()> instrumentSettings;
    std::function<InstrumentIdentity_T()> instrumentIdentity;
};

// Verifies the instrument on a reference block: the user picks a block and
// makes N impacts on it (the live readings come here, not into an archive),
// or picks a measurement already taken; the window shows each impact, then
// the mean, its deviation, the spread and PASS or FAIL in large type with
// the reason, and records the verification in the log.
class VerificationWindow : public QWidget
{
    Q_OBJECT

public:
    explicit VerificationWindow(const VerificationContext &context, QWidget *parent = nullptr);
    ~VerificationWindow() override;

    // Where the blocks and the log are, who verifies, how to reach the instrument; the
    // blocks are read again.
    void setContext(const VerificationContext &context);
    // The measurements that can stand in for impacts: a label and the measurement.
    void setMeasurements(const QList<QPair<QString, Measurement_T>> &measurements);

    // Impacts are being taken: live readings belong here.
    bool isTakingImpacts() const { return m_run != nullptr; }
    // A live reading of the instrument, while impacts are taken.
    void takeReading(const MeasureData_T &reading);

private slots:
    void on_pushButton_start_clicked();
    void on_pushButton_stop_clicked();
    void on_pushButton_new_block_clicked();
    void on_pushButton_remove_block_clicked();
    void on_pushButton_history_clicked();
    void on_radioButton_measurement_toggled(bool checked);

private:
    void loadBlocks(const QString &select = QString());
    bool saveBlocks(const QList<ReferenceBlock_T> &blocks);
    std::optional<ReferenceBlock_T> chosenBlock() const;
    void startOnInstrument(const ReferenceBlock_T &block);
    void verifyMeasurement(const ReferenceBlock_T &block);
    void showImpact(int number, const MeasureData_T &reading, VerificationRun::Taken taken);
    void showProgress();
    void finish(const VerificationRun &run, VerificationRecord_T settingsAndSource);
    void showOutcome(const VerificationRecord_T &record);
    void showRefusal(const QString &reason);
    void showResultText(const QString &result, bool passed);
    void clearResult();
    void setTaking(bool taking);

    Ui::VerificationWindow *ui;
    VerificationContext m_context;
    QList<ReferenceBlock_T> m_blocks;
    QList<QPair<QString, Measurement_T>> m_measurements;
    std::unique_ptr<VerificationRun> m_run;
    VerificationRecord_T m_instrumentFacts; // settings and identity at the start
    QPointer<VerificationHistory> m_history;
};
