#include "runtime/display/ShellDisplayItem.h"

#include <cstdio>

#include "base/PrintSetup.h"
#include "base/SimpleEval.h"
#include "runtime/display/PrintDialogService.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

#ifndef NDEBUG
// A reply that takes longer than this is written to the log once; the wait goes on.
constexpr std::uint32_t kSlowReplyMs = 30000;
#endif

} // namespace

CShellDisplayItem::~CShellDisplayItem()
{
    WaitForReply();
}

void CShellDisplayItem::WaitForReply()
{
    m_request.m_event.Wait();
}

std::intptr_t CShellDisplayItem::SendRequest(unsigned message)
{
    WaitForReply();
    m_request.m_nResult = 0;
    m_request.m_event.Reset();
    if (!PostToTarget(message, m_request)) {
        m_request.m_event.Set();
        return 0;
    }
#ifndef NDEBUG
    if (!m_request.m_event.Wait(kSlowReplyMs))
        std::fprintf(stderr, "request 0x%04X to window %p: no reply after %u ms, still waiting\n", message,
            GetTargetWnd(), static_cast<unsigned>(kSlowReplyMs));
#endif
    WaitForReply();
    return m_request.m_nResult;
}

void CShellDisplayItem::AddPopupFromArgs(
    unsigned message, const std::wstring* title, std::span<const tARGV_EX> words)
{
    std::vector<std::wstring> items;
    items.reserve(words.size());
    for (const tARGV_EX& word : words)
        items.push_back(word.text);
    SendPopupItems(message, title, items);
}

void CShellDisplayItem::AddPopupFromTableRows(unsigned message, const std::wstring* title, CShellTable& table)
{
    std::vector<std::wstring> items;
    {
        CShellItemLock hold(table);
        std::wstring text;
        for (int entry = -1; table.NextEntry(entry);) {
            if (!table.GetText(entry, 0, text))
                break;
            items.push_back(text);
        }
    }
    SendPopupItems(message, title, items);
}

void CShellDisplayItem::SendPopupItems(
    unsigned message, const std::wstring* title, const std::vector<std::wstring>& items)
{
    m_request.Arg(1).SetPointer(const_cast<std::vector<std::wstring>*>(&items));
    m_request.Arg(2).SetPointer(const_cast<std::wstring*>(title));
    SendRequest(message);
}

void CShellDisplayItem::SetPopupItemStates(
    unsigned message, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    int enable = -1;
    int check = -1;
    int index = -1;
    if (FindOptionIndex(options, L"DdEe", &index))
        enable = index / 2;
    if (FindOptionIndex(options, L"UuCc", &index))
        check = index / 2;
    if (enable < 0 && check < 0)
        return;
    for (const tARGV_EX& word : words) {
        int item = 0;
        if (word.text.empty() || !EvaluateInteger(word.text, item))
            continue;
        m_request.Arg(1).SetInt(item);
        m_request.Arg(2).SetInt(enable);
        m_request.Arg(3).SetInt(check);
        SendRequest(message);
    }
}

int CShellDisplayItem::CopyPrintSave(
    unsigned baseMessage, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    // The print options that copies, prints and saves keep: colour mode and image option.
    constexpr int kColorModeOption = 2;
    constexpr int kImageOption = 3;
    constexpr const wchar_t* kTargets[] = { L"CLIPBOARD", L"PRINTER" };
    int colorMode = 0;
    int imageOption = 0;
    {
        std::lock_guard lock(GetPrintSetupLock());
        SPrintSetup& setup = *GetPrintSetup();
        int index = -1;
        if (FindOptionIndex(options, L"PpSs", &index))
            setup.options[kColorModeOption] = index / 2 == 0 ? 1 : 0;
        if (FindOptionIndex(options, L"EeBbGg", &index))
            setup.options[kImageOption] = index / 2;
        colorMode = setup.options[kColorModeOption];
        imageOption = setup.options[kImageOption];
    }
    if (words.empty()) {
        CPrintDialogService* dialog = CPrintDialogService::Instance();
        SPrintSetup chosen = CopyPrintSetup();
        if (!dialog || !dialog->ShowPrintDialog(chosen, SReferenceRect { 0, 0, 640, 480 }, GetTargetObject()))
            return 0;
        {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = chosen;
        }
        m_request.Arg(1).SetInt(0);
        m_request.Arg(2).SetInt(chosen.options[kColorModeOption]);
        SendRequest(baseMessage + 1);
        return 1;
    }
    const std::wstring& word = words[0].text;
    switch (FindKeywordN(word, kTargets, 0, -1)) {
    case 0:
        m_request.Arg(1).SetInt(colorMode);
        SendRequest(baseMessage);
        break;
    case 1:
        m_request.Arg(1).SetInt(0);
        m_request.Arg(2).SetInt(colorMode);
        SendRequest(baseMessage + 1);
        break;
    default:
        m_request.Arg(1).SetPointer(const_cast<std::wstring*>(&word));
        m_request.Arg(2).SetInt(colorMode);
        m_request.Arg(3).SetInt(imageOption);
        // A save that wrote nothing fails the command.
        return SendRequest(baseMessage + 2) ? 1 : 0;
    }
    return 1;
}

} // namespace qor
