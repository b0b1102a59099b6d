/*
 * Runs one pane of a graph: it owns the cursors, meta segments, selections and view frame, passes
 * ranges and views on to them and paints them over the graph objects. The invalidating methods
 * record what changed in two dirty regions, one for cursors and one for everything below them, and
 * paintEvent lets PaintBackBuffer use these to choose between a full repaint and copying a stored
 * picture without cursors. A function that is still calculating holds back the layers above it and
 * causes another paint soon. List order is drawing order: the last meta segment and the first
 * selection lie on top. Render draws straight into a given context, without the buffers.
 */
#include "zelgraph/window/GOCursorWnd.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cwchar>

#include "runtime/display/DisplayServices.h"
#include "runtime/items/ShellTable.h"
#include "zelgraph/window/SPGraph.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

namespace {
// The code under which event() passes UWM_GRAPH_DATA_DRAWN on to the shell.
constexpr std::uint32_t kDataSetLoaded = 0x1027;
// How soon a pane whose function is still calculating paints again.
constexpr int kIncompleteRepaintMs = 40;

// The lengths are compared first, so the loop stays inside both strings.
bool EqualsNoCase(const std::wstring& a, const wchar_t* b)
{
    const std::size_t n = std::wcslen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

// Rectangles that do not meet give crossed edges: 0..10 and 20..30 make left 20 and right 10. Test
// the result with IsEmpty before using it.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
}

// The first match from the head wins when several items share a key. The getter has to be a const
// member that returns std::wstring by value.
template <class List, class T>
auto FindFromHead(List& list, const std::wstring& key, std::wstring (T::*get)() const)
{
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return (p.get()->*get)() == key; });
}
} // namespace

CGOCursorWnd::CGOCursorWnd(CSPGraph* graph, bool zoomable, bool cursorPlacement)
    : CGOWnd(graph)
    , CCoordinateObject(zoomable)
    , m_cursorPlacement(cursorPlacement)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Without a factory both cursors stay null, which is why the other methods test them before
    // use.
    if (CGraphClassFactory* factory = CGraphClassFactory::Instance()) {
        m_cursorPair = factory->CreateCursorPair();
        m_playCursor = factory->CreatePlayCursor();
        if (m_cursorPair)
            m_cursorPair->SetOwner(this);
        if (m_playCursor) {
            m_playCursor->SetOwner(this);
            m_playCursor->SetVisible(0);
        }
    }
    SMetaSegmentInfo frame;
    frame.id = L"__view";
    frame.mode = MS_MODE_RESIZABLE;
    frame.lineWidth = 2;
    frame.lineColor = 0x0000FF;
    frame.textColor = 0x0000FF;
    frame.activated = true;
    frame.optionWord = 0x7FFFFFFF;
    frame.x0 = GetVisibleXMin();
    frame.x1 = GetVisibleXMax();
    // The upper edge comes first: y0 is the maximum and y1 the minimum. GetViewFrame swaps them
    // back.
    frame.y0 = GetVisibleYMax();
    frame.y1 = GetVisibleYMin();
    frame.caption = L"View";
    MakeLogFont(frame.font, 100, L"Arial", false, false, false);
    m_viewFrame = std::make_unique<CMetaSegment>(
        this, frame.x0, frame.x1, frame.y0, frame.y1, frame, 0, GetClientRect(), m_orientation, m_mirroring);
    m_viewFrame->SetVisible(0);
    m_viewFrame->CMarkingObject::SetMode(1);
    // Set last, so that the cursors and the view frame made above receive the starting range too.
    SetView(kAxisX, 0, 100, 0, 100);
    SetView(kAxisY, 0, 100, 0, 100);
}

CGOCursorWnd::~CGOCursorWnd()
{
    // These objects hold the pane as their owner, so they are destroyed while its members and base
    // classes still exist. The active pointer is cleared before the selections, one of which it
    // may point to.
    m_cursorPair.reset();
    m_playCursor.reset();
    m_metaSegments.clear();
    m_viewFrame.reset();
    m_activeSelection = nullptr;
    m_selections.clear();
}

// One place that knows all coordinate objects of the pane. The view frame is optional because it
// follows changes of the range but not of the visible view: SetRange asks for it, SetViewOnly does
// not.
template <class F> void CGOCursorWnd::ForEachPaneObject(F&& f, bool withViewFrame)
{
    for (auto& segment : m_metaSegments)
        f(static_cast<CCoordinateObject&>(*segment));
    for (auto& selection : m_selections)
        f(static_cast<CCoordinateObject&>(*selection));
    if (m_cursorPair)
        f(static_cast<CCoordinateObject&>(*m_cursorPair));
    if (m_playCursor)
        f(static_cast<CCoordinateObject&>(*m_playCursor));
    if (withViewFrame && m_viewFrame)
        f(static_cast<CCoordinateObject&>(*m_viewFrame));
}

