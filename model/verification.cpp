/*
 * Evaluates a verification on a reference block in whole-number units. resolutionOf finds the
 * finest number of decimal places among the block's figures and the readings, inUnits scales every
 * figure to an integer at that resolution, and evaluateVerification sums and compares those
 * integers to set the outcome's flags. verificationFindings turns the flags into translated
 * sentences, using the same digit formatters for the figures. VerificationRun collects live
 * readings until the wanted count is reached or a reading in the wrong unit ends the run.
 */
#include "verification.h"

#include "codetables.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// More places than any hardness figure has; a number typed with more is rounded there.
constexpr int kMostDecimals = 6;

// Exists only to give tr() the translation context "Verification".
class Verification
{
    Q_DECLARE_TR_FUNCTIONS(Verification)
};

// Counts the digits after the first '.', capped at kMostDecimals; text without a point has none,
// e.g. "450.25" gives 2 and "12" gives 0.
int decimalPlaces(const QString &text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : std::min(kMostDecimals, int(text.size() - point - 1));
}

// A reading as the instrument showed it (six significant digits at most).
QString readingDigits(float value)
{
    // 'g' with six digits prints a float 450.3 as "450.3" rather than its binary expansion, so the
    // places counted are the ones shown.
    return QString::number(double(value), 'g', 6);
}

// A figure typed by the user; 'f' keeps it out of exponent form.
QString blockDigits(double value)
{
    // Trailing zeros and then a bare point are cut: 12.5 gives "12.500000" and then "12.5"; 12
    // gives "12.000000", then "12." and finally "12".
    QString text = QString::number(value, 'f', kMostDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Each figure has at most `decimals` places, so this is its exact whole number of units.
qint64 inUnits(double value, int decimals)
{
    // llround absorbs the binary error of the product: 450.3 at one place gives 4503, not 4502.
    return qint64(std::llround(value * std::pow(10.0, decimals)));
}

int resolutionOf(const ReferenceBlock_T &block, const QList<float> &values)
{
    int decimals
        = std::max(decimalPlaces(blockDigits(block.value)), decimalPlaces(blockDigits(block.tolerance)));
    if (block.spreadLimit)
        decimals = std::max(decimals, decimalPlaces(blockDigits(*block.spreadLimit)));
    for (const float value : values)
        decimals = std::max(decimals, decimalPlaces(readingDigits(value)));
    return decimals;
}

QString unitName(quint8 unit)
{
    return CodeTables().unitName(unit);
}

} // namespace

VerificationOutcome_T evaluateVerification(
    const ReferenceBlock_T &block, const QList<MeasureData_T> &impacts, const QDate &today)
{
    VerificationOutcome_T outcome;
    // Only a valid due date strictly before today warns; this flag is not part of passed().
    outcome.certificatePastDue = block.due.isValid() && today > block.due;
    QList<float> values;
    for (const MeasureData_T &impact : impacts) {
        if (!impact.hasNumber())
            continue;
        values.append(impact.value);
        // A reading in another unit still counts toward the mean, spread and impact count; it only
        // sets the flag.
        if (quint8(impact.unit) != block.unit)
            outcome.unitMismatch = true;
    }
    outcome.impactCount = values.size();
    // With no numeric readings, mean, deviation, spread and decimals stay 0.
    if (values.isEmpty()) {
        outcome.noImpacts = true;
        return outcome;
    }
    const int decimals = resolutionOf(block, values);
    const double scale = std::pow(10.0, decimals);
    qint64 sum = 0;
    qint64 smallest = inUnits(values.first(), decimals);
    qint64 largest = smallest;
    for (const float value : qAsConst(values)) {
        const qint64 units = inUnits(value, decimals);
        sum += units;
        smallest = std::min(smallest, units);
        largest = std::max(largest, units);
    }
    const qint64 n = values.size();
    // Example: block 450, tolerance 12, readings 450.3 and 462.5 give 1 decimal, a sum of 9128 and
    // a certified total of 9000. offBy is 128, the mean 456.4 and the deviation +6.4, and 128 <= 2
    // * 120 passes.
    const qint64 offBy = sum - n * inUnits(block.value, decimals);
    outcome.decimals = decimals;
    outcome.mean = double(sum) / double(n) / scale;
    outcome.deviation = double(offBy) / double(n) / scale;
    outcome.spread = double(largest - smallest) / scale;
    outcome.deviationBeyondTolerance = std::llabs(offBy) > n * inUnits(block.tolerance, decimals);
    // The spread fails only when strictly greater than the limit, in the same integer units.
    outcome.spreadOverLimit = block.spreadLimit && largest - smallest > inUnits(*block.spreadLimit, decimals);
    return outcome;
}

QString verificationNumber(double value, int decimals)
{
    // With one place of resolution, a mean of 456.4 prints as "456.40".
    return QString::number(value, 'f', decimals + 1);
}

QString verificationDeviation(double value, int decimals)
{
    const QString text = verificationNumber(value, decimals);
    return value >= 0 ? QLatin1Char('+') + text : text;
}

QStringList verificationFindings(const VerificationOutcome_T &outcome, const ReferenceBlock_T &block)
{
    // The checks are independent, so several findings can appear together, always in this order.
    const QString unit = unitName(block.unit);
    QStringList findings;
    if (outcome.noImpacts)
        findings << Verification::tr("没有可用的冲击值");
    if (outcome.unitMismatch)
        findings << Verification::tr("冲击值的单位与标准块的单位 %1 不符").arg(unit);
    if (outcome.deviationBeyondTolerance)
        findings << Verification::tr("偏差 %1 %2 超出允差 ±%3 %2")
                        .arg(verificationDeviation(outcome.deviation, outcome.decimals), unit,
                            blockDigits(block.tolerance));
    if (outcome.spreadOverLimit)
        findings << Verification::tr("离散 %1 %2 超过限值 %3 %2")
                        .arg(QString::number(outcome.spread, 'f', outcome.decimals), unit,
                            blockDigits(*block.spreadLimit));
    if (outcome.certificatePastDue)
        findings << Verification::tr("警告：标准块证书已于 %1 到期").arg(block.due.toString(Qt::ISODate));
    return findings;
}

QString verificationResultText(const VerificationOutcome_T &outcome)
{
    return outcome.passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

VerificationRun::VerificationRun(const ReferenceBlock_T &block, int impactsWanted)
    : m_block(block)
    , m_wanted(std::max(1, impactsWanted))
{ }

VerificationRun::Taken VerificationRun::take(const MeasureData_T &reading)
{
    // Once complete, further readings are neither stored nor counted.
    if (isComplete())
        return Taken::Complete;
    if (!reading.hasNumber())
        return Taken::Unreadable;
    // Stored before the unit check so that evaluating impacts() reports unitMismatch.
    m_impacts.append(reading);
    if (quint8(reading.unit) != m_block.unit) {
        m_wrongUnit = true;
        return Taken::WrongUnit;
    }
    return isComplete() ? Taken::Complete : Taken::Impact;
}

bool VerificationRun::isComplete() const
{
    return m_wrongUnit || m_impacts.size() >= m_wanted;
}
