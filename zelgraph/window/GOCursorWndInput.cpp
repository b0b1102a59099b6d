// The pane's mouse and keys: hover and drag states, graph cursors, selections and polygons,
// meta segments and the view frame, and the key table. Everything that concerns the whole
// graph or the script is posted to the graph.
//
// The mouse is captured between press and release by Qt's implicit grab; where the mouse
// would be confined to the pane, the handlers clamp the points they use instead.
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "base/shell/ShellMessages.h"
#include "base/text/KeyNames.h"
#include "platform/WideFormat.h"
#include "zelgraph/window/GOCursorWnd.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

namespace {

// Mouse cursor codes share one int: values below 1000 are Qt cursor shapes, values from 1000 up
// are meta-segment cursors. Meta cursor 3 is stored as 1003, and CursorOfCode takes the base off
// again.
constexpr int kMetaCursorBase = 1000;

// The polygon-drawing mouse cursor: a thin cross of 15 × 15 pixels with a solid centre
// pixel, hot spot (15, 15).
const QCursor& PolygonCursor()
{
    // Built on the first call and then reused. A QBitmap needs a running QGuiApplication, so this
    // can't be a namespace-level constant.
    static const QCursor cursor = [] {
        QBitmap shape(32, 32);
        QBitmap mask(32, 32);
        shape.fill(Qt::color0);
        mask.fill(Qt::color0);
        // The same cross goes into both bitmaps: a bit set in shape and mask is drawn black, a bit
        // clear in both is transparent. The lines run from 8 to 22 inclusive, which is 15 pixels
        // centred on 15.
        for (QBitmap* bitmap : { &shape, &mask }) {
            QPainter painter(bitmap);
            painter.setPen(Qt::color1);
            painter.drawLine(8, 15, 22, 15);
            painter.drawLine(15, 8, 15, 22);
        }
        return QCursor(shape, mask, 15, 15);
    }();
    return cursor;
}

QCursor CursorOfCode(int code)
{
    // Tested before the range check, so the polygon code wins whatever number it has.
    if (code == kPolygonSelectionCursor)
        return PolygonCursor();
    if (code >= kMetaCursorBase)
        return MakeMetaSegmentCursor(code - kMetaCursorBase);
    return QCursor(static_cast<Qt::CursorShape>(code));
}

POINT ToPoint(const QPointF& p)
{
    // Rounds down instead of cutting toward zero: a position of -0.5 becomes -1 and stays outside
    // the pane, where a plain cast would give 0 and count as inside.
    return POINT { static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())) };
}

bool Contains(const RECT& r, POINT p)
{
    // Right and bottom are exclusive: a rectangle from 0 to 100 contains x = 99 but not x = 100.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// ---- Qt events ------------------------------------------------------------------------------

void CGOCursorWnd::mousePressEvent(QMouseEvent* event)
{
    // The event's modifiers are held for the length of the handler, so HeldModifiers answers with
    // the state at the time of the event and not with that of the moment it is asked. The flag has
    // to be dropped again at the end, or later calls would get stale keys.
    m_eventModifiers = event->modifiers();
    m_haveEventModifiers = true;
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(MouseKeyFlags(event->buttons(), event->modifiers()), ToPoint(event->position()));
    else
        QWidget::mousePressEvent(event);
    m_haveEventModifiers = false;
}

void CGOCursorWnd::mouseMoveEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    m_haveEventModifiers = true;
    OnMouseMove(MouseKeyFlags(event->buttons(), event->modifiers()), ToPoint(event->position()));
    m_haveEventModifiers = false;
}

void CGOCursorWnd::mouseReleaseEvent(QMouseEvent* event)
{
    m_eventModifiers = event->modifiers();
    m_haveEventModifiers = true;
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(MouseKeyFlags(event->buttons(), event->modifiers()), ToPoint(event->position()));
    m_haveEventModifiers = false;
}

// Qt delivers the second press of a double click here and not to mousePressEvent. As the base
// class isn't called, OnLButtonDown doesn't run for that press, while the release that follows
// still reaches OnLButtonUp.
void CGOCursorWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(MouseKeyFlags(event->buttons(), event->modifiers()), ToPoint(event->position()));
}

void CGOCursorWnd::keyPressEvent(QKeyEvent* event)
{
    // A key without a virtual key code goes to the base class, which lets it travel on to the
    // parent. A key with a code stays accepted here, and the graph hears of it through the posted
    // message if OnKeyDown turns it down.
    const int key = VirtualKeyFromQt(event->key(), event->modifiers());
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_eventModifiers = event->modifiers();
    m_haveEventModifiers = true;
    // Marks repeats of a held key, so that OnKeyDown can tell the first press of Ctrl from the
    // ones that follow.
    const int flags = event->isAutoRepeat() ? kKeyWasDown : 0;
    // A key passed on goes to the graph with the modifiers it was pressed with.
    if (!OnKeyDown(key, 1, flags))
        if (QWidget* graph = parentWidget())
            PostWindowMessage(
                graph, MakeMessage(WM_KEYDOWN, static_cast<WPARAM>(key), flags, event->modifiers()));
    m_haveEventModifiers = false;
}

void CGOCursorWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Unlike a press, a release goes to the base class in either case, after OnKeyUp has seen it.
    const int key = VirtualKeyFromQt(event->key(), event->modifiers());
    m_eventModifiers = event->modifiers();
    m_haveEventModifiers = true;
    if (key)
        OnKeyUp(key, 0);
    m_haveEventModifiers = false;
    QWidget::keyReleaseEvent(event);
}

// QWidget offers Tab to this method before keyPressEvent. With false the focus stays and the key
// is delivered as an ordinary key press.
bool CGOCursorWnd::focusNextPrevChild(bool)
{
    return false; // Tab and Shift+Tab belong to the key table
}

Qt::KeyboardModifiers CGOCursorWnd::HeldModifiers() const
{
    // Outside an event handler the keyboard itself is asked, since the modifiers of the last event
    // may be out of date by then.
    return m_haveEventModifiers ? m_eventModifiers : QGuiApplication::queryKeyboardModifiers();
}

bool CGOCursorWnd::IsLeftButtonDown() const
{
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

// The result is in pane coordinates but may lie outside the pane, even be negative, so callers
// have to test it.
POINT CGOCursorWnd::MousePosition() const
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    return POINT { p.x(), p.y() };
}

// ---- hit tests and the mouse cursor ---------------------------------------------------------

void CGOCursorWnd::UpdateMouseCursor()
{
    // Outside a selection mode the drag state picks the cursor first and the hover code may then
    // override it. OnMouseMove leaves the hover code alone while the left button is down, so a
    // drag keeps the hover it started with. In a selection mode the three m_selectionCursors stand
    // for nothing, a selection and the active selection under the mouse.
    int code = Qt::ArrowCursor;
    if (m_selectionMode == 0) {
        if (m_dragState == DRAG_CURSOR)
            code = Qt::ArrowCursor;
        else if (m_dragState == DRAG_META_SEGMENT)
            code = kMetaCursorBase + m_metaMouseCursor;
        if (m_hoverCode == HOVER_CURSOR)
            code = Qt::ArrowCursor;
        else if (m_hoverCode == HOVER_META_SEGMENT)
            code = kMetaCursorBase + m_metaMouseCursor;
        else if (m_hoverCode == HOVER_SELECTION)
            code = m_selectionCursors[1];
    } else {
        code = m_hoverCode == HOVER_SELECTION       ? m_selectionCursors[1]
            : m_hoverCode == HOVER_ACTIVE_SELECTION ? m_selectionCursors[2]
                                                    : m_selectionCursors[0];
    }
    // A segment that asks for no special cursor gets the arrow, so MSC_NONE doesn't reach
    // MakeMetaSegmentCursor.
    if (code == kMetaCursorBase + MSC_NONE)
        code = Qt::ArrowCursor;
    // setCursor runs on a change alone. This relies on m_mouseCursorCode matching the cursor the
    // widget really shows, so code that sets the cursor elsewhere must keep the two in step.
    if (code != m_mouseCursorCode) {
        m_mouseCursorCode = code;
        setCursor(CursorOfCode(code));
    }
}

// The first visible selection in list order wins and leaves its name in m_hoverSelection. A miss
// doesn't clear that name, so it is valid only right after a true result. In view mode 1
// selections can't be hit at all.
bool CGOCursorWnd::HitTestSelections(const RECT&, POINT point, int)
{
    if (IsViewEnabled() && GetMode() == 1)
        return false;
    for (const auto& selection : m_selections)
        if (selection->IsVisible() && selection->HitTest(point.x, point.y)) {
            m_hoverSelection = selection->GetName();
            return true;
        }
    return false;
}

bool CGOCursorWnd::IsOverActiveSelection(POINT point) const
{
    // Looks at neither visibility nor view mode; OnMouseMove asks only after HitTestSelections has
    // succeeded. Where selections overlap, the active one counts even if m_hoverSelection names
    // another.
    return m_activeSelection && m_activeSelection->HitTest(point.x, point.y);
}

// Besides the answer this sets m_metaHitCode, which a later drag uses to know the edge or inside
// being pulled, and m_metaMouseCursor for UpdateMouseCursor. In view mode 1 the view frame alone
// is tested; otherwise the segments are tried from last to first. A miss resets the hit code but
// not the cursor.
bool CGOCursorWnd::HitTestMetaSegments(const RECT& client, POINT point, int keyFlags)
{
    const auto test = [&](CMetaSegment& segment) {
        const int hit = segment.HitTestForDrag(client, point);
        if (!hit)
            return false;
        m_metaHitCode = hit;
        m_metaMouseCursor = segment.GetMouseCursor(hit, keyFlags);
        return true;
    };
    if (IsViewEnabled() && GetMode() == 1) {
        if (m_viewFrame && test(*m_viewFrame))
            return true;
    } else {
        for (auto it = m_metaSegments.rbegin(); it != m_metaSegments.rend(); ++it)
            if (test(**it))
                return true;
    }
    m_metaHitCode = 0;
    return false;
}

