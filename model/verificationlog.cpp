/*
 * Keeps the verification log as an append-only text file with one line per record. recordToJson
 * and recordFromJson map a record to JSON. encodeVerificationEntry prefixes it with the mark, a
 * checksum, the time and the impact device, and decodeVerificationEntry checks both before
 * parsing. appendVerification writes under an exclusive flock, first closing a torn last line,
 * then fsyncs. readVerificationLog decodes every line, counting failures as damaged, while
 * latestLoggedVerification reads only entry heads to pick candidates and decodes them latest
 * first. verificationsCsv renders records as CSV rows.
 */
#include "verificationlog.h"

#include "codetables.h"
#include "programversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray EntryMark = QByteArrayLiteral("HTZV1");
// 16 hex digits, the first 8 bytes of the MD5; with the mark this puts the body at offset 5 + 1 +
// 16 + 1 = 23.
constexpr int kChecksumDigits = 16;
const char LogFileName[] = "verifications.log";

QByteArray checksumOf(const QByteArray &json)
{
    // Hashes only the body, the part after the checksum and its space, without the line break.
    return QCryptographicHash::hash(json, QCryptographicHash::Md5).toHex().left(kChecksumDigits);
}

QJsonObject instrumentToJson(const InstrumentIdentity_T &instrument)
{
    return QJsonObject {
        { QStringLiteral("port"), instrument.port },
        { QStringLiteral("serial_number"), instrument.serialNumber },
        { QStringLiteral("vendor_id"), instrument.vendorId },
        { QStringLiteral("product_id"), instrument.productId },
        { QStringLiteral("manufacturer"), instrument.manufacturer },
        { QStringLiteral("description"), instrument.description },
    };
}

InstrumentIdentity_T instrumentFromJson(const QJsonObject &object)
{
    InstrumentIdentity_T instrument;
    instrument.port = object.value(QStringLiteral("port")).toString();
    instrument.serialNumber = object.value(QStringLiteral("serial_number")).toString();
    // Missing keys give empty strings and zero ids, so a partial instrument object still decodes.
    instrument.vendorId = quint16(object.value(QStringLiteral("vendor_id")).toInt());
    instrument.productId = quint16(object.value(QStringLiteral("product_id")).toInt());
    instrument.manufacturer = object.value(QStringLiteral("manufacturer")).toString();
    instrument.description = object.value(QStringLiteral("description")).toString();
    return instrument;
}

QJsonObject settingsToJson(const VerificationRecord_T &record)
{
    return QJsonObject {
        { QStringLiteral("material"), record.material },
        { QStringLiteral("scale_kind"), record.scaleKind },
        { QStringLiteral("impact_device"), record.impactDevice },
        { QStringLiteral("impact_direction"), record.impactDirection },
        { QStringLiteral("unit"), record.unit },
    };
}

quint8 code(const QJsonObject &object, const char *key)
{
    // A missing or non-numeric key gives 0; a number above 255 is truncated by the cast.
    return quint8(object.value(QLatin1String(key)).toInt());
}

