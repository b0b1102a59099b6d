/*
 * Keeps a polygon selected on a pane in two forms, values in m_world and pixels in m_screen, with
 * a region built from the pixels for outline, fill, hit tests and bounds. Settings enter as values
 * and are mapped to pixels; a drawn or moved outline enters as pixels and is mapped back to
 * values. A new view or pane rectangle rebuilds the pixels from m_world, so rounding does not
 * build up. Changes of shape invalidate the window before and after, because both the old and the
 * new area need repainting.
 */
#include "zelgraph/objects/Selection.h"

#include <algorithm>

#include "platform/UserPrompt.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

namespace {
const wchar_t kWorldRegionFailed[]
    = L"CSelection::SetScreenSelection(): Failed to create polygon region from world coordinates";
const wchar_t kScreenRegionFailed[]
    = L"CSelection::SetScreenSelection(): Failed to create polygon region from screen coordinates";
} // namespace

CSelection::CSelection(CGraphObjectOwner* owner, const SSPSelectionSettings& settings)
    : CMarkingObject(settings)
{
    // The owner and its rectangle must come first: the polygon is mapped through m_paneRect, and
    // the pane mask asks the owner for its pane number. While the rectangle is empty, the polygon
    // is only stored as values, and OnRectChanged maps it later.
    SetOwner(owner);
    if (owner)
        m_paneRect = owner->GetClientRect();
    SetName(settings.name);
    SetActive(settings.active);
    SetText(settings.text);
    SetWorldSelection(settings.world);
    SetColor(static_cast<COLORREF>(settings.selColor));
    SetActiveColor(static_cast<COLORREF>(settings.activeColor));
    SetPaneMask(settings.paneMask);
    SetTransparency(settings.transparency);
    SetOriginPane(settings.originPane);
}

// The owner is called from here, so it must outlive the selection or have been cleared before.
CSelection::~CSelection()
{
    InvalidateSelection();
}

POINT CSelection::ToPixel(double x, double y) const
{
    return POINT { ValueToPixelX(x, GetVisibleXMin(), GetVisibleXMax(), m_paneRect),
        ValueToPixelY(y, GetVisibleYMin(), GetVisibleYMax(), m_paneRect) };
}

void CSelection::ToValues(POINT p, double& x, double& y) const
{
    x = PixelToValueX(p.x, GetVisibleXMin(), GetVisibleXMax(), m_paneRect);
    y = PixelToValueY(p.y, GetVisibleYMin(), GetVisibleYMax(), m_paneRect);
}

// The base class must take the new view first, since ToPixel reads the visible intervals from it.
// The values in m_world stay as they are.
void CSelection::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    CMarkingObject::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
    SetScreenSelection(m_world);
}

void CSelection::SetViewOnly(int axes, double viewMin, double viewMax)
{
    CMarkingObject::SetViewOnly(axes, viewMin, viewMax);
    SetScreenSelection(m_world);
}

// An empty name is ignored and the previous one stays.
void CSelection::SetName(const std::wstring& name)
{
    if (!name.empty())
        m_name = name;
}

void CSelection::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    InvalidateSelection();
}

// Invalidated while the old text is still stored, since its extent decides the area to repaint.
// ApplySettings invalidates once more after the new text is in place.
void CSelection::SetText(const std::wstring& text)
{
    InvalidateSelection();
    m_text = text;
}

void CSelection::SetScreenSelection(const SWorldSelection& world)
{
    // Without a usable rectangle the earlier outline and region are kept.
    if (m_paneRect.IsEmpty())
        return;
    InvalidateSelection();
    const SWorldSelection source = world; // world may be our own polygon
    const int n = source.GetCount();
    m_screen.SetSize(n);
    for (int i = 0; i < n; ++i) {
        m_screen.points[static_cast<std::size_t>(i)]
            = ToPixel(source.x[static_cast<std::size_t>(i)], source.y[static_cast<std::size_t>(i)]);
        m_screen.types[static_cast<std::size_t>(i)] = PT_LINETO;
    }
    if (n >= 1)
        m_screen.types[0] = PT_MOVETO;
    // The closing flag is combined with the last line, as GDI path types require; a single point
    // stays a plain move.
    if (n >= 2)
        m_screen.types[static_cast<std::size_t>(n - 1)] = PT_LINETO | PT_CLOSEFIGURE;
    // Emptied first so that the old shape does not stay active if the new region cannot be made.
    // The other functions treat an empty region as nothing to draw, hit or move.
    m_region.SetEmpty();
    if (!m_region.CreatePolygonRgn(m_screen.points.data(), n))
        AskUser(kWorldRegionFailed, L"");
    InvalidateSelection();
}

