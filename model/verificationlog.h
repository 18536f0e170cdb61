#pragma once

#include "referenceblock.h"
#include "verification.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Which instrument was verified, as far as the port tells: the USB serial
// number where the device has one, and the port's identifiers.
struct InstrumentIdentity_T
{
    QString port; // e.g. /dev/ttyACM0
    QString serialNumber; // empty when the device reports none
    quint16 vendorId = 0; // 0: not a USB port, or not known
    quint16 productId = 0;
    QString manufacturer;
    QString description;
};

// One verification as it was recorded.
struct VerificationRecord_T
{
    QDateTime time; // local time with its offset from UTC
    QString operatorName; // the tester of the settings
    InstrumentIdentity_T instrument;
    QString source; // "instrument" (live impacts), or the measurement the impacts came from

    // The instrument's settings in force (codes as in Measurement_T).
    quint8 material = 0;
    quint8 scaleKind = 0;
    quint8 impactDevice = 0;
    quint8 impactDirection = 0;
    quint8 unit = 0;

    ReferenceBlock_T block;
    QList<double> impacts; // every impact with a number, as read
    double mean = 0;
    double deviation = 0;
    double spread = 0;
    int decimals = 0;
    bool passed = false;
    QStringList failures; // "deviation", "spread", "unit", "no_impacts"
    bool certificatePastDue = false;
    QStringList findings; // the sentences shown, in the language of the time
    QString programVersion;
};

// The record of a finished verification, taken at `time`.
VerificationRecord_T verificationRecord(
    const VerificationRun &run, const VerificationOutcome_T &outcome, const QDateTime &time);

// One entry of the log file: "HTZV1 <checksum> <time> <impact device> <JSON>\n".
// The checksum, the first 16 hex digits of the MD5 of all after it, finds a
// damaged or torn entry (it is no seal against someone editing the log). The
// time and device in front let a report find its verification without
// decoding years of entries.
QByteArray encodeVerificationEntry(const VerificationRecord_T &record);
// Empty for a line that is not a whole, intact entry.
std::optional<VerificationRecord_T> decodeVerificationEntry(const QByteArray &line);

struct VerificationEntryHead_T
{
    QDateTime time;
    quint8 impactDevice = 0;
};
// The time and impact device in front of an entry, read without checking the entry.
std::optional<VerificationEntryHead_T> verificationEntryHead(const QByteArray &line);

// The log in the data folder.
QString verificationLogPath(const QString &dataDir);

// Appends one entry, making the log's folder when it is missing. The log is only ever appended to, one write
// per entry, flushed to the disk before this returns: a kill or a power loss can at worst leave the entry
// being written torn, never an earlier one. A torn end left by such a kill is closed off with a line break
// first, so it cannot swallow the new entry. False with *error when it could not be written.
bool appendVerification(const QString &path, const VerificationRecord_T &record, QString *error);

struct VerificationLog_T
{
    QList<VerificationRecord_T> entries; // in the order written
    int damaged = 0; // lines that are not whole entries (a torn end, a damaged disk), skipped
};

// A missing log is an empty one; false with *error only when it cannot be read at all.
bool readVerificationLog(const QString &path, VerificationLog_T *log, QString *error);

// The latest verification made with this impact device on or before the
// measurement's day (a morning verification covers the day's measurements).
std::optional<VerificationRecord_T> latestVerificationFor(
    const QList<VerificationRecord_T> &entries, quint8 impactDevice, const QDate &measurementDay);

// The same looked up in the log file: only the entries that qualify by their
// heads are decoded, the latest first, until one is intact.
std::optional<VerificationRecord_T> latestLoggedVerification(
    const QString &path, quint8 impactDevice, const QDate &measurementDay);

// The log as CSV (RFC 4180: ',' between fields, CRLF, UTF-8), one row per
// verification, with a header row.
QByteArray verificationsCsv(const QList<VerificationRecord_T> &entries);
