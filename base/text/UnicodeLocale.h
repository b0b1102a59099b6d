// A C.UTF-8 character-type locale: Unicode case mapping and classes whatever locale the
// process has set (the C locale only where C.UTF-8 is missing). Created once, never freed.
#pragma once

#include <locale.h>

namespace qor {

locale_t UnicodeLocale();

// Makes UnicodeLocale the calling thread's locale for the scope, for libraries that classify
// and fold characters through the current locale.
class CUnicodeLocaleScope {
public:
    CUnicodeLocaleScope()
        : m_previous(uselocale(UnicodeLocale()))
    {
    }
    ~CUnicodeLocaleScope() { uselocale(m_previous); }
    CUnicodeLocaleScope(const CUnicodeLocaleScope&) = delete;
    CUnicodeLocaleScope& operator=(const CUnicodeLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace qor