// Takes an outline in pane pixels and makes it the new source of the values, so here m_world is
// rounded to the pixel grid. On failure it returns false with outline, region and values
// unchanged. On success the owner's pane becomes the origin pane, or 0 without an owner.
bool CSelection::SetScreenSelection(const SScreenSelection& screen)
{
    InvalidateSelection();
    CGdiRegion test;
    if (!test.CreatePolygonRgn(screen.points.data(), screen.GetCount()))
        return false;
    // The outline is replaced only once it is known to make a region.
    m_screen = screen;
    m_region = test;
    // Reads m_screen, so it has to follow the assignment above.
    ComputeWorldSelection(m_world);
    SetOriginPane(GetOwner() ? GetOwner()->GetPaneNumber() : 0);
    InvalidateSelection();
    return true;
}

// An equal polygon is skipped, which spares the rebuild and keeps the present pixel outline.
void CSelection::SetWorldSelection(const SWorldSelection& world)
{
    if (world.IsDifferent(m_world)) {
        m_world = world;
        SetScreenSelection(m_world);
    }
}

void CSelection::ComputeWorldSelection(SWorldSelection& out) const
{
    const int n = m_screen.GetCount();
    out.SetSize(n);
    for (int i = 0; i < n; ++i)
        ToValues(m_screen.points[static_cast<std::size_t>(i)], out.x[static_cast<std::size_t>(i)],
            out.y[static_cast<std::size_t>(i)]);
}

// The first corner is the top left of the region's box and the second the bottom right, so on an
// axis that grows upwards y1 is the larger value. With an empty region it returns false and leaves
// the outputs alone.
bool CSelection::GetBoundingBox(double& x1, double& y1, double& x2, double& y2) const
{
    if (m_region.IsEmpty())
        return false;
    const RECT box = m_region.GetRgnBox();
    double unused = 0;
    ToValues(POINT { box.left, box.top }, x1, y1);
    ToValues(POINT { box.right, box.bottom }, x2, unused);
    ToValues(POINT { box.left, box.bottom }, unused, y2);
    return true;
}

// Bit pane − 1 shows the selection: pane 3 needs 0x4 in the mask. The range test keeps the shift
// valid, and a selection without an owner counts as pane 0 and is hidden.
void CSelection::SetPaneMask(int mask)
{
    m_paneMask = mask;
    const int pane = GetOwner() ? GetOwner()->GetPaneNumber() : 0;
    const bool shown = pane >= 1 && pane <= 31 && ((mask >> (pane - 1)) & 1) != 0;
    SetVisible(shown ? 1 : 0);
}

void CSelection::SetTransparency(int percent)
{
    // The limit keeps the alpha computed in GetFillPixel between 0 and 255.
    m_transparency = std::clamp(percent, 0, 100);
}

void CSelection::DrawText(CGdiDC& dc)
{
    if (m_text.empty() || m_region.IsEmpty())
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_textColor);
    CTextLines lines;
    lines.Split(m_text);
    const RECT box = m_region.GetRgnBox();
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::wstring line = lines.GetLine(i);
        const SIZE size = dc.GetTextExtent(line);
        const int x = std::max(0, box.left + (box.right - box.left) / 2 - size.cx / 2);
        const int y = std::max(0, box.top + (box.bottom - box.top) / 2 + i * size.cy - size.cy / 2);
        dc.TextOut(x, y, line);
    }
}

void CSelection::DrawOutline(CGdiDC& dc)
{
    if (!IsVisible())
        return;
    dc.SaveDC();
    dc.FrameRgn(m_region, GetCurrentColor(), 1, 1);
    DrawText(dc);
    dc.RestoreDC(-1);
}

