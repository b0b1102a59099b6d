// The DDECONV item command: POKE, REQUEST, ADVISE, STOPADVISE and EXECUTE. Shell thread.
#include <cwchar>
#include <new>

#include "base/codes/ErrorCodes.h"
#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "base/text/TextUtils.h"
#include "ipc/IpcKinds.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeText.h"
#include "ipc/dde/ShellDDEConv.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr int kDefaultRequestTimeoutMs = 100;

// Words by their number from 1 (word 1 is the item's name, word 2 the sub-command).
struct SDdeWords {
    std::span<const tARGV_EX> words;
    std::span<const tARGV_EX> options;
    int Count() const { return static_cast<int>(words.size()); }
    // Unchecked: callers test Has(n) or Count() first, since a number past the end reads outside
    // the span.
    const std::wstring& Word(int n) const { return words[static_cast<std::size_t>(n - 1)].text; }
    bool Has(int n) const { return Count() >= n; }
};

// Gives a format index, not a clipboard format number. A missing word 4 yields -1, so the callers
// report it as a bad argument 4, just like an unknown keyword.
int FindFormat(const SDdeWords& w)
{
    return w.Has(4) ? GetKeywordTable(KeywordTableId::DdeFormats).Find(w.Word(4)) : -1;
}

CShellTable* FindTable(CItemHost& shell, const std::wstring& name)
{
    return FindItem<CShellTable>(shell, name);
}

int Poke(CItemHost& shell, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(4))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    const int format = FindFormat(w);
    if (format < 0)
        return kBadArgument4;
    // A missing word 5 is reported only after the format has been checked: four words with a valid
    // format give kBadArgument5, not kTooFewArguments.
    if (!w.Has(5))
        return kBadArgument5;
    DdeData data;
    // Running out of memory while the data is built becomes an error code; the call to the partner
    // stays outside the try.
    try {
        switch (format) {
        case DDEFORMAT_TEXT:
            data = EncodeDdeAnsiText(w.Word(5));
            break;
        case DDEFORMAT_UNICODETEXT:
            data = EncodeDdeUnicodeText(w.Word(5));
            break;
        // XLTABLE and CSV: word 5 names a table instead of holding the text, and the table is
        // converted into the data.
        default: {
            CShellTable* table = FindTable(shell, w.Word(5));
            if (!table)
                return kBadArgument5;
            const bool made = format == DDEFORMAT_XLTABLE ? CShellDDEConv::TableToXlTable(*table, data)
                                                          : CShellDDEConv::TableToText(*table, data);
            if (!made)
                return kDdeTableConversionFailed;
        }
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return conv.Poke(w.Word(3), format, data) ? 0 : kDdePokeFailed;
}

int Request(CItemHost& shell, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(5))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    const int format = FindFormat(w);
    // For the table formats word 5 must name an existing table, checked before the request is
    // made; for TEXT it is passed on unchecked. UNICODETEXT, though a known keyword, is refused
    // like an unknown one.
    if (format == DDEFORMAT_XLTABLE || format == DDEFORMAT_CSV) {
        if (!FindTable(shell, w.Word(5)))
            return kBadArgument5;
    } else if (format != DDEFORMAT_TEXT) {
        return kBadArgument4;
    }
    int timeout = kDefaultRequestTimeoutMs;
    if (w.Has(6)) {
        // Text that does not start with a number reads as 0 and is accepted as a time-out of 0.
        const long value = std::wcstol(w.Word(6).c_str(), nullptr, 10);
        if (value < 0)
            return kBadArgument6;
        // Where long has 64 bits, 3000000000 would not fit an int and becomes 2147483647.
        timeout = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
    }
    return conv.Request(w.Word(3), format, w.Word(5), timeout) ? 0 : kDdeRequestFailed;
}

int Advise(CItemHost&, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(3))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    const int format = FindFormat(w);
    if (format < 0)
        return kBadArgument4;
    std::wstring target;
    if (w.Has(5)) {
        target = w.Word(5);
        if (target.empty())
            return kBadArgument5;
    }
    int letter = -1;
    if (!FindOptionIndex(w.options, L"WwHh", &letter))
        return kMissingOption;
    // The letter's place in WwHh chooses the mode: W (0) and w (1) are below 2 and give 0, warm; H
    // (2) and h (3) give 1, hot.
    const int mode = letter < 2 ? 0 : 1;
    return conv.Advise(w.Word(3), format, target, mode) ? 0 : kDdeAdviseStartFailed;
}

int StopAdvise(CItemHost&, const SDdeWords& w, CShellDDEConv& conv)
{
    return conv.StopAdvise(w.Has(3) ? w.Word(3) : std::wstring()) ? 0 : kDdeAdviseStopFailed;
}

int Execute(CItemHost&, const SDdeWords& w, CShellDDEConv& conv)
{
    // A command with blanks must arrive as a single word; split into two it makes four words and
    // is refused.
    if (w.Count() != 3)
        return w.Count() < 3 ? kTooFewArguments : kTooManyArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    return conv.Execute(w.Word(3)) ? 0 : kDdeExecuteFailed;
}

// By keyword index: POKE REQUEST ADVISE STOPADVISE EXECUTE.
constexpr int (*kSubCommands[])(CItemHost&, const SDdeWords&, CShellDDEConv&)
    = { &Poke, &Request, &Advise, &StopAdvise, &Execute };

} // namespace

int DdeConvCommand(
    CItemHost& shell, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellDDEConv* conv)
{
    if (!conv)
        return kNotExecuted;
    const SDdeWords w { words, options };
    if (w.Count() < 2)
        return kTooFewArguments;
    const int sub = GetKeywordTable(KeywordTableId::DdeConvCommands).Find(w.Word(2));
    // The keyword's index selects the function, so the keyword table and kSubCommands must keep
    // the same order; the upper bound catches a keyword added without a function.
    if (sub < 0 || sub >= static_cast<int>(std::size(kSubCommands)))
        return kBadArgument2;
    return kSubCommands[sub](shell, w, *conv);
}

} // namespace qor
