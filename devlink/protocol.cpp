/*
 * Builds every request payload from a group byte and one or two command bytes, and reads payloads
 * and answers back. requestOf compares a payload with what the fixed builders return, then falls
 * back to the six-byte range shape, and rangeOf relies on it before reading the two numbers. All
 * 16- and 32-bit numbers go out through appendWord and come in through wordAt and longAt, high
 * byte first.
 */
#include "protocol.h"

namespace Protocol {

namespace {

constexpr char kSettingsGroup = 0x30;
constexpr char kRecordsGroup = 0x31;
constexpr char kPicturesGroup = 0x33;
constexpr char kSendStored = 0x01; // 31 01 xx / 33 01 xx
constexpr char kEverything = 0x01;
constexpr char kStoredNumbers = 0x02;
// The second byte tells requests apart: kSendStored and kRange differ there, while kEverything and
// kStoredNumbers share their values and are told apart only by position.
constexpr char kRange = 0x02; // 31 02 / 33 02
constexpr char kReadSettings = 0x4E;
// Group, kRange and two 16-bit numbers: 2 + 2 + 2 bytes.
constexpr int kRangeRequestSize = 6;

QByteArray codes(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), int(bytes.size()));
}

void appendWord(QByteArray *bytes, quint16 word)
{
    // High byte first: 0x01F4 appends 01 then F4.
    bytes->append(static_cast<char>(word >> 8));
    bytes->append(static_cast<char>(word & 0xFF));
}

QByteArray range(char group, quint16 first, quint16 last)
{
    QByteArray payload = codes({ group, kRange });
    appendWord(&payload, first);
    appendWord(&payload, last);
    return payload;
}

} // namespace

QByteArray readSettings()
{
    return codes({ kSettingsGroup, kReadSettings });
}

QByteArray allRecords()
{
    return codes({ kRecordsGroup, kSendStored, kEverything });
}

QByteArray storedRecordNumbers()
{
    return codes({ kRecordsGroup, kSendStored, kStoredNumbers });
}

QByteArray recordRange(quint16 first, quint16 last)
{
    return range(kRecordsGroup, first, last);
}

QByteArray allPictures()
{
    return codes({ kPicturesGroup, kSendStored, kEverything });
}

QByteArray storedPictureNumbers()
{
    return codes({ kPicturesGroup, kSendStored, kStoredNumbers });
}

QByteArray pictureRange(quint16 first, quint16 last)
{
    return range(kPicturesGroup, first, last);
}

QByteArray settingWrite(SettingCode code, quint8 value)
{
    return codes({ kSettingsGroup, static_cast<char>(code), static_cast<char>(value) });
}

QByteArray limitWrite(SettingCode code, quint16 wire)
{
    // Two zero bytes come before the 16-bit value, so limitWrite(UpperLimit, 500) gives 30 07 00
    // 00 01 F4.
    QByteArray payload = codes({ kSettingsGroup, static_cast<char>(code), 0, 0 });
    appendWord(&payload, wire);
    return payload;
}

Request requestOf(const QByteArray &payload)
{
    // Exact matches against the fixed requests; a longer or shorter payload can only be a range or
    // Other.
    if (payload == readSettings())
        return Request::ReadSettings;
    if (payload == allRecords())
        return Request::AllRecords;
    if (payload == storedRecordNumbers())
        return Request::StoredRecordNumbers;
    if (payload == allPictures())
        return Request::AllPictures;
    if (payload == storedPictureNumbers())
        return Request::StoredPictureNumbers;
    // Only the shape of a range is checked: six bytes, kRange second and a known group first, with
    // any numbers.
    if (payload.size() == kRangeRequestSize && payload.at(1) == kRange) {
        if (payload.at(0) == kRecordsGroup)
            return Request::RecordRange;
        if (payload.at(0) == kPicturesGroup)
            return Request::PictureRange;
    }
    return Request::Other;
}

std::optional<NumberRange> rangeOf(const QByteArray &payload)
{
    const Request request = requestOf(payload);
    if (request != Request::RecordRange && request != Request::PictureRange)
        return std::nullopt;
    const quint16 first = wordAt(payload, 2);
    const quint16 last = wordAt(payload, 4);
    // A reversed range is put in order: 31 02 00 0A 00 05 gives {5, 10}.
    return NumberRange { qMin(first, last), qMax(first, last) };
}

bool isPictureFrameData(const QByteArray &data, int headerSize)
{
    if (data.isEmpty())
        return false;
    const quint8 subCode = byteAt(data, 0);
    // A chunk counts at any size, even the sub-code alone, while a header needs headerSize bytes;
    // empty data is rejected before p[0] is read.
    return subCode == kPictureChunk || (subCode == kPictureHeader && data.size() >= headerSize);
}

quint8 byteAt(const QByteArray &data, int i)
{
    // The cast turns bytes above 0x7F into 128..255 rather than negative char values.
    return static_cast<quint8>(data.at(i));
}

quint16 wordAt(const QByteArray &data, int i)
{
    // Bytes 01 F4 give 500.
    return static_cast<quint16>(byteAt(data, i) * 256 + byteAt(data, i + 1));
}

quint32 longAt(const QByteArray &data, int i)
{
    // Bytes 00 01 00 02 give 65538.
    return (quint32(wordAt(data, i)) << 16) | wordAt(data, i + 2);
}

} // namespace Protocol
