// The display and dialog windows as the core sees them. The script shell keeps DISPLAY and
// MENU items as pointers to these interfaces and reaches the windows only through them;
// zelgraph implements them with its Qt windows. Nothing here may include widget code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/shell/ItemObject.h"
#include "runtime/display/DisplaySnapshot.h"
#include "runtime/display/SPDialog.h"

namespace qor {

class CShell;

// Sent by a graph when the focus moves past its last or first pane.
inline constexpr unsigned UWM_DISPLAY_FOCUS_NEXT_GRAPH = 0x1051;
inline constexpr unsigned UWM_DISPLAY_FOCUS_PREVIOUS_GRAPH = 0x1052;

// Window states of the show request and GetWindowStateIndex.
inline constexpr int WINDOWSTATE_NOWINDOW = 0;
inline constexpr int WINDOWSTATE_HIDDEN = 1;
inline constexpr int WINDOWSTATE_VISIBLE = 2;
inline constexpr int WINDOWSTATE_ENABLED = 3;

// The state of a window that is there: hidden and disabled reads as NOWINDOW.
inline constexpr int WindowStateIndex(bool visible, bool enabled)
{
    return WINDOWSTATE_ENABLED - (enabled ? 0 : 1) - (visible ? 0 : 2);
}

// A label-width group of a display: per graph (by its name), per rotated position code, the
// longest tick-label text, so that the graphs of the group lay out with equal label widths.
struct SLabelGroup {
    std::map<std::wstring, std::map<int, std::wstring>> entries;
};

// The entry of one graph in a group, created when missing.
inline std::map<int, std::wstring>& FindLabelGroupEntry(SLabelGroup& group, const std::wstring& graphKey)
{
    return group.entries[graphKey];
}

// The display frame window held by a DISPLAY item.
class CSPDisplay : public CItemObject {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_DISPLAY;

    ~CSPDisplay() override = default;
    // The style word; its low 4 bits are the display mode (1 and 2: dialog displays).
    virtual int GetStyle() const = 0;
    // Number of graph containers (panes that hold graphs).
    virtual int GetGraphContainerCount() const = 0;
    // The dialog object the display hosts, or null.
    virtual CSPDialog* GetDialog() const = 0;
    // Sets or clears the owning shell under the window's lock; cleared, the display posts
    // no more events to that shell.
    virtual void SetShell(CShell* shell) = 0;
    // 1 hidden, 2 visible, 3 enabled; 0 when the window is gone or hidden and disabled.
    virtual int GetWindowState() const = 0;
    // The show request, handled by the window's thread while the caller waits.
    virtual bool RequestShow(int windowState, bool foreground) = 0;
    // Queues a request for the display's thread; false when the window is gone (the request
    // then counts as answered with 0, and nobody waits for it).
    virtual bool PostRequest(unsigned message, SGuiRequest& request)
    {
        (void)message, (void)request;
        return false;
    }
    // The values shells read without a request.
    virtual SDisplaySnapshot GetSnapshot() const { return {}; }
    // Sets the window's title on the display's thread while the caller waits; false when
    // the window is gone.
    virtual bool SetWindowTitle(std::wstring title)
    {
        (void)title;
        return false;
    }
    // Posts an event to the display's shell under the display's lock, the heap text (may be
    // null) travelling with it; 0, with the text freed, when the display has no shell.
    // A message sent (not posted) to the display window by one of its graphs: the focus
    // messages below, with wParam 0 and lParam the graph. Answers 0 when not handled.
    virtual long SendDisplayMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
    {
        (void)message, (void)wParam, (void)lParam;
        return 0;
    }
    virtual int NotifyShell(
        const void* sender, unsigned eventId, long value, std::unique_ptr<std::wstring> text)
    {
        (void)sender, (void)eventId, (void)value, (void)text;
        return 0;
    }
    // The title of the display's printouts: its window text, " printed " and the local time;
    // empty when the display has none (printouts then take their default title).
    virtual std::wstring FormatPrintTitle() const { return {}; }
    // Whether the display's dialog (rather than a graph) has the focus; a graph that takes the
    // focus clears it. The display's thread only.
    virtual void SetDialogFocused(bool focused) { (void)focused; }
    // The display's label-width group of that key, created empty when missing. Used on the
    // display's thread only.
    virtual SLabelGroup& GetLabelGroup(int key) { return m_labelGroups[key]; }

private:
    std::map<int, SLabelGroup> m_labelGroups;
};

inline int GetDisplayMode(const CSPDisplay& display)
{
    return display.GetStyle() & 0xF;
}

// A display hosts a dialog when it is a dialog display or holds no graphs.
inline bool HostsDialog(const CSPDisplay& display)
{
    const int mode = GetDisplayMode(display);
    return mode == 1 || mode == 2 || display.GetGraphContainerCount() == 0;
}

// 0 no window, 1 hidden, 2 visible, 3 enabled.
inline void GetWindowStateIndex(const CSPDisplay* display, int& index)
{
    index = display ? display->GetWindowState() : WINDOWSTATE_NOWINDOW;
}

} // namespace qor
