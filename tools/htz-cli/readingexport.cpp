/*
 * Writes every reading of a list of archives as one row, to CSV or to a JSON array. The output is
 * gathered in a buffer that is handed to an AtomicFile about every megabyte. visitReadings walks
 * archives, measurements and readings, and calls the row writer's beginMeasurement once per
 * measurement and reading once per reading. The writers build a measurement's shared fields (lead
 * and tail) once, so each reading only appends its own fields between them. Numbers come from
 * std::to_chars and times are written by hand, both for speed.
 */
#include "readingexport.h"

#include "atomicfile.h"
#include "codetables.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// Output is gathered in memory and handed to the file in pieces of about this size.
constexpr int FlushBytes = 1 << 20;

// An atomic file fed from a buffer; the first failed write spoils the file,
// nothing replaces the target unless every byte went out, and the error says
// why (a full disk, not "Unknown error").
class BufferedOutput
{
public:
    explicit BufferedOutput(const QString &path)
        : file(path)
    {
        pending.reserve(FlushBytes + 64 * 1024); // reserved: resize(0) then keeps the memory
    }

    bool open(QString *error)
    {
        if (file.open(QIODevice::WriteOnly))
            return true;
        *error = file.errorString();
        return false;
    }

    QByteArray &buffer() { return pending; }

    void flushWhenFull()
    {
        // Checked after every reading, so the buffer goes out at most one row past FlushBytes.
        if (pending.size() >= FlushBytes)
            flush();
    }

    bool commit(QString *error)
    {
        // The rest of the buffer goes out first; if the commit fails, the reason is the file's own
        // error text.
        flush();
        if (file.commit())
            return true;
        *error = file.errorString();
        return false;
    }

private:
    // A failed write is kept by the file itself: commit() then refuses it.
    void flush()
    {
        // After a failed write, later data is dropped instead of written, since the file is
        // already spoiled. The buffer is emptied either way, so memory stays bounded.
        if (!file.failed() && !pending.isEmpty())
            file.write(pending);
        pending.resize(0);
    }

    AtomicFile file;
    QByteArray pending;
};

template <typename Number> void appendNumber(QByteArray &out, Number value, char decimalPoint)
{
    char digits[40];
    // Shortest round-trip text for floating types and plain digits for integers; 40 bytes hold
    // either.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Only the spreadsheet dialect passes ',' here, so that 12.5 becomes 12,5.
    if (decimalPoint != '.') {
        for (char *c = digits; c != end; ++c) {
            if (*c == '.')
                *c = decimalPoint;
        }
    }
    out.append(digits, int(end - digits));
}

