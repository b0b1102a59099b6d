// What the display tests share: displays started through the installed service from the
// world's shell (registered there as DISPLAY items, so that their events read as the script's
// would), and requests sent from the shell's thread while the GUI thread pumps.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "runtime/display/DisplayRequestTypes.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/GuiRequest.h"
#include "runtime/items/ShellItem.h"
#include "tests/zelgraph/DisplayWorld.h"
#include "zelgraph/display/SPDisplayFrame.h"

namespace qor::test {

struct SDisplayOptions {
    int flags = 0;
    int kind = 0;
    CSPDisplay* parent = nullptr;
    bool modal = false;
    std::wstring title = L"Demo";
};

// Starts a display on the world's shell and registers it there as the DISPLAY item name.
inline CSPDisplayFrame* StartDisplay(
    CDisplayWorld& world, const std::wstring& name, const SDisplayOptions& options = {})
{
    CSPDisplay* display = nullptr;
    world.OnShell([&](CShell& shell) {
        SDisplayStartParams params;
        params.title = options.title;
        params.name = name;
        params.flags = options.flags;
        params.kind = options.kind;
        params.parent = options.parent;
        params.modal = options.modal;
        display = CDisplayService::Instance()->StartDisplay(params, &shell);
        if (display)
            shell.AddItem(name, display, MakeItemWord(ITEM_DISPLAY, 0));
    });
    return dynamic_cast<CSPDisplayFrame*>(display);
}

// The shell forgets the DISPLAY item name without ending its display (for tests that end or
// close the display behind the script's back).
inline void ForgetDisplay(CDisplayWorld& world, const std::wstring& name)
{
    world.OnShell([&name](CShell& shell) {
        if (SIdNode* node = shell.FindItemNode(name, ITEM_DISPLAY))
            shell.RemoveItemNode(node);
    });
}

// A request from the shell's thread under message, carrying request as a proxy does; answered
// before this returns (false when the post failed).
template <TypedGuiRequest R>
bool SendRequestAs(CDisplayWorld& world, CSPDisplay* display, unsigned message, R& request)
{
    bool posted = false;
    world.OnShell([&](CShell&) {
        SGuiRequest block;
        AnswerTypedRequest(request, 0);
        block.Carry(request);
        block.m_event.Reset();
        posted = display->PostRequest(message, block);
        if (posted)
            block.m_event.Wait();
    });
    return posted;
}

// A typed request from the shell's thread; its result after the reply, the zero value when
// the post failed. The request's other answers stay in it.
template <TypedGuiRequest R>
decltype(R::result) SendRequest(CDisplayWorld& world, CSPDisplay* display, R& request)
{
    SendRequestAs(world, display, R::kId, request);
    return request.result;
}
template <TypedGuiRequest R>
decltype(R::result) SendRequest(CDisplayWorld& world, CSPDisplay* display, R&& request)
{
    R sent = std::move(request);
    return SendRequest(world, display, sent);
}

} // namespace qor::test