// Returns false when there is no region or no window to repaint. The text gets a rectangle of its
// own, because it may be wider or taller than the polygon.
bool CSelection::InvalidateSelection()
{
    CGraphObjectOwner* owner = GetOwner();
    if (m_region.IsEmpty() || !owner || !owner->IsWindow())
        return false;
    const RECT box = m_region.GetRgnBox();
    if (!m_text.empty()) {
        // The text is measured in the window's font, as it is drawn.
        QImage scratch = MakeGdiImage(1, 1);
        CGdiDC dc(scratch);
        CTextLines lines;
        lines.Split(m_text);
        int widest = 0;
        int tallest = 0;
        for (int i = 0; i < lines.GetCount(); ++i) {
            const SIZE size = dc.GetTextExtent(lines.GetLine(i));
            widest = std::max(widest, size.cx);
            tallest = std::max(tallest, size.cy);
        }
        RECT text;
        text.left = box.left + (box.right - box.left) / 2 - widest / 2;
        text.right = widest / 2 + box.right - (box.right - box.left) / 2;
        text.top = box.top + (box.bottom - box.top) / 2 - tallest / 2;
        text.bottom = text.top + lines.GetCount() * tallest;
        owner->InvalidateRect(&text, false);
    }
    const RECT client = owner->GetClientRect();
    // One pixel is added on each side for the frame, then the area is cut to the client rectangle;
    // it can end up empty when the selection lies outside.
    RECT area { std::max(box.left - 1, client.left), std::max(box.top - 1, client.top),
        std::min(box.right + 1, client.right), std::min(box.bottom + 1, client.bottom) };
    if (!area.IsEmpty())
        owner->InvalidateRect(&area, false);
    return true;
}

bool CSelection::HitTest(int x, int y) const
{
    return !m_region.IsEmpty() && m_region.PtInRegion(x, y);
}

bool CSelection::HitTestRect(const RECT& rect) const
{
    return !m_region.IsEmpty() && m_region.RectInRegion(rect);
}

// Builds a premultiplied ARGB pixel, so each colour channel is scaled by alpha. At 50 percent
// transparency alpha is 50 × 255 / 100 = 127, and a channel of 200 becomes 99. Red moves to the
// high end because COLORREF stores it lowest.
std::uint32_t CSelection::GetFillPixel() const
{
    const int alpha = (100 - m_transparency) * 255 / 100;
    const float f = static_cast<float>(alpha) / 255.0f;
    const COLORREF c = GetCurrentColor();
    const auto channel = [f](int v) { return static_cast<std::uint32_t>(static_cast<float>(v) * f); };
    return (static_cast<std::uint32_t>(alpha) << 24) | (channel(GetRValue(c)) << 16)
        | (channel(GetGValue(c)) << 8) | channel(GetBValue(c));
}

// Writes the pixel over the buffer without blending, so where selections overlap the last one
// filled remains. Other image formats are refused, since the packed value suits only this one.
// Buffer and region must share the same origin.
void CSelection::FillPixels(QImage& buffer, const RECT& clip) const
{
    if (!IsVisible() || m_region.IsEmpty() || buffer.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const std::uint32_t pixel = GetFillPixel();
    const RECT image { 0, 0, buffer.width(), buffer.height() };
    // Cut to the image as well as the clip, so no row or column outside the buffer is written.
    RECT work { std::max(clip.left, image.left), std::max(clip.top, image.top),
        std::min(clip.right, image.right), std::min(clip.bottom, image.bottom) };
    if (work.IsEmpty())
        return;
    const CGdiRegion inside = m_region.Intersected(work);
    for (const QRect& r : inside.GetQRegion()) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(buffer.scanLine(y));
            // The right and bottom of a QRect are inclusive, hence the + 1 here and the <= in the
            // loop above.
            std::fill(row + r.left(), row + r.right() + 1, pixel);
        }
    }
}

