// What shells read of a display without a request: a copy the GUI thread refreshes on every
// change of the values it holds, read and written under its own mutex.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/DisplayLayout.h"
#include "runtime/display/GuiRequest.h"

namespace qor {

// Show states of the placement as the DISPLAY command names them.
inline constexpr int SHOWSTATE_MINIMIZED = 0;
inline constexpr int SHOWSTATE_RESTORED = 1;
inline constexpr int SHOWSTATE_MAXIMIZED = 2;
inline constexpr int SHOWSTATE_SHOW = 3;

struct SDisplaySnapshot {
    std::wstring title;
    // The window's normal (restored) position.
    SDisplayPlacement placement;
    // Whether the window is there at all; a window kept hidden and disabled still is.
    bool hasWindow = false;
    // The window state: 3 - (1 when disabled) - (2 when invisible), so a window that is
    // hidden and disabled reads WINDOWSTATE_NOWINDOW like one that is gone.
    int windowState = 0;
    // SHOWSTATE_MINIMIZED, _RESTORED or _MAXIMIZED.
    int showState = SHOWSTATE_RESTORED;
    bool foreground = false;
    CGraphWindow* activeGraph = nullptr;
    // The display flags and dialog placement flags given at creation.
    int flags = 0;
    int dialogStyle = 0;
    // A copy of the live layout.
    SDisplayLayout layout;
    // The height in pixels of each cell's first graph (the left one of a pair), 0 where the
    // cell has none; all 0 until the window has laid its graphs out.
    std::array<int, kMaxLayoutCells> cellHeights {};
    // The dialog: its window state (WINDOWSTATE_*: 0 no window, 1 hidden, 2 shown and
    // disabled, 3 shown and enabled), the highest item id defined + 1 and the control windows
    // it holds (items and labels, at most 255).
    int dialogState = 0;
    int dialogItemIds = 0;
    int dialogWindows = 0;
    // The dialog's table lists by item id, with whether a cell editor of theirs is open.
    std::vector<std::pair<int, bool>> listEditing;

    // The active pane (0 to 7, -1 none) of each graph of the layout.
    std::vector<std::pair<const CGraphWindow*, int>> activePanes;

    // The active pane of a graph of this display; -1 for none or another graph.
    int ActivePaneOf(const CGraphWindow* graph) const
    {
        for (const auto& [held, pane] : activePanes)
            if (held == graph)
                return pane;
        return -1;
    }
};

// A display that shows only its dialog: a dialog frame, or no cells.
inline bool IsDialogOnly(const SDisplaySnapshot& snapshot)
{
    const int frameKind = snapshot.flags & 0xF;
    return frameKind == 1 || frameKind == 2 || snapshot.layout.m_nCells == 0;
}

// The guarded snapshot: the GUI thread writes, shells read whole copies.
class CDisplaySnapshot {
public:
    SDisplaySnapshot Read() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    template <class F> void Update(F&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_value);
    }

private:
    mutable std::mutex m_mutex;
    SDisplaySnapshot m_value;
};

} // namespace qor
