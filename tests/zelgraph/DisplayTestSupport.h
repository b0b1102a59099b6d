// What the display tests share: displays started through the installed service from the
// world's shell (registered there as DISPLAY items, so that their events read as the script's
// would), and requests sent from the shell's thread while the GUI thread pumps.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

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

// A request from the shell's thread: fill sets the arguments; the result after the reply.
inline std::intptr_t SendRequest(CDisplayWorld& world, CSPDisplay* display, unsigned message,
    const std::function<void(SGuiRequest&)>& fill = {}, const std::function<void(SGuiRequest&)>& read = {})
{
    std::intptr_t result = -1;
    world.OnShell([&](CShell&) {
        SGuiRequest request;
        if (fill)
            fill(request);
        request.m_event.Reset();
        if (!display->PostRequest(message, request)) {
            result = 0;
            return;
        }
        request.m_event.Wait();
        result = request.m_nResult;
        if (read)
            read(request);
    });
    return result;
}

// A request whose arguments are whole numbers.
inline std::intptr_t SendRequest(
    CDisplayWorld& world, CSPDisplay* display, unsigned message, std::initializer_list<std::int64_t> args)
{
    return SendRequest(world, display, message, [&](SGuiRequest& request) {
        int n = 1;
        for (std::int64_t value : args)
            request.Arg(n++).SetInt(value);
    });
}

} // namespace qor::test
