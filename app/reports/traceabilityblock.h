#pragma once

#include "measurement.h"
#include "verificationlog.h"

#include <QSize>
#include <QStringList>
#include <optional>

class QPainter;
class QPdfWriter;

// The traceability block at the end of a test report (see traceability.h):
// the lines for `measurement` when the settings' switch (config.ini) is on,
// none when it is off. Reads the verification log of `dataDir`.
QStringList reportTraceability(const Measurement_T &measurement, const QString &dataDir);
// The log for a workbook's traceability rows, none when the switch is off.
std::optional<QList<VerificationRecord_T>> workbookTraceability(const QString &dataDir);

// Draws the lines below a full-width rule from `y`, the first (the heading)
// underlined, `rowPitch` apart, on a new page when they do not fit on this
// one whole; returns the row below them. No lines draw nothing.
int drawTraceabilityBlock(
    QPdfWriter *writer, QPainter *painter, const QSize &area, int y, int rowPitch, const QStringList &lines);