QJsonObject recordToJson(const VerificationRecord_T &record)
{
    QJsonArray impacts;
    for (const double impact : record.impacts)
        impacts.append(impact);
    return QJsonObject {
        { QStringLiteral("time"),
            record.time.toOffsetFromUtc(record.time.offsetFromUtc()).toString(Qt::ISODate) },
        { QStringLiteral("operator"), record.operatorName },
        { QStringLiteral("instrument"), instrumentToJson(record.instrument) },
        { QStringLiteral("source"), record.source },
        { QStringLiteral("settings"), settingsToJson(record) },
        { QStringLiteral("block"), referenceBlockToJson(record.block) },
        { QStringLiteral("impacts"), impacts },
        { QStringLiteral("mean"), record.mean },
        { QStringLiteral("deviation"), record.deviation },
        { QStringLiteral("spread"), record.spread },
        { QStringLiteral("decimals"), record.decimals },
        { QStringLiteral("result"), record.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL") },
        { QStringLiteral("failures"), QJsonArray::fromStringList(record.failures) },
        { QStringLiteral("certificate_past_due"), record.certificatePastDue },
        { QStringLiteral("findings"), QJsonArray::fromStringList(record.findings) },
        { QStringLiteral("program_version"), record.programVersion },
    };
}

QStringList stringList(const QJsonValue &value)
{
    // A value that is not an array gives an empty list; items that are not strings become empty
    // strings.
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

std::optional<VerificationRecord_T> recordFromJson(const QJsonObject &object)
{
    // Only the block and the time are required; everything else falls back to zero, false or
    // empty.
    const std::optional<ReferenceBlock_T> block
        = referenceBlockFromJson(object.value(QStringLiteral("block")).toObject());
    VerificationRecord_T record;
    record.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODate);
    if (!block || !record.time.isValid())
        return std::nullopt;
    record.block = *block;
    record.operatorName = object.value(QStringLiteral("operator")).toString();
    record.instrument = instrumentFromJson(object.value(QStringLiteral("instrument")).toObject());
    record.source = object.value(QStringLiteral("source")).toString();
    const QJsonObject settings = object.value(QStringLiteral("settings")).toObject();
    record.material = code(settings, "material");
    record.scaleKind = code(settings, "scale_kind");
    record.impactDevice = code(settings, "impact_device");
    record.impactDirection = code(settings, "impact_direction");
    record.unit = code(settings, "unit");
    for (const QJsonValue &impact : object.value(QStringLiteral("impacts")).toArray())
        record.impacts.append(impact.toDouble());
    record.mean = object.value(QStringLiteral("mean")).toDouble();
    record.deviation = object.value(QStringLiteral("deviation")).toDouble();
    record.spread = object.value(QStringLiteral("spread")).toDouble();
    record.decimals = object.value(QStringLiteral("decimals")).toInt();
    // Any result text other than exactly "PASS" reads as a failure.
    record.passed = object.value(QStringLiteral("result")).toString() == QLatin1String("PASS");
    record.failures = stringList(object.value(QStringLiteral("failures")));
    record.certificatePastDue = object.value(QStringLiteral("certificate_past_due")).toBool();
    record.findings = stringList(object.value(QStringLiteral("findings")));
    record.programVersion = object.value(QStringLiteral("program_version")).toString();
    return record;
}

QString systemError()
{
    // Reads errno as it is now, so call this right after the failing system call.
    return qt_error_string(errno);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // Short writes are continued and EINTR retried; a zero or failed write returns false, possibly
    // after part of the bytes went out.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A log that ends inside an entry (the writer was killed) gets its line closed first.
bool endsInsideAnEntry(int fd)
{
    struct stat status
    {
    };
    // An empty log, or one that cannot be stat'ed, needs no closing line break.
    if (::fstat(fd, &status) != 0 || status.st_size == 0)
        return false;
    char last = '\n';
    // pread leaves the file offset alone; with O_APPEND the write goes to the end anyway.
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

bool appendBytes(int fd, const QByteArray &entry, QString *error)
{
    struct stat status
    {
    };
    // Checked on the open descriptor, so a FIFO opened non-blocking or a device is refused before
    // anything is written.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    // Another program (htz-cli beside the window) appends one whole entry at a time too.
    if (::flock(fd, LOCK_EX) != 0) {
        *error = systemError();
        return false;
    }
    // The extra line break turns the torn tail into a line of its own, which decoding later counts
    // as damaged.
    const QByteArray bytes = endsInsideAnEntry(fd) ? QByteArray("\n") + entry : entry;
    // fsync before returning, so a reported success is on the disk.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        *error = systemError();
        return false;
    }
    return true;
}

void syncFolderOf(const QString &path)
{
    // Syncs the directory so that a newly created log's directory entry survives a power loss;
    // failures are ignored.
    const int fd = ::open(
        QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A missing log has no lines.
bool readLogLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    const QFileInfo info(path);
    // A missing log leaves *lines untouched and succeeds; a directory or an unreadable file fails.
    if (!info.exists())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read the verification log").arg(path);
        return false;
    }
    *lines = file.readAll().split('\n');
    return true;
}

QString csvField(const QString &text)
{
    // Quotes only when needed, doubling inner quotes: a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList csvRow(const VerificationRecord_T &record)
{
    // The fields must stay in the order of the header in verificationsCsv, twenty columns each.
    const CodeTables codes;
    QStringList impacts;
    for (const double impact : record.impacts)
        impacts.append(blockFigure(impact));
    return {
        record.time.toString(Qt::ISODate),
        record.operatorName,
        record.block.id,
        blockFigure(record.block.value),
        codes.unitName(record.block.unit),
        blockFigure(record.block.tolerance),
        record.block.spreadLimit ? blockFigure(*record.block.spreadLimit) : QString(),
        record.block.due.toString(Qt::ISODate),
        impacts.join(QLatin1Char(' ')),
        verificationNumber(record.mean, record.decimals),
        verificationDeviation(record.deviation, record.decimals),
        QString::number(record.spread, 'f', record.decimals),
        record.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
        record.findings.join(QStringLiteral("; ")),
        codes.impactDeviceName(record.impactDevice),
        record.source,
        record.instrument.port,
        record.instrument.serialNumber,
        record.instrument.vendorId ? QStringLiteral("%1:%2")
                                         .arg(record.instrument.vendorId, 4, 16, QLatin1Char('0'))
                                         .arg(record.instrument.productId, 4, 16, QLatin1Char('0'))
                                   : QString(),
        record.programVersion,
    };
}

} // namespace

// Fills the time, block, impacts, outcome and version; operator, instrument, source and settings
// keep their defaults.
VerificationRecord_T verificationRecord(
    const VerificationRun &run, const VerificationOutcome_T &outcome, const QDateTime &time)
{
    VerificationRecord_T record;
    record.time = time;
    record.block = run.block();
    for (const MeasureData_T &impact : run.impacts()) {
        if (impact.hasNumber())
            record.impacts.append(QString::number(double(impact.value), 'g', 6).toDouble());
    }
    record.mean = outcome.mean;
    record.deviation = outcome.deviation;
    record.spread = outcome.spread;
    record.decimals = outcome.decimals;
    record.passed = outcome.passed();
    // One key per failing flag, in a fixed order, independent of the translated findings.
    if (outcome.deviationBeyondTolerance)
        record.failures << QStringLiteral("deviation");
    if (outcome.spreadOverLimit)
        record.failures << QStringLiteral("spread");
    if (outcome.unitMismatch)
        record.failures << QStringLiteral("unit");
    if (outcome.noImpacts)
        record.failures << QStringLiteral("no_impacts");
    record.certificatePastDue = outcome.certificatePastDue;
    record.findings = verificationFindings(outcome, run.block());
    record.programVersion = programVersion();
    return record;
}

QByteArray encodeVerificationEntry(const VerificationRecord_T &record)
{
    const QJsonObject object = recordToJson(record);
    // The time in the head is taken from the JSON object, so the head and the JSON always agree.
    const QByteArray body = object.value(QStringLiteral("time")).toString().toLatin1() + ' '
        + QByteArray::number(record.impactDevice) + ' '
        + QJsonDocument(object).toJson(QJsonDocument::Compact);
    return EntryMark + ' ' + checksumOf(body) + ' ' + body + '\n';
}

std::optional<VerificationRecord_T> decodeVerificationEntry(const QByteArray &line)
{
    // The line must hold more than the 23 header bytes, with a space right before the body. The
    // caller has already removed the line break, so the body matches what was hashed.
    const int bodyStart = EntryMark.size() + 1 + kChecksumDigits + 1;
    if (!line.startsWith(EntryMark + ' ') || line.size() <= bodyStart || line.at(bodyStart - 1) != ' ')
        return std::nullopt;
    const QByteArray body = line.mid(bodyStart);
    if (line.mid(EntryMark.size() + 1, kChecksumDigits) != checksumOf(body))
        return std::nullopt;
    // If fewer than two spaces are found, this becomes 0 and the entry is rejected.
    const int jsonStart = body.indexOf(' ', body.indexOf(' ') + 1) + 1;
    const QJsonDocument document = QJsonDocument::fromJson(body.mid(jsonStart));
    return jsonStart > 0 && document.isObject() ? recordFromJson(document.object()) : std::nullopt;
}

std::optional<VerificationEntryHead_T> verificationEntryHead(const QByteArray &line)
{
    const int bodyStart = EntryMark.size() + 1 + kChecksumDigits + 1;
    if (!line.startsWith(EntryMark + ' ') || line.size() <= bodyStart)
        return std::nullopt;
    // The checksum is not checked here; callers must decode the full entry before trusting it.
    const int timeEnd = line.indexOf(' ', bodyStart);
    const int deviceEnd = timeEnd < 0 ? -1 : line.indexOf(' ', timeEnd + 1);
    if (deviceEnd < 0)
        return std::nullopt;
    VerificationEntryHead_T head;
    head.time
        = QDateTime::fromString(QString::fromLatin1(line.mid(bodyStart, timeEnd - bodyStart)), Qt::ISODate);
    bool ok = false;
    const uint device = line.mid(timeEnd + 1, deviceEnd - timeEnd - 1).toUInt(&ok);
    head.impactDevice = quint8(device);
    // Device numbers above 255 are rejected rather than wrapped by the cast above.
    if (!head.time.isValid() || !ok || device > 255)
        return std::nullopt;
    return head;
}

QString verificationLogPath(const QString &dataDir)
{
    // cleanPath drops a trailing slash, so the separator is never doubled.
    return QDir::cleanPath(dataDir) + QLatin1Char('/') + QLatin1String(LogFileName);
}

bool appendVerification(const QString &path, const VerificationRecord_T &record, QString *error)
{
    // Recorded before the open creates the file, so only a new log triggers the folder sync.
    const bool existed = QFileInfo::exists(path);
    // The data folder is made on first use, as the exports make it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Read too, to see how the log ends. O_NONBLOCK: a FIFO in the log's place must not block
    // the open; it is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    QString why;
    const bool written = fd >= 0 && appendBytes(fd, encodeVerificationEntry(record), &why);
    // The open's errno is used only when it failed; otherwise appendBytes has set why.
    if (fd < 0)
        why = systemError();
    // Closing also releases the flock taken in appendBytes.
    if (fd >= 0)
        ::close(fd);
    if (written && !existed)
        syncFolderOf(path);
    if (!written)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return written;
}

bool readVerificationLog(const QString &path, VerificationLog_T *log, QString *error)
{
    *log = VerificationLog_T();
    QList<QByteArray> lines;
    if (!readLogLines(path, &lines, error))
        return false;
    // The piece after the last line break is a torn entry, nothing, or (killed just
    // before its line break) a whole one: its checksum tells.
    for (const QByteArray &line : lines) {
        // Blank lines, including the piece after a final line break, are neither entries nor
        // damaged.
        if (line.isEmpty())
            continue;
        const std::optional<VerificationRecord_T> record = decodeVerificationEntry(line);
        if (record)
            log->entries.append(*record);
        else
            ++log->damaged;
    }
    return true;
}

std::optional<VerificationRecord_T> latestVerificationFor(
    const QList<VerificationRecord_T> &entries, quint8 impactDevice, const QDate &measurementDay)
{
    std::optional<VerificationRecord_T> latest;
    for (const VerificationRecord_T &entry : entries) {
        // The day is the entry's date in its own recorded offset.
        if (entry.impactDevice != impactDevice || entry.time.date() > measurementDay)
            continue;
        // ">=" makes the later of two entries with equal times win, the same tie rule as
        // latestLoggedVerification.
        if (!latest || entry.time >= latest->time)
            latest = entry;
    }
    return latest;
}

std::optional<VerificationRecord_T> latestLoggedVerification(
    const QString &path, quint8 impactDevice, const QDate &measurementDay)
{
    QList<QByteArray> lines;
    QString error;
    if (!readLogLines(path, &lines, &error))
        return std::nullopt;
    struct Candidate
    {
        QDateTime time;
        int line;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<VerificationEntryHead_T> head = verificationEntryHead(lines.at(i));
        if (head && head->impactDevice == impactDevice && head->time.date() <= measurementDay)
            candidates.push_back({ head->time, i });
    }
    // Latest first; of two at the same time the one written last.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Ties on time go to the higher line index, the entry written later.
        return a.time != b.time ? a.time > b.time : a.line > b.line;
    });
    for (const Candidate &candidate : candidates) {
        const std::optional<VerificationRecord_T> record = decodeVerificationEntry(lines.at(candidate.line));
        // The head was unchecked, so its time and device are confirmed against the decoded entry;
        // a damaged or mismatching line falls through to the next candidate.
        if (record && record->impactDevice == impactDevice && record->time == candidate.time)
            return record;
    }
    return std::nullopt;
}

QByteArray verificationsCsv(const QList<VerificationRecord_T> &entries)
{
    const QStringList header { QStringLiteral("time"), QStringLiteral("operator"), QStringLiteral("block"),
        QStringLiteral("certified"), QStringLiteral("unit"), QStringLiteral("tolerance"),
        QStringLiteral("spread_limit"), QStringLiteral("certificate_due"), QStringLiteral("impacts"),
        QStringLiteral("mean"), QStringLiteral("deviation"), QStringLiteral("spread"),
        QStringLiteral("result"), QStringLiteral("findings"), QStringLiteral("impact_device"),
        QStringLiteral("source"), QStringLiteral("port"), QStringLiteral("serial_number"),
        QStringLiteral("usb_id"), QStringLiteral("program_version") };
    // Every row, header included, ends in CRLF; the whole text is converted to UTF-8 once at the
    // end.
    QString text = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const VerificationRecord_T &entry : entries) {
        QStringList fields;
        for (const QString &field : csvRow(entry))
            fields.append(csvField(field));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}