bool CGOCursorWnd::SetOrientation(int degrees)
{
    if (degrees % 90 != 0)
        return false;
    // Brings any multiple of 90 into 0..270: -90 gives (-90 + 360) % 360 = 270, and 450 gives 90.
    // The added 360 is needed because % keeps the sign of a negative number.
    const int value = ((degrees % 360) + 360) % 360;
    if (value != m_orientation) {
        m_orientation = value;
        for (auto& segment : m_metaSegments)
            segment->SetOrientation(value);
        m_viewFrame->SetOrientation(value);
        if (m_cursorPair)
            m_cursorPair->SetOrientation(value);
        if (m_playCursor)
            m_playCursor->SetOrientation(value);
    }
    return true;
}

bool CGOCursorWnd::SetMirroring(unsigned bits)
{
    if (bits > 3)
        return false;
    if (bits != m_mirroring) {
        m_mirroring = bits;
        for (auto& segment : m_metaSegments)
            segment->SetMirroring(bits);
        m_viewFrame->SetMirroring(bits);
        if (m_cursorPair)
            m_cursorPair->SetMirroring(bits);
        if (m_playCursor)
            m_playCursor->SetMirroring(bits);
    }
    return true;
}

void CGOCursorWnd::SetRange(int axes, double minimum, double maximum)
{
    CCoordinateObject::SetRange(axes, minimum, maximum);
    ForEachPaneObject([&](CCoordinateObject& o) { o.SetRange(axes, minimum, maximum); }, true);
}

void CGOCursorWnd::SetViewOnly(int axes, double viewMin, double viewMax)
{
    CCoordinateObject::SetViewOnly(axes, viewMin, viewMax);
    ForEachPaneObject([&](CCoordinateObject& o) { o.SetViewOnly(axes, viewMin, viewMax); }, false);
}

void CGOCursorWnd::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    // The range goes first, then the view inside it; both calls reach the pane itself and its
    // objects.
    SetRange(axes, rangeMin, rangeMax);
    SetViewOnly(axes, viewMin, viewMax);
}

// Mode 1 shows the view frame and mode 0 takes it away. Without a window only the stored mode
// changes. With one, a mode other than 0 or 1 has no effect, and the return value is the mode
// really in force, so a caller can see a refusal.
int CGOCursorWnd::SetMode(int mode)
{
    if (mode == GetMode())
        return GetMode();
    if (!IsWindow())
        return CCoordinateObject::SetMode(mode);
    // The flag turns away a nested call made while the cursors or the frame are being switched; an
    // odd mode also needs enabled views.
    if (m_inSetMode || ((mode & 1) && !IsViewEnabled()))
        return GetMode();
    m_inSetMode = true;
    if (mode == 1) {
        // Bit 1 stands for cursor 1 and bit 2 for cursor 2, so a pane with only the second cursor
        // on saves 2. The value -1 means that nothing is saved, and leaving the mode then changes
        // no switches.
        m_savedCursorSwitches = 0;
        if (m_cursorPair) {
            m_savedCursorSwitches
                = (m_cursorPair->IsCursorEnabled(1) ? 1 : 0) | (m_cursorPair->IsCursorEnabled(2) ? 2 : 0);
            m_cursorPair->SetCursorsEnabled(false, false);
        }
        m_viewFrame->SetWorldRect(GetVisibleXMin(), GetVisibleXMax(), GetVisibleYMax(), GetVisibleYMin());
        m_viewFrame->SetVisible(1);
        m_viewFrame->GetScreenRect(GetClientRect());
        CCoordinateObject::SetMode(1);
        RepaintLayers();
    } else if (mode == 0) {
        CCoordinateObject::SetMode(0);
        if (m_cursorPair && m_savedCursorSwitches >= 0)
            m_cursorPair->SetCursorsEnabled(m_savedCursorSwitches & 1, m_savedCursorSwitches & 2);
        m_viewFrame->SetVisible(0);
        m_savedCursorSwitches = -1;
        RepaintLayers();
    }
    m_inSetMode = false;
    return GetMode();
}

