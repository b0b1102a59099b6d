// A graph window as the core sees it: the object a GRAPH item holds and a display's layout
// cells point to. The graph library's window implements it; the core reaches the graph only
// through synchronous requests (GuiRequest.h).
#pragma once

#include "base/ItemObject.h"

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
};

} // namespace qor
