// The TABLE command's verbs on entries as a whole: SORT, FIND and CLIPBOARD.
#include <vector>

#include "base/text/KeywordTables.h"
#include "interp/commands/TableCommand.h"
#include "runtime/items/ShellTable.h"

namespace qor::tablecmd {

namespace {

// "Ascending" 0, "Descending" 1, or the number 0 or 1; -1 for anything else.
int SortDirection(std::wstring_view word)
{
    return GetKeywordTable(KeywordTableId::SortDirections).FindOrIndex(word, 0, true);
}

} // namespace

// Takes field/direction pairs from word 3 on, the first pair going first to Sort. All pairs are
// checked before Sort runs, so a bad field or direction leaves the table as it was.
int SortEntries(STableCall& call)
{
    CShellTable& table = call.table;
    const bool caseSensitive = call.Has(L"rR");
    const int operands = call.argc() - 2;
    if (operands <= 0) {
        table.Sort(0, nullptr, nullptr, caseSensitive);
        return 0;
    }
    // Five words leave 3 operands, a field without its direction, and are refused; six leave 4,
    // read as pairs at words 3 and 5.
    if (operands % 2 != 0)
        return kTooFewArguments;
    std::vector<int> fields;
    std::vector<int> descending;
    for (int k = 3; k < call.argc(); k += 2) {
        const int field = table.FindField(call.Word(k));
        const int direction = SortDirection(call.Word(k + 1));
        if (field < 0 || direction < 0)
            return kInvalidArgument;
        fields.push_back(field);
        descending.push_back(direction);
    }
    table.Sort(static_cast<int>(fields.size()), fields.data(), descending.data(), caseSensitive);
    return 0;
}

// Sorts by field 0 alone, so the only operand is a direction; without it Sort gets no keys.
int SortPlainEntries(STableCall& call)
{
    CShellTable& table = call.table;
    const bool caseSensitive = call.Has(L"rR");
    if (!call.HasWord(3)) {
        table.Sort(0, nullptr, nullptr, caseSensitive);
        return 0;
    }
    const int direction = SortDirection(call.Word(3));
    if (direction < 0)
        return kBadArgument3;
    const int field = 0;
    table.Sort(1, &field, &direction, caseSensitive);
    return 0;
}

int FindEntries(STableCall& call)
{
    CShellTable& table = call.table;
    if (call.argc() >= 3) {
        // A malformed condition list changes nothing and must not read as success.
        return table.SelectEntries(call.WordsFrom(3), call.options) ? 0 : call.Soft(kInvalidArgument);
    }
    // Without conditions the ranged view, in which only tagged entries are addressable, is
    // switched off.
    table.SetRanged(0);
    table.TagEntries(1);
    return 0;
}

// R takes precedence over A; D and E matter only when pasting, W only when copying.
int ExchangeClipboard(STableCall& call)
{
    CShellTable& table = call.table;
    const bool raw = call.Has(L"wW");
    int code = 0;
    bool done = false;
    if (call.Has(L"rR")) {
        done = table.PasteClipboard(call.Has(L"dD"), call.Has(L"eE"), code);
    } else if (call.Has(L"aA")) {
        done = table.CopyArgsToClipboard(call.WordsFrom(3), raw, code);
    } else {
        const std::wstring header(call.Word(3));
        // A null header tells an absent word 3 apart from a given text.
        done = table.CopyTextToClipboard(call.HasWord(3) ? &header : nullptr, raw, code);
    }
    if (done)
        return 0;
    if (!code)
        code = kClipboardFailed;
    // With the soft option a specific error is replaced by the clipboard warning, while codes that
    // are already warnings pass through unchanged.
    if (call.soft && !IsWarningCode(code))
        code = Soft(kClipboardFailed);
    return code;
}

} // namespace qor::tablecmd