// Shifts the pixel outline as far as the client rectangle allows and stores it through
// SetScreenSelection, which also updates the values. Returns false if nothing is left of the move.
bool CSelection::Move(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return false;
    if (m_region.IsEmpty() || !GetOwner())
        return false;
    const RECT c = GetOwner()->GetClientRect();
    const RECT x = m_region.GetRgnBox();
    // With a client width of 100 and a box from 10 to 40, the rooms are −10 and 60, so a move of
    // 80 becomes 60 and one of −30 becomes −10. If the box already sticks out at the right,
    // highRoom is negative and even a rightward move pulls it back, but not past the left edge.
    auto limit = [](int d, int lowRoom, int highRoom) {
        if (d > 0) {
            d = std::min(d, highRoom);
            if (highRoom < 0)
                d = std::max(d, lowRoom);
        } else if (d < 0) {
            d = std::max(d, lowRoom);
        }
        return d;
    };
    dx = limit(dx, c.left - x.left, c.right - x.right);
    dy = limit(dy, c.top - x.top, c.bottom - x.bottom);
    if (dx == 0 && dy == 0)
        return false;
    SScreenSelection moved = m_screen;
    for (POINT& p : moved.points) {
        p.x += dx;
        p.y += dy;
    }
    SetScreenSelection(moved);
    return true;
}

int CSelection::Draw(CGdiDC& dc, const RECT&)
{
    const COLORREF current = GetCurrentColor();
    // At 20 percent transparency or less the fill is nearly solid, and text in the same colour
    // would vanish in it, so the inverted colour is used.
    m_textColor = m_transparency > 20 ? current : InvertColor(current) & 0xFFFFFF;
    DrawOutline(dc);
    return 0;
}

int CSelection::OnDraw(CGdiDC& dc, const RECT&, int)
{
    m_textColor = GetColor();
    DrawOutline(dc);
    return 0;
}

void CSelection::OnRectChanged(const RECT& rect)
{
    // An empty rectangle is ignored, so the last usable mapping stays in force.
    if (rect == m_paneRect || rect.IsEmpty())
        return;
    m_paneRect = rect;
    SetScreenSelection(m_world);
}

// Each setter runs only if its change bit is set, except the name, which is passed on with any
// change. A record of another type stops after the base class part.
void CSelection::ApplySettings(SSPSettings& settings)
{
    CMarkingObject::ApplySettings(settings);
    auto* record = dynamic_cast<SSPSelectionSettings*>(&settings);
    if (!record || !record->IsChanged(kChangeAny))
        return;
    SetName(record->name);
    if (record->IsChanged(0x8000))
        SetActive(record->active);
    if (record->IsChanged(0x400))
        SetWorldSelection(record->world);
    if (record->IsChanged(0x800))
        SetText(record->text);
    if (record->IsChanged(0x80)) {
        SetActiveColor(static_cast<COLORREF>(record->activeColor));
        SetColor(static_cast<COLORREF>(record->selColor));
    }
    if (record->IsChanged(0x1000))
        SetPaneMask(record->paneMask);
    if (record->IsChanged(0x2000))
        SetTransparency(record->transparency);
    if (record->IsChanged(0x4000))
        SetOriginPane(record->originPane);
    // SetPaneMask and SetTransparency do not invalidate by themselves, so this call repaints for
    // them too.
    InvalidateSelection();
}

// Returns false if the base class refuses the record or it is not a selection record; the base
// part may already be filled in by then.
bool CSelection::GetSettings(SSPSettings& settings) const
{
    if (!CMarkingObject::GetSettings(settings))
        return false;
    auto* record = dynamic_cast<SSPSelectionSettings*>(&settings);
    if (!record)
        return false;
    record->name = m_name;
    record->active = m_active;
    // The polygon as set, or as the user's last drawing or move left it; never re-read from
    // the pixels, which would round a script's points to the pane's grid.
    record->world = m_world;
    record->text = m_text;
    record->activeColor = static_cast<int>(m_activeColor);
    record->selColor = static_cast<int>(m_selColor);
    record->paneMask = m_paneMask;
    record->transparency = m_transparency;
    record->originPane = m_originPane;
    return true;
}

} // namespace qor
