// CShellTable: the formatted line of an entry and the text of all entries. Formatted lines
// are for people: visible fields only, numbers scaled, every value in its field's format.
#include "runtime/items/ShellTable.h"

#include "base/text/TextUtils.h"
#include "base/text/ValueFormatter.h"

namespace qor {

namespace {

constexpr const wchar_t* kLineEnd = L"\r\n";
// What a cell whose type no field has shows as.
constexpr const wchar_t* kUnknownCellText = L"***ERR***";

// A text in the field's format. The formatter rebuilds every conversion from its own
// grammar, so a field format never reaches printf as written; a faulty format shows the
// text made before the fault.
void AppendFormattedText(
    std::wstring& text, const std::wstring& value, const std::wstring& format, wchar_t decimal)
{
    const tARGV_EX argument { kPlainWord, value };
    std::wstring formatted;
    int code = 0;
    FormatValue(
        std::span<const tARGV_EX>(&argument, 1), format.c_str(), formatted, code, false, 0.0, decimal);
    text += formatted;
}

// Appends one cell as the formatted line shows it, after the field's name and the value
// separator when the field shows its name; an empty cell appends nothing.
void AppendShownCell(const CShellTable& table, const CTEntry& entry, int index, const CTField& field,
    const std::wstring& valueSeparator, std::wstring& text)
{
    const auto appendName = [&] {
        if (field.showName) {
            text += field.name;
            text += valueSeparator;
        }
    };
    if (entry.IsRow()) {
        appendName();
        table.AppendCellText(index, entry.Row()[index] * field.scale, text, field.format);
        return;
    }
    const CTCell& cell = entry.Cell(index);
    switch (cell.GetType()) {
    case TFIELD_UNDEFINED:
        return;
    case TFIELD_INTEGER:
        appendName();
        table.AppendCellText(index, cell.GetIntegerValue() * field.scale, text, field.format);
        return;
    case TFIELD_NUMBER:
        appendName();
        table.AppendCellText(index, cell.GetNumberValue() * field.scale, text, field.format);
        return;
    case TFIELD_NAME:
    case TFIELD_STRING:
        appendName();
        AppendFormattedText(text, *cell.GetTextValue(), field.format, table.GetDecimalChar());
        return;
    default:
        text += kUnknownCellText;
        return;
    }
}

} // namespace

void CShellTable::FormatEntry(int entry, std::wstring& text) const
{
    text.clear();
    const CTEntry* found = GetEntry(entry);
    if (!found)
        return;
    // Nothing goes between the fields: the default formats end with a blank.
    for (int f = 0; f < FieldCount(); ++f) {
        const CTField* field = GetField(f);
        if (field && field->visible)
            AppendShownCell(*this, *found, f, *field, m_valueSeparator, text);
    }
}

bool CShellTable::FormatCell(int entry, int field, std::wstring& text) const
{
    text.clear();
    const CTEntry* found = GetEntry(entry);
    const CTField* definition = GetField(field);
    if (!found || !definition || !definition->visible)
        return false;
    AppendShownCell(*this, *found, field, *definition, m_valueSeparator, text);
    return true;
}

void CShellTable::AppendAllText(std::wstring& text, bool raw) const
{
    std::wstring line;
    for (int entry = -1; NextEntry(entry);) {
        if (raw)
            GetEntryText(entry, line);
        else
            FormatEntry(entry, line);
        text += line;
        text += kLineEnd;
    }
}

} // namespace qor