void CGOCursorWnd::GetViewFrame(
    double& xMin, double& xMax, double& yMin, double& yMax, double& zMin, double& zMax)
{
    double y0 = 0, y1 = 0;
    m_viewFrame->GetWorldRect(xMin, xMax, y0, y1);
    yMin = y1;
    yMax = y0;
    // There is no frame for z, so its limits come straight from the axis.
    const CSPView& z = GetAxis(kAxisZ);
    zMin = UsesRange() ? z.GetRangeMin() : z.GetMin();
    zMax = UsesRange() ? z.GetRangeMax() : z.GetMax();
}

void CGOCursorWnd::SetViewFrame(double xMin, double xMax, double yMax, double yMin)
{
    // Invalidated once at the old place and once at the new one, since the rectangle changes in
    // between. The repaint below is immediate, not queued.
    m_viewFrame->InvalidateSegment(false);
    m_viewFrame->SetWorldRect(xMin, xMax, yMax, yMin);
    m_viewFrame->GetScreenRect(GetClientRect());
    m_viewFrame->InvalidateSegment(false);
    if (IsWindow())
        repaint();
}

// ---- selections ---------------------------------------------------------------------------

bool CGOCursorWnd::SetSelectionMode(int mode)
{
    // An unchanged mode gives true, even for 0; after a change the result tells whether a
    // selection mode is on.
    if (mode == m_selectionMode)
        return true;
    // A mode other than 0 only means on: the held keys choose the real one. Shift alone gives 2,
    // Ctrl alone 4, and no key, Alt or a combination gives 1.
    if (mode != 0) {
        const Qt::KeyboardModifiers keys
            = HeldModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        mode = keys == Qt::ShiftModifier ? 2 : keys == Qt::ControlModifier ? 4 : 1;
    }
    m_selectionMode = mode;
    // Elsewhere, over another selection, over the active selection; mode 0 takes mode 1's.
    struct ModeCursors {
        int mode;
        std::array<int, 3> cursors;
    };
    static constexpr ModeCursors kCursors[] = {
        { 1, { Qt::PointingHandCursor, Qt::PointingHandCursor, Qt::ArrowCursor } },
        { 2, { Qt::SizeAllCursor, Qt::PointingHandCursor, Qt::ArrowCursor } },
        { 4, { kPolygonSelectionCursor, kPolygonSelectionCursor, kPolygonSelectionCursor } },
    };
    for (const ModeCursors& entry : kCursors)
        if (entry.mode == (mode == 0 ? 1 : mode))
            m_selectionCursors = entry.cursors;
    return mode != 0;
}

CSelection* CGOCursorWnd::FindSelection(const std::wstring& name) const
{
    const auto it = FindFromHead(m_selections, name, &CSelection::GetName);
    return it == m_selections.end() ? nullptr : it->get();
}

// Puts a selection below the others. With A B C D, moving B gives A C D B; the rest keep their
// order. Only the owning pointers change places, so m_activeSelection stays valid.
bool CGOCursorWnd::MoveSelectionToTail(const std::wstring& name)
{
    const auto it = FindFromHead(m_selections, name, &CSelection::GetName);
    if (it == m_selections.end())
        return false;
    std::rotate(it, it + 1, m_selections.end());
    return true;
}

// Puts a selection on top. With A B C D, moving C gives C A B D. The base of a reverse iterator
// lies one past its element, hence the - 1.
bool CGOCursorWnd::MoveSelectionToHead(const std::wstring& name)
{
    const auto it = std::find_if(
        m_selections.rbegin(), m_selections.rend(), [&](const auto& s) { return s->GetName() == name; });
    if (it == m_selections.rend())
        return false;
    std::rotate(m_selections.begin(), it.base() - 1, it.base());
    return true;
}

// An empty name applies the settings to every selection and creates none. A name changes the first
// match, or makes a new selection at the tail, below the others, when there is none.
void CGOCursorWnd::SetSelection(SSPSelectionSettings& settings)
{
    for (auto& selection : m_selections) {
        if (settings.name.empty()) {
            selection->ApplySettings(settings);
        } else if (selection->GetName() == settings.name) {
            selection->ApplySettings(settings);
            return;
        }
    }
    if (settings.name.empty())
        return;
    const CSPView& x = GetAxis(kAxisX);
    const CSPView& y = GetAxis(kAxisY);
    // A new selection needs the pane's present view, range and orientation to place its polygon.
    // They are written into the caller's settings, over whatever those fields held.
    settings.xViewMin = GetVisibleXMin(), settings.xViewMax = GetVisibleXMax();
    settings.yViewMin = GetVisibleYMin(), settings.yViewMax = GetVisibleYMax();
    settings.xRangeMin = x.GetRangeMin(), settings.xRangeMax = x.GetRangeMax();
    settings.yRangeMin = y.GetRangeMin(), settings.yRangeMax = y.GetRangeMax();
    settings.viewsEnabled = IsViewEnabled();
    settings.orientation = m_orientation;
    settings.mirroring = static_cast<int>(m_mirroring);
    m_selections.push_back(std::make_unique<CSelection>(this, settings));
}

