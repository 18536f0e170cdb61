#pragma once

#include "measurement.h"
#include "verificationlog.h"

#include <QStringList>
#include <optional>

// The traceability block at the end of a test report (see traceability.h):
// the lines for `measurement` when the settings' switch (config.ini) is on,
// none when it is off. Reads the verification log of `dataDir`.
QStringList reportTraceability(const Measurement_T &measurement, const QString &dataDir);
// The log for a workbook's traceability rows, none when the switch is off.
std::optional<QList<VerificationRecord_T>> workbookTraceability(const QString &dataDir);
