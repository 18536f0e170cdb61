#include "excelsheet.h"

#include "traceabilitycells.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QtEndian>
#include <charconv>
#include <cmath>

namespace {

struct ExcelExport
{
    Q_DECLARE_TR_FUNCTIONS(ExcelExport)
};

constexpr int kMaxCellTextLength = 32767;
constexpr lxw_col_t kPictureColumn = 13; // N
constexpr lxw_row_t kPictureBlockRows = 13;
constexpr uint8_t kPaperA4 = 9;

// Columns of a block, counted from 0.
enum Column : lxw_col_t {
    NameColumn = 0,
    NumberColumn,
    DateColumn,
    ValueColumn,
    UnitColumn,
    CreatedColumn,
    ScaleColumn,
    MaterialColumn,
    DeviceColumn,
    DirectionColumn,
    UpperColumn,
    LowerColumn,
    BlockColumns, // A to L carry the block and its border
};

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// "_xHHHH_" at `at`: what a spreadsheet reads as an escaped character.
bool startsEscape(const QString &text, int at)
{
    constexpr int kEscapeLength = 7;
    if (at + kEscapeLength > text.size() || text.at(at) != QLatin1Char('_')
        || text.at(at + 1) != QLatin1Char('x') || text.at(at + 6) != QLatin1Char('_'))
        return false;
    for (int i = at + 2; i < at + 6; ++i) {
        if (!isHexDigit(text.at(i)))
            return false;
    }
    return true;
}

// A text cell's bytes. The library takes C strings, so U+0000 would end the
// text there: it goes in as the spreadsheet's escape "_x0000_" (the library
// escapes U+0001 to U+001F itself). A "_xHHHH_" the text holds itself keeps
// its meaning through an escaped "_" ("_x005F_"). The result stays within a
// cell's 32767 characters, never ending inside a character or an escape.
QByteArray cellText(const QString &text)
{
    QString out;
    int length = 0; // characters handed to the library
    for (int i = 0; i < text.size();) {
        const bool pair
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int units = pair ? 2 : 1;
        QString piece = text.mid(i, units);
        if (text.at(i).isNull())
            piece = QStringLiteral("_x0000_");
        else if (startsEscape(text, i))
            piece = QStringLiteral("_x005F_");
        const int pieceLength = piece.size() - (pair ? 1 : 0);
        if (length + pieceLength > kMaxCellTextLength)
            break;
        out += piece;
        length += pieceLength;
        i += units;
    }
    return out.toUtf8();
}

// A block is its header row, one row per reading (the first one shares the
// settings row), and one empty row after the readings; with a picture it
// spans at least 13 rows.
lxw_row_t nextBlockTop(const Measurement_T &measurement, lxw_row_t top)
{
    const lxw_row_t next = top + lxw_row_t(measurement.readings.size()) + 2;
    return measurement.picture.isNull() ? next : qMax(next, top + kPictureBlockRows);
}

// The float's shortest decimal form as a double, so that a reading of 300.1
// shows as 300.1 and not as 300.100006103516.
double shortestDecimal(float value)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    double result = value;
    std::from_chars(digits, written.ptr, result);
    return result;
}

// libxlsxwriter sizes a picture by the resolution in its PNG (pHYs chunk).
// Qt always writes one, 3780 dots per metre, which is 96.012 dpi and makes
// the picture a little smaller than its pixels. Without the chunk the
// library assumes 96 dpi: one image pixel on one screen pixel.
QByteArray withoutResolution(const QByteArray &png)
{
    constexpr int kSignatureLength = 8;
    constexpr int kChunkOverhead = 12; // length, type, CRC
    QByteArray out = png.left(kSignatureLength);
    for (int at = kSignatureLength; at + kChunkOverhead <= png.size();) {
        const int length = int(qFromBigEndian<quint32>(png.constData() + at));
        if (length < 0 || length > png.size() - at - kChunkOverhead)
            return png;
        const int chunkLength = length + kChunkOverhead;
        if (png.mid(at + 4, 4) != "pHYs")
            out.append(png.constData() + at, chunkLength);
        at += chunkLength;
    }
    return out;
}

QByteArray pictureAsPng(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return withoutResolution(png);
}

// Writes the cells of one worksheet, remembering the first failure.
class SheetWriter
{
public:
    SheetWriter(lxw_worksheet *sheet, const ExcelFormats &formats, const ExcelTexts &texts)
        : sheet(sheet)
        , formats(formats)
        , texts(texts)
    { }