bool CGOCursorWnd::GetSelectionSettings(SSPSelectionSettings& settings) const
{
    CSelection* selection = FindSelection(settings.name);
    return selection && selection->GetSettings(settings);
}

// False when no inactive selection has this name, so a second call for the same one changes
// nothing.
bool CGOCursorWnd::ActivateSelection(const std::wstring& name)
{
    const auto it = std::find_if(m_selections.begin(), m_selections.end(),
        [&](const auto& s) { return s->GetName() == name && !s->IsActive(); });
    if (it == m_selections.end())
        return false;
    (*it)->SetActive(true);
    // Taken before the list is reordered, as the iterator may stand for another selection
    // afterwards.
    m_activeSelection = it->get();
    // The code for the selection under the pointer follows its state without a mouse move;
    // DeactivateSelection turns 8 back into 4.
    if (m_hoverCode == 4 && m_hoverSelection == name)
        m_hoverCode = 8;
    SetSelectionMode(1);
    MoveSelectionToHead(name);
    if (IsWindow())
        repaint();
    return true;
}

bool CGOCursorWnd::DeactivateSelection(const std::wstring& name)
{
    const auto it = std::find_if(m_selections.begin(), m_selections.end(),
        [&](const auto& s) { return s->GetName() == name && s->IsActive(); });
    if (it == m_selections.end())
        return false;
    (*it)->SetActive(false);
    m_activeSelection = nullptr;
    SetSelectionMode(0);
    if (m_hoverCode == 8)
        m_hoverCode = 4;
    MoveSelectionToTail(name);
    if (IsWindow())
        repaint();
    return true;
}

// The selectors all and active go before the name, in any letter case; with another selector the
// name decides. Asking for the active selection when there is none counts as success, while an
// unknown name gives false.
bool CGOCursorWnd::DeleteSelections(const std::wstring& selector, const std::wstring& name)
{
    CSelection* active = IsSelecting() ? m_activeSelection : nullptr;
    if (EqualsNoCase(selector, L"all")) {
        if (active)
            DeactivateSelection(active->GetName());
        m_activeSelection = nullptr;
        m_selections.clear();
        return true;
    }
    std::wstring target = name;
    // An active selection is deactivated before it is erased, so that the selection mode and the
    // hover code are reset with it. Its name is copied first because the object is about to go.
    if (EqualsNoCase(selector, L"active") || (active && name == active->GetName())) {
        if (!active)
            return true;
        target = active->GetName();
        DeactivateSelection(target);
    }
    const auto it = FindFromHead(m_selections, target, &CSelection::GetName);
    if (it == m_selections.end())
        return false;
    // Covers a pointer left set while the pane is not selecting, when active above is null.
    if (it->get() == m_activeSelection)
        m_activeSelection = nullptr;
    m_selections.erase(it);
    return true;
}

bool CGOCursorWnd::ListSelections(CShellTable* table) const
{
    if (!table)
        return true;
    const int fId = table->FindField(L"id");
    const int fPanes = table->FindField(L"splitters");
    const int fBox = table->FindField(L"boundrect");
    const int fText = table->FindField(L"text");
    const int fModified = table->FindField(L"modified");
    const int fActive = table->FindField(L"activated");
    // Pane 3 gives 1 << 2 = 4, so a selection with mask 5, for panes 1 and 3, is listed. A number
    // outside 1..8 gives 0 and lists nothing.
    const int bit = m_paneNumber >= 1 && m_paneNumber <= 8 ? 1 << (m_paneNumber - 1) : 0;
    // Columns the table does not have are passed over, so a caller may ask for just some of them.
    const auto setCell = [table](int entry, int field, const std::wstring& text) {
        if (field >= 0)
            table->SetCell(entry, field, text);
    };
    for (const auto& selection : m_selections) {
        if (!(selection->GetPaneMask() & bit))
            continue;
        int entry = -1;
        // Whole names: a name holding * or ? must not stand for the entries of others.
        if (table->FindEntry(entry, false, fId, selection->GetName(), true, CShellTable::MATCH_FULL))
            continue;
        // A selection whose id is already in the table was skipped above, so panes that fill the
        // same table in turn list a shared selection once.
        int first = 0;
        if (!table->AppendEntries(&first, 1))
            return false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        selection->GetBoundingBox(x1, y1, x2, y2);
        wchar_t box[160];
        // Both x values come first, then both y values, unlike the order of the GetBoundingBox
        // arguments.
        std::swprintf(box, 160, L"%g %g %g %g", x1, x2, y1, y2);
        setCell(first, fId, selection->GetName());
        setCell(first, fPanes, std::to_wstring(selection->GetPaneMask()));
        setCell(first, fBox, box);
        setCell(first, fText, selection->GetText());
        setCell(first, fModified, selection->GetOriginPane() > 0 ? L"1" : L"0");
        setCell(first, fActive, selection->IsActive() ? L"1" : L"0");
    }
    return true;
}

