/*
 * Runs the sub-commands of a DDE conversation and answers its attribute queries. The second word
 * of a command is looked up in a keyword table, and the index found picks a handler from
 * kSubCommands; queries go the same way through kAttributes, so both arrays must keep the order of
 * their keyword tables. The handlers read their words through SDdeWords, return a code at the
 * first word that does not fit, and call the conversation last. Nothing is kept here between
 * calls: the advise loops belong to the CShellDDEConv passed in.
 */
#include "ipc/DdeConvCommand.h"

#include <cwchar>

#include "ipc/DdeFormats.h"
#include "ipc/DdeText.h"
#include "ipc/ShellDDEConv.h"
#include "platform/WideFormat.h"
#include "zellib/base/KeywordTable.h"
#include "zellib/base/KeywordTables.h"
#include "zellib/items/ShellTable.h"
#include "zellib/shell/ItemAttributes.h"
#include "zellib/shell/ItemCommands.h"
#include "zellib/shell/Shell.h"

namespace qor {

namespace {

constexpr int kAllocationFailed = 1;
constexpr int kTooFewArguments = 2;
constexpr int kTooManyArguments = 3;
constexpr int kMissingOption = 6;
// A bad word n gives 63 + n: word 2 gives 65, word 6 gives 69. The help texts quote these numbers,
// so both change together.
constexpr int kBadArgument2 = 65;
constexpr int kBadArgument3 = 66;
constexpr int kBadArgument4 = 67;
constexpr int kBadArgument5 = 68;
constexpr int kBadArgument6 = 69;
constexpr int kTableConversionFailed = 268;
constexpr int kPokeFailed = 269;
constexpr int kRequestFailed = 270;
constexpr int kAdviseStartFailed = 271;
constexpr int kAdviseStopFailed = 272;
constexpr int kExecuteFailed = 273;

// Quoted as the default in the help of REQUEST.
constexpr int kDefaultRequestTimeoutMs = 100;

// Words by their number from 1 (word 1 is the item's name, word 2 the sub-command).
struct SDdeWords {
    SItemCommandCall& call;
    int Count() const { return call.argc(); }
    // Word 3 is argv[2]. The index is not checked, so a handler asks Has(n) or Count() before it
    // reads word n.
    const std::wstring& Word(int n) const { return call.argv[static_cast<std::size_t>(n - 1)].text; }
    bool Has(int n) const { return Count() >= n; }
};

int FindFormat(const SDdeWords& w)
{
    // The index found is used directly as a DDEFORMAT_ value, so the keyword table must keep the
    // order of those constants. A missing word 4 gives -1, which callers treat like an unknown
    // format.
    return w.Has(4) ? GetKeywordTable(KeywordTableId::DdeFormats).Find(w.Word(4)) : -1;
}

CShellTable* FindTable(CShell& shell, const std::wstring& name)
{
    // A null result stays null through both casts; callers test for it.
    return static_cast<CShellTable*>(static_cast<CShellItem*>(shell.FindItemObject(name, ITEM_TABLE)));
}

int Poke(CShell& shell, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(4))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    const int format = FindFormat(w);
    if (format < 0)
        return kBadArgument4;
    // A missing data word counts as a bad word 5 (68), not as too few words.
    if (!w.Has(5))
        return kBadArgument5;
    DdeData data;
    try {
        // The two text formats send word 5 itself. The others take it as the name of a table, so a
        // format added to the keyword table lands in the default branch and needs a case here if
        // it is no table form.
        switch (format) {
        case DDEFORMAT_TEXT:
            data = EncodeDdeAnsiText(w.Word(5));
            break;
        case DDEFORMAT_UNICODETEXT:
            data = EncodeDdeUnicodeText(w.Word(5));
            break;
        default: {
            CShellTable* table = FindTable(shell, w.Word(5));
            if (!table)
                return kBadArgument5;
            const bool made = format == DDEFORMAT_XLTABLE ? CShellDDEConv::TableToXlTable(*table, data)
                                                          : CShellDDEConv::TableToText(*table, data);
            if (!made)
                return kTableConversionFailed;
        }
        }
    } catch (const std::bad_alloc&) {
        return kAllocationFailed;
    }
    return conv.Poke(w.Word(3), format, data) ? 0 : kPokeFailed;
}

int Request(CShell& shell, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(5))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    const int format = FindFormat(w);
    if (format == DDEFORMAT_XLTABLE || format == DDEFORMAT_CSV) {
        // The table is looked up just to refuse a wrong name before the partner is asked; the
        // conversation gets the name, not the table.
        if (!FindTable(shell, w.Word(5)))
            return kBadArgument5;
    } else if (format != DDEFORMAT_TEXT) {
        return kBadArgument4;
    }
    int timeout = kDefaultRequestTimeoutMs;
    if (w.Has(6)) {
        // Text without leading digits reads as 0 and "250ms" as 250; "-5" is refused with 69.
        const long value = std::wcstol(w.Word(6).c_str(), nullptr, 10);
        if (value < 0)
            return kBadArgument6;
        timeout = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
    }
    return conv.Request(w.Word(3), format, w.Word(5), timeout) ? 0 : kRequestFailed;
}

