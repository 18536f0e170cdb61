#pragma once

// The main program's messages to and from the instrument, byte for byte: every request it
// sends is built here, and every number inside an answer is read here. Payloads are what
// goes between the length byte and the sum of a frame (FrameCodec adds the rest); numbers
// are unsigned, high byte first.

#include <QByteArray>
#include <QPair>
#include <optional>

namespace Protocol {

using NumberRange = QPair<quint16, quint16>; // first, last

// Command bytes of the instrument's answers.
enum Response : quint8 {
    LiveReading = 0x01,
    SettingsBlock = 0x02,
    RecordHeader = 0x03, // p[0] '=' a record header, p[0] 0 the end of a download
    RecordValues = 0x04,
    Screenshot = 0x32,
    StoredPicture = 0x33,
};

constexpr char kRecordMarker = '=';
constexpr char kDownloadEnd = 0x00;
// Sub-codes of the picture answers (0x32, 0x33).
constexpr quint8 kPictureHeader = 0x10;
constexpr quint8 kPictureChunk = 0x20;

// States of a stored-picture header.
enum StoredPictureState : quint8 { Searching = 1, Follows = 2, PicturesEnd = 3, NoPictures = 0xFF };
// States of a screenshot header.
enum ScreenshotState : quint8 { ScreenshotStart = 1, ScreenshotEnd = 2 };

// The least response data each answer needs.
constexpr int kLiveReadingSize = 11;
constexpr int kSettingsBlockSize = 15;
constexpr int kRecordHeaderSize = 19;
constexpr int kRecordValuesSize = 7;
constexpr int kScreenshotHeaderSize = 26;
constexpr int kStoredPictureHeaderSize = 8;

// Requests.
QByteArray readSettings(); // 30 4E: answered by a settings block
QByteArray allRecords(); // 31 01 01
QByteArray storedRecordNumbers(); // 31 01 02: answered by one record header with the numbers
QByteArray recordRange(quint16 first, quint16 last); // 31 02 first last
QByteArray allPictures(); // 33 01 01
QByteArray storedPictureNumbers(); // 33 01 02
QByteArray pictureRange(quint16 first, quint16 last); // 33 02 first last

// Single-setting writes: 30 code value; the limits 30 07 / 30 08 with 00 00 and 16 bits.
enum SettingCode : quint8 {
    HardnessMaterial = 0x01,
    StrengthMaterial = 0x02,
    ImpactDirection = 0x03,
    ImpactCount = 0x04,
    Scale = 0x05,
    MeasurementType = 0x06,
    UpperLimit = 0x07,
    LowerLimit = 0x08,
};
QByteArray settingWrite(SettingCode code, quint8 value);
QByteArray limitWrite(SettingCode code, quint16 wire);

enum class Request {
    ReadSettings,
    AllRecords,
    StoredRecordNumbers,
    RecordRange,
    AllPictures,
    StoredPictureNumbers,
    PictureRange,
    Other,
};
// What a payload asks for.
Request requestOf(const QByteArray &payload);
// The numbers a range request (31 02 / 33 02) asks for, lowest first; nothing for another payload.
std::optional<NumberRange> rangeOf(const QByteArray &payload);

// The data of a picture frame (stored picture or screenshot): a chunk, or a header with at least
// `headerSize` bytes.
bool isPictureFrameData(const QByteArray &data, int headerSize);

// Numbers inside answers; the caller has checked the size.
quint8 byteAt(const QByteArray &data, int i);
quint16 wordAt(const QByteArray &data, int i);
quint32 longAt(const QByteArray &data, int i);

} // namespace Protocol
