// The attribute queries of DDECONV items: SERVICE, TOPIC, SERVICEFORMATS and ADVISE [i], and
// the item's description. Shell thread.
#include <cwchar>

#include "base/text/KeywordTable.h"
#include "base/text/KeywordTables.h"
#include "ipc/IpcKinds.h"
#include "ipc/dde/DdeFormats.h"
#include "ipc/dde/DdeText.h"
#include "ipc/dde/ShellDDEConv.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"

namespace qor {

namespace {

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
constexpr void (*kAttributes[])(const CShellDDEConv&, Words, std::wstring&) = {
    [](const CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetService(); },
    [](const CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetTopic(); },
    [](const CShellDDEConv& conv, Words, std::wstring& text) { text = conv.GetFormats(); },
    // ADVISE: the loop count, or with an index (read by the C library) the loop itself.
    [](const CShellDDEConv& conv, Words words, std::wstring& text) {
        if (words.size() < 2)
            text = FormatW(L"%d", conv.GetAdviseCount());
        else if (const SAdviseLoopData* loop
            = conv.GetAdviseLoop(static_cast<int>(std::wcstol(words[1].c_str(), nullptr, 10))))
            text = AdviseLoopText(*loop);
    },
};

} // namespace

void GetDdeConvAttribute(
    std::wstring& text, const std::span<const std::wstring>* words, const CShellDDEConv& conv)
{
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
