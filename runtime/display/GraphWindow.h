// A graph window as the core sees it: the object a GRAPH item holds and a display's layout
// cells point to. The graph library's window implements it; the core reaches the graph through
// synchronous requests (GuiRequest.h, ShellGraph.h) and the two direct calls below.
#pragma once

#include "base/shell/ItemObject.h"

namespace qor {

struct SGuiRequest;

class CGraphWindow : public CItemObject {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_GRAPH;

    ~CGraphWindow() override = default;
    // Queues the request for the graph's thread; false when the window is gone (the request
    // then counts as answered with 0).
    virtual bool PostRequest(unsigned message, SGuiRequest& request)
    {
        (void)message, (void)request;
        return false;
    }
    // Any thread: the index (0 to 7) of the active pane, -1 when none.
    virtual int GetActivePane() const { return -1; }
    // Any thread: whether the context menu leaves out its "Copy/Print..." item; the previous
    // setting.
    virtual bool SetNoCopyPrintItem(bool flag)
    {
        (void)flag;
        return false;
    }
};

} // namespace qor
