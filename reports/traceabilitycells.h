#pragma once

#include "archive.h"
#include "verificationlog.h"

#include <QList>
#include <xlsxwriter.h>

// The traceability rows under a sheet's last block, from row `top`: a
// heading, for each measurement its name and the verification behind it (see
// traceability.h), then the program's version. Rows in order, as the
// library's constant-memory mode requires.
lxw_error writeTraceabilityRows(lxw_worksheet *sheet, lxw_row_t top, const Archive_T &archive,
    const QList<VerificationRecord_T> &verifications);
