// The base of the request proxies of display, graph and dialog windows. A command handler on
// a shell thread builds a proxy on its stack for the window its item holds; every operation
// that changes the window is one synchronous request: the proxy fills its one request block,
// queues it for the window's thread and waits without time-out until the handler has
// answered. A request to a window that is gone answers 0 at once.
//
// Threads: a proxy is used by the one shell thread that made it. Objects it puts into slots
// belong to it and live until the reply (handlers copy what they keep).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/TextUtils.h"
#include "runtime/display/GuiRequest.h"

namespace qor {

class CItemObject;
class CShellTable;

// What the words and options of a copy, print or save chose (see CopyPrintSave).
struct SCopyPrintSaveChoice {
    enum class Action { Cancelled, Copy, Print, Save };
    Action action = Action::Cancelled;
    int colorMode = 0;
    int imageOption = 0;
    // Save: the word that names the file.
    const std::wstring* fileName = nullptr;
};
// Options P/S and E/B/G go into the print setup; without words the print dialog is shown with
// owner (Cancelled when it was cancelled or there is none).
SCopyPrintSaveChoice ChooseCopyPrintSave(
    std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CItemObject* owner);

// The popup item states of options D/E and U/C (-1 for each not given) and the item numbers of
// the words that evaluate as integers; no items without any of those options.
struct SPopupItemStates {
    int enable = -1;
    int check = -1;
    std::vector<int> items;
};
SPopupItemStates ReadPopupItemStates(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);
// The texts of column 0 of the table's entries in entry order, up to the first entry whose
// text cannot be read; the table is locked while they are read.
std::vector<std::wstring> ReadPopupTable(CShellTable& table);

class CShellDisplayItem {
public:
    CShellDisplayItem() = default;
    // Waits for an outstanding reply first.
    virtual ~CShellDisplayItem();
    CShellDisplayItem(const CShellDisplayItem&) = delete;
    CShellDisplayItem& operator=(const CShellDisplayItem&) = delete;

    // The proxy can reach a window; a detached proxy sends nothing.
    virtual bool IsAttached() const = 0;

    // Waits for any outstanding reply, clears the result, queues message with the request
    // block for the target window and waits without time-out for the handler's reply; the
    // handler's result. 0 without waiting when there is no target or its window is gone.
    std::intptr_t SendRequest(unsigned message);
    // Sends a typed request under its own number: its result is cleared first, and stays its
    // zero value when the window is gone or the handler never ran. The request's result.
    template <TypedGuiRequest R> decltype(R::result)& Send(R& request)
    {
        WaitForReply();
        AnswerTypedRequest(request, 0);
        m_request.Carry(request);
        SendRequest(R::kId);
        m_request.Release();
        return request.result;
    }
    // Returns once no request is outstanding.
    void WaitForReply();

    SGuiRequest& Request() { return m_request; }

    // Popups. The item texts travel as a const std::vector<std::wstring>* in argument 1, the
    // title (null: none) as a const std::wstring* in argument 2.
    // The texts of words, in order.
    void AddPopupFromArgs(unsigned message, const std::wstring* title, std::span<const tARGV_EX> words);
    // The texts of column 0 of the table's entries in entry order, up to the first entry
    // whose text cannot be read; the table is locked while they are read, not while the
    // request waits.
    void AddPopupFromTableRows(unsigned message, const std::wstring* title, CShellTable& table);
    void SendPopupItems(unsigned message, const std::wstring* title, const std::vector<std::wstring>& items);
    // Options D/E (disable, enable) and U/C (uncheck, check), -1 for each not given; one
    // request per word that evaluates as an integer (the item number: popup * 100 + item),
    // with argument 1 the number, 2 enable, 3 check. Nothing without any of those options.
    void SetPopupItemStates(
        unsigned message, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

    // Copies, prints or saves the window: baseMessage is the window's COPY request, + 1 its
    // PRINT and + 2 its SAVE_IMAGE request. Options P and S choose printer or screen colours,
    // E, B and G the image option 0, 1 or 2; both stay in the print setup for later requests.
    // The first word CLIPBOARD copies (1 colour mode), PRINTER prints (1 0, 2 colour mode), any
    // other word saves the image file of that name (1 const std::wstring* name, 2 colour mode,
    // 3 image option); without words the print dialog is shown and then the window printed.
    // 1, or 0 when the dialog was cancelled or the image file was not written.
    int CopyPrintSave(
        unsigned baseMessage, std::span<const tARGV_EX> words, std::span<const tARGV_EX> options);

protected:
    // Queues the request for the target window; false when there is no target or its window
    // is gone.
    virtual bool PostToTarget(unsigned message, SGuiRequest& request) = 0;
    // The target window, named in the log line of a reply that is slow in coming.
    virtual const void* GetTargetWnd() const = 0;
    // The target window as an item object (the print dialog's owner), or null.
    virtual CItemObject* GetTargetObject() const { return nullptr; }

    // Handed to the end-edit requests by the destructors of the subclasses.
    int m_bCommit = 0;

private:
    SGuiRequest m_request;
};

} // namespace qor