// ---- mouse ----------------------------------------------------------------------------------

void CGOCursorWnd::InvalidateLineRegion(POINT a, POINT b)
{
    // A thin four-cornered band 2 pixels to both sides across the line's dominant direction.
    QPolygon band;
    // The repainted area is the upright rectangle around the band, grown by 1 pixel. A line from
    // (10, 10) to (40, 20) is mostly horizontal, so its band spans y 8 to 22 and the repaint
    // covers x 9 to 41 and y 7 to 23.
    if (std::abs(b.y - a.y) > std::abs(b.x - a.x))
        band << QPoint(a.x - 2, a.y) << QPoint(a.x + 2, a.y) << QPoint(b.x + 2, b.y) << QPoint(b.x - 2, b.y);
    else
        band << QPoint(a.x, a.y - 2) << QPoint(a.x, a.y + 2) << QPoint(b.x, b.y + 2) << QPoint(b.x, b.y - 2);
    RepaintLayers(QRegion(band.boundingRect().adjusted(-1, -1, 1, 1)));
}

void CGOCursorWnd::OnMouseMove(int keyFlags, POINT point)
{
    // Drags work with the step between these two points, so both have to be moved on before
    // anything else looks at them.
    m_previousPoint = m_currentPoint;
    m_currentPoint = point;
    const RECT client = GetClientRect();
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    // With the left button up the hover state is worked out anew, in the order cursor, selection,
    // meta segment. With it down the hover state stays as it was and the move feeds the running
    // selection or drag.
    if (!(keyFlags & MK_LBUTTON)) {
        if (IsSelecting()) {
            m_hoverCode = HitTestSelections(client, point, keyFlags)
                ? (IsOverActiveSelection(point) ? HOVER_ACTIVE_SELECTION : HOVER_SELECTION)
                : HOVER_NOTHING;
        } else if (m_cursorPair && m_cursorPair->HitTest(client, point.x, point.y)) {
            m_hoverCode = HOVER_CURSOR;
        } else if (HitTestSelections(client, point, keyFlags)) {
            m_hoverCode = IsOverActiveSelection(point) ? HOVER_ACTIVE_SELECTION : HOVER_SELECTION;
        } else {
            m_hoverCode = HitTestMetaSegments(client, point, keyFlags) ? HOVER_META_SEGMENT : HOVER_NOTHING;
        }
        // While Ctrl holds a polygon open between clicks, its last point is a loose end that
        // follows the mouse. It is taken off, the lines from the last fixed corner to the old and
        // new positions are repainted, and the current point takes its place.
        if (IsSelecting() && m_selectionMode == 4 && ctrl && !m_polygon.empty()) {
            m_polygon.pop_back();
            if (!m_polygon.empty()) {
                InvalidateLineRegion(m_polygon.back(), m_previousPoint);
                InvalidateLineRegion(m_polygon.back(), m_currentPoint);
            }
            m_polygon.push_back(m_currentPoint);
        }
        if (!IsSelecting()) {
            if (m_hoverCode == HOVER_CURSOR)
                UpdateCursorReadout(point.x, point.y, false);
            else if (m_hoverCode == HOVER_META_SEGMENT)
                ShowMetaSegmentTip(point);
            else if (m_hoverCode != HOVER_SELECTION && m_toolTip)
                HideReadout(m_toolTip.get());
        }
        if (!Contains(client, point) && m_toolTip)
            HideReadout(nullptr);
    } else if (IsSelecting()) {
        if (m_selectionMode == 4) {
            // With the button down each move adds a point, so the polygon follows the mouse
            // freehand.
            m_polygon.push_back(m_currentPoint);
            if (m_polygon.size() >= 2)
                InvalidateLineRegion(m_previousPoint, m_currentPoint);
        } else if (m_selectionMode == 2 && m_activeSelection) {
            // The selection moves on screen at once; the graph is told when OnLButtonUp ends the
            // move.
            m_activeSelection->Move(
                m_currentPoint.x - m_previousPoint.x, m_currentPoint.y - m_previousPoint.y);
            RepaintLayers();
        }
    } else if (m_dragState == DRAG_CURSOR && m_cursorPair) {
        if (m_cursorPlacedByClick) {
            // After a placing click cursor 1, if enabled, stays where the press put it and cursor
            // 2 follows the mouse. With cursor 2 disabled, cursor 1 itself follows.
            const int n = m_cursorPair->IsCursorEnabled(2) ? 2 : 1;
            WithPairContext(
                [&](CGdiDC& dc) { return m_cursorPair->PlaceCursor(n, dc, point.x, point.y, 0); });
            UpdateCursorReadout(point.x, point.y, m_cursorPair->GetSelectedIndex() != 0);
            PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
        } else if (m_cursorPair->GetSelectedIndex() != 0 && m_cursorPair->GetActiveCursor()) {
            // The point is kept inside the pane (the mouse is not confined).
            const int x = std::clamp<int>(point.x, client.left, std::max<int>(client.left, client.right - 1));
            const int y = std::clamp<int>(point.y, client.top, std::max<int>(client.top, client.bottom - 1));
            const bool moved = WithPairContext(
                [&](CGdiDC& dc) { return m_cursorPair->MoveActiveCursor(dc, x, y, false); });
            UpdateCursorReadout(point.x, point.y, true);
            if (moved)
                PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
        }
        // The cursor asked for its old and new pixels; they are painted with the next pass.
    } else if (m_dragState == DRAG_META_SEGMENT) {
        const int dx = m_currentPoint.x - m_previousPoint.x;
        const int dy = m_currentPoint.y - m_previousPoint.y;
        if (IsViewEnabled() && GetMode() == 1) {
            // Asked for before and after the move, so that both the place the frame leaves and the
            // one it takes are repainted. The frame must exist here; there is no null test.
            m_viewFrame->InvalidateSegment(false);
            const bool moved = m_viewFrame->MoveResize(dx, dy, client, m_metaHitCode);
            m_viewFrame->InvalidateSegment(false);
            if (moved)
                repaint();
            SendToGraph(UWM_GRAPH_VIEW_CHANGED, 0, m_paneNumber);
        } else {
            // The clamped point is written back and becomes the next move's previous point. In a
            // pane 400 wide, going from 390 to 450 gives a step of 10, then 460 gives 0, and
            // coming back to 395 gives -5. The dx and dy above serve the view frame alone.
            m_currentPoint.x = std::clamp<int>(m_currentPoint.x, client.left, client.right);
            m_currentPoint.y = std::clamp<int>(m_currentPoint.y, client.top, client.bottom);
            // Collected before DragMetaSegments runs, while the segments still report the places
            // they are about to leave.
            QRegion region;
            for (const auto& segment : m_metaSegments)
                if (segment->IsActive())
                    segment->AddToRegion(region);
            RepaintLayers(region);
            ShowMetaSegmentTip(m_currentPoint);
            DragMetaSegments(m_currentPoint.x - m_previousPoint.x, m_currentPoint.y - m_previousPoint.y,
                client, m_metaHitCode);
        }
    }
    UpdateMouseCursor();
}

