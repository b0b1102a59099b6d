// The column records of a table list: which field each column shows, its header and width in
// the table's units, and the in-place editing rules the field's settings give it (editable,
// value list from a value table, free text, first value or last entered value as default).
// The records are read from the table aside and handed over whole, so that a value table
// another shell holds leaves the list's columns as they were.
//
// Threads: the display's GUI thread, with the bound table locked by the caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/items/ShellItem.h"

namespace qor {

class CShellTable;

struct SColProperties {
    bool bEditable = false;
    std::wstring strHeader;
    // The non-empty values of the value table's value field, joined by "|"; empty: none.
    std::wstring strValues;
    // The last value the user entered (kept only with bUserDefault).
    std::wstring strUserValue;
    bool bFreeText = false;
    bool bDefaultFirst = false;
    bool bUserDefault = false;
    int nField = -1;
    // The width in pixels as last taken from or written to the table.
    double dWidth = 0;
};

// A column as the table describes it: its record, its width in unit widths and whether its
// text is right aligned.
struct SListColumnLayout {
    SColProperties record;
    double layoutWidth = 0;
    bool rightAligned = false;
};

// How the list finds a value table by name: the TABLE item of the dialog's shell with a share
// that keeps it while the reference lives; empty when there is none.
using FFindTable = std::function<CItemRef(const std::wstring&)>;

// One column per visible field of table, in field order, with record widths of unitWidth
// pixels per table unit. A value table is taken with the GUI thread's bounded try-lock while
// its values are read; when one is held elsewhere the result is false and columns is left
// untouched. A value table that is not found leaves its column a plain text column.
bool ReadListColumns(const CShellTable& table, double unitWidth, const FFindTable& findTable,
    std::vector<SListColumnLayout>& columns);

// The values of a value list: split at "|" and "$", runs of separators counting as one.
std::vector<std::wstring> SplitValueList(std::wstring_view values);

// The default of an empty cell of an editable column: the first value of its list when the
// field asks for it (VDEFAULT) and the list is not empty.
bool GetDefaultValue(const SColProperties& record, std::wstring& text);
// The user's last value when the field asks for it (VUSERDEFAULT) and one was entered.
bool GetUserDefault(const SColProperties& record, std::wstring& text);

// The text an editor opens with for a cell text: an empty text becomes the user default,
// else the default value; a text equal to the default value becomes the user default when
// both exist.
std::wstring ApplyCellDefaults(const SColProperties& record, std::wstring text);

// The text without trailing blanks and tabs.
std::wstring TrimTrailingBlanks(std::wstring text);

} // namespace qor
