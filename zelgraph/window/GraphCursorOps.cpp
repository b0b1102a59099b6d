// Cursor, play-cursor, view and menu-item operations of a graph across its panes.
#include "zelgraph/window/SPGraph.h"

#include <array>

#include "runtime/spu/SPData.h"
#include "runtime/spu/SPOut.h"

namespace qor {

namespace {

// Length of the vector sent to the "Cursors" output. Slots that UpdateCursorOutput does not fill,
// such as 3, 8 and 9, go out as 0 because the array starts zeroed.
constexpr int kCursorValues = 20;

// Whether a menu text is an item (not a separator or a submenu mark).
bool IsMenuItemText(const std::wstring& text)
{
    return text != L"*" && text != L"<" && (text.empty() || text[0] != L'>');
}

} // namespace

// Applies the position to cursor n in each pane that has a window and a cursor pair. Mode 0 leaves
// the selection alone, 1 selects the cursor and other values deselect it. True when at least one
// pane reported a change or a selection flipped.
bool CSPGraph::SetCursorPosition(int n, double x, double y, int mode)
{
    bool changed = false;
    for (const auto& area : m_plotAreas) {
        CCursorPair* pair = area->GetCursorPair();
        if (!area->IsWindow() || !pair)
            continue;
        // The call stands left of || so that it runs for this pane even when an earlier one has
        // already changed; the other way round, short-circuiting would leave later panes unmoved.
        changed = area->WithPairContext([&](CGdiDC& dc) { return pair->SetCursorPosition(n, dc, x, y); })
            || changed;
        CCursor* cursor = pair->GetCursor(n);
        if (mode == 0 || (n != 1 && n != 2) || !cursor)
            continue;
        const bool before = cursor->IsSelected();
        if (mode == 1)
            pair->SelectCursor(n);
        else
            cursor->Deselect();
        changed = changed || cursor->IsSelected() != before;
    }
    update();
    return changed;
}

// Gathers the pair's state into one vector and writes it to the output named "Cursors". Without
// that output the vector is dropped, but the pair's event has been read by then.
void CSPGraph::UpdateCursorOutput(CCursorPair& pair)
{
    int pane = -1;
    for (int i = 0; i < kMaxPanes; ++i)
        if (m_plotAreas[static_cast<std::size_t>(i)]->GetCursorPair() == &pair)
            pane = i;
    std::array<double, kCursorValues> v {};
    const CCursor* first = pair.GetCursor(1);
    const CCursor* second = pair.GetCursor(2);
    // Cursor 1 wins when both are selected; a selected cursor that is not enabled counts as
    // unselected.
    v[0] = first && pair.IsCursorEnabled(1) && first->IsSelected()  ? 1
        : second && pair.IsCursorEnabled(2) && second->IsSelected() ? 2
                                                                    : 0;
    // -1 stands for a pair found in no pane, and also for a pane with no bound data set, since
    // FindDataSetIndex then finds no match.
    v[1] = pane < 0 ? -1 : FindDataSetIndex(m_boundDataSets[static_cast<std::size_t>(pane)]);
    double value1 = 0, value2 = 0;
    v[2] = pair.ReadEvent(value1, value2);
    v[4] = pair.GetPairMode();
    // A cursor fills three slots from its base, with x, y and index: 5 to 7 for the first, 10 to
    // 12 for the second. A missing cursor leaves its zeros.
    for (auto [cursor, at] : { std::pair { first, 5 }, std::pair { second, 10 } })
        if (cursor) {
            v[static_cast<std::size_t>(at)] = cursor->GetX();
            v[static_cast<std::size_t>(at + 1)] = cursor->GetY();
            v[static_cast<std::size_t>(at + 2)] = cursor->GetIndex();
        }
    v[15] = value1;
    v[16] = value2;
    const int position = FindOutput(L"Cursors");
    CSPOut* output = position ? GetOutput(position) : nullptr;
    if (!output)
        return;
    if (CSPData* value = output->Lock()) {
        value->SetVector(kCursorValues, v.data());
        output->Unlock(true);
    }
}

// A paneMask of -1 addresses all panes; otherwise bit i stands for pane i, so 5 selects panes 0
// and 2.
void CSPGraph::SetPlayCursor(double x, double y, int paneMask)
{
    for (int i = 0; i < kMaxPanes; ++i) {
        CGOCursorWnd& area = *m_plotAreas[static_cast<std::size_t>(i)];
        CCursor* play = area.GetPlayCursor();
        if (!area.IsWindow() || !play || (paneMask != -1 && !(paneMask & (1 << i))))
            continue;
        const RECT client = area.GetClientRect();
        const double minimum = play->GetVisibleYMin();
        const double maximum = play->GetVisibleYMax();
        // Unless the cursor follows y, it sits halfway up the visible range: for 10 to 30 that is
        // 30 - 20 * 0.5 = 20.
        const double shownY
            = m_settings && m_settings->playCursorFollowsY ? y : maximum - (maximum - minimum) * 0.5;
        if (play->GetScreenX(client) == play->WorldToScreenX(x, shownY, client)
            && play->GetScreenY(client) == play->WorldToScreenY(x, shownY, client))
            continue;
        play->MoveTo(x, shownY);
        play->SetVisible(1);
        area.InvalidateWindow(false);
    }
    update();
}

void CSPGraph::HidePlayCursor()
{
    for (const auto& area : m_plotAreas) {
        CCursor* play = area->GetPlayCursor();
        if (area->IsWindow() && play && play->IsVisible()) {
            play->SetVisible(0);
            area->InvalidateWindow(false);
        }
    }
    update();
}

void CSPGraph::SetViews(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax)
{
    if (!m_settings)
        return;
    const double views[3][2] = { { xMin, xMax }, { yMin, yMax }, { zMin, zMax } };
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m_settings->SetDouble(m_settings->axes[axis].viewMin, views[axis][0], 0);
        m_settings->SetDouble(m_settings->axes[axis].viewMax, views[axis][1], 0);
    }
}