void CGOCursorWnd::OnLButtonDown(int keyFlags, POINT point)
{
    // All three points start equal, so the first move after the press measures its step from the
    // press itself.
    m_previousPoint = m_currentPoint = m_pressPoint = point;
    m_dragState = DRAG_NONE;
    setFocus(Qt::MouseFocusReason);
    const RECT client = GetClientRect();
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    if (IsSelecting()) {
        if (m_selectionMode == 4) {
            m_polygon.push_back(point);
            // Added twice on purpose: the first copy is the fixed corner, the second the loose end
            // that OnMouseMove takes off and replaces while Ctrl is held.
            m_polygon.push_back(point);
        }
    } else if (m_hoverCode == HOVER_CURSOR && m_cursorPair
        && m_cursorPair->HitTest(client, point.x, point.y)) {
        m_dragState = DRAG_CURSOR;
        // Remembered so that the shell hears of a selection only if the grip really changed it.
        const int before = m_cursorPair->GetSelectedIndex();
        m_cursorPair->SelectGripAt(client, point.x, point.y);
        UpdateCursorReadout(point.x, point.y, true);
        const int after = m_cursorPair->GetSelectedIndex();
        if (after != before)
            NotifyCursorShell(UWM_SHELL_CURSORSELECTED, after);
        RepaintLayers();
        PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
    } else {
        bool handled = false;
        if (m_hoverCode == HOVER_SELECTION) {
            for (const auto& selection : m_selections)
                if (selection->IsVisible() && selection->HitTest(point.x, point.y)) {
                    // Uses the hover state of the last move but tests again at the press point.
                    // The first visible selection hit is named to the graph.
                    PostTextToGraph(UWM_GRAPH_SELECTION_ACTIVATE, static_cast<WPARAM>(m_paneNumber),
                        selection->GetName());
                    return; // neither activates the pane nor goes on to the graph
                }
            handled = true; // no selection there after all: the pane is activated
        }
        if (!handled) {
            if (m_cursorPair && m_cursorPair->GetSelectedIndex() != 0) {
                // Read before the cursors are deselected, because the notice to the shell must
                // still say which one it was.
                const int selected = m_cursorPair->GetSelectedIndex();
                for (int n : { 1, 2 })
                    if (CCursor* cursor = m_cursorPair->GetCursor(n))
                        cursor->Deselect();
                RepaintLayers();
                PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
                NotifyCursorShell(UWM_SHELL_CURSORDESELECTED, selected);
            }
            const bool viewFrameMode = IsViewEnabled() && GetMode() == 1;
            if (m_hoverCode != HOVER_META_SEGMENT) {
                PostToGraph(UWM_GRAPH_META_SEGMENTS_DEACTIVATE, 0, 0);
                if (m_cursorPair && (shift || ctrl)) {
                    // Ctrl gives bit 1 and Shift bit 2, so both together pass 3 to
                    // PlaceByModifier.
                    const int mask = (ctrl ? 1 : 0) | (shift ? 2 : 0);
                    WithPairContext(
                        [&](CGdiDC& dc) { return m_cursorPair->PlaceByModifier(dc, mask, client, point); });
                    PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
                } else if (m_cursorPair && m_cursorPlacement
                    && (m_cursorPair->IsCursorEnabled(1) || m_cursorPair->IsCursorEnabled(2))) {
                    // A plain click with cursor placement on puts cursor 1 at the press point and
                    // selects cursor 2, or cursor 1 if 2 is off. m_cursorPlacedByClick then makes
                    // OnMouseMove place that cursor with each move, and OnLButtonUp clears the
                    // flag and posts the final position.
                    m_dragState = DRAG_CURSOR;
                    if (m_cursorPair->IsCursorEnabled(1))
                        WithPairContext([&](CGdiDC& dc) {
                            return m_cursorPair->PlaceCursor(1, dc, point.x, point.y, 0);
                        });
                    m_cursorPair->SelectCursor(m_cursorPair->IsCursorEnabled(2) ? 2 : 1);
                    UpdateCursorReadout(point.x, point.y, true);
                    NotifyCursorShell(UWM_SHELL_CURSORSELECTED, m_cursorPair->GetSelectedIndex());
                    m_cursorPlacedByClick = true;
                }
            } else if (!viewFrameMode) {
                // Runs from last to first like HitTestMetaSegments, so the click meets the segment
                // the hover found. The break lets one click act on one segment only.
                for (auto it = m_metaSegments.rbegin(); it != m_metaSegments.rend(); ++it) {
                    CMetaSegment* segment = it->get();
                    if (!segment->HitTestForDrag(client, point))
                        continue;
                    const int modifyKeys = segment->GetInfo().modifyKeys;
                    // All keys the segment asks for must be held, others don't matter. With
                    // modifyKeys 0 a drag can always start; with MK_CONTROL a click without Ctrl
                    // can still activate the segment but doesn't drag it.
                    if ((keyFlags & modifyKeys) == modifyKeys)
                        m_dragState = DRAG_META_SEGMENT;
                    // The graph gets the bare pointer in a posted message and handles it later, so
                    // the segment has to stay alive until then.
                    const LPARAM s = reinterpret_cast<LPARAM>(segment);
                    if (segment->IsActive()) {
                        if (shift)
                            PostToGraph(UWM_GRAPH_META_SEGMENT_DEACTIVATE, 0, s);
                        else if (!ctrl)
                            PostToGraph(UWM_GRAPH_META_SEGMENT_ACTIVATE, 0, s);
                    } else if (shift) {
                        PostToGraph(UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, 0, s);
                    } else {
                        PostToGraph(UWM_GRAPH_META_SEGMENT_ACTIVATE, 0, s);
                        PostToGraph(UWM_GRAPH_META_SEGMENT_ACTIVATE_ADD, 0, s);
                    }
                    break;
                }
            } else {
                // The view frame has no activation of its own: the drag simply starts with the hit
                // code left by the last hover.
                m_dragState = DRAG_META_SEGMENT;
            }
        }
    }
    PostToGraph(UWM_GRAPH_PANE_ACTIVATED, 0, Self());
    if (QWidget* graph = parentWidget())
        SendWindowMessage(
            graph, WM_LBUTTONDOWN, static_cast<WPARAM>(keyFlags), MakePointLParam(point.x, point.y));
}

