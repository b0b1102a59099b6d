// The user's numeric conventions for the CSV exchange: while an object of this class lives,
// the calling thread formats and reads numbers with the user's locale (uselocale), leaving
// the process-wide locale alone. The list separator follows the decimal point: ";" where the
// decimal point is ",", else ",".
#pragma once

#include <locale.h>

#include <string>

namespace qor {

class CUserNumericLocale {
public:
    CUserNumericLocale();
    ~CUserNumericLocale();
    CUserNumericLocale(const CUserNumericLocale&) = delete;
    CUserNumericLocale& operator=(const CUserNumericLocale&) = delete;

    const std::string& GetListSeparator() const { return m_listSeparator; }
    const std::string& GetDecimalPoint() const { return m_decimalPoint; }

private:
    locale_t m_locale = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
    std::string m_decimalPoint = ".";
    std::string m_listSeparator = ",";
};

} // namespace qor
