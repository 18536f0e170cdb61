#pragma once

#include "measuredata.h"
#include "referenceblock.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QStringList>

// The verification of the instrument on a reference block: the mean of a few
// impacts against the block's certified value.
//
// The decision is made on whole numbers at the finest decimal resolution of
// the readings and the block's figures (a reading of 450.3 and a tolerance of
// 12 are compared in tenths): |mean - certified| <= tolerance becomes
// |sum - n * certified| <= n * tolerance, exact, so a mean that lies exactly at
// the tolerance passes, whatever binary floating point would make of it.
struct VerificationOutcome_T
{
    int impactCount = 0; // impacts with a number
    double mean = 0;
    double deviation = 0; // mean - certified value
    double spread = 0; // largest - smallest impact
    int decimals = 0; // decimal places of the readings and the block's figures

    bool deviationBeyondTolerance = false;
    bool spreadOverLimit = false;
    bool unitMismatch = false; // an impact in another unit than the block's
    bool noImpacts = false;
    bool certificatePastDue = false; // a warning: it does not fail the verification

    bool passed() const
    {
        return !deviationBeyondTolerance && !spreadOverLimit && !unitMismatch && !noImpacts;
    }
};

// Readings that are not numbers (dashes of an impact the instrument could not
// read) are left out; `today` decides whether the certificate is past due.
VerificationOutcome_T evaluateVerification(
    const ReferenceBlock_T &block, const QList<MeasureData_T> &impacts, const QDate &today);

// Why it failed, and the warnings, one translated sentence each, with the
// figures (e.g. "偏差 +12.4 HL 超出允差 ±12 HL").
QStringList verificationFindings(const VerificationOutcome_T &outcome, const ReferenceBlock_T &block);

// "PASS" or "FAIL": the same in every language, as on a calibration sticker.
QString verificationResultText(const VerificationOutcome_T &outcome);

// Figures at the resolution the decision was made in: the mean and the
// deviation with one decimal more than the readings, the deviation signed.
QString verificationNumber(double value, int decimals);
QString verificationDeviation(double value, int decimals);

// The impacts of one verification as they arrive from the instrument.
class VerificationRun
{
public:
    enum class Taken { Impact, Unreadable, WrongUnit, Complete };

    VerificationRun(const ReferenceBlock_T &block, int impactsWanted);

    // A live reading: counted as an impact when it is a number in the block's
    // unit. One in another unit is kept too (the verification has failed) and
    // ends the run; one that is not a number is passed over.
    Taken take(const MeasureData_T &reading);
    bool isComplete() const;
    bool hasWrongUnit() const { return m_wrongUnit; }

    const ReferenceBlock_T &block() const { return m_block; }
    int impactsWanted() const { return m_wanted; }
    const QList<MeasureData_T> &impacts() const { return m_impacts; }

private:
    ReferenceBlock_T m_block;
    int m_wanted;
    QList<MeasureData_T> m_impacts;
    bool m_wrongUnit = false;
};

constexpr int kDefaultVerificationImpacts = 5;
constexpr int kMostVerificationImpacts = 99;