void CGOCursorWnd::OnLButtonUp(int keyFlags, POINT)
{
    // Both cursors let go of their grip on any release, whatever the button was doing.
    if (m_cursorPair)
        for (int n : { 1, 2 })
            if (CCursor* cursor = m_cursorPair->GetCursor(n))
                cursor->EndGrip();
    if (IsSelecting()) {
        // A release with Ctrl held leaves the polygon open, so that corners can be clicked one
        // after the other; OnKeyUp can finish it later.
        if (m_selectionMode == 4 && !(keyFlags & MK_CONTROL))
            FinishPolygon(m_activeSelection);
        else if (m_selectionMode == 2 && m_activeSelection)
            PostTextToGraph(
                UWM_GRAPH_SELECTION_CHANGED, static_cast<WPARAM>(m_paneNumber), m_activeSelection->GetName());
        SetSelectionMode(-1);
    } else if (m_dragState == DRAG_META_SEGMENT) {
        if (!(IsViewEnabled() && GetMode() == 1)) {
            // First each active, modified segment is named to the graph, then a single report
            // request follows for all of them. A drag of the view frame sends neither, since each
            // of its moves was already reported.
            for (auto it = m_metaSegments.rbegin(); it != m_metaSegments.rend(); ++it)
                if ((*it)->IsActive() && (*it)->GetInfo().modified)
                    PostToGraph(UWM_GRAPH_META_SEGMENT_MODIFIED, 0, reinterpret_cast<LPARAM>(it->get()));
            PostToGraph(UWM_GRAPH_META_SEGMENTS_REPORT, 0, 0);
        }
    } else if (m_cursorPlacedByClick) {
        m_cursorPlacedByClick = false;
        PostToGraph(UWM_GRAPH_CURSOR_MOVED, 0, Self());
    }
    m_toolTip.reset();
    m_dragState = DRAG_NONE;
}

