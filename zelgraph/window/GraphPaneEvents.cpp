// What the graph does with the reports of its panes: pane activation and stepping, coupled
// cursors and views, selections and meta segments kept in step across the panes of their
// masks, and keys the panes passed on, which become the script's KEY event. Events for the
// script go to the shell of the graph's display with the graph as sender.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

#include "base/shell/ShellMessages.h"
#include "base/text/KeyNames.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GuiRequest.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/SPGraph.h"

namespace qor {

namespace {

// The two modifier bits lie above the low 16 bits, so adding them to a virtual key code cannot
// change the code itself. Ctrl+Shift+F5 becomes 0x74 + 0x10000 + 0x20000 = 0x30074.
constexpr long kCtrlKeyBit = 0x10000;
constexpr long kShiftKeyBit = 0x20000;
constexpr std::uint32_t kSelectionChangeBits = 0x401;

// Keys a script sees without Ctrl (with Ctrl it sees every key): Backspace, Tab, Clear,
// Return, Alt, Pause, Escape, Space to Help, the numeric pad's separator and decimal point,
// and F1 to F24.
bool IsScriptKey(int key)
{
    struct Span {
        int first;
        int last;
    };
    // Both ends of a span belong to it. Key 46 (Delete) lies in 32 to 47 and passes; 48 (the digit
    // 0) and 65 (the letter A) lie in no span and are refused.
    static constexpr Span kSpans[] = { { 8, 9 }, { 12, 13 }, { 18, 19 }, { 27, 27 }, { 32, 47 }, { 108, 108 },
        { 110, 110 }, { 112, 135 } };
    return std::any_of(
        std::begin(kSpans), std::end(kSpans), [key](Span s) { return key >= s.first && key <= s.last; });
}

} // namespace

// Answers 0 when the graph has no display; otherwise the display's own answer. The text is moved
// into the call, so the caller must not use it afterwards.
int CSPGraph::NotifyShell(unsigned eventId, long value, std::unique_ptr<std::wstring> text) const
{
    CSPDisplay* display = GetDisplay();
    return display ? display->NotifyShell(EventSender(), eventId, value, std::move(text)) : 0;
}

// Handles the messages whose lParam is not a plot area first, then looks for the pane that lParam
// points to. The answer says whether the message was dealt with here.
bool CSPGraph::OnPaneMessage(const Message& m)
{
    const std::uint32_t message = m.message;
    const LPARAM lParam = m.lParam;
    if (message == UWM_GRAPH_VIEW_CHANGED) {
        ApplyViewFrame(static_cast<int>(lParam));
        return true;
    }
    // The range test relies on the selection message ids being consecutive; an id put between
    // these two would be routed here as well. wParam carries the pane number and the payload the
    // text.
    if (message >= UWM_GRAPH_SELECTION_CHANGED && message <= UWM_GRAPH_SELECTION_DEACTIVATE) {
        // A selection message without its text does nothing but still counts as handled.
        const std::wstring* text = m.PayloadAs<std::wstring>();
        if (text)
            OnSelectionMessage(message, static_cast<int>(m.wParam), *text);
        return true;
    }
    // This range also depends on consecutive ids. lParam identifies a segment here, not a pane, so
    // the test must come before the pane lookup.
    if (message >= UWM_GRAPH_META_SEGMENT_MODIFIED && message <= UWM_GRAPH_META_SEGMENT_REPORT_INDEX) {
        OnMetaSegmentMessage(message, lParam);
        return true;
    }
    if (message == WM_KEYDOWN) {
        // Modifiers carried by the message take precedence; the keyboard is asked only when it has
        // none.
        const Qt::KeyboardModifiers* held = m.PayloadAs<Qt::KeyboardModifiers>();
        OnKeyDown(static_cast<int>(m.wParam), held ? *held : HeldModifiers());
        return true;
    }
    if (message == WM_LBUTTONDOWN) {
        // A click on one of the graph's windows other than the plot areas.
        ReactivatePane();
        return true;
    }
    // The sender is found by comparing addresses, without dereferencing lParam. A null or unknown
    // address leaves pane at -1.
    int pane = -1;
    for (int i = 0; i < kMaxPanes; ++i)
        if (lParam != 0 && reinterpret_cast<LPARAM>(m_plotAreas[i].get()) == lParam)
            pane = i;
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr. The graph is therefore passed in as an argument, together with the zero-based
    // pane index.
    struct PaneAction {
        std::uint32_t message;
        void (*action)(CSPGraph&, int pane);
    };
    static constexpr PaneAction kActions[] = {
        { UWM_GRAPH_PANE_ACTIVATED,
            [](CSPGraph& g, int i) {
                // One pane has selected cursors at a time.
                for (int k = 0; k < kMaxPanes; ++k) {
                    CGOCursorWnd* area = g.GetPlotArea(k);
                    CCursorPair* pair = area->GetCursorPair();
                    // Skipped are the activated pane, whose cursors keep their selection, and
                    // panes with no window or no cursor pair.
                    if (k == i || !area->IsWindow() || !pair)
                        continue;
                    for (int n : { 1, 2 })
                        if (CCursor* cursor = pair->GetCursor(n))
                            cursor->Deselect();
                    area->InvalidateWindow(false);
                }
                CSPDisplay* display = g.GetDisplay();
                if (display)
                    display->SetDialogFocused(false);
                g.SetActivePane(i);
                // The display's container deactivates the panes of its other graphs.
                if (display)
                    display->SendDisplayMessage(
                        UWM_DISPLAY_GRAPH_ACTIVATED, 0, reinterpret_cast<std::intptr_t>(&g));
            } },
        { UWM_GRAPH_NEXT_PANE, [](CSPGraph& g, int) { g.ActivateNextPane(); } },
        { UWM_GRAPH_PREVIOUS_PANE, [](CSPGraph& g, int) { g.ActivatePreviousPane(); } },
        { UWM_GRAPH_NEXT_FUNCTION, [](CSPGraph& g, int i) { g.NextFunction(g.GetPlotArea(i)); } },
        { UWM_GRAPH_PREVIOUS_FUNCTION, [](CSPGraph& g, int i) { g.PreviousFunction(g.GetPlotArea(i)); } },
        { UWM_GRAPH_CURSOR_MOVED,
            [](CSPGraph& g, int i) {
                if (CCursorPair* pair = g.GetPlotArea(i)->GetCursorPair())
                    g.UpdateCursorOutput(*pair);
                g.CoupleCursors(i);
            } },
    };
    if (pane < 0)
        return false;
    // A message from a known pane that matches no row falls out of the loop and is reported as not
    // handled.
    for (const PaneAction& row : kActions)
        if (row.message == message) {
            row.action(*this, pane);
            return true;
        }
    return false;
}

// ---- selections -----------------------------------------------------------------------------

void CSPGraph::OnSelectionMessage(std::uint32_t message, int paneNumber, const std::wstring& text)
{
    // Pane numbers in selection messages count from 1, so pane 1 is index 0 below. Anything
    // outside 1 to kMaxPanes is dropped before it can index the array.
    if (paneNumber < 1 || paneNumber > kMaxPanes)
        return;
    CGOCursorWnd& source = *m_plotAreas[static_cast<std::size_t>(paneNumber - 1)];
    // A deactivation carries "name flag"; the name is the text before the first blank.
    const std::wstring name
        = message == UWM_GRAPH_SELECTION_DEACTIVATE ? text.substr(0, text.find(L' ')) : text;
    SSPSelectionSettings settings;
    // The name must be set before the call, since it is the key by which the pane finds the
    // selection whose settings it fills in.
    settings.name = name;
    if (!source.GetSelectionSettings(settings))
        return; // the selection went while its message was queued
    settings.m_changeMask |= kSelectionChangeBits;
    // Bit i of the mask stands for the pane with zero-based index i, so a mask of 5 means panes 0
    // and 2. A pane that is masked but not in use is left out.
    const auto inMask = [&](int i) { return PaneInUse(i) && (settings.paneMask & (1 << i)) != 0; };

    if (message == UWM_GRAPH_SELECTION_CHANGED) {
        for (int i = 0; i < kMaxPanes; ++i)
            if (i != paneNumber - 1 && inMask(i)) {
                // Each pane receives a fresh copy, so nothing SetSelection does to its argument
                // can reach the next pane.
                SSPSelectionSettings copy = settings;
                m_plotAreas[static_cast<std::size_t>(i)]->SetSelection(copy);
            }
        // The shell hears of the change after the other panes have been brought into step.
        NotifyShell(UWM_SHELL_SELECTIONCHANGED, 0, std::make_unique<std::wstring>(name));
        return;
    }
    if (message == UWM_GRAPH_SELECTION_ACTIVATE) {
        // One selection is active at a time: the one the click moves away from is
        // deactivated (and reported) first.
        if (CSelection* active = source.GetActiveSelection(); active && active->GetName() != name) {
            // Name and flag are read before the loop, because they are needed for the report after
            // the panes have changed the selection's state.
            const std::wstring old = active->GetName();
            const int flag = active->GetOriginPane() > 0 ? 1 : 0;
            // The mask at hand belongs to the newly clicked selection, not to the old one, so the
            // old one is deactivated in each pane in use.
            for (int i = 0; i < kMaxPanes; ++i)
                if (PaneInUse(i))
                    m_plotAreas[static_cast<std::size_t>(i)]->DeactivateSelection(old);
            NotifyShell(UWM_SHELL_SELECTIONDEACTIVATED, 0,
                std::make_unique<std::wstring>(old + L' ' + std::to_wstring(flag)));
        }
        for (int i = 0; i < kMaxPanes; ++i)
            if (inMask(i))
                m_plotAreas[static_cast<std::size_t>(i)]->ActivateSelection(name);
        NotifyShell(UWM_SHELL_SELECTIONACTIVATED, 0, std::make_unique<std::wstring>(name));
        return;
    }
    for (int i = 0; i < kMaxPanes; ++i)
        if (inMask(i))
            m_plotAreas[static_cast<std::size_t>(i)]->DeactivateSelection(name);
    // The text goes on as it arrived, flag included; the panes above were given the bare name.
    NotifyShell(UWM_SHELL_SELECTIONDEACTIVATED, 0, std::make_unique<std::wstring>(text));
}

// ---- meta segments --------------------------------------------------------------------------

int CSPGraph::FindMetaSegmentIndex(const std::wstring& id) const
{
    for (std::size_t i = 0; i < m_metaSegments.size(); ++i)
        if (m_metaSegments[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

// Adds the record, or updates the stored one with the same id, then brings the panes into line
// with the new mask.
void CSPGraph::SetMetaSegment(const SMetaSegmentInfo& record)
{
    const int index = FindMetaSegmentIndex(record.id);
    // Stays 0 for a new id, which makes the last loop create the segment in its panes instead of
    // updating it.
    unsigned oldMask = 0;
    if (index >= 0) {
        SMetaSegmentInfo& stored = *m_metaSegments[static_cast<std::size_t>(index)];
        oldMask = stored.paneMask;
        // The XOR picks the panes whose membership changes. With old mask 3 and new mask 6 it
        // gives 5: pane 0 loses the segment, pane 2 is cleared before it gets a new one, and pane
        // 1 keeps its own to be updated.
        for (int i = 0; i < kMaxPanes; ++i)
            if (((oldMask ^ record.paneMask) >> i) & 1u)
                m_plotAreas[static_cast<std::size_t>(i)]->DeleteMetaSegment(record.id);
        stored.Assign(record);
        stored.paneMask = record.paneMask;
    } else {
        m_metaSegments.push_back(std::make_unique<SMetaSegmentInfo>(record));
    }
    for (int i = 0; i < kMaxPanes; ++i)
        if (PaneInMask(i) && ((record.paneMask >> i) & 1u)) {
            // A pane that should show the segment but lacks it (it was not in use before)
            // makes it now instead of updating nothing.
            CGOCursorWnd& area = *m_plotAreas[static_cast<std::size_t>(i)];
            area.SetMetaSegment(record, i, ((oldMask >> i) & 1u) != 0 && area.FindMetaSegment(record.id));
        }
}

// Finds the segment by comparing the number with the addresses of the segments the panes hold now.
// It is not used as a pointer before a match, so a queued message about a deleted segment does not
// lead to a read of freed memory here.
CMetaSegment* CSPGraph::FindPaneMetaSegment(LPARAM segment) const
{
    if (segment == 0)
        return nullptr;
    for (const auto& area : m_plotAreas)
        for (const auto& candidate : area->GetMetaSegments())
            if (reinterpret_cast<LPARAM>(candidate.get()) == segment)
                return candidate.get();
    return nullptr;
}

// The index must be a valid position in m_metaSegments; it is also the value the script receives.
void CSPGraph::SetMetaSegmentActive(std::size_t index, bool active)
{
    SMetaSegmentInfo& record = *m_metaSegments[index];
    // With no change there is no event, so callers may run this over the whole list and only
    // segments that really switch are reported.
    if (record.activated == active)
        return;
    record.activated = active;
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInUse(i) || !((record.paneMask >> i) & 1u))
            continue;
        CGOCursorWnd& area = *m_plotAreas[static_cast<std::size_t>(i)];
        if (active)
            area.ActivateMetaSegment(record.id);
        else
            area.DeactivateMetaSegment(record.id);
    }
    NotifyShell(active ? UWM_SHELL_MSSELECT : UWM_SHELL_MSDESELECT, static_cast<long>(index));
}

void CSPGraph::OnMetaSegmentMessage(std::uint32_t message, LPARAM lParam)
{
    // The two messages about the whole list come first because they need no segment from lParam.
    if (message == UWM_GRAPH_META_SEGMENTS_REPORT) {
        for (std::size_t i = 0; i < m_metaSegments.size(); ++i)
            if (m_metaSegments[i]->modified)
                NotifyShell(UWM_SHELL_MSUPDATE, static_cast<long>(i));
        return;
    }
    if (message == UWM_GRAPH_META_SEGMENTS_DEACTIVATE) {
        for (std::size_t i = 0; i < m_metaSegments.size(); ++i)
            SetMetaSegmentActive(i, false);
        return;
    }
    CMetaSegment* segment = FindPaneMetaSegment(lParam);
    const int index = segment ? FindMetaSegmentIndex(segment->GetId()) : -1;
    if (message == UWM_GRAPH_META_SEGMENT_REPORT_INDEX) {
        // Sent even when the segment is unknown, with -1 as the value. The messages after this
        // point need a record and stop at a negative index.
        NotifyShell(UWM_SHELL_MSRESIZING, index);
        return;
    }
    if (index < 0)
        return;
    const auto at = static_cast<std::size_t>(index);
    SMetaSegmentInfo& record = *m_metaSegments[at];
    switch (message) {
    case UWM_GRAPH_META_SEGMENT_MODIFIED: {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        // The segment the user changed is the source: its rectangle goes into the record first and
        // from there to the other panes.
        segment->GetWorldRect(x0, x1, y0, y1);
        record.x0 = x0;
        record.x1 = x1;
        record.y0 = y0;
        record.y1 = y1;
        // This mark is what a later UWM_GRAPH_META_SEGMENTS_REPORT looks for.
        record.modified = true;
        for (int i = 0; i < kMaxPanes; ++i) {
            CGOCursorWnd& area = *m_plotAreas[static_cast<std::size_t>(i)];
            if (!PaneInUse(i) || !((record.paneMask >> i) & 1u))
                continue;
            // The segment that sent the message already has the rectangle; only its counterparts
            // in other panes, found by the same id, are moved.
            if (area.FindMetaSegment(record.id) != segment)
                area.SetMetaSegmentRect(record.id, x0, x1, y0, y1);
        }
        break;
    }
    case UWM_GRAPH_META_SEGMENT_ACTIVATE:
        for (std::size_t i = 0; i < m_metaSegments.size(); ++i)
            if (i != at)
                SetMetaSegmentActive(i, false);
        break;
    case UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD:
        SetMetaSegmentActive(at, true);
        break;
    case UWM_GRAPH_META_SEGMENT_DEACTIVATE:
        SetMetaSegmentActive(at, false);
        break;
    case UWM_GRAPH_META_SEGMENT_DBLCLK:
        NotifyShell(UWM_SHELL_MSCOMMAND, index);
        break;
    default:
        break;
    }
}

// ---- keys -----------------------------------------------------------------------------------

Qt::KeyboardModifiers CSPGraph::HeldModifiers() const
{
    // Asks the window system for the keys held now, whereas keyboardModifiers() reflects the
    // events Qt has already processed.
    return QGuiApplication::queryKeyboardModifiers();
}

bool CSPGraph::OnKeyDown(int key, Qt::KeyboardModifiers held)
{
    // Shift and Ctrl alone are no key events; they only show up as bits added to another key.
    if (key == VK_SHIFT || key == VK_CONTROL)
        return false;
    const bool ctrl = (held & Qt::ControlModifier) != 0;
    const bool shift = (held & Qt::ShiftModifier) != 0;
    CSPDisplay* display = GetDisplay();
    if (!display)
        return false;
    // Ctrl+C is sent as 67 + 0x10000 = 0x10043. C alone is not sent as a KEY event but still
    // counts as taken.
    if (ctrl || IsScriptKey(key))
        display->NotifyShell(EventSender(), UWM_SHELL_KEY,
            key + (ctrl ? kCtrlKeyBit : 0) + (shift ? kShiftKeyBit : 0), nullptr);
    return true; // other keys are swallowed
}

void CSPGraph::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKeyFromQt(event->key(), event->modifiers());
    const bool taken = key && OnKeyDown(key, event->modifiers());
    const QString text = event->text();
    // The character event does not depend on the KEY event: a plain "a" gives only the character
    // 97. Blanks, control characters and Delete are excluded, as is text of more than one UTF-16
    // unit, such as a surrogate pair.
    if (text.size() == 1 && text[0].unicode() > 32 && text[0].unicode() != 127)
        NotifyShell(UWM_SHELL_CHAR, text[0].unicode());
    if (!taken)
        QWidget::keyPressEvent(event);
}

void CSPGraph::wheelEvent(QWheelEvent* event)
{
    CSPDisplay* display = GetDisplay();
    if (!display) {
        QWidget::wheelEvent(event);
        return;
    }
    // The distance must fit a signed 16-bit half of the event value, so it is clamped before
    // packing.
    const int delta = std::clamp(event->angleDelta().y(), -32768, 32767);
    const int flags = MouseKeyFlags(event->buttons(), event->modifiers());
    // The distance goes into the high word and the button and key flags into the low word. A turn
    // of -120 gives 0xFF88 in the high word. The shift is done unsigned so that a set top bit does
    // not overflow a signed type.
    const auto value
        = static_cast<long>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) | (flags & 0xFFFF));
    display->NotifyShell(EventSender(), UWM_SHELL_WHEEL, value, nullptr);
    event->accept(); // the wheel is not passed on
}

void CSPGraph::OnModifierKey(int key, LPARAM lParam)
{
    // Each pane in use is told, not just the active one.
    for (int i = 0; i < kMaxPanes; ++i)
        if (PaneInUse(i))
            m_plotAreas[static_cast<std::size_t>(i)]->OnModifierKey(key, lParam);
}

} // namespace qor
