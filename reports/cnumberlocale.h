#pragma once

#include <locale.h>

// libxlsxwriter prints numbers with printf, which follows LC_NUMERIC. Qt
// sets the user's locale at start-up, so under a locale with a decimal comma
// the sheets would hold "45352,5" and no spreadsheet program would open the
// workbook. While one of these exists, the thread that made it (and only
// that thread) formats numbers the C way.
class CNumberLocale
{
public:
    CNumberLocale();
    ~CNumberLocale();
    CNumberLocale(const CNumberLocale &) = delete;
    CNumberLocale &operator=(const CNumberLocale &) = delete;

private:
    locale_t previous = locale_t(0);
    bool switched = false;
};
