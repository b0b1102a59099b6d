// FIND, QUERY and TAGS: searching table items for entries and reading or setting their tags.
// Results are entry indices (or counts) as text.
#include <array>
#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/text/OnOffValue.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/CommandWords.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

// QUERY /M values in the order in which prefixes select them; "find" searches by conditions.
constexpr std::array<const wchar_t*, 8> kQueryKinds
    = { L"wildcard", L"substring", L"full", L"regular", L"regexp", L"xwildcard", L"xsubstring", L"find" };
constexpr std::array<int, 7> kQueryMatchKinds = { CShellTable::MATCH_WILDCARD, CShellTable::MATCH_SUBSTRING,
    CShellTable::MATCH_FULL, CShellTable::MATCH_REGULAR, CShellTable::MATCH_REGULAR,
    CShellTable::MATCH_XWILDCARD, CShellTable::MATCH_XSUBSTRING };
constexpr int kQueryFind = 7;
constexpr int kCaseInsensitivePrefix = 0;

// The separators of a TAGS index list.
constexpr const wchar_t* kIndexSeparators = L" \t,;\r\n";

// The FIND and QUERY result: the number of the first matching entry after start, or 194.
int FindEntryAfter(CShellTable& table, SCommandCall& call, int start, bool taggedOnly, int field,
    std::wstring_view pattern, bool caseSensitive, int matchKind)
{
    int entry = start;
    if (!table.FindEntry(entry, taggedOnly, field, pattern, caseSensitive, matchKind))
        return kNotFound;
    call.result = FormatW(L"%d", entry);
    return 0;
}

// The entry after which a search begins: "*" or an empty word is -1 (from the first entry).
int ParseStart(const std::wstring& word, int& start)
{
    start = -1;
    if (word.empty() || word == L"*")
        return 0;
    int code = 0;
    if (!EvaluateInteger(word, start, &code))
        return code != 0 ? code : kBadArgument2;
    return 0;
}

// The field word of an extended table; other tables have field 0 only.
int ParseField(const CShellTable& table, const std::wstring& word)
{
    return table.IsExtended() ? table.FindFieldText(word) : 0;
}

std::wstring_view Argument(const SCommandCall& call, int index)
{
    return index < call.argc() ? std::wstring_view(call.argv[static_cast<std::size_t>(index)].text)
                               : std::wstring_view();
}

// QUERY ... /M=find: the first entry after start that satisfies the condition words.
int QueryByConditions(CShellTable& table, SCommandCall& call, int start, bool taggedOnly)
{
    const std::vector<CShellTable::STableCondition> conditions
        = CShellTable::ParseConditions(table, call.argv.subspan(2));
    if (conditions.empty())
        return kNotFound;
    int entry = start;
    while (table.NextEntry(entry)) {
        const CTEntry* candidate = table.GetEntry(entry);
        if (candidate && (!taggedOnly || candidate->IsTagged()) && table.MatchEntry(*candidate, conditions)) {
            call.result = FormatW(L"%d", entry);
            return 0;
        }
    }
    return kNotFound;
}

} // namespace

int CmdFind(CShell& shell, SCommandCall& call)
{
    CShellTable* table = FindTable(shell, call.argv[0].text);
    if (!table)
        return kBadArgument1;
    CShellTableLock hold(*table);
    int start = -1;
    if (const int code = ParseStart(call.argv[1].text, start))
        return code;
    const int field = ParseField(*table, call.argv[2].text);
    if (field < 0)
        return kBadArgument3;
    int taggedOnly = 0;
    int caseSensitive = 0;
    ParseOnOffValue(Argument(call, 4), taggedOnly);
    ParseOnOffValue(Argument(call, 5), caseSensitive);
    return FindEntryAfter(*table, call, start, taggedOnly != 0, field, Argument(call, 3), caseSensitive != 0,
        CShellTable::MATCH_WILDCARD);
}

int CmdQuery(CShell& shell, SCommandCall& call)
{
    CShellTable* table = FindTable(shell, call.argv[0].text);
    if (!table)
        return kTableExpected;
    CShellTableLock hold(*table);
    if (table->GetNumEntries() < 1)
        return 0;
    int start = -1;
    if (const int code = ParseStart(call.argv[1].text, start))
        return code;
    int kind = 0;
    if (const tARGV_EX* option = FindOption(call.optv, L"mM"))
        kind = FindKeyword(option->text, kQueryKinds, kCaseInsensitivePrefix);
    const bool tagged = HasOption(call.optv, L"tT");
    if (kind == kQueryFind)
        return QueryByConditions(*table, call, start, tagged);
    if (call.argc() > 4)
        return kTooManyArguments;
    if (kind < 0)
        return kInvalidOption;
    const int field = ParseField(*table, call.argv[2].text);
    if (field < 0)
        return kNoSuchField;
    const bool caseSensitive = !HasOption(call.optv, L"iI");
    const int matchKind = kQueryMatchKinds[static_cast<std::size_t>(kind)];
    const std::wstring_view pattern = Argument(call, 3);
    if (tagged) {
        call.result
            = FormatW(L"%d", table->QueryEntries(start, true, field, pattern, caseSensitive, matchKind));
        return 0;
    }
    return FindEntryAfter(*table, call, start, false, field, pattern, caseSensitive, matchKind);
}

int CmdTags(CShell& shell, SCommandCall& call)
{
    CShellTable* table = FindTable(shell, call.argv[0].text);
    if (!table)
        return kBadArgument1;
    // Other shells may sort or edit the table meanwhile: tags are read and set under its lock.
    CShellTableLock hold(*table);
    table->SetRanged(0);
    int clear = 0;
    ParseOnOffValue(call.argv[1].text, clear);
    if (call.argc() == 2) {
        std::wstring list;
        for (int entry = 0; entry < table->CountEntries(false); ++entry)
            if (table->IsTagged(entry)) {
                if (!list.empty())
                    list += L',';
                list += FormatW(L"%d", entry);
            }
        call.result = std::move(list);
        if (clear != 0)
            table->TagEntries(0);
        return 0;
    }
    if (clear != 0)
        table->TagEntries(0);
    const std::wstring& indices = call.argv[2].text;
    int tagged = 0;
    std::size_t position = 0;
    while (position < indices.size()) {
        const std::size_t begin = indices.find_first_not_of(kIndexSeparators, position);
        if (begin == std::wstring::npos)
            break;
        const std::size_t end = std::min(indices.find_first_of(kIndexSeparators, begin), indices.size());
        position = end;
        int index = 0;
        int entry = 0;
        if (EvaluateInteger(std::wstring_view(indices).substr(begin, end - begin), index)
            && table->MapIndex(entry, index) && table->SetTag(entry, 1))
            ++tagged;
    }
    call.result = FormatW(L"%d", tagged);
    return 0;
}

} // namespace qor
