// The pane's cursor keys and the read-out of the cursor values beside the mouse.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cmath>

#include "base/shell/ShellMessages.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

namespace {

// The read-out formats by cursor kind: 0 both values, 1 y only, 2 x only, −1 none.
constexpr int kReadoutFormat[11] = { 0, 0, 1, 2, 0, 0, -1, 0, 0, 0, 0 };

RECT Offset(RECT r, int dx, int dy)
{
    return RECT { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

// The right and bottom edges are exclusive, so they are built from the width and height:
// QRect::right() would give left + width - 1. A screen 1920 wide at 0 becomes 0 to 1920, not 1919.
RECT FromQ(const QRect& q)
{
    return RECT { q.left(), q.top(), q.left() + q.width(), q.top() + q.height() };
}

} // namespace

bool CGOCursorWnd::PostToGraph(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    QWidget* graph = parentWidget();
    return graph && PostWindowMessage(graph, message, wParam, lParam);
}

bool CGOCursorWnd::PostTextToGraph(std::uint32_t message, WPARAM wParam, std::wstring text)
{
    QWidget* graph = parentWidget();
    return graph && PostWindowMessage(graph, MakeMessage(message, wParam, 0, std::move(text)));
}

// Returns only once the graph has handled the message, and gives back the handler's result. A pane
// without a parent gets 0, the same as a handler that answers 0.
LRESULT CGOCursorWnd::SendToGraph(std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    QWidget* graph = parentWidget();
    return graph ? SendWindowMessage(graph, message, wParam, lParam) : 0;
}

void CGOCursorWnd::NotifyCursorShell(unsigned eventId, int index)
{
    CSPGraph* graph = GetGraph();
    CSPDisplay* display = graph ? graph->GetDisplay() : nullptr;
    if (display)
        display->NotifyShell(graph->EventSender(), eventId, index, nullptr);
}

// The context and its one-pixel image are locals that die on return, so the operation must finish
// its work inside the call and must not keep the reference.
bool CGOCursorWnd::WithPairContext(const std::function<bool(CGdiDC&)>& operation)
{
    // The pair works in the pane's client pixels and asks for the pixels it leaves and
    // covers to be painted again.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CGdiDC dc(scratch);
    return operation(dc);
}

// Returns false for the pane's own pair, so the leader's pane can be passed its own pair without
// effect.
bool CGOCursorWnd::FollowCursors(const CCursorPair& leader)
{
    if (!m_cursorPair || &leader == m_cursorPair.get())
        return false;
    return WithPairContext([&](CGdiDC& dc) {
        bool moved = false;
        for (int n = 1; n <= 2; ++n) {
            const CCursor* from = leader.GetCursor(n);
            const CCursor* to = m_cursorPair->GetCursor(n);
            // The move stands before "|| moved" on purpose: the other way round, a moved cursor 1
            // would short-circuit the expression and cursor 2 would stay behind. Equal x values
            // are skipped, so a pane already in step reports no move.
            if (from && to && from->GetX() != to->GetX())
                moved = m_cursorPair->SetCursorPosition(n, dc, from->GetX(), to->GetY()) || moved;
        }
        return moved;
    });
}

CCursor* CGOCursorWnd::MovingCursor() const
{
    return m_cursorPair ? m_cursorPair->GetActiveCursor() : nullptr;
}

// A cursor without a data set moves by d pixels; the last argument true makes the offsets
// relative. One bound to a data set steps along its data instead, and only while the pane's x axis
// lies horizontally (0 or 180 degrees). In a pane turned by 90 or 270 it stays put, though the
// message is still posted.
void CGOCursorWnd::MoveCursorX(int d)
{
    CCursor* cursor = MovingCursor();
    if (!cursor)
        return;
    if (!cursor->GetDataSet())
        WithPairContext([&](CGdiDC& dc) { return m_cursorPair->MoveActiveCursor(dc, d, 0, true); });
    else if (m_orientation == 0 || m_orientation == 180)
        WithPairContext([&](CGdiDC& dc) { return m_cursorPair->StepActiveCursor(dc, d, 0); });
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

// Counterpart of MoveCursorX for turned panes: at 90 or 270 degrees the data run vertically, so
// the vertical keys do the stepping. The sign is reversed there, so d = 1 steps the data by -1.
void CGOCursorWnd::MoveCursorY(int d)
{
    CCursor* cursor = MovingCursor();
    if (!cursor)
        return;
    if (!cursor->GetDataSet())
        WithPairContext([&](CGdiDC& dc) { return m_cursorPair->MoveActiveCursor(dc, 0, d, true); });
    else if (m_orientation == 90 || m_orientation == 270)
        WithPairContext([&](CGdiDC& dc) { return m_cursorPair->StepActiveCursor(dc, -d, 0); });
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

void CGOCursorWnd::MoveCursorToRightEdge()
{
    CCursor* cursor = MovingCursor();
    if (!cursor)
        return;
    // Here the position is absolute (last argument false). The client's right edge is exclusive,
    // so the last column is right - 1, and passing the cursor's present row keeps the move
    // horizontal.
    const RECT client = GetClientRect();
    const int row = cursor->GetScreenY(client);
    WithPairContext(
        [&](CGdiDC& dc) { return m_cursorPair->MoveActiveCursor(dc, client.right - 1, row, false); });
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

void CGOCursorWnd::MoveCursorToLeftEdge()
{
    CCursor* cursor = MovingCursor();
    if (!cursor)
        return;
    const RECT client = GetClientRect();
    const int row = cursor->GetScreenY(client);
    WithPairContext([&](CGdiDC& dc) { return m_cursorPair->MoveActiveCursor(dc, client.left, row, false); });
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

// Reflects the other cursor's x about the active one and keeps its y: with the active cursor at 5
// and the other at 3, the other goes to 2 * 5 - 3 = 7. Both cursors must be switched on. If
// neither is active nothing moves, but the message is still posted.
void CGOCursorWnd::MirrorOtherCursor()
{
    if (!m_cursorPair || !m_cursorPair->IsCursorEnabled(1) || !m_cursorPair->IsCursorEnabled(2))
        return;
    if (CCursor* active = m_cursorPair->GetActiveCursor()) {
        const int other = active == m_cursorPair->GetCursor(1) ? 2 : 1;
        CCursor* b = m_cursorPair->GetCursor(other);
        const double x = 2 * active->GetX() - b->GetX();
        const double y = b->GetY();
        WithPairContext([&](CGdiDC& dc) { return m_cursorPair->SetCursorPosition(other, dc, x, y); });
    }
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

void CGOCursorWnd::SwitchSelectedCursor()
{
    if (!m_cursorPair)
        return;
    CCursorPair& pair = *m_cursorPair;
    const RECT client = GetClientRect();
    // Selects a cursor by handing SelectAt the cursor's own pixel position, as if it had been hit
    // exactly there.
    const auto selectOwn = [&](int n) {
        CCursor* cursor = pair.GetCursor(n);
        if (cursor)
            cursor->SelectAt(client, cursor->GetScreenX(client), cursor->GetScreenY(client));
    };
    const bool on1 = pair.IsCursorEnabled(1);
    const bool on2 = pair.IsCursorEnabled(2);
    if (!on1 && !on2)
        return;
    // Both off has already returned, so unequal flags mean exactly one cursor is on. It is
    // selected without any shell event; the events below belong to a change between two cursors.
    if (on1 != on2) {
        selectOwn(on1 ? 1 : 2);
    } else {
        // The old index has to be read and reported before Deselect clears it. With no cursor
        // selected the index is 0, no deselect event goes out, and cursor 1 becomes the selected
        // one.
        if (const int selected = pair.GetSelectedIndex())
            NotifyCursorShell(UWM_SHELL_CURSORDESELECTED, selected);
        CCursor* active = pair.GetActiveCursor();
        if (active && active == pair.GetCursor(1)) {
            active->Deselect();
            selectOwn(2);
        } else {
            if (active)
                active->Deselect();
            selectOwn(1);
        }
        NotifyCursorShell(UWM_SHELL_CURSORSELECTED, pair.GetSelectedIndex());
    }
    RepaintLayers();
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

void CGOCursorWnd::ChangeCursorFunction(bool next)
{
    if (!m_cursorPair)
        return;
    struct Position {
        bool present;
        double x;
        double y;
    };
    Position before[2] {};
    for (int n : { 1, 2 })
        if (CCursor* cursor = m_cursorPair->GetCursor(n))
            before[n - 1] = Position { true, cursor->GetX(), cursor->GetY() };
    // Sent, not posted: the graph has to finish changing the function before the saved positions
    // are put back below. With a posted message the restore would run first and the change could
    // then displace the cursors.
    SendToGraph(next ? UWM_GRAPH_NEXT_FUNCTION : UWM_GRAPH_PREVIOUS_FUNCTION, 0, Self());
    WithPairContext([&](CGdiDC& dc) {
        for (int n : { 1, 2 })
            if (before[n - 1].present)
                m_cursorPair->SetCursorPosition(n, dc, before[n - 1].x, before[n - 1].y);
        return true;
    });
    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
}

int CGOCursorWnd::ReadoutDecimals(double minimum, double maximum, int pixels)
{
    // The negated comparison also catches NaN limits, along with empty and reversed ranges, before
    // they reach the logarithm.
    if (pixels <= 0 || !(maximum > minimum))
        return 2;
    const double d = -std::floor(std::log10((maximum - minimum) / pixels));
    return d > 2 ? static_cast<int>(d) : 2;
}

std::wstring CGOCursorWnd::FormatReadout(int kind, double x, int xDecimals, const std::wstring& xUnit,
    double y, int yDecimals, const std::wstring& yUnit)
{
    // The range check protects the 11-entry table from unknown kinds; they get -1 like kind 6 and
    // end in the default case.
    const int format = kind >= 0 && kind <= 10 ? kReadoutFormat[kind] : -1;
    switch (format) {
    case 0:
        return FormatW(L"%.*f%s / %.*f%s", xDecimals, x, xUnit.c_str(), yDecimals, y, yUnit.c_str());
    case 1:
        return FormatW(L"%.*f%s", yDecimals, y, yUnit.c_str());
    case 2:
        return FormatW(L"%.*f%s", xDecimals, x, xUnit.c_str());
    default:
        return std::wstring();
    }
}

// The 40 is twice the 20-pixel gap ShowTip leaves between mouse and tip. With the mouse at 1900
// and a tip 100 wide, the tip spans 1920 to 2020; moved by -140 it spans 1780 to 1880, again 20
// pixels from the mouse. At an inner monitor edge the tip may run on to the next monitor.
RECT CGOCursorWnd::PlaceTip(RECT tip, const RECT& monitor, const RECT& workArea, const RECT& virtualScreen)
{
    if (monitor.right == virtualScreen.right && tip.right > workArea.right)
        tip = Offset(tip, -(tip.Width() + 40), 0);
    if (monitor.bottom == virtualScreen.bottom && tip.bottom > workArea.bottom)
        tip = Offset(tip, 0, -(tip.Height() + 40));
    return tip;
}

void CGOCursorWnd::ShowTip(const std::wstring& text, POINT point, bool flipAtScreenEdge)
{
    // Compared before m_tipText is overwritten below; the result decides on the immediate repaint
    // at the end.
    const bool changed = text != m_tipText;
    if (!m_toolTip) {
        m_toolTip = std::make_unique<CToolTipWnd>();
        m_toolTip->Create(text, this, m_toolTipFont.height ? &m_toolTipFont : nullptr);
    } else {
        // The tip's old place in client pixels, taken before setGeometry moves the window away
        // from it.
        const QRect shown(mapFromGlobal(m_toolTip->pos()), m_toolTip->size());
        RefreshPixels(shown); // only the tip's place: nothing under it changed
    }
    m_tipText = text;
    m_toolTip->SetText(text);
    // Clears the line-breaking layout an earlier meta-segment tip may have left, so the first size
    // is measured unbroken.
    m_toolTip->SetLayoutFlags(false, false);
    SIZE size = m_toolTip->CalcWindowSize(nullptr);
    if (!flipAtScreenEdge && point.x + size.cx + 20 > GetClientRect().right) {
        // A meta-segment tip that would pass the pane's right edge breaks its lines instead.
        m_toolTip->SetLayoutFlags(true, true);
        size = m_toolTip->CalcWindowSize(nullptr);
    }
    const QPoint origin = mapToGlobal(QPoint(point.x + 20, point.y + 20));
    RECT tip { origin.x(), origin.y(), origin.x() + size.cx, origin.y() + size.cy };
    if (flipAtScreenEdge) {
        const QPoint centre(tip.left + size.cx / 2, tip.top + size.cy / 2);
        // No screen is found when the tip's centre lies outside all of them, as it can past an
        // outer edge; the primary screen then stands in.
        QScreen* screen = QGuiApplication::screenAt(centre);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            tip = PlaceTip(tip, FromQ(screen->geometry()), FromQ(screen->availableGeometry()),
                FromQ(screen->virtualGeometry()));
    }
    m_toolTip->setGeometry(tip.left, tip.top, tip.Width(), tip.Height());
    if (!m_toolTip->isVisible())
        m_toolTip->show();
    if (changed)
        m_toolTip->repaint();
}

void CGOCursorWnd::UpdateCursorReadout(int x, int y, bool fromDrag)
{
    if (!m_readoutEnabled || !m_cursorPair)
        return;
    CCursorPair& pair = *m_cursorPair;
    const RECT client = GetClientRect();
    CCursor* first = pair.GetCursor(1);
    CCursor* second = pair.GetCursor(2);
    CCursor* cursor = nullptr;
    // A drag needs no hit test, as the mouse may have run ahead of the cursor. Otherwise the
    // cursor must lie under the point, and where both do, the first wins only if it is selected;
    // else the second does.
    if (fromDrag) {
        cursor = first && first->IsSelected() ? first : second;
    } else {
        const auto on = [&](CCursor* c) { return c && c->HitTest(client, x, y); };
        if (first && first->IsSelected())
            cursor = on(first) ? first : on(second) ? second : nullptr;
        else
            cursor = on(second) ? second : on(first) ? first : nullptr;
    }
    if (!cursor)
        return; // the tip stays as it is
    const int xDecimals = ReadoutDecimals(cursor->GetVisibleXMin(), cursor->GetVisibleXMax(), client.Width());
    const int yDecimals
        = ReadoutDecimals(cursor->GetVisibleYMin(), cursor->GetVisibleYMax(), client.Height());
    // On a powers-of-ten axis the cursor's x is an exponent, so 3 reads as 1000. The decimals
    // still come from the visible exponent range.
    const double xValue = m_powersOfTenX ? std::pow(10.0, cursor->GetX()) : cursor->GetX();
    std::wstring text = FormatReadout(
        pair.GetKind(), xValue, xDecimals, cursor->GetXUnit(), cursor->GetY(), yDecimals, cursor->GetYUnit());
    if (CDataSet* dataSet = cursor->GetDataSet())
        text += L" on " + dataSet->GetName();
    m_readoutText = text;
    ShowTip(text, POINT { x, y }, true);
}

void CGOCursorWnd::HideReadout(QWidget* window)
{
    if (!window)
        m_toolTip.reset();
    else if (window->isVisible())
        window->hide();
    if (CSPGraph* graph = GetGraph()) {
        // Pane numbers start at 1 and window indexes at 0. A pane still at its default number 0
        // gives -1 and is skipped by the range check.
        const int index = m_paneNumber - 1;
        if (index >= 0 && index < kMaxPanes)
            for (int k = PW_Y_LEFT_TITLE; k <= PW_Z_RIGHT_SCALE; ++k)
                if (CGOWnd* neighbour = graph->GetPaneWindow(static_cast<PaneWindow>(k), index))
                    neighbour->InvalidateWindow(true);
    }
}

} // namespace qor
