/*
 * Turns the visible fields of a table into column records and works out the text an in-place
 * editor starts with. ReadListColumns collects layout and edit settings per field and, for an
 * editable field with a value table, joins that table's values into one string. SplitValueList
 * later cuts this string apart again, and GetDefaultValue takes its first value. ApplyCellDefaults
 * weighs that value against the one the user entered last.
 */
#include "zelgraph/dialog/list/ListColumns.h"

#include "runtime/items/ShellTable.h"
#include "zelgraph/display/GuiItemLock.h"

namespace qor {

namespace {

// A setting that cannot be read comes back empty, so it equals neither "0" nor "1" and counts as
// none in IsNone.
std::wstring Setting(const CShellTable& table, int field, std::wstring_view keyword)
{
    std::wstring text;
    if (!table.GetFieldSetting(field, keyword, text))
        text.clear();
    return text;
}

// An asterisk means the same as no name at all.
bool IsNone(const std::wstring& text)
{
    return text.empty() || text == L"*";
}

// The non-empty texts of the value field of every addressable entry, joined by "|". False
// when the table is held by another shell.
bool ReadValueList(CShellTable& values, const std::wstring& fieldSetting, std::wstring& list)
{
    const CGuiItemLock lock(&values);
    if (!lock)
        return false;
    // Without a named field, or with a name the table does not know, the values come from field 0.
    int field = IsNone(fieldSetting) ? 0 : values.FindField(fieldSetting);
    if (field < 0)
        field = 0;
    list.clear();
    std::wstring text;
    for (int entry = -1; values.NextEntry(entry);) {
        if (!values.GetText(entry, field, text) || text.empty())
            continue;
        if (!list.empty())
            list += L'|';
        list += text;
    }
    return true;
}

} // namespace

// Columns are gathered in a local vector and moved out only at the end, so a false result leaves
// the caller's vector as it was. Fields that are invisible or have no layout are skipped, hence a
// column's index can differ from its nField.
bool ReadListColumns(const CShellTable& table, double unitWidth, const FFindTable& findTable,
    std::vector<SListColumnLayout>& columns)
{
    std::vector<SListColumnLayout> read;
    const int fields = table.GetNumFields(false);
    for (int i = 0; i < fields; ++i) {
        if (!table.IsFieldVisible(i))
            continue;
        SListColumnLayout column;
        std::wstring header;
        double width = 0;
        bool align = false, sortable = false, descending = false, editable = false;
        if (!table.GetFieldLayout(i, header, width, align, sortable, descending, editable))
            continue;
        SColProperties& r = column.record;
        r.bEditable = editable;
        r.strHeader = header;
        r.nField = i;
        r.dWidth = unitWidth * width;
        column.layoutWidth = width;
        // A right-aligned first column is shown left aligned.
        column.rightAligned = align && i > 0;
        if (editable) {
            const std::wstring valueTable = Setting(table, i, L"VTABLE");
            r.bUserDefault = Setting(table, i, L"VUSERDEFAULT") == L"1";
            if (!IsNone(valueTable)) {
                r.bFreeText = Setting(table, i, L"VONLY") == L"0";
                r.bDefaultFirst = Setting(table, i, L"VDEFAULT") == L"1";
                // The reference stays alive until the values are read. The cast below is
                // unchecked, so findTable must return table items only.
                const CItemRef values = findTable ? findTable(valueTable) : CItemRef();
                if (values.Get()
                    && !ReadValueList(
                        static_cast<CShellTable&>(*values.Get()), Setting(table, i, L"VFIELD"), r.strValues))
                    return false;
            }
        }
        read.push_back(std::move(column));
    }
    columns = std::move(read);
    return true;
}

// "|a||b$" gives "a" and "b". After the final "$" start equals the size, which substr still
// accepts; the empty rest is dropped and the loop ends.
std::vector<std::wstring> SplitValueList(std::wstring_view values)
{
    std::vector<std::wstring> tokens;
    std::size_t start = 0;
    while (start <= values.size()) {
        const std::size_t end = values.find_first_of(L"|$", start);
        const std::wstring_view token
            = values.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (!token.empty())
            tokens.emplace_back(token);
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return tokens;
}

// On false, text is left unchanged. A list made only of separators, such as "$|", yields true with
// an empty text.
bool GetDefaultValue(const SColProperties& record, std::wstring& text)
{
    if (!record.bEditable || !record.bDefaultFirst || record.strValues.empty())
        return false;
    const std::vector<std::wstring> values = SplitValueList(record.strValues);
    text = values.empty() ? std::wstring() : values.front();
    return true;
}

bool GetUserDefault(const SColProperties& record, std::wstring& text)
{
    if (!record.bEditable || !record.bUserDefault || record.strUserValue.empty())
        return false;
    text = record.strUserValue;
    return true;
}

// With the list "red|green", both defaults on and "green" entered last, an empty cell and "red"
// both open as "green", while "blue" stays. Without a user value the empty cell opens as "red".
std::wstring ApplyCellDefaults(const SColProperties& record, std::wstring text)
{
    std::wstring user, first;
    const bool hasUser = GetUserDefault(record, user);
    const bool hasFirst = GetDefaultValue(record, first);
    if (text.empty()) {
        if (hasUser)
            return user;
        if (hasFirst)
            return first;
    } else if (hasUser && hasFirst && text == first) {
        return user;
    }
    return text;
}

std::wstring TrimTrailingBlanks(std::wstring text)
{
    const std::size_t end = text.find_last_not_of(L" \t");
    // For "ab \t" the last kept index is 1, so erasing starts at 2; a text of blanks only finds
    // nothing and is erased from 0.
    text.erase(end == std::wstring::npos ? 0 : end + 1);
    return text;
}

} // namespace qor