int Advise(CShell&, const SDdeWords& w, CShellDDEConv& conv)
{
    if (!w.Has(3))
        return kTooFewArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    // ADVISE with an item and no format ends here with 67, since FindFormat gives -1 for the
    // missing word.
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
    if (!FindOptionIndex(w.call.optv, L"WwHh", &letter))
        return kMissingOption;
    // The letter is an index into "WwHh": w is 1 and gives mode 0, H is 2 and gives mode 1.
    const int mode = letter < 2 ? 0 : 1;
    return conv.Advise(w.Word(3), format, target, mode) ? 0 : kAdviseStartFailed;
}

int StopAdvise(CShell&, const SDdeWords& w, CShellDDEConv& conv)
{
    // A missing item and an empty one both arrive as an empty text.
    return conv.StopAdvise(w.Has(3) ? w.Word(3) : std::wstring()) ? 0 : kAdviseStopFailed;
}

int Execute(CShell&, const SDdeWords& w, CShellDDEConv& conv)
{
    if (w.Count() != 3)
        return w.Count() < 3 ? kTooFewArguments : kTooManyArguments;
    if (w.Word(3).empty())
        return kBadArgument3;
    return conv.Execute(w.Word(3)) ? 0 : kExecuteFailed;
}

// By keyword index: POKE REQUEST ADVISE STOPADVISE EXECUTE.
constexpr int (*kSubCommands[])(CShell&, const SDdeWords&, CShellDDEConv&)
    = { &Poke, &Request, &Advise, &StopAdvise, &Execute };

// Gives item, format keyword, 1 or 0 for data received, and the last data, parted by blanks.
// XLTABLE data is binary, so its place stays empty; TEXT and CSV are both decoded as ANSI.
std::wstring AdviseLoopText(const SAdviseLoopData& loop)
{
    std::wstring data;
    if (loop.m_nFormat == DDEFORMAT_UNICODETEXT)
        data = DecodeDdeUnicodeText(loop.m_lastData);
    else if (loop.m_nFormat != DDEFORMAT_XLTABLE)
        data = DecodeDdeAnsiText(loop.m_lastData);
    return FormatW(L"%s %s %d %s", loop.m_strItem.c_str(), GetDdeFormatKeyword(loop.m_nFormat),
        loop.m_hasData ? 1 : 0, data.c_str());
}

using Words = std::span<const std::wstring>;

// By keyword index: SERVICE TOPIC SERVICEFORMATS ADVISE.
constexpr void (*kAttributes[])(CShellDDEConv&, Words, std::wstring&) = {
    [](CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetService(); },
    [](CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetTopic(); },
    [](CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetFormats(); },
    // ADVISE: the loop count, or with an index (read by the C library) the loop itself.
    [](CShellDDEConv& conv, Words words, std::wstring& text) {
        if (words.size() < 2)
            text = FormatW(L"%d", conv.GetAdviseCount());
        else if (const SAdviseLoopData* loop
            = conv.GetAdviseLoop(static_cast<int>(std::wcstol(words[1].c_str(), nullptr, 10))))
            text = AdviseLoopText(*loop);
    },
};

} // namespace

int DdeConvItemCommand(CShell& shell, SItemCommandCall& call)
{
    const SDdeWords w { call };
    if (w.Count() < 2)
        return kTooFewArguments;
    const int sub = GetKeywordTable(KeywordTableId::DdeConvCommands).Find(w.Word(2));
    if (sub < 0 || sub >= static_cast<int>(std::size(kSubCommands)))
        return kBadArgument2;
    // The cast is unchecked: the caller must pass a call whose object is a CShellDDEConv.
    auto* conv = static_cast<CShellDDEConv*>(static_cast<CShellItem*>(call.object));
    return kSubCommands[sub](shell, w, *conv);
}

void GetDdeConvAttribute(std::wstring& text, const std::span<const std::wstring>* words, CShellDDEConv& conv)
{
    // Cleared first, so that an empty word list, an unknown keyword or a loop index without a loop
    // leaves an empty text instead of the caller's old one.
    text.clear();
    if (!words) {
        text = FormatW(L"service=%s, topic=%s, formats=%s, advice-count=%d", conv.GetService().c_str(),
            conv.GetTopic().c_str(), conv.GetFormats().c_str(), conv.GetAdviseCount());
        return;
    }
    if (words->empty())
        return;
    const int keyword
        = FindAttributeKeyword((*words)[0], GetKeywordTable(KeywordTableId::DdeConvAttributes), true);
    if (keyword >= 0 && keyword < static_cast<int>(std::size(kAttributes)))
        kAttributes[keyword](conv, *words, text);
}

} // namespace qor
