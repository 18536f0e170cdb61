#pragma once

// How the end of each exchange with the instrument is put to the user: one wording for the
// window and htz-cli alike, translated like every text of the programs (Chinese source texts,
// English in EN.qm).

#include "transferoutcome.h"

#include <QCoreApplication>
#include <QString>

class TransferWording
{
    Q_DECLARE_TR_FUNCTIONS(TransferWording)

public:
    // The translation context of these texts (the class name, as tr() uses it).
    static constexpr const char *kContext = "TransferWording";

    // `stallMs`: how long the exchanges wait for an answer, named when none came;
    // `numberRuns`: runs of numbers named before the rest is cut to "...".
    explicit TransferWording(int stallMs, int numberRuns = 20);

    // One line: what arrived, why it stopped, what is missing.
    QString describe(const TransferOutcome_T &outcome) const;
    QString records(const TransferOutcome_T &outcome) const;
    QString pictures(const TransferOutcome_T &outcome) const;
    // A settings read, or the read-back after a write, that did not end whole.
    QString settingsProblem(const TransferOutcome_T &outcome, bool afterWrite = false) const;
    // The question for the stored numbers that got no usable answer.
    QString storedNumbersProblem(const TransferOutcome_T &outcome) const;

private:
    QString interruption(const TransferOutcome_T &outcome, const QString &read) const;
    QString runs(const QList<int> &numbers) const;
    QString seconds() const;

    int m_stallMs;
    int m_numberRuns;
};