void CGOCursorWnd::OnLButtonDblClk(int, POINT point)
{
    const RECT client = GetClientRect();
    // A double click on a cursor isn't passed to the meta segments lying there, unless a selection
    // is under way.
    if (IsSelecting() || !(m_cursorPair && m_cursorPair->HitTest(client, point.x, point.y))) {
        for (auto it = m_metaSegments.rbegin(); it != m_metaSegments.rend(); ++it)
            if ((*it)->HitTestForDrag(client, point)) {
                PostToGraph(UWM_GRAPH_META_SEGMENT_DBLCLK, 0, reinterpret_cast<LPARAM>(it->get()));
                break;
            }
    }
}

void CGOCursorWnd::FinishPolygon(CSelection* selection)
{
    // Needs three points or more; four points become a move, two lines and a line that closes the
    // figure. With one or two the selection keeps its shape and just the pixels drawn so far are
    // refreshed, but the graph is still told if there is a selection.
    if (m_polygon.size() > 2 && selection) {
        SScreenSelection screen;
        for (std::size_t i = 0; i < m_polygon.size(); ++i) {
            std::uint8_t type = i == 0 ? PT_MOVETO : PT_LINETO;
            if (i + 1 == m_polygon.size())
                type |= PT_CLOSEFIGURE;
            screen.points.push_back(m_polygon[i]);
            screen.types.push_back(type);
        }
        selection->SetScreenSelection(screen);
        RepaintLayers();
    } else if (m_polygon.size() == 1) {
        const POINT p = m_polygon[0];
        RepaintLayers(QRect(p.x - 1, p.y - 1, 3, 3));
    } else if (m_polygon.size() == 2) {
        InvalidateLineRegion(m_polygon[0], m_polygon[1]);
    }
    // Cleared before the repaint, so that painting already finds the polygon gone.
    m_polygon.clear();
    repaint();
    if (selection)
        PostTextToGraph(UWM_GRAPH_SELECTION_CHANGED, static_cast<WPARAM>(m_paneNumber), selection->GetName());
}

// ---- meta-segment drags ---------------------------------------------------------------------

void CGOCursorWnd::PickLimitingSegment(
    int check, CMetaSegment* segment, CMetaSegment*& kept, const RECT& client) const
{
    // The first candidate is taken as it is; later ones replace it only if they limit the drag
    // more, so a tie keeps the earlier segment.
    if (!kept) {
        kept = segment;
        return;
    }
    const RECT a = segment->GetScreenRect(client);
    const RECT b = kept->GetScreenRect(client);
    // Each pair is ordered so that a smaller first value means the tighter limit. For bottom and
    // right the pair is swapped: with a new right edge of 380 against a kept one of 350, 350 < 380
    // picks the new segment, which is nearer the pane's right edge. The index must be 0 to 5.
    const long values[6][2] = { { a.Width(), b.Width() }, { a.Height(), b.Height() }, { a.left, b.left },
        { a.top, b.top }, { b.bottom, a.bottom }, { b.right, a.right } };
    if (values[check][0] < values[check][1])
        kept = segment;
}

void CGOCursorWnd::ClampDragDelta(int check, CMetaSegment* segment, int& d, const RECT& client) const
{
    const RECT s = segment->GetScreenRect(client);
    switch (check) {
    case 0:
    case 1: {
        const int extent = check == 0 ? s.Width() : s.Height();
        // Keeps at least 10 pixels: an extent of 30 with d = 25 would leave 5, so d becomes 20,
        // and -25 becomes -20. For an extent already below 10 the sign turns and the segment grows
        // to 10: 8 with d = 2 gives -2.
        if (extent - std::abs(d) <= 9)
            d = d < 0 ? -(extent - 10) : extent - 10;
        break;
    }
    case 2:
        // With the left edge at 5 in a pane starting at 0, d = -12 is cut to -5. A segment that
        // already sticks out by 3 gets at least 3 and is brought back inside.
        d = std::max<int>(d, client.left - s.left);
        break;
    case 3:
        d = std::max<int>(d, client.top - s.top);
        break;
    case 4:
        d = std::min<int>(d, client.bottom - s.bottom);
        break;
    case 5:
        d = std::min<int>(d, client.right - s.right);
        break;
    default:
        break;
    }
}

