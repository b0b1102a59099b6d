// The base of the request proxies of display, graph and dialog windows. A command handler on
// a shell thread builds a proxy on its stack for the window its item holds; every operation
// that changes the window is one synchronous request: the proxy fills its one request block,
// queues it for the window's thread and waits without time-out until the handler has
// answered. A request to a window that is gone answers 0 at once.
//
// Threads: a proxy is used by the one shell thread that made it. Objects its requests point to
// belong to it and live until the reply (handlers copy what they keep). What each request
// carries and answers: DisplayRequestTypes.h and GraphRequestTypes.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/text/TextUtils.h"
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

    // Sends a typed request under its own number: waits for any outstanding reply, clears the
    // result, queues the request for the target window and waits without time-out for the
    // handler's reply. The result stays its zero value when there is no target, its window is
    // gone or the handler never ran. The request's result.
    template <TypedGuiRequest R> decltype(R::result)& Send(R& request)
    {
        WaitForReply();
        AnswerTypedRequest(request, 0);
        m_request.Carry(request);
        Post(R::kId);
        m_request.Release();
        return request.result;
    }
    template <TypedGuiRequest R> decltype(R::result) Send(R&& request)
    {
        R sent = std::move(request);
        return Send(sent);
    }
    // Returns once no request is outstanding.
    void WaitForReply();

    // Copies, prints or saves the window with its Copy, Print and Save requests. Options P and
    // S choose printer or screen colours, E, B and G the image option 0, 1 or 2; both stay in
    // the print setup for later requests. The first word CLIPBOARD copies, PRINTER prints, any
    // other word saves the image file of that name; without words the print dialog is shown
    // and then the window printed. 1, or 0 when the dialog was cancelled or the image file was
    // not written.
    template <class Copy, class Print, class Save>
    int CopyPrintSave(std::span<const tARGV_EX> words, std::span<const tARGV_EX> options)
    {
        const SCopyPrintSaveChoice choice = ChooseCopyPrintSave(words, options, GetTargetObject());
        switch (choice.action) {
        case SCopyPrintSaveChoice::Action::Cancelled:
            return 0;
        case SCopyPrintSaveChoice::Action::Copy:
            Send(Copy { .colorMode = choice.colorMode });
            return 1;
        case SCopyPrintSaveChoice::Action::Print:
            Send(Print { .colorMode = choice.colorMode });
            return 1;
        case SCopyPrintSaveChoice::Action::Save:
            // A save that wrote nothing fails the command.
            return Send(Save { .fileName = *choice.fileName,
                       .colorMode = choice.colorMode,
                       .imageOption = choice.imageOption })
                    != 0
                ? 1
                : 0;
        }
        return 0;
    }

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
    // Queues message with the request block and waits for the reply; false when there is no
    // target or its window is gone (nothing was waited for).
    bool Post(unsigned message);

    SGuiRequest m_request;
};

} // namespace qor
