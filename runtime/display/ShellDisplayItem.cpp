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

std::vector<std::wstring> ReadPopupTable(CShellTable& table)
{
    std::vector<std::wstring> items;
    CShellItemLock hold(table);
    std::wstring text;
    for (int entry = -1; table.NextEntry(entry);) {
        if (!table.GetText(entry, 0, text))
            break;
        items.push_back(text);
    }
    return items;
}

void CShellDisplayItem::AddPopupFromTableRows(unsigned message, const std::wstring* title, CShellTable& table)
{
    SendPopupItems(message, title, ReadPopupTable(table));
}

void CShellDisplayItem::SendPopupItems(
    unsigned message, const std::wstring* title, const std::vector<std::wstring>& items)
{
    m_request.Arg(1).SetPointer(const_cast<std::vector<std::wstring>*>(&items));
    m_request.Arg(2).SetPointer(const_cast<std::wstring*>(title));
    SendRequest(message);
}

SPopupItemStates ReadPopupItemStates(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    SPopupItemStates states;
    int index = -1;
    if (FindOptionIndex(options, L"DdEe", &index))
        states.enable = index / 2;
    if (FindOptionIndex(options, L"UuCc", &index))
        states.check = index / 2;
    if (states.enable < 0 && states.check < 0)
        return states;
    for (const tARGV_EX& word : words) {
        int item = 0;
        if (!word.text.empty() && EvaluateInteger(word.text, item))
            states.items.push_back(item);
    }
    return states;
}

void CShellDisplayItem::SetPopupItemStates(
    unsigned message, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    const SPopupItemStates states = ReadPopupItemStates(words, options);
    for (const int item : states.items) {
        m_request.Arg(1).SetInt(item);
        m_request.Arg(2).SetInt(states.enable);
        m_request.Arg(3).SetInt(states.check);
        SendRequest(message);
    }
}

SCopyPrintSaveChoice ChooseCopyPrintSave(
    std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CItemObject* owner)
{
    // The print options that copies, prints and saves keep: colour mode and image option.
    constexpr int kColorModeOption = 2;
    constexpr int kImageOption = 3;
    constexpr const wchar_t* kTargets[] = { L"CLIPBOARD", L"PRINTER" };
    using Action = SCopyPrintSaveChoice::Action;
    SCopyPrintSaveChoice choice;
    {
        std::lock_guard lock(GetPrintSetupLock());
        SPrintSetup& setup = *GetPrintSetup();
        int index = -1;
        if (FindOptionIndex(options, L"PpSs", &index))
            setup.options[kColorModeOption] = index / 2 == 0 ? 1 : 0;
        if (FindOptionIndex(options, L"EeBbGg", &index))
            setup.options[kImageOption] = index / 2;
        choice.colorMode = setup.options[kColorModeOption];
        choice.imageOption = setup.options[kImageOption];
    }
    if (words.empty()) {
        CPrintDialogService* dialog = CPrintDialogService::Instance();
        SPrintSetup chosen = CopyPrintSetup();
        if (!dialog || !dialog->ShowPrintDialog(chosen, SReferenceRect { 0, 0, 640, 480 }, owner))
            return choice;
        {
            std::lock_guard lock(GetPrintSetupLock());
            *GetPrintSetup() = chosen;
        }
        choice.action = Action::Print;
        choice.colorMode = chosen.options[kColorModeOption];
        return choice;
    }
    const std::wstring& word = words[0].text;
    switch (FindKeywordN(word, kTargets, 0, -1)) {
    case 0:
        choice.action = Action::Copy;
        break;
    case 1:
        choice.action = Action::Print;
        break;
    default:
        choice.action = Action::Save;
        choice.fileName = &word;
        break;
    }
    return choice;
}

int CShellDisplayItem::CopyPrintSave(
    unsigned baseMessage, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    const SCopyPrintSaveChoice choice = ChooseCopyPrintSave(words, options, GetTargetObject());
    switch (choice.action) {
    case SCopyPrintSaveChoice::Action::Cancelled:
        return 0;
    case SCopyPrintSaveChoice::Action::Copy:
        m_request.Arg(1).SetInt(choice.colorMode);
        SendRequest(baseMessage);
        return 1;
    case SCopyPrintSaveChoice::Action::Print:
        m_request.Arg(1).SetInt(0);
        m_request.Arg(2).SetInt(choice.colorMode);
        SendRequest(baseMessage + 1);
        return 1;
    case SCopyPrintSaveChoice::Action::Save:
        m_request.Arg(1).SetPointer(const_cast<std::wstring*>(choice.fileName));
        m_request.Arg(2).SetInt(choice.colorMode);
        m_request.Arg(3).SetInt(choice.imageOption);
        // A save that wrote nothing fails the command.
        return SendRequest(baseMessage + 2) ? 1 : 0;
    }
    return 0;
}

} // namespace qor
