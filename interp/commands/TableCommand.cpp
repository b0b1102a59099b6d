// The TABLE item command: word 2 chooses between an entry number and a verb; LOCK and UNLOCK
// change the item lock, every other form runs under it. The forms themselves live in the
// other TableCommand*.cpp files.
#include "interp/commands/TableCommand.h"

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace tablecmd {

int FirstOptionOf(std::span<const tARGV_EX> options, std::wstring_view letterPairs)
{
    int index = -1;
    FindOptionIndex(options, letterPairs, &index);
    return index < 0 ? -1 : index / 2;
}

int OnOffWord(const STableCall& call, int k, int value)
{
    ParseOnOffValue(call.Word(k), value);
    return value;
}

namespace {

using VerbHandler = int (*)(STableCall& call);

struct SVerbRow {
    Verb verb;
    VerbHandler extended; // extended tables
    VerbHandler plain; // plain tables; null: the verb is refused with 438
};

// LOCK and UNLOCK are not here: they run before the lock that these forms hold.
constexpr SVerbRow kVerbs[] = {
    { VERB_DEFINE, DefineFields, nullptr },
    { VERB_CONFIG, ConfigureField, nullptr },
    { VERB_MODE, SetTableMode, nullptr },
    { VERB_FORMAT, SetTextFormats, nullptr },
    { VERB_SORT, SortEntries, SortPlainEntries },
    { VERB_COPY, CopyIntoTable, nullptr },
    { VERB_FIND, FindEntries, FindEntries },
    { VERB_CLIPBOARD, ExchangeClipboard, ExchangeClipboard },
};

const SVerbRow* FindVerbRow(int verb)
{
    for (const SVerbRow& row : kVerbs)
        if (row.verb == verb)
            return &row;
    return nullptr;
}

// Only the item's name: the first of the options V, A, T, D, R, I decides; none counts as R.
int ViewForm(STableCall& call)
{
    CShellTable& table = call.table;
    switch (FirstOptionOf(call.options, L"VvAaTtDdRrIi")) {
    case 0: // V
    case 1: // A
        table.SetRanged(0);
        break;
    case 2: // T
        table.SetRanged(1);
        break;
    case 3: // D
        table.TagEntries(-1);
        break;
    case 5: // I
        table.SetRanged(0);
        table.TagEntries(2);
        break;
    default: // R
        table.SetRanged(0);
        table.TagEntries(0);
        break;
    }
    return 0;
}

int LockTable(STableCall& call)
{
    const bool saveView = call.Has(L"sS");
    if (!call.HasWord(3)) {
        call.table.Lock(saveView);
        return 0;
    }
    int timeout = 0;
    if (!EvaluateInteger(call.Word(3), timeout) || timeout < 1)
        timeout = 10;
    if (!call.table.TryLock(static_cast<std::uint32_t>(timeout), saveView))
        return call.Soft(kItemLockedElsewhere);
    return 0;
}

// Releases one level of this thread's lock. The probe finds out whether this thread holds
// the lock at all: releasing a lock held by another shell, or one nobody holds, would upset
// the lock count that every user of the table relies on.
int UnlockTable(STableCall& call)
{
    CShellTable& table = call.table;
    if (!table.TryLock(0, false))
        return call.Soft(kItemLockedElsewhere);
    const bool held = table.GetLockCount() > 1;
    table.Unlock();
    if (held)
        table.Unlock();
    return 0;
}

} // namespace

} // namespace tablecmd

int TableCommand(
    CShell& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellTable* table)
{
    using namespace tablecmd;
    STableCall call { shell, words, options, *table, HasOption(options, L"sS?") };
    if (call.argc() < 2) {
        CShellTableLock hold(*table);
        return ViewForm(call);
    }

    // An entry number: "*" (one past the last) or an integer.
    const std::wstring_view word2 = call.Word(2);
    int number = 0;
    int evaluatorCode = 0;
    const bool all = word2 == L"*";
    if (all || EvaluateInteger(word2, number, &evaluatorCode)) {
        if (number < 0)
            return kEntryOutOfRange;
        CShellTableLock hold(*table);
        const int count = table->GetNumEntries();
        if (all)
            number = count;
        const int toAppend = number >= count ? number - count + 1 : 0;
        return table->IsExtended() ? ExtendedEntryForm(call, number, toAppend)
                                   : PlainEntryForm(call, number, toAppend);
    }

    const int verb = GetKeywordTable(KeywordTableId::TableCommands).Find(word2);
    if (verb < 0)
        return evaluatorCode ? evaluatorCode : kBadArgument2;
    if (verb == VERB_LOCK)
        return LockTable(call);
    if (verb == VERB_UNLOCK)
        return UnlockTable(call);
    const SVerbRow* row = FindVerbRow(verb);
    if (!row)
        return kBadArgument2;
    CShellTableLock hold(*table);
    const VerbHandler handler = table->IsExtended() ? row->extended : row->plain;
    return handler ? handler(call) : kSimpleTable;
}

} // namespace qor
