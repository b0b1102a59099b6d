// The TABLE command's entry forms: "t n ...", where n is an entry number (or "*"). They append
// the entries that n needs, then store texts or field/value pairs, set tags or delete.
#include <climits>
#include <vector>

#include "base/number/SimpleEval.h"
#include "interp/commands/TableCommand.h"
#include "runtime/items/ShellTable.h"

namespace qor::tablecmd {

namespace {

// Tag changes of the options U, T, I (and V, which untags like U).
enum TagChange { TAG_NONE = -1, TAG_CLEAR = 0, TAG_SET = 1, TAG_INVERT = 2 };

bool ChangeTag(CShellTable& table, int entry, TagChange change, int& code)
{
    bool tagged = false;
    if (change == TAG_INVERT && !table.GetTag(entry, tagged)) {
        code = kEntryOutOfRange;
        return false;
    }
    const int value = change == TAG_INVERT ? (tagged ? 0 : 1) : change;
    return table.SetTag(entry, value, &code);
}

// The first of the options V, U, T, I.
TagChange TagOptionVUTI(std::span<const tARGV_EX> options)
{
    switch (FirstOptionOf(options, L"VvUuTtIi")) {
    case 0:
    case 1:
        return TAG_CLEAR;
    case 2:
        return TAG_SET;
    case 3:
        return TAG_INVERT;
    default:
        return TAG_NONE;
    }
}

// The operands joined into one text as they were written, quoted words in apostrophes.
std::wstring JoinRestoringQuotes(std::span<const tARGV_EX> words)
{
    std::wstring text;
    bool previousPlain = false;
    for (const tARGV_EX& word : words) {
        const bool plain = word.IsPlain();
        if (plain) {
            if (previousPlain)
                text += L' ';
            text += word.text;
        } else {
            text += L'\'';
            text += word.text;
            text += L'\'';
        }
        previousPlain = plain;
    }
    return text;
}

// Appends count entries; entry receives the last one's index. One call grows the storage
// once, where entries appended singly would make the table grow in many small steps.
bool AppendMissing(CShellTable& table, int count, int& entry)
{
    int first = 0;
    if (!table.AppendEntries(&first, count))
        return false;
    entry = first + count - 1;
    return true;
}

// One field/value pair of the operands at word k (field) and k + 1 (value; absent or empty
// empties the cell). Returns 0 or the pair's code; unknown fields give 57, a store that
// fails without a code missingCode.
int StorePair(const STableCall& call, int entry, int k, int missingCode)
{
    CShellTable& table = call.table;
    const int field = table.FindField(call.Word(k));
    if (field < 0)
        return kNoSuchField;
    int code = 0;
    if (!table.SetCell(entry, field, call.Word(k + 1), &code))
        return code ? code : missingCode;
    return 0;
}

// Every pair from word 3 on is stored; the result is the last pair's code.
int StoreAllPairs(const STableCall& call, int entry)
{
    int code = 0;
    for (int k = 3; k <= call.argc(); k += 2) {
        code = StorePair(call, entry, k, kEntryAccessFailed);
        if (code == kEntryAccessFailed)
            code = call.Soft(code);
    }
    return code;
}

// The entry that entry number n names, after appending what it needs.
int ResolveEntry(const STableCall& call, int n, int toAppend, int appendCode, bool rawIndex, int& entry)
{
    CShellTable& table = call.table;
    if (toAppend > 0)
        return AppendMissing(table, toAppend, entry) ? 0 : appendCode;
    if (rawIndex) {
        entry = n;
        return 0;
    }
    return table.MapIndex(entry, n) ? 0 : call.Soft(kEntryOutOfRange);
}

// The entries of the option N=value from addressable index n (whose entry is first): "A" all
// addressable ones from there, "T" the tagged ones from there, a count c the c consecutive
// ones (appending as needed). The list is complete before anything is changed, so that tag
// changes under the ranged view do not move the entries still to come. code receives a
// failure that ended the list early; the entries before it are still processed.
int CollectEntries(
    const STableCall& call, std::wstring_view value, int n, int first, std::vector<int>& entries)
{
    CShellTable& table = call.table;
    const wchar_t kind = value.empty() ? 0 : UpperChar(value.front());
    if (kind == L'A') {
        int entry = 0;
        for (int k = n; table.MapIndex(entry, k); ++k)
            entries.push_back(entry);
        return 0;
    }
    if (kind == L'T') {
        for (int entry = first; entry < table.CountEntries(false); ++entry)
            if (table.IsTagged(entry))
                entries.push_back(entry);
        return 0;
    }
    int count = 0;
    if (!EvaluateInteger(value, count) || count < 1)
        return kInvalidOption;
    const long long end = static_cast<long long>(n) + count;
    for (int k = n; k < end; ++k) {
        int entry = 0;
        if (k >= table.GetNumEntries()) {
            // While ranged an appended entry is untagged and cannot be reached: one is enough
            // to find that out.
            const long long missing = table.IsRanged() ? 1 : end - table.GetNumEntries();
            if (missing > INT_MAX || !AppendMissing(table, static_cast<int>(missing), entry))
                return call.Soft(kCannotAddEntry);
        }
        if (!table.MapIndex(entry, k))
            return call.Soft(kNoEntryWithIndex);
        entries.push_back(entry);
    }
    return 0;
}

// What the option N does to one entry; 0 or the failure that stops the run.
int ApplyToEntry(const STableCall& call, int entry)
{
    CShellTable& table = call.table;
    if (call.argc() >= 4) {
        for (int k = 3; k <= call.argc(); k += 2) {
            int code = StorePair(call, entry, k, kCannotAddEntry);
            if (code) {
                if (call.soft && !IsWarningCode(code))
                    code = Soft(kCannotAddEntry);
                return code;
            }
        }
        return 0;
    }
    if (call.argc() == 3) {
        int code = 0;
        table.SetEntryFromText(entry, call.Word(3), code);
        return code;
    }
    TagChange change = TAG_NONE;
    switch (FirstOptionOf(call.options, L"UuTtIi")) {
    case 0:
        change = TAG_CLEAR;
        break;
    case 1:
        change = TAG_SET;
        break;
    case 2:
        change = TAG_INVERT;
        break;
    default:
        return kInvalidOption;
    }
    int code = 0;
    if (!ChangeTag(table, entry, change, code))
        return code ? code : kInvalidArgument;
    return 0;
}

int RunOptionN(const STableCall& call, const tARGV_EX& option, int n, int first)
{
    std::vector<int> entries;
    const int listCode = CollectEntries(call, option.text, n, first, entries);
    if (listCode == kInvalidOption)
        return listCode;
    for (int entry : entries)
        if (const int code = ApplyToEntry(call, entry))
            return code;
    return listCode;
}

} // namespace

int PlainEntryForm(STableCall& call, int n, int toAppend)
{
    CShellTable& table = call.table;
    int entry = 0;
    if (const int code = ResolveEntry(call, n, toAppend, call.Soft(kCannotAddEntry), false, entry))
        return code;
    if (call.argc() >= 3) {
        table.SetCell(entry, 0, JoinRestoringQuotes(call.WordsFrom(3)));
        int ignored = 0;
        if (const TagChange change = TagOptionVUTI(call.options); change != TAG_NONE)
            ChangeTag(table, entry, change, ignored);
        return 0;
    }
    int code = 0;
    switch (FirstOptionOf(call.options, L"TtUu")) {
    case 0:
        if (!table.SetTag(entry, 1, &code))
            return call.Soft(code ? code : kEntryAccessFailed);
        return 0;
    case 1:
        if (!table.SetTag(entry, 0, &code))
            return call.Soft(code ? code : kEntryAccessFailed);
        return 0;
    default:
        return table.DeleteEntry(entry) ? 0 : call.Soft(kCannotDeleteEntry);
    }
}

int ExtendedEntryForm(STableCall& call, int n, int toAppend)
{
    CShellTable& table = call.table;
    const bool rawIndex = (table.GetMode() & CShellTable::MODE_RAW_INDEX) != 0;
    int entry = 0;
    if (const int code = ResolveEntry(call, n, toAppend, kCannotGrow, rawIndex, entry))
        return code;

    if (const tARGV_EX* option = FindOption(call.options, L"Nn"))
        return RunOptionN(call, *option, n, entry);

    const TagChange change = TagOptionVUTI(call.options);
    if (change != TAG_NONE) {
        int code = 0;
        if (!ChangeTag(table, entry, change, code))
            return code ? code : kInvalidArgument;
    }
    if (call.Has(L"dD") || (change == TAG_NONE && call.argc() < 3))
        return table.DeleteEntry(entry) ? 0 : call.Soft(kNoEntryWithIndex);
    if (call.argc() == 3) {
        int code = 0;
        table.SetEntryFromText(entry, call.Word(3), code);
        return code;
    }
    if (call.argc() >= 4)
        return StoreAllPairs(call, entry);
    return 0;
}

} // namespace qor::tablecmd