// ---- meta segments ------------------------------------------------------------------------

void CGOCursorWnd::SetMetaSegment(const SMetaSegmentInfo& info, int paneIndex, bool update)
{
    if (update) {
        if (CMetaSegment* segment = FindMetaSegment(info.id)) {
            segment->SetInfo(info, GetClientRect());
            segment->SetPaneIndex(paneIndex);
        }
        return;
    }
    auto segment = std::make_unique<CMetaSegment>(this, GetVisibleXMin(), GetVisibleXMax(), GetVisibleYMax(),
        GetVisibleYMin(), info, paneIndex, GetClientRect(), m_orientation, m_mirroring);
    // The constructor got only the visible edges; the full view and range of both axes follow
    // here. Later changes arrive through SetRange and SetViewOnly.
    for (int axis : { kAxisX, kAxisY }) {
        const CSPView& v = GetAxis(axis);
        segment->SetView(axis, v.GetMin(), v.GetMax(), v.GetRangeMin(), v.GetRangeMax());
    }
    segment->SetMode(GetMode());
    m_metaSegments.push_back(std::move(segment));
}

CMetaSegment* CGOCursorWnd::FindMetaSegment(const std::wstring& id) const
{
    const auto it = FindFromHead(m_metaSegments, id, &CMetaSegment::GetId);
    return it == m_metaSegments.end() ? nullptr : it->get();
}

void CGOCursorWnd::ActivateMetaSegment(const std::wstring& id)
{
    const auto it = FindFromHead(m_metaSegments, id, &CMetaSegment::GetId);
    if (it == m_metaSegments.end() || (*it)->IsActive())
        return;
    (*it)->SetActive(true);
    // The tail is drawn last, so the activated segment lies over the others.
    std::rotate(it, it + 1, m_metaSegments.end());
}

void CGOCursorWnd::DeactivateMetaSegment(const std::wstring& id)
{
    auto it = FindFromHead(m_metaSegments, id, &CMetaSegment::GetId);
    if (it == m_metaSegments.end() || !(*it)->IsActive())
        return;
    (*it)->SetActive(false);
    // Taken out of the list before the search, so that it cannot find itself. It goes back in just
    // before the first interactive segment, or at the end when there is none.
    std::unique_ptr<CMetaSegment> segment = std::move(*it);
    m_metaSegments.erase(it);
    const auto place = std::find_if(
        m_metaSegments.begin(), m_metaSegments.end(), [](const auto& s) { return s->IsInteractive(); });
    m_metaSegments.insert(place, std::move(segment));
}

// The search runs from the tail, so of several segments with one id the topmost goes.
void CGOCursorWnd::DeleteMetaSegment(const std::wstring& id)
{
    const auto it = std::find_if(
        m_metaSegments.rbegin(), m_metaSegments.rend(), [&](const auto& s) { return s->GetId() == id; });
    if (it != m_metaSegments.rend())
        m_metaSegments.erase(std::next(it).base());
}

void CGOCursorWnd::DeleteAllMetaSegments()
{
    m_metaSegments.clear();
}

void CGOCursorWnd::SetMetaSegmentRect(
    const std::wstring& id, double xMin, double xMax, double yMax, double yMin)
{
    if (!IsWindow())
        return;
    const auto it = std::find_if(
        m_metaSegments.rbegin(), m_metaSegments.rend(), [&](const auto& s) { return s->GetId() == id; });
    if (it != m_metaSegments.rend())
        (*it)->SetWorldRect(xMin, xMax, yMax, yMin);
}

// ---- painting -----------------------------------------------------------------------------

