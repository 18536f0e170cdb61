#pragma once

#include "archive.h"
#include "codetables.h"
#include "verificationlog.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <xlsxwriter.h>

// The two cell formats of the workbook: every block cell has a thin border;
// dates are left-aligned "yyyy-mm-dd hh:mm" with the same border.
struct ExcelFormats
{
    lxw_format *border;
    lxw_format *date;
};

// Adds the formats and has the library number them now rather than on first
// use, so that no sheet writer changes the workbook afterwards.
ExcelFormats addExcelFormats(lxw_workbook *workbook);

// The fixed texts of the cells, translated and converted once per workbook
// and only read afterwards, from any thread.
struct ExcelTexts
{
    ExcelTexts();

    QList<QByteArray> header; // columns B to L of a header row
    QList<QByteArray> units; // index: unit code - 1
    CodeTables codes;
    // The log the traceability rows under each sheet's blocks come from; none: no such rows.
    std::optional<QList<VerificationRecord_T>> verifications;
};

// Column widths (wide enough for the names and header texts), print layout
// and the pictures beside the blocks: the parts of a sheet that are not rows.
// Call on the thread that owns the archives' pictures (QPixmap), before the
// sheet's cells.
lxw_error prepareArchiveSheet(lxw_worksheet *sheet, const Archive_T &archive, const ExcelTexts &texts);

// The blocks' cells, written row after row from the top, every row whole, as
// the library's constant-memory mode requires. In that mode strings are
// stored in the sheet itself, so different sheets of one workbook can be
// written on different threads at the same time.
lxw_error writeArchiveCells(
    lxw_worksheet *sheet, const Archive_T &archive, const ExcelFormats &formats, const ExcelTexts &texts);
