/*
 * Returns traceability lines and records only when traceability is enabled in the ini file, and
 * draws the lines as a ruled block on a PDF page, returning the y below it.
 */
#include "traceabilityblock.h"

#include "filelocations.h"
#include "traceability.h"

#include <QPainter>
#include <QPdfWriter>

namespace {
constexpr int kGapAbove = 40;
constexpr int kRuleGap = 10;
} // namespace

QStringList reportTraceability(const Measurement_T &measurement, const QString &dataDir)
{
    if (!traceabilityEnabled(fileLocations().iniFile))
        return {};
    return traceabilityLines(latestLoggedVerification(
        verificationLogPath(dataDir), measurement.impactDevice, measurement.time.date()));
}

std::optional<QList<VerificationRecord_T>> workbookTraceability(const QString &dataDir)
{
    if (!traceabilityEnabled(fileLocations().iniFile))
        return std::nullopt;
    return recordedVerifications(dataDir);
}

int drawTraceabilityBlock(
    QPdfWriter *writer, QPainter *painter, const QSize &area, int y, int rowPitch, const QStringList &lines)
{
    if (lines.isEmpty())
        return y;
    const int height = painter->fontMetrics().height();
    // For example, three lines at a pitch of 60 with a height of 50 need 40 + 10 + 120 + 50 = 220.
    const int needed = kGapAbove + kRuleGap + rowPitch * (lines.size() - 1) + height;
    if (y + needed > area.height()) {
        // A block that does not fit starts a new page at the top, without the gap above.
        writer->newPage();
        y = 0;
    } else {
        y += kGapAbove;
    }
    painter->drawLine(0, y, area.width(), y);
    y += kRuleGap;
    for (int i = 0; i < lines.size(); ++i) {
        painter->drawText(QRect(0, y, area.width(), height), Qt::AlignLeft, lines.at(i));
        // The first line is underlined across its text width, and the lines after it move down by
        // one more rule gap.
        if (i == 0) {
            const int width = painter->fontMetrics().horizontalAdvance(lines.at(i));
            painter->drawLine(0, y + rowPitch, width, y + rowPitch);
            y += kRuleGap;
        }
        y += rowPitch;
    }
    return y;
}
