/*
 * Holds the part of the proxies that does not depend on the kind of window: the wait and post
 * cycle around the single request block, and the reading of words, options and tables for popups
 * and for copy, print and save. Send calls Post, which relies on the event being set whenever no
 * request is outstanding. The reading functions send nothing; they return plain values from which
 * the proxies build requests.
 */
#include "runtime/display/ShellDisplayItem.h"

#include <cstdio>

#include "base/drawing/PrintSetup.h"
#include "base/number/SimpleEval.h"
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
    // The request block is a member and dies with the proxy, so a handler that still has to answer
    // must be done with it first.
    WaitForReply();
}

void CShellDisplayItem::WaitForReply()
{
    m_request.m_event.Wait();
}

bool CShellDisplayItem::Post(unsigned message)
{
    WaitForReply();
    // The reset has to come before the post: a fast handler could otherwise signal first, and the
    // reset would wipe out its reply and leave the wait below hanging.
    m_request.m_event.Reset();
    if (!PostToTarget(message, m_request)) {
        // No handler will answer a request that was not queued. Without this the next wait, at the
        // latest the destructor's, would block forever.
        m_request.m_event.Set();
        return false;
    }
#ifndef NDEBUG
    if (!m_request.m_event.Wait(kSlowReplyMs))
        std::fprintf(stderr, "request 0x%04X to window %p: no reply after %u ms, still waiting\n", message,
            GetTargetWnd(), static_cast<unsigned>(kSlowReplyMs));
#endif
    WaitForReply();
    return true;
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

SPopupItemStates ReadPopupItemStates(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
{
    SPopupItemStates states;
    int index = -1;
    // Each state has two letters, so halving the index gives its number: D or d (0, 1) gives 0, E
    // or e (2, 3) gives 1.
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
        // The lock covers just this block, so it is not held while the dialog further down waits
        // for the user.
        std::lock_guard lock(GetPrintSetupLock());
        SPrintSetup& setup = *GetPrintSetup();
        int index = -1;
        if (FindOptionIndex(options, L"PpSs", &index))
            setup.options[kColorModeOption] = index / 2 == 0 ? 1 : 0;
        // Three letter pairs give 0 to 2; a lower-case g at index 5 gives 2.
        if (FindOptionIndex(options, L"EeBbGg", &index))
            setup.options[kImageOption] = index / 2;
        choice.colorMode = setup.options[kColorModeOption];
        choice.imageOption = setup.options[kImageOption];
    }
    if (words.empty()) {
        CPrintDialogService* dialog = CPrintDialogService::Instance();
        // The dialog works on a copy, so cancelling leaves the shared setup as the options above
        // set it. The colour mode is read again afterwards because the user may have changed it.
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
        // Points into the caller's words, so the choice must not outlive them.
        choice.fileName = &word;
        break;
    }
    return choice;
}

} // namespace qor