    // Writes the measurement's block from row `top` and returns the row the
    // next block starts in.
    lxw_row_t writeBlock(const Measurement_T &measurement, lxw_row_t top)
    {
        const QList<MeasureData_T> &readings = measurement.readings;
        writeHeaderRow(top, measurement.name);

        const lxw_row_t settingsRow = top + 1;
        blank(settingsRow, NameColumn, NameColumn);
        if (readings.isEmpty())
            blank(settingsRow, NumberColumn, UnitColumn);
        else
            writeReading(settingsRow, 0, readings.first());
        writeSettings(settingsRow, measurement);

        for (int i = 1; i < readings.size(); ++i) {
            const lxw_row_t row = settingsRow + lxw_row_t(i);
            blank(row, NameColumn, NameColumn);
            writeReading(row, i, readings.at(i));
            blank(row, CreatedColumn, LowerColumn);
        }
        return nextBlockTop(measurement, top);
    }

    lxw_error firstError() const { return error; }

private:
    void writeHeaderRow(lxw_row_t row, const QString &measurementName)
    {
        text(row, NameColumn, cellText(measurementName));
        for (lxw_col_t column = NumberColumn; column < BlockColumns; ++column)
            text(row, column, texts.header.at(int(column) - NumberColumn));
    }

    void writeSettings(lxw_row_t row, const Measurement_T &m)
    {
        const CodeTables &codes = texts.codes;
        dateTime(row, CreatedColumn, m.time);
        text(row, ScaleColumn, codes.scaleKindName(m.scaleKind).toUtf8());
        text(row, MaterialColumn, codes.materialName(m.material, m.unit).toUtf8());
        text(row, DeviceColumn, codes.impactDeviceName(m.impactDevice).toUtf8());
        text(row, DirectionColumn, codes.directionName(m.impactDirection).toUtf8());
        number(row, UpperColumn, m.upperLimit);
        number(row, LowerColumn, m.lowerLimit);
    }

    void writeReading(lxw_row_t row, int index, const MeasureData_T &reading)
    {
        number(row, NumberColumn, index + 1);
        dateTime(row, DateColumn, reading.time);
        // Infinity and NaN from a file are no numbers: like an unreadable
        // impact, the reading's text (usually none) stands in the cell.
        if (reading.hasNumber())
            number(row, ValueColumn, shortestDecimal(reading.value));
        else
            text(row, ValueColumn, cellText(reading.text));
        const int unitIndex = int(quint8(reading.unit)) - 1;
        if (unitIndex >= 0 && unitIndex < texts.units.size())
            text(row, UnitColumn, texts.units.at(unitIndex));
        else
            blank(row, UnitColumn, UnitColumn);
    }

    void text(lxw_row_t row, lxw_col_t column, const QByteArray &utf8)
    {
        if (utf8.isEmpty())
            keep(worksheet_write_blank(sheet, row, column, formats.border));
        else
            keep(worksheet_write_string(sheet, row, column, utf8.constData(), formats.border));
    }

    void number(lxw_row_t row, lxw_col_t column, double value)
    {
        if (std::isfinite(value))
            keep(worksheet_write_number(sheet, row, column, value, formats.border));
        else
            keep(worksheet_write_blank(sheet, row, column, formats.border));
    }

    // Dates outside the spreadsheet's calendar (before 1900) go in as text.
    void dateTime(lxw_row_t row, lxw_col_t column, const QDateTime &time)
    {
        if (!time.isValid()) {
            keep(worksheet_write_blank(sheet, row, column, formats.date));
            return;
        }
        const QDate date = time.date();
        const QTime clock = time.time();
        if (date.year() < 1900 || date.year() > 9999) {
            const QByteArray shown = time.toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8();
            keep(worksheet_write_string(sheet, row, column, shown.constData(), formats.date));
            return;
        }
        lxw_datetime cell = { date.year(), date.month(), date.day(), clock.hour(), clock.minute(),
            clock.second() + clock.msec() / 1000.0 };
        keep(worksheet_write_datetime(sheet, row, column, &cell, formats.date));
    }

    void blank(lxw_row_t row, lxw_col_t first, lxw_col_t last)
    {
        for (lxw_col_t column = first; column <= last; ++column)
            keep(worksheet_write_blank(sheet, row, column, formats.border));
    }

    void keep(lxw_error result)
    {
        if (error == LXW_NO_ERROR)
            error = result;
    }

    lxw_worksheet *sheet;
    const ExcelFormats &formats;
    const ExcelTexts &texts;
    lxw_error error = LXW_NO_ERROR;
};

