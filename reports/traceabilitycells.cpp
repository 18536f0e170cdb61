/*
 * Writes the traceability rows into an xlsxwriter sheet: a heading, then one row per measurement,
 * then a version line, stopping at the first library error and returning it.
 */
#include "traceabilitycells.h"

#include "traceability.h"

namespace {

lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &text)
{
    return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr);
}

} // namespace

lxw_error writeTraceabilityRows(lxw_worksheet *sheet, lxw_row_t top, const Archive_T &archive,
    const QList<VerificationRecord_T> &verifications)
{
    lxw_row_t row = top;
    // With no verification the lines start with the heading, the only one used here; first() needs
    // the list non-empty.
    const QStringList heading = traceabilityLines(std::nullopt);
    lxw_error error = writeText(sheet, row++, 0, heading.first());
    for (const Measurement_T &measurement : archive.measurements) {
        // The check is at the loop's top, so a failed heading write returns before any measurement
        // row is written.
        if (error != LXW_NO_ERROR)
            return error;
        const std::optional<VerificationRecord_T> verification
            = latestVerificationFor(verifications, measurement.impactDevice, measurement.time.date());
        error = writeText(sheet, row, 0, measurement.name);
        if (error == LXW_NO_ERROR)
            error = writeText(sheet, row, 1, verificationLine(verification));
        // The row advances even after a failed write; the next pass or the final line then returns
        // that error.
        ++row;
    }
    // For an empty archive the version goes directly under the heading.
    return error == LXW_NO_ERROR ? writeText(sheet, row, 0, versionLine()) : error;
}