void CSPGraph::RefreshPaneScales(int index)
{
    static constexpr PaneWindow kRefreshed[]
        = { PW_X_TOP_SCALE, PW_X_BOTTOM_SCALE, PW_Y_LEFT_SCALE, PW_Y_RIGHT_SCALE, PW_Z_LEFT_SCALE,
              PW_Z_RIGHT_SCALE, PW_Z_LEFT_LABELS, PW_Z_RIGHT_LABELS, PW_Z_LEFT_TITLE, PW_Z_RIGHT_TITLE };
    for (int i = 0; i < kMaxPanes; ++i) {
        if ((index != -1 && index != i) || !PaneInMask(i))
            continue;
        const RECT client = m_plotAreas[static_cast<std::size_t>(i)]->GetClientRect();
        for (PaneWindow kind : kRefreshed)
            if (CGOWnd* window = m_paneWindows[kind][static_cast<std::size_t>(i)].get())
                window->update(QRect(client.left, client.top, client.Width(), client.Height()));
    }
}

void CSPGraph::SetPopupItems(const std::vector<std::wstring>* texts)
{
    m_popupItems.clear();
    if (texts)
        for (const std::wstring& text : *texts)
            m_popupItems.push_back({ text, 1, 0 });
}

// The number is a zero-based place among real items: with the texts "Open", "*", "Close", number 1
// is "Close". A state of -1 leaves that flag as it is, and a number past the last item changes
// nothing.
void CSPGraph::SetPopupItemState(int number, int enabled, int checked)
{
    int counted = 0;
    for (SMenuItemInfo& item : m_popupItems) {
        if (!IsMenuItemText(item.text))
            continue;
        if (counted++ != number)
            continue;
        if (enabled != -1)
            item.enabled = enabled;
        if (checked != -1)
            item.checked = checked;
        return;
    }
}

void CSPGraph::StepFunction(CGOCursorWnd* plotArea, int step)
{
    if (!m_settings || !plotArea)
        return;
    int pane = -1;
    for (int i = 0; i < kMaxPanes; ++i)
        if (m_plotAreas[i].get() == plotArea)
            pane = i;
    if (pane < 0)
        return;
    CCursorPair* pair = plotArea->GetCursorPair();
    if (!pair)
        return;
    // The indexed data sets whose record shows them in this pane; a record's pane field is
    // the 1-based pane number.
    const auto& records = m_settings->functionParams;
    std::vector<CDataSet*> shown;
    // Record k is taken to belong to data set k, so both lists must stay in the same order, as
    // CreateFunctionOfType keeps them by appending to both.
    for (std::size_t k = 0; k < m_dataSets.size() && k < records.size(); ++k)
        if (m_dataSets[k]->IsIndexed() && records[k]->pane == pane + 1)
            shown.push_back(m_dataSets[k].get());
    if (shown.empty())
        return;
    const int count = static_cast<int>(shown.size());
    int current = -1;
    for (int k = 0; k < count; ++k)
        if (shown[static_cast<std::size_t>(k)] == m_boundDataSets[static_cast<std::size_t>(pane)])
            current = k;
    // Unbound cursors go to the first (next) or the last (previous) data set.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    // The index wraps at both ends: with three data sets, a step of -1 from 0 gives (-1 + 3) % 3 =
    // 2. The added count is needed because the remainder of a negative number is not positive in
    // C++.
    CDataSet* target = shown[static_cast<std::size_t>(next)];
    // The pair and m_boundDataSets must change together: RemoveFunction consults the latter to
    // decide which pairs to unbind before a data set is destroyed.
    pair->Bind(*target);
    m_boundDataSets[static_cast<std::size_t>(pane)] = target;
    plotArea->InvalidateWindow(false);
}

} // namespace qor
