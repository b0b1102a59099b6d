/*
 * Gives the calling thread the user's numeric locale for an object's lifetime and derives the CSV
 * separators from it.
 */
#include "ipc/dde/DdeLocale.h"

#include <langinfo.h>

namespace qor {

CUserNumericLocale::CUserNumericLocale()
{
    m_locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!m_locale)
        m_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (!m_locale)
        return;
    m_previous = uselocale(m_locale);
    if (const char* point = nl_langinfo_l(RADIXCHAR, m_locale); point && *point)
        m_decimalPoint = point;
    m_listSeparator = m_decimalPoint == "," ? ";" : ",";
}

CUserNumericLocale::~CUserNumericLocale()
{
    if (!m_locale)
        return;
    // The thread must leave the locale before it is freed.
    uselocale(m_previous);
    freelocale(m_locale);
}

} // namespace qor