// Characters that take two columns of text, as CJK ideographs, kana, hangul
// and full-width forms do.
bool isWide(uint c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The width a text needs, in the spreadsheet's unit (one digit of its
// default font), with a little room on each side.
double textWidth(const QString &text)
{
    double width = 1.0;
    for (const uint c : text.toUcs4())
        width += isWide(c) ? 2.0 : 1.0;
    return width;
}

// Wide enough for the longest text of each column that holds names: the
// measurement names (A), the header texts in the program's language and the
// setting names (G to J). Dates keep 20, the settings at least 15; a column
// whose texts fit the spreadsheet's default width keeps it.
lxw_error setColumnWidths(lxw_worksheet *sheet, const Archive_T &archive, const ExcelTexts &texts)
{
    constexpr double kDefaultWidth = 8.43;
    constexpr double kMostWidth = 255; // the spreadsheet's limit
    double widths[BlockColumns] = { 0, 0, 20, 0, 0, 20, 15, 15, 15, 15, 15, 15 };
    const auto fit = [&widths](int column, const QString &text) {
        widths[column] = qMax(widths[column], textWidth(text));
    };
    for (int column = NumberColumn; column < BlockColumns; ++column)
        fit(column, QString::fromUtf8(texts.header.at(column - NumberColumn)));
    const CodeTables &codes = texts.codes;
    for (const Measurement_T &m : archive.measurements) {
        fit(NameColumn, m.name);
        fit(ScaleColumn, codes.scaleKindName(m.scaleKind));
        fit(MaterialColumn, codes.materialName(m.material, m.unit));
        fit(DeviceColumn, codes.impactDeviceName(m.impactDevice));
        fit(DirectionColumn, codes.directionName(m.impactDirection));
    }
    for (lxw_col_t column = 0; column < BlockColumns; ++column) {
        if (widths[column] <= kDefaultWidth)
            continue;
        const lxw_error result
            = worksheet_set_column(sheet, column, column, qMin(widths[column], kMostWidth), nullptr);
        if (result != LXW_NO_ERROR)
            return result;
    }
    return LXW_NO_ERROR;
}

// Printed, a block with its picture is wider than a portrait page: print
// across A4 landscape, scaled to one page wide.
void setPrintLayout(lxw_worksheet *sheet)
{
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, kPaperA4);
    worksheet_fit_to_pages(sheet, 1, 0);
}

} // namespace

ExcelFormats addExcelFormats(lxw_workbook *workbook)
{
    ExcelFormats formats;
    formats.border = workbook_add_format(workbook);
    format_set_border(formats.border, LXW_BORDER_THIN);
    formats.date = workbook_add_format(workbook);
    format_set_align(formats.date, LXW_ALIGN_LEFT);
    format_set_border(formats.date, LXW_BORDER_THIN);
    format_set_num_format(formats.date, "yyyy-mm-dd hh:mm");
    lxw_format_get_xf_index(formats.border);
    lxw_format_get_xf_index(formats.date);
    return formats;
}

ExcelTexts::ExcelTexts()
    : header({ ExcelExport::tr("编号").toUtf8(), ExcelExport::tr("日期").toUtf8(),
        ExcelExport::tr("数据").toUtf8(), ExcelExport::tr("单位").toUtf8(),
        ExcelExport::tr("创建时间").toUtf8(), ExcelExport::tr("硬度/强度").toUtf8(),
        ExcelExport::tr("测量材料").toUtf8(), ExcelExport::tr("冲击装置").toUtf8(),
        ExcelExport::tr("冲击方向").toUtf8(), ExcelExport::tr("上限阈值").toUtf8(),
        ExcelExport::tr("下限阈值").toUtf8() })
{
    for (const QString &unit : codes.units())
        units.append(unit.toUtf8());
}

lxw_error prepareArchiveSheet(lxw_worksheet *sheet, const Archive_T &archive, const ExcelTexts &texts)
{
    if (archive.measurements.isEmpty())
        return LXW_NO_ERROR;
    const lxw_error widthsSet = setColumnWidths(sheet, archive, texts);
    if (widthsSet != LXW_NO_ERROR)
        return widthsSet;
    setPrintLayout(sheet);
    lxw_row_t top = 0;
    for (const Measurement_T &measurement : archive.measurements) {
        if (!measurement.picture.isNull()) {
            const QByteArray png = pictureAsPng(measurement.picture.toImage());
            const lxw_error inserted = worksheet_insert_image_buffer(sheet, top, kPictureColumn,
                reinterpret_cast<const unsigned char *>(png.constData()), size_t(png.size()));
            if (inserted != LXW_NO_ERROR)
                return inserted;
        }
        top = nextBlockTop(measurement, top);
    }
    return LXW_NO_ERROR;
}

lxw_error writeArchiveCells(
    lxw_worksheet *sheet, const Archive_T &archive, const ExcelFormats &formats, const ExcelTexts &texts)
{
    SheetWriter writer(sheet, formats, texts);
    lxw_row_t top = 0;
    for (const Measurement_T &measurement : archive.measurements) {
        top = writer.writeBlock(measurement, top);
        if (writer.firstError() != LXW_NO_ERROR)
            break;
    }
    if (texts.verifications && writer.firstError() == LXW_NO_ERROR)
        return writeTraceabilityRows(sheet, top, archive, *texts.verifications);
    return writer.firstError();
}
