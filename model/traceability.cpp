/*
 * Builds the traceability lines of a report: a heading, the latest instrument verification for a
 * measurement's impact device and date, and the program version. It also reads and sets the switch
 * that turns these lines on in the settings file, refusing settings paths that are not regular
 * files.
 */
#include "traceability.h"

#include "codetables.h"
#include "programversion.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

// Exists only to give tr() a translation context.
class Traceability
{
    Q_DECLARE_TR_FUNCTIONS(Traceability)
};

const QString SwitchKey = QStringLiteral("Report/traceability");

} // namespace

QString verificationLine(const std::optional<VerificationRecord_T> &verification)
{
    if (!verification)
        return Traceability::tr("仪器校验：无校验记录");
    const VerificationRecord_T &v = *verification;
    // %4 is the block's unit name and is shown after both the standard value and the mean.
    return Traceability::tr("仪器校验：%1，标准块 %2，标准值 %3 %4，平均值 %5 %4，%6")
        .arg(v.time.toString(QStringLiteral("yyyy-MM-dd hh:mm")), v.block.id,
            blockFigure(v.block.value), CodeTables().unitName(v.block.unit),
            verificationNumber(v.mean, v.decimals),
            v.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
}

QString versionLine()
{
    return Traceability::tr("软件版本：%1").arg(programVersion());
}

QStringList traceabilityLines(const std::optional<VerificationRecord_T> &verification)
{
    return { Traceability::tr("溯源信息"), verificationLine(verification), versionLine() };
}

QStringList traceabilityLines(const Measurement_T &measurement, const QList<VerificationRecord_T> &entries)
{
    // The verification chosen is the latest one for the measurement's impact device and date, or
    // none.
    return traceabilityLines(
        latestVerificationFor(entries, measurement.impactDevice, measurement.time.date()));
}

QList<VerificationRecord_T> recordedVerifications(const QString &dataDir)
{
    VerificationLog_T log;
    QString error;
    // A log that cannot be read gives whatever entries it left, possibly none; the error is not
    // passed on.
    readVerificationLog(verificationLogPath(dataDir), &log, &error);
    return log.entries;
}

bool traceabilityEnabled(const QString &iniFile)
{
    // After links: a device or FIFO in config.ini's place is never read or replaced.
    if (!QFileInfo(iniFile).exists() || !isRegularFileOrAbsent(iniFile))
        return true;
    // A missing key reads as enabled.
    return QSettings(iniFile, QSettings::IniFormat).value(SwitchKey, true).toBool();
}

bool setTraceabilityEnabled(const QString &iniFile, bool enabled, QString *error)
{
    if (!isRegularFileOrAbsent(iniFile)) {
        if (error)
            *error = notRegularFileText();
        return false;
    }
    QSettings settings(iniFile, QSettings::IniFormat);
    settings.setValue(SwitchKey, enabled);
    settings.sync();
    // Only sync() reports whether the write reached the file; an access error is worded as a
    // permission problem, anything else as a bad settings file.
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = settings.status() == QSettings::AccessError ? QStringLiteral("Permission denied")
                                                             : QStringLiteral("not a settings file");
    return false;
}
