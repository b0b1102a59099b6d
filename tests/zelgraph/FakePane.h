// A pane for graph objects under test: a client rectangle, a pane number, a live flag and the
// rectangles it was asked to repaint.
#pragma once

#include <optional>
#include <vector>

#include "zelgraph/objects/GraphObjectOwner.h"

namespace qor::test {

class FakePane : public CGraphObjectOwner {
public:
    FakePane(RECT clientRect, int number)
        : client(clientRect)
        , paneNumber(number)
    {
    }
    RECT GetClientRect() const override { return client; }
    int GetPaneNumber() const override { return paneNumber; }
    bool IsWindow() const override { return alive; }
    void InvalidateRect(const RECT* rect, bool erase) override
    {
        invalidated.push_back(rect ? *rect : client);
        lastErase = erase;
    }
    CSPGraph* GetGraph() const override { return nullptr; }
    CSPDisplay* GetDisplay() const override { return nullptr; }

    RECT client;
    int paneNumber;
    bool alive = true;
    std::vector<RECT> invalidated;
    std::optional<bool> lastErase;
    int textCellHeight = 0;
    int GetTextCellHeight() const override { return textCellHeight; }
};

} // namespace qor::test
