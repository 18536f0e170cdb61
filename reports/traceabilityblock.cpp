/*
 * Both functions read the ini file's traceability switch on every call and return nothing when it
 * is off; otherwise they read the data folder's verification log.
 */
#include "traceabilityblock.h"

#include "filelocations.h"
#include "traceability.h"


QStringList reportTraceability(const Measurement_T &measurement, const QString &dataDir)
{
    if (!traceabilityEnabled(fileLocations().iniFile))
        return {};
    // Picks the latest logged verification for this measurement's impact device and date.
    return traceabilityLines(latestLoggedVerification(
        verificationLogPath(dataDir), measurement.impactDevice, measurement.time.date()));
}

std::optional<QList<VerificationRecord_T>> workbookTraceability(const QString &dataDir)
{
    if (!traceabilityEnabled(fileLocations().iniFile))
        return std::nullopt;
    return recordedVerifications(dataDir);
}