void CGOCursorWnd::DrawCursors(CGdiDC& dc, const RECT& client)
{
    if (m_cursorPair && m_cursorPair->IsVisible())
        m_cursorPair->Draw(dc, client);
    if (m_playCursor && m_playCursor->IsVisible())
        m_playCursor->Draw(dc, client);
}

// True when the cursors are the uppermost layer. Only then does PaintBackBuffer keep them out of
// the layer picture; while selecting they lie below the selections, and with the view frame on
// they are not drawn.
bool CGOCursorWnd::CursorsOnTop() const
{
    return !IsSelecting() && !(IsViewEnabled() && GetMode() != 0);
}

void CGOCursorWnd::InvalidateRect(const RECT* rect, bool erase)
{
    if (!IsWindow())
        return;
    // Marks the layers below the cursors as changed; a null rectangle stands for the whole pane.
    m_layersDirty += rect ? ToQRect(*rect) : QRect(0, 0, width(), height());
    CGOWnd::InvalidateRect(rect, erase);
}

void CGOCursorWnd::InvalidateRegion(const CGdiRegion& region, bool erase)
{
    if (!IsWindow() || region.IsEmpty())
        return;
    // Recorded as a cursor change only: the next paint may copy these pixels from the layer
    // picture. Changes of other content have to go through InvalidateRect or RepaintLayers, or the
    // old picture would come back.
    m_cursorDirty += region.GetQRegion();
    CGOWnd::InvalidateRegion(region, erase);
}

// An empty region means the whole pane, not nothing. The paint is queued, not done at once.
void CGOCursorWnd::RepaintLayers(const QRegion& region)
{
    m_layersDirty += region.isEmpty() ? QRegion(0, 0, width(), height()) : region;
    if (region.isEmpty())
        QWidget::update();
    else
        QWidget::update(region);
}

void CGOCursorWnd::RefreshPixels(const QRegion& region)
{
    m_cursorDirty += region;
    QWidget::update(region);
}