// All segments taking part get the same step, cut to what the most limited one allows, so they
// keep their places relative to each other. With right edges at 350 and 380 in a pane 400 wide, a
// step of 30 becomes 20 for both.
void CGOCursorWnd::DragMetaSegments(int dx, int dy, const RECT& client, int hit)
{
    std::vector<CMetaSegment*> taking;
    for (const auto& segment : m_metaSegments)
        if (segment->IsActive() && (hit == MS_HIT_INSIDE ? segment->CanMove() : segment->CanResize()))
            taking.push_back(segment.get());
    if (taking.empty())
        return;
    const int xPart = hit & (MS_HIT_LEFT | MS_HIT_RIGHT);
    const int yPart = hit & (MS_HIT_TOP | MS_HIT_BOTTOM);
    // Stays -1 when the hit has no part in that direction; the step there is then passed on uncut,
    // and MoveResize gets the hit code to tell it which edges are meant.
    int xCheck = -1;
    int yCheck = -1;
    if (hit == MS_HIT_INSIDE) {
        xCheck = dx > 0 ? 5 : 2;
        yCheck = dy > 0 ? 4 : 3;
    } else {
        // An edge pulled outward is limited by the pane, one pushed inward by the segment's own
        // size.
        if (xPart == MS_HIT_LEFT)
            xCheck = dx <= 0 ? 2 : 0;
        else if (xPart == MS_HIT_RIGHT)
            xCheck = dx >= 0 ? 5 : 0;
        if (yPart == MS_HIT_TOP)
            yCheck = dy <= 0 ? 3 : 1;
        else if (yPart == MS_HIT_BOTTOM)
            yCheck = dy >= 0 ? 4 : 1;
    }
    // The pairs carry pointers so that ClampDragDelta changes dx and dy themselves. kept can't be
    // null at the call, since taking isn't empty.
    for (auto [check, d] : { std::pair<int, int*> { xCheck, &dx }, std::pair<int, int*> { yCheck, &dy } }) {
        if (check < 0)
            continue;
        CMetaSegment* kept = nullptr;
        for (CMetaSegment* segment : taking)
            PickLimitingSegment(check, segment, kept, client);
        ClampDragDelta(check, kept, *d, client);
    }
    if (dx == 0 && dy == 0)
        return;
    for (CMetaSegment* segment : taking)
        if (segment->MoveResize(dx, dy, client, hit)) {
            PostToGraph(UWM_GRAPH_META_SEGMENT_MODIFIED, 0, reinterpret_cast<LPARAM>(segment));
            PostToGraph(UWM_GRAPH_META_SEGMENT_REPORT_INDEX, 0, reinterpret_cast<LPARAM>(segment));
        }
}

