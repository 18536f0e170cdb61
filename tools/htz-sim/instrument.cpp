/*
 * Answers the simulated instrument's requests. receive feeds bytes to the RequestReader, and each
 * complete frame goes by its command byte through the handlers table to the settings, records,
 * pictures or firmware handler. The firmware handler passes the data on to the BootLoader together
 * with the time of the latest receive. Settings writes can cascade: a scale kind sets the unit, a
 * new material may fall back to unit 1, and a real unit change resets the limits. InstrumentFaults
 * shape the answers with dropped and repeated frames, floods after the first settings read, an
 * endless values stream and oversized BMP headers.
 */
#include "instrument.h"

#include "bmpfile.h"
#include "bootmessages.h"
#include "messages.h"
#include "recordgenerator.h"

namespace sim {

namespace {
// Request codes: the first payload byte selects the group, the second the request.
constexpr quint8 settingsGroup = 0x30;
constexpr quint8 recordsGroup = 0x31;
constexpr quint8 picturesGroup = 0x33;

constexpr quint8 readSettings = 0x4E;
constexpr quint8 hardnessMaterialWrite = 0x01;
constexpr quint8 strengthMaterialWrite = 0x02;
constexpr quint8 directionWrite = 0x03;
constexpr quint8 impactsWrite = 0x04;
constexpr quint8 unitWrite = 0x05;
constexpr quint8 scaleKindWrite = 0x06;
constexpr quint8 upperLimitWrite = 0x07;
constexpr quint8 lowerLimitWrite = 0x08;

constexpr quint8 sendStored = 0x01; // followed by 01 (all) or 02 (number range report)
constexpr quint8 sendAll = 0x01;
constexpr quint8 reportRange = 0x02;
constexpr quint8 sendRange = 0x02; // followed by start and end, 16 bits each

constexpr int largestImpactCount = 32;
constexpr int streamBatch = 32; // values frames per batch of the endless stream

// Units the instrument offers for each hardness material (bit n set: unit n offered).
constexpr quint8 unitsOfHardnessMaterial[hardnessMaterialCount + 1] = {
    0,
    0x7E,
    0x16,
    0x3A,
    0x22,
    0x22,
    0x2A,
    0x22,
    0x22,
    0x22,
    0x22,
};

// Tests the unit's bit in the material's mask, so a mask of 0x06 would offer units 1 and 2.
// Material 0, materials past hardnessMaterialCount and units from 8 upward always fail.
bool unitOffered(quint8 material, quint8 unit)
{
    return material >= 1 && material <= hardnessMaterialCount && unit < 8
        && (unitsOfHardnessMaterial[material] >> unit & 1);
}

// Request numbers are read high byte first, so bytes 01 02 give 0x0102. The caller checks that at
// + 1 is inside the data.
quint16 read16(const QByteArray &bytes, int at)
{
    return static_cast<quint16>(
        static_cast<quint8>(bytes.at(at)) << 8 | static_cast<quint8>(bytes.at(at + 1)));
}

// Two 16-bit halves, high half first: 00 00 01 F4 gives 500.
quint32 read32(const QByteArray &bytes, int at)
{
    return static_cast<quint32>(read16(bytes, at)) << 16 | read16(bytes, at + 2);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}
} // namespace

Instrument::Instrument(InstrumentMemory memory, DeviceSettings settings)
    : stored(std::move(memory))
    , current(settings)
{
    handlers.insert(settingsGroup, &Instrument::settingsRequest);
    handlers.insert(recordsGroup, &Instrument::recordRequest);
    handlers.insert(picturesGroup, &Instrument::pictureRequest);
    handlers.insert(messages::upgradeCommand, &Instrument::firmwareRequest);
}

void Instrument::setLogSink(LogSink sink)
{
    log = std::move(sink);
    boot.setLogSink(log);
}

void Instrument::note(const QString &text) const
{
    if (log)
        log(text);
}

Instrument::Frames Instrument::receive(const QByteArray &bytes, qint64 nowMs)
{
    // Stored before feeding, because firmwareRequest has no time argument and passes this moment
    // to the boot loader.
    lastReceiveMs = nowMs;
    const RequestReader::Result read = reader.feed(bytes, nowMs);
    if (read.badSums)
        note(QStringLiteral("%1 request(s) with a wrong sum dropped").arg(read.badSums));
    if (read.skippedBytes)
        note(QStringLiteral("%1 byte(s) outside any valid request skipped").arg(read.skippedBytes));
    Frames out;
    // One chunk can complete several requests; each is handled in order and their answers are
    // concatenated.
    for (const RequestFrame &request : read.frames)
        out += handle(request);
    return out;
}

Instrument::Frames Instrument::handle(const RequestFrame &request)
{
    // A command without a handler yields a null member pointer, which is logged and answered with
    // nothing.
    const Handler handler = handlers.value(request.command);
    if (!handler)
        return ignored(
            QStringLiteral("unknown request %1").arg(request.command, 2, 16, QLatin1Char('0')), request.data);
    return (this->*handler)(request.data);
}

Instrument::Frames Instrument::ignored(const QString &what, const QByteArray &data)
{
    note(QStringLiteral("%1 ignored: %2").arg(what, hex(data)));
    return {};
}

Instrument::Frames Instrument::settingsRequest(const QByteArray &data)
{
    if (data.isEmpty())
        return ignored(QStringLiteral("settings request without code"), data);
    const quint8 which = static_cast<quint8>(data.at(0));
    if (which == readSettings) {
        note(QStringLiteral("read settings"));
        // The settings block always comes first; the fault floods follow it only on the first
        // read.
        return settingsFrame() + afterFirstSettingsAnswer();
    }
    // A write the device would refuse leaves current unchanged and is only logged. No write is
    // ever answered with a frame.
    if (!changeSetting(which, data.mid(1)))
        return ignored(QStringLiteral("settings write"), data);
    note(QStringLiteral("settings write %1").arg(hex(data)));
    return {};
}

Instrument::Frames Instrument::firmwareRequest(const QByteArray &data)
{
    return boot.handle(data, lastReceiveMs);
}

Instrument::Frames Instrument::settingsFrame() const
{
    return { messages::settingsBlock(current) };
}

// The floods of InstrumentFaults: frames nothing asked for, and live readings at once.
Instrument::Frames Instrument::afterFirstSettingsAnswer()
{
    // The flag latches on the first read even when both flood counts are zero.
    if (settingsAnswered)
        return {};
    settingsAnswered = true;
    const Frames unasked { messages::recordsEnd(), messages::pictureHeaderFrame(messages::NoPictures, 0, 0),
        messages::pictureHeaderFrame(messages::TransferEnd, 0, 0) };
    Frames out;
    // Cycles through the three unasked frames, so a count of 4 sends records end, no pictures,
    // transfer end and records end again.
    for (int i = 0; i < faults.floodUnasked; ++i)
        out.append(unasked.at(i % unasked.size()));
    LiveReadingSource readings(faults.floodLive);
    for (int i = 0; i < faults.floodLive; ++i)
        out += liveReading(readings.next(current));
    if (!out.isEmpty())
        note(QStringLiteral("%1 unasked frames and %2 live readings")
                 .arg(faults.floodUnasked)
                 .arg(faults.floodLive));
    return out;
}

Instrument::Frames Instrument::streamedValues() const
{
    // The stream repeats the first stored record's values frame streamBatch times per call,
    // whichever range the request named.
    if (!streamingValues || stored.records.isEmpty())
        return {};
    const QByteArray values = messages::recordValues(stored.records.first());
    Frames out;
    for (int i = 0; i < streamBatch; ++i)
        out.append(values);
    return out;
}

bool Instrument::changeSetting(quint8 which, const QByteArray &argument)
{
    const bool limitWrite = which == upperLimitWrite || which == lowerLimitWrite;
    // Limit writes need four bytes for their 32-bit value and all others need one, so a shorter
    // argument refuses the write.
    if (argument.size() < (limitWrite ? 4 : 1))
        return false;
    const quint8 value = static_cast<quint8>(argument.at(0));
    switch (which) {
    case scaleKindWrite:
        if (value != 1 && value != 2)
            return false;
        setScaleKind(value);
        return true;
    case hardnessMaterialWrite:
        // A material write must match the current scale kind: a hardness material is refused while
        // the scale kind is 2, and a strength material while it is 1.
        if (current.scaleKind != 1 || value < 1 || value > hardnessMaterialCount)
            return false;
        setHardnessMaterial(value);
        return true;
    case strengthMaterialWrite:
        if (current.scaleKind != 2 || value < 1 || value > strengthMaterialCount)
            return false;
        current.material = value;
        return true;
    case directionWrite:
        if (value < 1 || value > directionCount)
            return false;
        current.impactDirection = value;
        return true;
    case impactsWrite:
        if (value < 1 || value > largestImpactCount)
            return false;
        current.impacts = value;
        return true;
    case unitWrite:
        // A unit must be valid, belong to the current scale kind and, on the hardness scale, be
        // offered by the current material.
        if (!isValidUnit(value) || scaleKindOfUnit(value) != current.scaleKind
            || (current.scaleKind == 1 && !unitOffered(current.material, value)))
            return false;
        setUnit(value);
        return true;
    case upperLimitWrite:
        // Limits are kept as received, without a range check or a comparison of upper against
        // lower.
        current.upperLimit = read32(argument, 0);
        return true;
    case lowerLimitWrite:
        current.lowerLimit = read32(argument, 0);
        return true;
    default:
        return false;
    }
}

void Instrument::setScaleKind(quint8 kind)
{
    // Writing the current scale kind again keeps material, unit and limits. Switching to 2 sets
    // material 1 and the strength unit, while switching to 1 keeps the material and sets unit 1.
    if (kind == current.scaleKind)
        return;
    current.scaleKind = kind;
    if (kind == 2) {
        current.material = 1;
        setUnit(strengthUnit);
    } else {
        setUnit(1);
    }
}

void Instrument::setHardnessMaterial(quint8 material)
{
    current.material = material;
    // Every hardness material offers HL; a unit the new material does not offer falls back to it.
    if (!unitOffered(material, current.unit))
        setUnit(1);
}

void Instrument::setUnit(quint8 unit)
{
    // Writing the current unit again keeps limits the user set; only a real change resets them.
    if (unit == current.unit)
        return;
    current.unit = unit;
    resetLimitsForUnit();
}

void Instrument::resetLimitsForUnit()
{
    // The limits open to the unit's whole range, converted to wire form.
    const UnitRange range = unitRange(current.unit);
    current.upperLimit = limitToWire(range.largest, current.unit);
    current.lowerLimit = limitToWire(range.smallest, current.unit);
}

Instrument::Frames Instrument::recordRequest(const QByteArray &data)
{
    // Records are asked for as 01 01 for all, 01 02 for the range report, or 02 followed by two
    // 16-bit numbers for a range.
    if (data.size() >= 2 && data.at(0) == sendStored && data.at(1) == sendAll) {
        note(QStringLiteral("send all records"));
        return recordsBetween(0, 0xFFFF);
    }
    if (data.size() >= 2 && data.at(0) == sendStored && data.at(1) == reportRange) {
        note(QStringLiteral("report record numbers"));
        return recordRangeReport();
    }
    if (data.size() >= 5 && data.at(0) == sendRange) {
        const quint16 start = read16(data, 1);
        const quint16 end = read16(data, 3);
        note(QStringLiteral("send records %1 to %2").arg(start).arg(end));
        // Start and end may come in either order: 02 00 0A 00 03 sends records 3 to 10.
        return recordsBetween(qMin(start, end), qMax(start, end));
    }
    return ignored(QStringLiteral("record request"), data);
}

Instrument::Frames Instrument::recordsBetween(quint16 first, quint16 last)
{
    QList<const StoredRecord *> chosen;
    for (const StoredRecord &record : stored.records) {
        // Chosen records keep memory order. Every header names the first and last chosen numbers
        // as its range.
        if (record.number >= first && record.number <= last)
            chosen.append(&record);
    }
    Frames out;
    // Stuck: the first request gets one header, then values frames without end; later requests
    // get nothing more.
    if (faults.endlessValues && !chosen.isEmpty()) {
        // A later request while the stream runs gets nothing at all, not even an end frame.
        if (streamingValues)
            return {};
        note(QStringLiteral("one header, then values frames without end"));
        streamingValues = true;
        return { messages::recordHeader(*chosen.first(), chosen.first()->number, chosen.last()->number) };
    }
    for (const StoredRecord *record : chosen) {
        // Dropping a header or values frame hides only that frame; the end frame still follows.
        if (!faults.dropHeaders.contains(record->number))
            out.append(messages::recordHeader(*record, chosen.first()->number, chosen.last()->number));
        if (!faults.dropValues.contains(record->number))
            out.append(messages::recordValues(*record));
    }
    out.append(messages::recordsEnd());
    if (faults.repeatEnd)
        out.append(messages::recordsEnd());
    return out;
}

Instrument::Frames Instrument::recordRangeReport() const
{
    // With no records, the report is the header of an empty record stamped with the current time,
    // with range 0 to 0.
    if (stored.records.isEmpty()) {
        StoredRecord none;
        none.time = QDateTime::currentDateTime();
        return { messages::recordHeader(none, 0, 0) };
    }
    const StoredRecord &first = stored.records.first();
    // The range comes from the first and last stored entries, so it is the lowest and highest
    // number only when the records are sorted.
    return { messages::recordHeader(first, first.number, stored.records.last().number) };
}

Instrument::Frames Instrument::pictureRequest(const QByteArray &data)
{
    if (data.size() >= 2 && data.at(0) == sendStored && data.at(1) == sendAll) {
        note(QStringLiteral("send all pictures"));
        return picturesBetween(0, 0xFFFF);
    }
    if (data.size() >= 2 && data.at(0) == sendStored && data.at(1) == reportRange) {
        note(QStringLiteral("report picture numbers"));
        return pictureRangeReport();
    }
    if (data.size() >= 5 && data.at(0) == sendRange) {
        const quint16 start = read16(data, 1);
        const quint16 end = read16(data, 3);
        note(QStringLiteral("send pictures %1 to %2").arg(start).arg(end));
        return picturesBetween(qMin(start, end), qMax(start, end));
    }
    return ignored(QStringLiteral("picture request"), data);
}

Instrument::Frames Instrument::picturesBetween(quint16 first, quint16 last) const
{
    Frames out;
    const StoredPicture *lastSent = nullptr;
    for (const StoredPicture &picture : stored.pictures) {
        if (picture.number < first || picture.number > last)
            continue;
        out += pictureFrames(picture);
        lastSent = &picture;
    }
    // When no picture falls in the range, only NoPictures answers, and repeatEnd does not double
    // it.
    if (!lastSent)
        return { messages::pictureHeaderFrame(messages::NoPictures, 0, 0) };
    out.append(messages::pictureHeaderFrame(messages::TransferEnd, lastSent->number, 0));
    if (faults.repeatEnd)
        out.append(out.last());
    return out;
}

QByteArray Instrument::asSent(const QByteArray &bmp) const
{
    // Callers take announced byte counts from the bmp they pass in before this call; the fault
    // alters only the sent bytes.
    return faults.hugeBmp ? withClaimedSize(bmp, hugeBmpSide, hugeBmpSide) : bmp;
}

Instrument::Frames Instrument::pictureFrames(const StoredPicture &picture) const
{
    Frames out;
    // Each picture goes out as Searching, then Follows with its byte count, then its data frames.
    out.append(messages::pictureHeaderFrame(messages::Searching, picture.number, 0));
    out.append(messages::pictureHeaderFrame(
        messages::Follows, picture.number, static_cast<quint32>(picture.bmp.size())));
    out += dataChunks(messages::pictureCommand, asSent(picture.bmp));
    return out;
}

Instrument::Frames Instrument::dataChunks(quint8 command, const QByteArray &bytes) const
{
    Frames out;
    // Each frame carries the pictureData byte and up to pictureChunk bytes, so 1200 bytes in
    // chunks of 512 give frames of 512, 512 and 176. Empty bytes give no frames.
    for (int at = 0; at < bytes.size(); at += pictureChunk) {
        QByteArray data(1, static_cast<char>(messages::pictureData));
        data.append(bytes.mid(at, pictureChunk));
        out.append(buildFrame(command, data));
    }
    return out;
}

Instrument::Frames Instrument::pictureRangeReport() const
{
    // The range is reported the way record numbers are: as a record header carrying start and end.
    if (stored.pictures.isEmpty())
        return { messages::pictureHeaderFrame(messages::NoPictures, 0, 0) };
    const quint16 first = stored.pictures.first().number;
    const quint16 last = stored.pictures.last().number;
    StoredRecord shown;
    shown.number = first;
    shown.time = QDateTime::currentDateTime();
    // When a record shares the first picture's number, its header is shown. Otherwise an empty
    // record with that number and the current time stands in. The last match wins.
    for (const StoredRecord &record : stored.records) {
        if (record.number == first)
            shown = record;
    }
    return { messages::recordHeader(shown, first, last) };
}

Instrument::Frames Instrument::liveReading(const QByteArray &text) const
{
    return { messages::liveReading(text, current.unit) };
}

Instrument::Frames Instrument::screenshot(const QString &fileName, const QByteArray &bmp) const
{
    // Both the start and end frames announce this size, taken before asSent applies any fault.
    const quint32 size = static_cast<quint32>(bmp.size());
    Frames out;
    out.append(messages::screenshotHeaderFrame(messages::ScreenshotStart, fileName, size));
    out += dataChunks(messages::screenshotCommand, asSent(bmp));
    out.append(messages::screenshotHeaderFrame(messages::ScreenshotEnd, fileName, size));
    return out;
}

} // namespace sim
