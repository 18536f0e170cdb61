#include "cnumberlocale.h"

namespace {

// The program's locale with C number formatting, made once and kept: glibc's
// newlocale() loses a little memory on every call while LOCPATH is set.
// Null if there was no memory for it.
locale_t cNumbers()
{
    static const locale_t locale = [] {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        if (!base)
            return locale_t(0);
        const locale_t changed = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!changed)
            freelocale(base);
        return changed;
    }();
    return locale;
}

} // namespace

CNumberLocale::CNumberLocale()
{
    if (const locale_t locale = cNumbers()) {
        previous = uselocale(locale);
        switched = true;
    }
}

CNumberLocale::~CNumberLocale()
{
    if (switched)
        uselocale(previous);
}
