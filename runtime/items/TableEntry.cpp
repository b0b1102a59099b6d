/*
 * Keeps the typed values of a table and turns field settings into text. A cell pairs a type code
 * with a variant: its setters change both together, while the integer and number getters look only
 * at the variant. A field gets its format from a table indexed by type code, and the same range
 * check guards that lookup and the definition of a field. An entry built from a field count
 * allocates its cells once, all of them empty; the count must not be negative, because it is cast
 * to an unsigned size.
 */
#include "runtime/items/TableEntry.h"

#include <array>

#include "base/text/TextUtils.h"
#include "platform/WideFormat.h"

namespace qor {

namespace {

// The rows stand at the positions of the TFIELD_ values, so a new type needs its row at the same
// index. Row 0 keeps the undefined type's place.
struct STypeTexts {
    const wchar_t* shortName;
    // The conversions of both numeric types take a double, so an integer has to be widened before
    // it is formatted with %.0f.
    const wchar_t* defaultFormat;
};

// Indexed by field type.
constexpr std::array<STypeTexts, 5> kTypeTexts = { {
    { L"", L"" },
    { L"NAME", L"%s " },
    { L"STRING", L"%s " },
    { L"INT", L"%.0f " },
    { L"NUM", L"%.20lg " },
} };

} // namespace

const wchar_t* GetFieldTypeShortName(int type)
{
    // The range check comes before the cast: -1 would become a huge index, and 5 would be one past
    // the last row. Both give the empty text instead.
    return IsDefinedFieldType(type) ? kTypeTexts[static_cast<std::size_t>(type)].shortName : L"";
}

const wchar_t* GetFieldTypeDefaultFormat(int type)
{
    return IsDefinedFieldType(type) ? kTypeTexts[static_cast<std::size_t>(type)].defaultFormat : L"";
}

// ---------------------------------------------------------------------------------------
// CTCell

std::int32_t CTCell::GetIntegerValue() const
{
    // Nothing is converted: a cell set with SetNumber(3.0) gives 0 here, as an empty or text cell
    // does. Look at GetType first where a stored 0 must be told from no integer.
    const auto* value = std::get_if<std::int32_t>(&m_value);
    return value ? *value : 0;
}

double CTCell::GetNumberValue() const
{
    const auto* value = std::get_if<double>(&m_value);
    return value ? *value : 0.0;
}

// The type is stored unchecked and must be TFIELD_NAME or TFIELD_STRING; another code would make
// GetType disagree with the value held.
void CTCell::SetText(int type, std::wstring text)
{
    m_value = std::move(text);
    m_type = type;
}

void CTCell::SetInteger(std::int32_t value)
{
    m_value = value;
    m_type = TFIELD_INTEGER;
}

void CTCell::SetNumber(double value)
{
    m_value = value;
    m_type = TFIELD_NUMBER;
}

void CTCell::Clear()
{
    // Assigning monostate destroys the string held, and the type has to follow, since IsEmpty
    // tests only the type.
    m_value = std::monostate {};
    m_type = TFIELD_UNDEFINED;
}

// ---------------------------------------------------------------------------------------
// CTField

bool CTField::Define(int newType, std::wstring_view newName)
{
    // All checks come before the first assignment, so a refusal leaves the old definition whole.
    if (newName.empty() || !IsValidName(newName, false) || !IsDefinedFieldType(newType))
        return false;
    type = newType;
    name.assign(newName);
    // Replaces a format set earlier. Scale, header, flags and the other settings stay, so a slot
    // that is reused needs Clear first to start from the defaults.
    format = GetFieldTypeDefaultFormat(newType);
    return true;
}

void CTField::Clear()
{
    *this = CTField {};
}

std::wstring CTField::ToText() const
{
    if (!IsDefined())
        return {};
    // An INTEGER field N, just defined in a new slot, gives "3 N 1 0 1" here, and its default
    // format then makes it "3 N 1 0 1 %.0f " with a blank at the end.
    std::wstring text
        = FormatW(L"%d %s %d %d %.20lg", type, name.c_str(), visible ? 1 : 0, showName ? 1 : 0, scale);
    if (!format.empty()) {
        text += L' ';
        // Appended as plain data, not passed through FormatW, so the percent signs of the format
        // reach the text unchanged.
        text += format;
    }
    if (missingMode)
        text += FormatW(L" %.20lg %s", missingValue, missingSymbol.c_str());
    return text;
}

// ---------------------------------------------------------------------------------------
// CTEntry

CTEntry::CTEntry(int fieldCount)
    : m_cells(std::make_unique<CTCell[]>(static_cast<std::size_t>(fieldCount)))
{
}

} // namespace qor
