// The parts of a table item: typed cells, field definitions, entries and the saved view.
// They belong to their CShellTable and are read and written only under its item lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qor {

// Field and cell types.
enum TableFieldType : int {
    TFIELD_UNDEFINED = 0,
    TFIELD_NAME = 1, // text that is a valid item-style name
    TFIELD_STRING = 2, // any text
    TFIELD_INTEGER = 3, // 32-bit signed
    TFIELD_NUMBER = 4, // double
};

constexpr bool IsTextFieldType(int type)
{
    return type == TFIELD_NAME || type == TFIELD_STRING;
}
constexpr bool IsNumericFieldType(int type)
{
    return type == TFIELD_INTEGER || type == TFIELD_NUMBER;
}
constexpr bool IsDefinedFieldType(int type)
{
    return type >= TFIELD_NAME && type <= TFIELD_NUMBER;
}

// The short name of a type in field settings ("NAME", "STRING", "INT", "NUM"; "" for 0).
const wchar_t* GetFieldTypeShortName(int type);
// The format a field gets when it is defined with the type.
const wchar_t* GetFieldTypeDefaultFormat(int type);

// Field flags.
inline constexpr std::uint32_t TFIELD_ALIGN = 1;
inline constexpr std::uint32_t TFIELD_SORTABLE = 2;
inline constexpr std::uint32_t TFIELD_SORTED_DESCENDING = 8;
inline constexpr std::uint32_t TFIELD_EDITABLE = 16;
inline constexpr std::uint32_t TFIELD_VALUE_TABLE = 32;
inline constexpr std::uint32_t TFIELD_VONLY = 64;
inline constexpr std::uint32_t TFIELD_VDEFAULT = 128;
inline constexpr std::uint32_t TFIELD_VUSERDEFAULT = 256;

// One cell of an extended or plain table: empty, a text (NAME, STRING), an integer or a
// number. Its type is always its field's type or 0.
class CTCell {
public:
    int GetType() const { return m_type; }
    bool IsEmpty() const { return m_type == TFIELD_UNDEFINED; }
    // The text of a NAME or STRING cell, else null.
    const std::wstring* GetTextValue() const { return std::get_if<std::wstring>(&m_value); }
    std::int32_t GetIntegerValue() const;
    double GetNumberValue() const;

    void SetText(int type, std::wstring text);
    void SetInteger(std::int32_t value);
    void SetNumber(double value);
    // Frees the text and makes the cell empty.
    void Clear();

private:
    int m_type = TFIELD_UNDEFINED;
    std::variant<std::monostate, std::wstring, std::int32_t, double> m_value;
};

// One field slot of a table.
struct CTField {
    int type = TFIELD_UNDEFINED;
    std::wstring name;
    bool visible = true;
    bool showName = false;
    double scale = 1.0;
    std::wstring format;
    bool missingMode = false;
    double missingValue = 0;
    std::wstring missingSymbol;
    std::wstring header;
    double width = 0;
    std::wstring valueTable;
    int valueField = 0;
    std::uint32_t flags = 0;

    bool IsDefined() const { return IsDefinedFieldType(type); }
    // Sets type, name and the type's default format; false (nothing changed) for an empty or
    // invalid name or a type outside 1-4.
    bool Define(int newType, std::wstring_view newName);
    // Back to an undefined field with the settings of a new one.
    void Clear();
    // "type name visible showName scale[ format][ missingValue missingSymbol]"; empty for an
    // undefined field.
    std::wstring ToText() const;
};

// One entry (row). Entries of extended and plain tables own one cell per field slot;
// entries of parameter tables point at their row of doubles in the table's row store.
class CTEntry {
public:
    // An entry of fieldCount empty cells.
    explicit CTEntry(int fieldCount);
    // A parameter-table entry over row (owned by the table).
    explicit CTEntry(double* row)
        : m_rowFlag(true)
        , m_row(row)
    {
    }
    virtual ~CTEntry() = default;
    CTEntry(const CTEntry&) = delete;
    CTEntry& operator=(const CTEntry&) = delete;

    bool IsTagged() const { return m_tag != 0; }
    void SetTagged(bool on) { m_tag = on ? 1 : 0; }
    bool IsRow() const { return m_rowFlag; }

    // Extended and plain entries only.
    CTCell& Cell(int field) { return m_cells[static_cast<std::size_t>(field)]; }
    const CTCell& Cell(int field) const { return m_cells[static_cast<std::size_t>(field)]; }
    // Parameter entries only.
    double* Row() { return m_row; }
    const double* Row() const { return m_row; }
    void SetRow(double* row) { m_row = row; }

private:
    std::uint8_t m_tag = 0;
    bool m_rowFlag = false;
    std::unique_ptr<CTCell[]> m_cells;
    double* m_row = nullptr;
};

// What the first exclusive lock with a saved view remembers, so that the matching unlock
// can put tags, order, range and mode back.
struct CTSavedView {
    int mode = 0;
    bool ranged = false;
    int entryCount = 0;
    int taggedCount = 0;
    std::vector<std::uint8_t> tags;
    std::vector<const CTEntry*> order;
};

} // namespace qor