void appendDigits(QByteArray &out, int value, int width)
{
    char digits[4];
    // Fills from the right, padding with zeros: 7 with width 2 gives "07". Digits beyond width are
    // dropped, and width may be at most 4, the buffer's size.
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

// yyyy-MM-ddThh:mm:ss, written by hand: a million readings would otherwise
// spend most of the export in QDateTime::toString.
void appendIsoTime(QByteArray &out, const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // Years outside 0..9999 do not fit four digits, so Qt's own ISO text is used for them.
    if (date.year() < 0 || date.year() > 9999) {
        out.append(time.toString(Qt::ISODate).toLatin1());
        return;
    }
    appendDigits(out, date.year(), 4);
    out.append('-');
    appendDigits(out, date.month(), 2);
    out.append('-');
    appendDigits(out, date.day(), 2);
    out.append('T');
    appendDigits(out, clock.hour(), 2);
    out.append(':');
    appendDigits(out, clock.minute(), 2);
    out.append(':');
    appendDigits(out, clock.second(), 2);
}

// The texts of a measurement's settings, in column order.
struct SettingTexts
{
    QString kind;
    QString material;
    QString impactDevice;
    QString direction;
};

SettingTexts settingTexts(const CodeTables &codes, const Measurement_T &m)
{
    // The material's name depends on the measurement's unit as well as on its material code.
    return { codes.scaleKindName(m.scaleKind), codes.materialName(m.material, m.unit),
        codes.impactDeviceName(m.impactDevice), codes.directionName(m.impactDirection) };
}

// Calls rows.beginMeasurement() for each measurement and rows.reading() for
// each of its readings, with archives, measurements and readings counted from 1.
template <typename Rows>
void visitReadings(const QList<Archive_T> &archives, Rows &rows, BufferedOutput &output)
{
    for (int a = 0; a < archives.size(); ++a) {
        const Archive_T &archive = archives.at(a);
        for (int m = 0; m < archive.measurements.size(); ++m) {
            const Measurement_T &measurement = archive.measurements.at(m);
            rows.beginMeasurement(a + 1, archive, m + 1, measurement);
            for (int r = 0; r < measurement.readings.size(); ++r) {
                rows.reading(output.buffer(), r + 1, measurement.readings.at(r));
                output.flushWhenFull();
            }
        }
    }
}

class CsvRows
{
public:
    explicit CsvRows(CsvDialect dialect)
        : spreadsheet(dialect == CsvDialect::Spreadsheet)
        , separator(spreadsheet ? ';' : ',')
        , decimalPoint(spreadsheet ? ',' : '.')
    {
        // The unit field of every possible quint8 code is prepared once, so each reading only
        // indexes the table.
        for (int code = 0; code < int(unitFields.size()); ++code)
            unitFields[size_t(code)] = field(codes.unitName(quint8(code)));
    }

    void header(QByteArray &out) const
    {
        // A UTF-8 byte order mark, written for the spreadsheet dialect only.
        if (spreadsheet)
            out.append("\xEF\xBB\xBF");
        out.append(readingColumns().join(QLatin1Char(separator)).toLatin1());
        out.append("\r\n");
    }

    void beginMeasurement(int archiveNo, const Archive_T &archive, int measurementNo, const Measurement_T &m)
    {
        lead.resize(0);
        // lead ends with a separator so that the reading number follows it directly. tail starts
        // with the separator after the text column and ends the line with CRLF.
        lead += QByteArray::number(archiveNo) + separator + field(archive.name) + separator
            + QByteArray::number(measurementNo) + separator + field(m.name) + separator;
        const SettingTexts texts = settingTexts(codes, m);
        tail.resize(0);
        tail += separator + field(texts.kind) + separator + field(texts.material) + separator
            + field(texts.impactDevice) + separator + field(texts.direction) + separator;
        appendNumber(tail, m.upperLimit, decimalPoint);
        tail += separator;
        appendNumber(tail, m.lowerLimit, decimalPoint);
        tail += "\r\n";
    }

    void reading(QByteArray &out, int number, const MeasureData_T &reading) const
    {
        out += lead;
        appendNumber(out, number, decimalPoint);
        out += separator;
        if (reading.time.isValid())
            appendIsoTime(out, reading.time);
        out += separator;
        // inf or NaN marked valid counts as unreadable, as everywhere else.
        if (reading.hasNumber())
            appendNumber(out, reading.value, decimalPoint);
        out += separator;
        // The unit cast to quint8 always indexes inside the 256-entry table.
        out += unitFields[quint8(reading.unit)];
        out += separator;
        // The valid column uses the same hasNumber() test that decides whether the value column is
        // filled.
        out += reading.hasNumber() ? "true" : "false";
        out += separator;
        if (!reading.text.isEmpty())
            out += field(reading.text);
        out += tail;
    }

private:
    // A text field, quoted when it holds the separator, a quote or a line
    // break (quotes inside doubled).
    QByteArray field(const QString &text) const
    {
        QByteArray utf8 = text.toUtf8();
        // A spreadsheet field that starts with =, +, - or @ gets a leading apostrophe, so that it
        // is not read as a formula.
        if (spreadsheet && !utf8.isEmpty() && QByteArray("=+-@").contains(utf8.at(0)))
            utf8.prepend('\'');
        // Quoting as in this example: with ',' as separator, a"b stays a"b inside quotes with the
        // quote doubled, giving "a""b".
        if (!utf8.contains(separator) && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
            return utf8;
        utf8.replace('"', "\"\"");
        return '"' + utf8 + '"';
    }

    CodeTables codes;
    bool spreadsheet;
    char separator;
    char decimalPoint;
    std::array<QByteArray, 256> unitFields;
    QByteArray lead; // archive_no .. measurement and the separator after it
    QByteArray tail; // the separator before kind .. lower_limit and the line end
};

void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uchar(c) < 0x20) {
            out += "\\u00";
            out += hex[uchar(c) >> 4];
            out += hex[uchar(c) & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

template <typename Number> void appendJsonNumber(QByteArray &out, Number value)
{
    if (std::isfinite(value))
        appendNumber(out, value, '.');
    else
        out += "null"; // JSON has no infinity or NaN
}

void appendJsonKey(QByteArray &out, const char *key)
{
    out += '"';
    out += key;
    out += "\":";
}

class JsonRows
{
public:
    JsonRows()
    {
        for (int code = 0; code < int(unitValues.size()); ++code)
            appendJsonString(unitValues[size_t(code)], codes.unitName(quint8(code)));
    }

    void beginMeasurement(int archiveNo, const Archive_T &archive, int measurementNo, const Measurement_T &m)
    {
        // Rebuilt whole for each measurement. lead ends with the reading_no key, so reading()
        // writes the number right after it.
        lead = "{\"archive_no\":" + QByteArray::number(archiveNo) + ",\"archive\":";
        appendJsonString(lead, archive.name);
        lead += ",\"measurement_no\":" + QByteArray::number(measurementNo) + ",\"measurement\":";
        appendJsonString(lead, m.name);
        lead += ",\"reading_no\":";

        const SettingTexts texts = settingTexts(codes, m);
        tail = ",\"kind\":";
        appendJsonString(tail, texts.kind);
        tail += ",\"material\":";
        appendJsonString(tail, texts.material);
        tail += ",\"impact_device\":";
        appendJsonString(tail, texts.impactDevice);
        tail += ",\"direction\":";
        appendJsonString(tail, texts.direction);
        tail += ",\"upper_limit\":";
        // A non-finite limit becomes null here, while the CSV writer prints it as to_chars gives
        // it.
        appendJsonNumber(tail, m.upperLimit);
        tail += ",\"lower_limit\":";
        appendJsonNumber(tail, m.lowerLimit);
        tail += '}';
    }

    void reading(QByteArray &out, int number, const MeasureData_T &reading)
    {
        // Only the first row has no leading comma, which keeps the array valid between
        // writeReadingsJson's "[" and "\n]\n".
        out += first ? "\n" : ",\n";
        first = false;
        out += lead;
        out += QByteArray::number(number);
        out += ',';
        appendJsonKey(out, "time");
        if (reading.time.isValid()) {
            out += '"';
            appendIsoTime(out, reading.time);
            out += '"';
        } else {
            out += "null";
        }
        out += ',';
        appendJsonKey(out, "value");
        // A reading without a usable number gets null, the same as a non-finite one.
        if (reading.hasNumber())
            appendJsonNumber(out, reading.value);
        else
            out += "null";
        out += ',';
        appendJsonKey(out, "unit");
        out += unitValues[quint8(reading.unit)];
        out += ',';
        appendJsonKey(out, "valid");
        out += reading.hasNumber() ? "true" : "false";
        out += ',';
        appendJsonKey(out, "text");
        appendJsonString(out, reading.text);
        out += tail;
    }

private:
    CodeTables codes;
    std::array<QByteArray, 256> unitValues;
    QByteArray lead;
    QByteArray tail;
    bool first = true;
};

} // namespace

// This order matches the fields as CsvRows writes them: the lead, then the reading's six fields,
// then the tail.
const QStringList &readingColumns()
{
    static const QStringList columns { QStringLiteral("archive_no"), QStringLiteral("archive"),
        QStringLiteral("measurement_no"), QStringLiteral("measurement"), QStringLiteral("reading_no"),
        QStringLiteral("time"), QStringLiteral("value"), QStringLiteral("unit"), QStringLiteral("valid"),
        QStringLiteral("text"), QStringLiteral("kind"), QStringLiteral("material"),
        QStringLiteral("impact_device"), QStringLiteral("direction"), QStringLiteral("upper_limit"),
        QStringLiteral("lower_limit") };
    return columns;
}

bool writeReadingsCsv(
    const QString &path, const QList<Archive_T> &archives, CsvDialect dialect, QString *error)
{
    BufferedOutput output(path);
    // If the file cannot be opened, nothing else is done and error holds the reason.
    if (!output.open(error))
        return false;
    CsvRows rows(dialect);
    // The header goes into the buffer first, so it leads the file.
    rows.header(output.buffer());
    visitReadings(archives, rows, output);
    return output.commit(error);
}

bool writeReadingsJson(const QString &path, const QList<Archive_T> &archives, QString *error)
{
    BufferedOutput output(path);
    if (!output.open(error))
        return false;
    output.buffer() += '[';
    JsonRows rows;
    visitReadings(archives, rows, output);
    output.buffer() += "\n]\n";
    // Each rows object starts with first set to true, so an export with no readings writes
    // "[\n]\n".
    return output.commit(error);
}
