// The parts of the TABLE item command (CShell::TableCommand) shared by its files: one call's
// words, options and table, the result codes, and the forms that each file carries out.
// Everything runs on the calling shell's thread with the table's item lock held (LOCK and
// UNLOCK excepted, which only change the lock).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"

namespace qor {

class CShell;
class CShellTable;
class CSPOut;

namespace tablecmd {

// Verbs of word 2, in the order of the TABLE command's keyword table.
enum Verb : int {
    VERB_DEFINE = 0,
    VERB_CONFIG = 1,
    VERB_MODE = 2,
    VERB_FORMAT = 3,
    VERB_SORT = 4,
    VERB_COPY = 5,
    VERB_FIND = 6,
    VERB_LOCK = 7,
    VERB_UNLOCK = 8,
    VERB_CLIPBOARD = 9,
};

// One TABLE command line. Words count from 1 as the codes name them: word 1 is the item's
// name, word 2 the verb or entry number, words 3 onward the operands.
struct STableCall {
    CShell& shell;
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    CShellTable& table;
    bool soft; // option S (either case) or "?"

    int argc() const { return static_cast<int>(words.size()); }
    bool HasWord(int k) const { return k >= 1 && k <= argc(); }
    // Word k's text; empty when it is absent.
    std::wstring_view Word(int k) const
    {
        return HasWord(k) ? std::wstring_view(words[static_cast<std::size_t>(k - 1)].text)
                          : std::wstring_view();
    }
    // Words k onward (none when k is past the last).
    std::span<const tARGV_EX> WordsFrom(int k) const
    {
        return k <= argc() ? words.subspan(static_cast<std::size_t>(k - 1)) : std::span<const tARGV_EX>();
    }
    bool Has(std::wstring_view letters) const { return HasOption(options, letters); }
    // The code's warning variant with the soft option.
    int Soft(int code) const { return qor::Soft(code, soft); }
};

// The verbs (files TableCommandFields.cpp, TableCommandVerbs.cpp, TableCommandCopy.cpp).
int DefineFields(STableCall& call);
int ConfigureField(STableCall& call);
int SetTableMode(STableCall& call);
int SetTextFormats(STableCall& call);
int SortEntries(STableCall& call);
int SortPlainEntries(STableCall& call);
int FindEntries(STableCall& call);
int ExchangeClipboard(STableCall& call);
int CopyIntoTable(STableCall& call);

// COPY with a signal output (word 3): words 4 and 5 are the entry (default 0, "*" past the
// last) and the field (default 0); option W copies cells into the output's value, otherwise
// the value goes into cells; R runs across the fields of an entry instead of down a field.
int CopyWithOutput(STableCall& call, CSPOut& output);

// The entry forms (TableCommandEntries.cpp): entry number n, of which toAppend entries are
// still to be appended (n is then the first addressable index past the last).
int PlainEntryForm(STableCall& call, int n, int toAppend);
int ExtendedEntryForm(STableCall& call, int n, int toAppend);

// The first option of the letters (given in both cases, "VvUu..."), as the position of its
// letter pair (0 for the first pair); -1 when none is given.
int FirstOptionOf(std::span<const tARGV_EX> options, std::wstring_view letterPairs);

// Word k as a value of the on/off kind: 0, 1, or unchanged (value) for "*", an empty or an
// absent word and any other word.
int OnOffWord(const STableCall& call, int k, int value);

} // namespace tablecmd

} // namespace qor