// Brings the given region of the back buffer up to date and returns false while a function is
// still calculating. Relies on m_updateRect, which paintEvent sets beforehand.
bool CGOCursorWnd::PaintBackBuffer(const QRegion& region, const RECT& client)
{
    const bool fresh = m_backBuffer.isNull();
    // resizeEvent drops the buffer, so a new size arrives here as a null image. Everything is then
    // painted, whatever region was asked for.
    if (fresh) {
        m_backBuffer = MakeGdiImage(std::max(1, client.right), std::max(1, client.bottom));
        m_layers = QImage();
        m_layersValid = false;
    }
    const bool whole = fresh || QRegion(ToQRect(client)).subtracted(region).isEmpty();
    const bool onTop = CursorsOnTop();
    // Only cursors moved here: their old and new bands come from the layer picture.
    const bool cursorsOnly = onTop && m_layersValid && !whole && region.subtracted(m_cursorDirty).isEmpty()
        && !m_layersDirty.intersects(region);
    // Taken off only now, because the decision above reads both. Parts outside this region stay
    // marked for a later paint.
    m_cursorDirty -= region;
    m_layersDirty -= region;
    // Source mode replaces the pixels instead of blending them, which wipes the cursors from their
    // old place.
    const auto copyLayers = [&] {
        QPainter painter(&m_backBuffer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            painter.drawImage(r.topLeft(), m_layers, r);
    };
    // The clip keeps a cursor that crosses the region from being drawn a second time over pixels
    // that were not restored.
    const auto drawCursors = [&] {
        CGdiDC dc(m_backBuffer);
        if (!whole)
            dc.Painter().setClipRegion(region);
        DrawCursors(dc, client);
    };
    if (cursorsOnly) {
        copyLayers();
        drawCursors();
        return true;
    }
    // Everything in the region painted again: with the cursors on top, into the layer picture
    // first, then the cursors over a copy of it.
    if (onTop && m_layers.size() != m_backBuffer.size()) {
        // The new picture has no content yet, so it must not be copied from until a whole paint
        // has filled it.
        m_layers = MakeGdiImage(m_backBuffer.width(), m_backBuffer.height());
        m_layersValid = false;
    }
    bool complete = true;
    {
        CGdiDC dc(onTop ? m_layers : m_backBuffer);
        if (!whole)
            dc.Painter().setClipRegion(region);
        dc.SetBkColor(GetScreenBackground());
        const SIZE cell = dc.GetTextExtent(L"a");
        m_textCellWidth = cell.cx;
        m_textCellHeight = cell.cy;
        dc.FillRect(client, GetScreenBackground());
        complete = PaintLayers(dc, client, m_updateRect, !onTop);
    }
    if (onTop) {
        copyLayers();
        // A function still calculating holds back everything above it.
        if (complete)
            drawCursors();
    }
    // A partial paint can keep the picture valid but never make it so: after half a pane is
    // painted into a new picture, the other half is still blank. It also lapses when the layers
    // went straight into the buffer or a function was not ready.
    m_layersValid = onTop && complete && (whole || m_layersValid);
    return complete;
}

// Paints from bottom to top: graph objects, meta segments, then selections, with the cursors below
// the selections while selecting. An unready function does not stop the loop, so the other objects
// are still drawn, but nothing goes above them. With the view frame on, only the graph objects
// appear.
bool CGOCursorWnd::PaintLayers(CGdiDC& dc, const RECT& client, const RECT& clip, bool withCursors)
{
    bool complete = true;
    for (CGraphObject* object : GetObjects())
        if (object->IsVisible() && object->Draw(dc, client) == kFunctionIncomplete)
            complete = false;
    const bool viewFrameMode = IsViewEnabled() && GetMode() != 0;
    if (viewFrameMode || !complete)
        return complete;
    for (auto& segment : m_metaSegments)
        if (segment->IsVisible())
            segment->Draw(dc, client);
    if (IsSelecting())
        DrawCursors(dc, client);
    if (!m_selections.empty() && dc.IsRasterTarget()) {
        QImage layer = MakeGdiImage(client.Width(), client.Height(), true);
        QPainter& painter = dc.Painter();
        // Backwards, so that the head, where ActivateSelection puts the active selection, is drawn
        // last.
        for (auto it = m_selections.rbegin(); it != m_selections.rend(); ++it) {
            CSelection& selection = **it;
            if (!selection.IsVisible() || !selection.HitTestRect(clip))
                continue;
            // Only the selection's box inside the clip is cleared, filled and blended.
            const RECT box = Intersect(selection.GetRegion().GetRgnBox(), clip);
            if (!box.IsEmpty()) {
                // The image is shared by all selections and FillPixels leaves pixels outside its
                // region alone, so without clearing, the fill of an overlapping selection would be
                // blended twice. QRect's right and bottom are inclusive: a box from 10 to 20 has
                // right() 19, hence <= and + 1.
                const QRect q = ToQRect(box);
                for (int y = q.top(); y <= q.bottom(); ++y) {
                    auto* row = reinterpret_cast<std::uint32_t*>(layer.scanLine(y));
                    std::fill(row + q.left(), row + q.right() + 1, 0u);
                }
                selection.FillPixels(layer, box);
                painter.save();
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.drawImage(q.topLeft(), layer, q);
                painter.restore();
            }
            // The frame and text come after the fill, which would tint them otherwise.
            selection.Draw(dc, client);
        }
    }
    if (!IsSelecting() && withCursors)
        DrawCursors(dc, client);
    return true;
}

void CGOCursorWnd::paintEvent(QPaintEvent* event)
{
    if (event->region().isEmpty())
        return;
    // Holds only during this paint; both ways out below reset it.
    m_updateRect = FromQRect(event->rect());
    const RECT client = GetClientRect();
    bool complete = true;
    if (!(GetDrawingFlags() & GOWND_NO_BUFFER)) {
        // Only the pixels asked for are painted again (a moving cursor asks for the bands
        // of its old and new place); the rest of the buffer stays as it was.
        complete = PaintBackBuffer(event->region(), client);
        QPainter painter(this);
        painter.drawImage(0, 0, m_backBuffer);
    } else {
        CGdiDC dc(*this);
        if (!(GetDrawingFlags() & GOWND_NO_ERASE))
            dc.FillRect(client, GetScreenBackground());
        dc.SetBkColor(GetScreenBackground());
        for (CGraphObject* object : GetObjects())
            if (object->IsVisible() && object->Draw(dc, client) == kFunctionIncomplete)
                complete = false;
        if (complete && !(IsViewEnabled() && GetMode() != 0)) {
            for (auto& segment : m_metaSegments)
                if (segment->IsVisible())
                    segment->Draw(dc, client);
            if (!IsSelecting())
                DrawCursors(dc, client);
        }
    }
    // The view frame and the polygon wait for a complete picture. The pane is the timer's context
    // object, so the call is dropped if the pane is destroyed first.
    if (!complete) {
        // A function is still calculating its image: paint again shortly (its worker also
        // asks for a repaint when it is done), without spinning the GUI thread meanwhile.
        QTimer::singleShot(kIncompleteRepaintMs, this, [this] { RepaintLayers(); });
        m_updateRect = RECT {};
        return;
    }
    // Drawn on the widget, not into the buffer, so that the frame and the unfinished polygon leave
    // no trace in the stored pictures. A line needs at least two points.
    if (!IsSelecting() || !m_polygon.empty()) {
        CGdiDC dc(*this);
        if (!IsSelecting() && m_viewFrame->IsVisible())
            m_viewFrame->Draw(dc, client);
        if (m_polygon.size() > 1) {
            // Inverted pixels, from the stored points.
            QPainter& painter = dc.Painter();
            painter.save();
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            QPolygon line;
            for (const POINT& p : m_polygon)
                line << QPoint(p.x, p.y);
            painter.setPen(QPen(Qt::white, 0));
            painter.drawPolyline(line);
            painter.restore();
        }
    }
    m_updateRect = RECT {};
}

void CGOCursorWnd::Render(CGdiDC& dc, const RECT& rect, int colorMode)
{
    if (colorMode == kColorModeScreen || colorMode == kColorModePrint) {
        const COLORREF background
            = colorMode == kColorModeScreen ? GetScreenBackground() : GetPrintBackground();
        dc.FillRect(rect, background);
        dc.SetBkColor(background);
    }
    for (CGraphObject* object : GetObjects())
        object->OnDraw(dc, rect, colorMode);
    if (m_metaSegmentsShown)
        for (auto& segment : m_metaSegments)
            segment->OnDraw(dc, rect, colorMode);
    if (m_cursorPair)
        m_cursorPair->OnDraw(dc, rect, colorMode);
}

bool CGOCursorWnd::PrepareOutput()
{
    const RECT client = GetClientRect();
    // What the functions draw for the screen here is thrown away: they keep their images.
    QImage scratch = MakeGdiImage(std::max(1, client.Width()), std::max(1, client.Height()));
    CGdiDC dc(scratch);
    dc.SetBkColor(GetScreenBackground());
    // The call stands before && ready in the loop; the other way round, the first unready function
    // would keep the later ones from being asked.
    bool ready = true;
    // Every function is asked, so that all their calculations run at the same time.
    for (CGraphObject* object : GetObjects())
        if (auto* function = dynamic_cast<CFunction*>(object); function && function->IsVisible())
            ready = function->PrepareOutput(dc, client) && ready;
    return ready;
}

void CGOCursorWnd::resizeEvent(QResizeEvent* event)
{
    CGOWnd::resizeEvent(event);
    // A null buffer makes the next paint start afresh. The dirty regions are in pixels of the old
    // size and lose their meaning with it.
    m_backBuffer = QImage();
    m_layers = QImage();
    m_layersValid = false;
    m_cursorDirty = QRegion();
    m_layersDirty = QRegion();
    const RECT rect { 0, 0, width(), height() };
    // The objects keep positions in pixels, which have to be worked out again for the new
    // rectangle.
    for (auto& segment : m_metaSegments)
        segment->OnRectChanged(rect);
    for (auto& selection : m_selections)
        selection->OnRectChanged(rect);
    if (m_cursorPair)
        m_cursorPair->OnRectChanged(rect);
    if (m_playCursor)
        m_playCursor->OnRectChanged(rect);
}

bool CGOCursorWnd::event(QEvent* e)
{
    // Window messages arrive as Qt events. The two handled here end with true; all others go on to
    // the base class.
    if (e->type() == CWindowMessageEvent::EventType()) {
        auto* m = static_cast<CWindowMessageEvent*>(e);
        if (m->message.message == WM_PAINT) {
            InvalidateWindow(m->message.lParam != 0);
            return true;
        }
        if (m->message.message == UWM_GRAPH_DATA_DRAWN) {
            // The text is moved out of the message and handed to the shell; it stays null when the
            // message carries none. Without a display or graph the message is still taken as
            // handled.
            std::unique_ptr<std::wstring> text;
            if (auto* t = m->message.PayloadAs<std::wstring>())
                text = std::make_unique<std::wstring>(std::move(*t));
            // The shell knows the sender by the graph's item, not by the graph's widget.
            if (CSPDisplay* display = GetDisplay(); display && GetGraph())
                display->NotifyShell(GetGraph()->EventSender(), kDataSetLoaded, 0, std::move(text));
            m->result = 0;
            return true;
        }
    }
    return CGOWnd::event(e);
}

} // namespace qor
