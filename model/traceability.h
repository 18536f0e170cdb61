#pragma once

#include "measurement.h"
#include "verificationlog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a test report says about the instrument behind it: the latest
// verification with the measurement's impact device on or before its day
// (latestVerificationFor), or plainly that there is none, and the program's
// version. The window's report, its workbook and htz-cli print the same lines.

// The block's lines, translated: a heading, the verification (date and time,
// block, certified value, mean, result) or "no verification recorded", the version.
QStringList traceabilityLines(const std::optional<VerificationRecord_T> &verification);
// The same for a measurement, looked up in the log's entries.
QStringList traceabilityLines(const Measurement_T &measurement, const QList<VerificationRecord_T> &entries);

// The one line about the verification alone (the second of the block).
QString verificationLine(const std::optional<VerificationRecord_T> &verification);
// The version line (the last of the block).
QString versionLine();

// The entries of the log in the data folder; none when there is no log or it cannot be read.
QList<VerificationRecord_T> recordedVerifications(const QString &dataDir);

// The settings' switch for the block, kept in config.ini ([Report] traceability): on unless
// turned off. The file is only read when it is a regular file, and written (through QSettings,
// which replaces it whole) only when it is one or absent.
bool traceabilityEnabled(const QString &iniFile);
bool setTraceabilityEnabled(const QString &iniFile, bool enabled, QString *error = nullptr);