void CGOCursorWnd::ShowMetaSegmentTip(POINT point)
{
    // One value shared by all panes. Asking again for the same point returns at once and leaves
    // the tip as it stands.
    static POINT last { -1, -1 };
    if (point.x == last.x && point.y == last.y)
        return;
    last = point;
    const RECT client = GetClientRect();
    std::wstring text;
    for (auto it = m_metaSegments.rbegin(); it != m_metaSegments.rend(); ++it)
        if ((*it)->HitTest(client, point, true)) {
            text = (*it)->GetTipText(client, point);
            break;
        }
    // The tip text may hold a backslash followed by n as two characters; each such pair becomes
    // one line break. The search goes on right behind the break just put in.
    for (std::size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n", at + 1))
        text.replace(at, 2, L"\n");
    if (text.empty()) {
        m_toolTip.reset();
        m_tipText.clear();
        return;
    }
    ShowTip(text, point, false);
}

// ---- keys -----------------------------------------------------------------------------------

void CGOCursorWnd::GotoNextPane()
{
    SendToGraph(UWM_GRAPH_NEXT_PANE, 0, Self());
}

void CGOCursorWnd::GotoPreviousPane()
{
    SendToGraph(UWM_GRAPH_PREVIOUS_PANE, 0, Self());
}

// The result says whether the key table took the key; on false keyPressEvent posts it to the
// graph.
bool CGOCursorWnd::OnKeyDown(int key, int, int flags)
{
    const Qt::KeyboardModifiers held = HeldModifiers();
    const bool shift = (held & Qt::ShiftModifier) != 0;
    const bool ctrl = (held & Qt::ControlModifier) != 0;
    if (IsSelecting() && !IsLeftButtonDown()) {
        // Only a fresh press of Ctrl starts with an empty polygon. Auto-repeat must not, or
        // holding Ctrl would wipe out the corners clicked so far.
        if (key == VK_CONTROL && !(flags & kKeyWasDown))
            m_polygon.clear();
        SetSelectionMode(-1);
    }
    // IsSelecting is asked again because the call above may have changed the mode. Escape isn't in
    // the key table, so it also goes on to the graph.
    if (key == VK_ESCAPE && IsSelecting()) {
        for (const auto& selection : m_selections)
            if (selection->IsActive()) {
                // The text is the name followed by 1 or 0: a selection called A with origin pane 2
                // gives "A 1".
                PostTextToGraph(UWM_GRAPH_SELECTION_DEACTIVATE, static_cast<WPARAM>(m_paneNumber),
                    FormatW(L"%s %d", selection->GetName().c_str(), selection->GetOriginPane() > 0 ? 1 : 0));
                break;
            }
    }
    const bool cursorsOn
        = m_cursorPair && (m_cursorPair->IsCursorEnabled(1) || m_cursorPair->IsCursorEnabled(2));
    struct KeyAction {
        int key;
        int keys; // 1 Shift held, 0 neither
        bool needsCursor;
        void (*action)(CGOCursorWnd&);
    };
    // Shift makes the arrow steps 5 instead of 1. The Shift rows need no enabled cursor, so Shift
    // with an arrow counts as handled even without one, while a plain arrow then goes on to the
    // graph.
    static constexpr KeyAction kTable[] = {
        { VK_TAB, 1, false, [](CGOCursorWnd& w) { w.GotoPreviousPane(); } },
        { VK_LEFT, 1, false, [](CGOCursorWnd& w) { w.MoveCursorX(-5); } },
        { VK_UP, 1, false, [](CGOCursorWnd& w) { w.MoveCursorY(-5); } },
        { VK_RIGHT, 1, false, [](CGOCursorWnd& w) { w.MoveCursorX(5); } },
        { VK_DOWN, 1, false, [](CGOCursorWnd& w) { w.MoveCursorY(5); } },
        { VK_TAB, 0, false, [](CGOCursorWnd& w) { w.GotoNextPane(); } },
        { VK_PRIOR, 0, true, [](CGOCursorWnd& w) { w.ChangeCursorFunction(false); } },
        { VK_NEXT, 0, true, [](CGOCursorWnd& w) { w.ChangeCursorFunction(true); } },
        { VK_END, 0, true, [](CGOCursorWnd& w) { w.MoveCursorToRightEdge(); } },
        { VK_HOME, 0, true, [](CGOCursorWnd& w) { w.MoveCursorToLeftEdge(); } },
        { VK_LEFT, 0, true, [](CGOCursorWnd& w) { w.MoveCursorX(-1); } },
        { VK_UP, 0, true, [](CGOCursorWnd& w) { w.MoveCursorY(-1); } },
        { VK_RIGHT, 0, true, [](CGOCursorWnd& w) { w.MoveCursorX(1); } },
        { VK_DOWN, 0, true, [](CGOCursorWnd& w) { w.MoveCursorY(1); } },
        { VK_F2, 0, true, [](CGOCursorWnd& w) { w.SwitchSelectedCursor(); } },
        { VK_F3, 0, true, [](CGOCursorWnd& w) { w.MirrorOtherCursor(); } },
    };
    bool handled = false;
    // Ctrl alone skips the table and leaves the key to the graph; Ctrl with Shift acts like Shift.
    if (!(ctrl && !shift)) {
        const int keys = shift ? 1 : 0;
        for (const KeyAction& row : kTable)
            if (row.key == key && row.keys == keys && (!row.needsCursor || cursorsOn)) {
                row.action(*this);
                handled = true;
                break;
            }
    }
    // The key may have moved the cursor away from or under a resting mouse, so the read-out is
    // brought up to date without waiting for a move.
    if (m_cursorPair && m_cursorPair->GetSelectedIndex() != 0) {
        const POINT p = MousePosition();
        if (m_cursorPair->HitTest(GetClientRect(), p.x, p.y))
            UpdateCursorReadout(p.x, p.y, true);
        else if (m_toolTip)
            HideReadout(m_toolTip.get());
    }
    return handled;
}

void CGOCursorWnd::OnKeyUp(int, int)
{
    if (IsSelecting() && !IsLeftButtonDown()) {
        // Kept because the next call may change the mode. If it leaves mode 4, the polygon that
        // OnLButtonUp left open is finished here, provided there is an active selection.
        const int old = m_selectionMode;
        SetSelectionMode(-1);
        if (old == 4 && m_selectionMode != 4 && m_activeSelection)
            FinishPolygon(m_activeSelection);
    }
}

void CGOCursorWnd::OnModifierKey(int key, LPARAM lParam)
{
    if (key != VK_CONTROL)
        return;
    const POINT p = MousePosition();
    // The hover code is read as bits here. Nothing is done while a button drag runs, so the hit
    // code it uses isn't replaced.
    if (!Contains(GetClientRect(), p) || !(m_hoverCode & HOVER_META_SEGMENT)
        || (m_hoverCode & HOVER_SELECTION) || IsLeftButtonDown())
        return;
    // Repeats the hit test at the resting mouse with the new state of Ctrl, as a segment's cursor
    // can depend on the keys. A negative lParam stands for Ctrl being released.
    HitTestMetaSegments(GetClientRect(), p, lParam >= 0 ? MK_CONTROL : 0);
    UpdateMouseCursor();
}

} // namespace qor
