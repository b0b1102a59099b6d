/*
 * Keeps a segment's rectangle both as data values in m_info and as pixels in m_screen, the latter
 * valid for the client area in m_client. m_screenStale says that the values are newer, m_dataStale
 * that a drag has made the pixels newer. Both are settled on demand: GetScreenRect recomputes the
 * pixels, and UpdateWorldFromScreen takes a drag back into the values. A drag runs from
 * HitTestForDrag to MoveResize, and a pending one must be converted before the view changes.
 */
#include "zelgraph/objects/MetaSegment.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

namespace {
RECT Widened(const RECT& r, int by)
{
    return RECT { r.left - by, r.top - by, r.right + by, r.bottom + by };
}

bool IsAllZero(const RECT& r)
{
    return r == RECT {};
}

// Orientation 90 or 270 exchanges the screen axes.
bool IsTurned(int orientation)
{
    // The double remainder brings negative angles into range: -90 becomes 270.
    const int o = ((orientation % 360) + 360) % 360;
    return o == 90 || o == 270;
}
} // namespace

// The segment's own extent serves as the first view and range. The y pair is sorted for the base
// class because y0 denotes the upper edge in the record.
CMetaSegment::CMetaSegment(CGraphObjectOwner* pane, double x0, double x1, double y0, double y1,
    const SMetaSegmentInfo& info, int paneIndex, const RECT& client, int orientation, unsigned mirroring)
    : CMarkingObject(x0, x1, std::min(y0, y1), std::max(y0, y1), info.font,
        static_cast<COLORREF>(info.lineColor), static_cast<COLORREF>(info.spare[0]), true)
{
    SetOwner(pane);
    SetPaneIndex(paneIndex);
    SetOrientation(orientation);
    SetMirroring(mirroring);
    SetVisible(1);
    // Runs last so that pane, orientation and mirroring are in place before the record is taken
    // in.
    SetInfo(SMetaSegmentInfo(info), client);
}

// Has the pane repaint the place the segment leaves, so the owner pointer must be valid or cleared
// by now.
CMetaSegment::~CMetaSegment()
{
    InvalidateSegment(false);
}

void CMetaSegment::SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax)
{
    // A drag not yet taken into the data rectangle is taken with the old view.
    UpdateWorldFromScreen();
    CMarkingObject::SetView(axes, viewMin, viewMax, rangeMin, rangeMax);
    ComputeOutOfRange();
    // Set after the conversion above, because UpdateWorldFromScreen clears this flag when it takes
    // a drag.
    m_screenStale = true;
}

void CMetaSegment::SetRange(int axes, double minimum, double maximum)
{
    // Same order as in SetView: a pending drag has to be read with the old interval.
    UpdateWorldFromScreen();
    CMarkingObject::SetRange(axes, minimum, maximum);
    ComputeOutOfRange();
    m_screenStale = true;
}

void CMetaSegment::SetViewOnly(int axes, double viewMin, double viewMax)
{
    UpdateWorldFromScreen();
    CMarkingObject::SetViewOnly(axes, viewMin, viewMax);
    ComputeOutOfRange();
    m_screenStale = true;
}

void CMetaSegment::SetInfo(const SMetaSegmentInfo& info, const RECT& client)
{
    // Decided before Assign, which overwrites the old file name needed for the comparison.
    const bool reload = info.pictureFile != m_info.pictureFile
        || (info.pictureFile.empty() && m_info.pictureFile.empty() && info.bitmapId != 0);
    // A narrower line would leave pixels of the wider one outside the new area, so the old extent
    // is marked while the old width still holds.
    if (info.lineWidth < m_info.lineWidth)
        InvalidateSegment(false);
    m_info.Assign(info);
    if (reload)
        LoadPicture(info.pictureFile);
    if (m_info.IsChanged(MS_COPY_EDGES, true)) {
        m_screenStale = true;
        ComputeOutOfRange();
    }
    if (m_info.IsChanged(0x40, true))
        SetFont(m_info.font);
    SetColor(static_cast<COLORREF>(m_info.lineColor));
    SetPrintColor(static_cast<COLORREF>(m_info.spare[0]));
    const bool relayout = m_info.IsChanged(0x80, true);
    // The class is named explicitly, so the call from the constructor and later calls run the same
    // version.
    if (relayout || m_info.IsChanged(0x300))
        CMetaSegment::OnRectChanged(client);
    // The record brought the activation along; a static segment never becomes active.
    if (m_info.activated && !IsInteractive())
        m_info.activated = false;
    if (m_info.IsChanged(0x400, true))
        InvalidateSegment(false);
}

// Not const, because a drag still held in pixels is converted before the record is handed out.
const SMetaSegmentInfo& CMetaSegment::GetInfo()
{
    UpdateWorldFromScreen();
    return m_info;
}

void CMetaSegment::GetWorldRect(double& x0, double& x1, double& y0, double& y1)
{
    UpdateWorldFromScreen();
    x0 = m_info.x0;
    x1 = m_info.x1;
    y0 = m_info.y0;
    y1 = m_info.y1;
}

void CMetaSegment::CopyWorldRect(SMetaSegmentInfo& into)
{
    GetWorldRect(into.x0, into.x1, into.y0, into.y1);
}

void CMetaSegment::SetWorldRect(double x0, double x1, double y0, double y1)
{
    // y0 is the upper edge and must exceed y1. Empty, inverted or NaN rectangles are ignored and
    // the old values stay.
    if (!(x0 < x1 && y0 > y1))
        return;
    if (x0 != m_info.x0 || x1 != m_info.x1 || y0 != m_info.y0 || y1 != m_info.y1) {
        m_info.x0 = x0;
        m_info.x1 = x1;
        m_info.y0 = y0;
        m_info.y1 = y1;
        m_screenStale = true;
    }
    ComputeOutOfRange();
}

void CMetaSegment::SetActive(bool active)
{
    if (active == m_info.activated)
        return;
    // Only activation is restricted; deactivating works for a segment in any mode.
    if (active && !IsInteractive())
        return;
    m_info.activated = active;
    InvalidateSegment(false);
}

// Answers for the horizontal screen direction, while the flags name data axes. At 90 or 270
// degrees the data's y axis runs horizontally, so there MS_LOCK_Y is what makes MoveResize drop
// dx.
bool CMetaSegment::IsXLocked() const
{
    const unsigned lock = m_info.flags & MS_LOCK_MASK;
    return lock == (IsTurned(GetOrientation()) ? MS_LOCK_Y : MS_LOCK_X);
}

bool CMetaSegment::IsYLocked() const
{
    const unsigned lock = m_info.flags & MS_LOCK_MASK;
    return lock == (IsTurned(GetOrientation()) ? MS_LOCK_X : MS_LOCK_Y);
}

// Sets at most one bit per axis, the left or top one first: x from -2 to 12 over a visible 0 to 10
// gives MS_OUT_LEFT alone. An edge exactly on the border counts as inside.
void CMetaSegment::ComputeOutOfRange()
{
    const double xa = GetVisibleXMin(), xb = GetVisibleXMax();
    const double ya = GetVisibleYMin(), yb = GetVisibleYMax();
    int bits = 0;
    if (m_info.x0 < xa || m_info.x1 < xa)
        bits |= MS_OUT_LEFT;
    else if (m_info.x0 > xb || m_info.x1 > xb)
        bits |= MS_OUT_RIGHT;
    // The upper edge (y0) is the top side, the lower edge (y1) the bottom side.
    if (m_info.y0 > yb || m_info.y1 > yb)
        bits |= MS_OUT_TOP;
    else if (m_info.y0 < ya || m_info.y1 < ya)
        bits |= MS_OUT_BOTTOM;
    m_outOfRange = bits;
}

RECT CMetaSegment::WorldToScreen(const RECT& client) const
{
    const double xa = GetVisibleXMin(), xb = GetVisibleXMax();
    const double ya = GetVisibleYMin(), yb = GetVisibleYMax();
    // Clips to the visible intervals, so an edge beyond them is drawn at the border.
    double x0 = std::max(m_info.x0, xa);
    double x1 = std::min(m_info.x1, xb);
    double high = std::min(m_info.y0, yb);
    double low = std::max(m_info.y1, ya);
    const unsigned mirroring = static_cast<unsigned>(GetMirroring());
    // Mirroring comes before rotation; ScreenToWorld undoes the two in the opposite order.
    MirrorValueRect(x0, x1, low, high, xa, xb, ya, yb, (mirroring & 0x1) != 0, mirroring != 0);
    RotateValueRect(x0, x1, low, high, xa, xb, ya, yb, GetOrientation());
    // The added 1 makes the right and bottom edges exclusive, and ScreenToWorld subtracts it
    // again.
    return RECT { ValueToPixelX(x0, xa, xb, client), ValueToPixelY(high, ya, yb, client),
        ValueToPixelX(x1, xa, xb, client) + 1, ValueToPixelY(low, ya, yb, client) + 1 };
}

void CMetaSegment::ScreenToWorld(
    const RECT& s, const RECT& client, double& x0, double& x1, double& y0, double& y1) const
{
    const double xa = GetVisibleXMin(), xb = GetVisibleXMax();
    const double ya = GetVisibleYMin(), yb = GetVisibleYMax();
    // std::clamp needs its lower bound first, which the minimum and maximum ensure even for a
    // reversed interval.
    const auto limitX = [&](double v) { return std::clamp(v, std::min(xa, xb), std::max(xa, xb)); };
    const auto limitY = [&](double v) { return std::clamp(v, std::min(ya, yb), std::max(ya, yb)); };
    x0 = limitX(PixelToValueX(s.left, xa, xb, client));
    x1 = limitX(PixelToValueX(s.right - 1, xa, xb, client));
    y0 = limitY(PixelToValueY(s.top, ya, yb, client));
    y1 = limitY(PixelToValueY(s.bottom - 1, ya, yb, client));
    const int orientation = GetOrientation();
    // A turn of 90 degrees is undone by 270 and the reverse, whereas 0 and 180 are their own
    // inverses.
    RotateValueRect(
        x0, x1, y1, y0, xa, xb, ya, yb, IsTurned(orientation) ? (orientation + 180) % 360 : orientation);
    const unsigned mirroring = static_cast<unsigned>(GetMirroring());
    // Mirroring twice restores the original, so the same flags serve for the way back.
    MirrorValueRect(x0, x1, y1, y0, xa, xb, ya, yb, (mirroring & 0x1) != 0, mirroring != 0);
}

// Returns true when a drag was pending and has been processed, false when there was nothing to
// convert.
bool CMetaSegment::UpdateWorldFromScreen()
{
    if (!m_dataStale)
        return false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ScreenToWorld(m_screen, m_client, x0, x1, y0, y1);
    // An edge outside the visible intervals was drawn at the border and could not be dragged:
    // it keeps its value rather than taking the border's.
    const double xa = std::min(GetVisibleXMin(), GetVisibleXMax()),
                 xb = std::max(GetVisibleXMin(), GetVisibleXMax());
    const double ya = std::min(GetVisibleYMin(), GetVisibleYMax()),
                 yb = std::max(GetVisibleYMin(), GetVisibleYMax());
    const auto outside = [](double v, double a, double b) { return v < a || v > b; };
    if (outside(m_info.x0, xa, xb))
        x0 = m_info.x0;
    if (outside(m_info.x1, xa, xb))
        x1 = m_info.x1;
    if (outside(m_info.y0, ya, yb))
        y0 = m_info.y0;
    if (outside(m_info.y1, ya, yb))
        y1 = m_info.y1;
    m_dataStale = false;
    SetWorldRect(x0, x1, y0, y1);
    // SetWorldRect may have marked the pixels stale, but they are the source of these values.
    // Recomputing them could shift the segment by rounding.
    m_screenStale = false;
    return true;
}

RECT CMetaSegment::GetScreenRect(const RECT& client)
{
    if (!m_screenStale && client == m_client)
        return m_screen;
    // Must precede the new m_client, since the dragged pixels refer to the old client area.
    UpdateWorldFromScreen();
    // Invalidated once with the old rectangle and once with the new, so the former place is
    // repainted as well.
    InvalidateSegment(false);
    m_screen = WorldToScreen(client);
    m_client = client;
    InvalidateSegment(false);
    // Cleared before the notification, so that a request for the same client area from there gets
    // the stored rectangle instead of starting over.
    m_screenStale = false;
    OnRectChanged(client);
    return m_screen;
}

// With tolerance, a segment from 10 to 50 is hit from x = 8 to 51; up to 12 counts as the left
// edge and from 48 as the right. Corners combine two bits, and a very narrow segment can report
// left and right together.
int CMetaSegment::HitTest(const RECT& client, POINT p, bool tolerance)
{
    const RECT r = GetScreenRect(client);
    const int a = tolerance ? 2 : 0;
    const RECT w = Widened(r, a);
    if (p.x < w.left || p.x >= w.right || p.y < w.top || p.y >= w.bottom)
        return MS_HIT_NONE;
    int hit = 0;
    if (p.x <= r.left + a)
        hit |= MS_HIT_LEFT;
    if (p.x >= r.right - a)
        hit |= MS_HIT_RIGHT;
    if (p.y >= r.top - a && p.y <= r.top + a)
        hit |= MS_HIT_TOP;
    if (p.y >= r.bottom - a && p.y <= r.bottom + a)
        hit |= MS_HIT_BOTTOM;
    return hit ? hit : MS_HIT_INSIDE;
}

int CMetaSegment::HitTestForDrag(const RECT& client, POINT p)
{
    if (m_info.mode == MS_MODE_STATIC)
        return MS_HIT_NONE;
    int hit = HitTest(client, p, true);
    // A corner also becomes an inside hit, so the drag moves the whole segment along the free axis
    // instead of resizing it.
    if (IsXLocked() && (hit & (MS_HIT_LEFT | MS_HIT_RIGHT)))
        hit = MS_HIT_INSIDE;
    if (IsYLocked() && (hit & (MS_HIT_TOP | MS_HIT_BOTTOM)))
        hit = MS_HIT_INSIDE;
    return hit;
}

int CMetaSegment::GetMouseCursor(int hit, int keyFlags) const
{
    const int mode = m_info.mode;
    if (mode == MS_MODE_STATIC)
        return MSC_NONE;
    if (mode == MS_MODE_BUTTON)
        return MSC_HAND;
    if ((mode & 0x6) == 0)
        return MSC_NONE;
    // All required modifier keys must be down. Without them, mode 0 shows the hand, mode 1 carries
    // on as if they were pressed, and other modes show no cursor.
    if ((keyFlags & m_info.modifyKeys) != m_info.modifyKeys) {
        if (GetMode() == 0)
            return MSC_HAND;
        if (GetMode() != 1)
            return MSC_NONE;
    }
    const auto moveCursor = [this]() {
        // Mirrors MoveResize, which refuses to move a segment that reaches out of the visible
        // area.
        if (m_outOfRange)
            return MSC_HAND;
        if (IsXLocked())
            return MSC_SIZENS;
        if (IsYLocked())
            return MSC_SIZEWE;
        return MSC_SIZEALL;
    };
    if (mode == MS_MODE_MOVABLE)
        return hit == MS_HIT_INSIDE ? moveCursor() : MSC_HAND;
    struct HitCursor {
        int hit;
        int cursor;
    };
    static constexpr HitCursor kTable[] = {
        { MS_HIT_LEFT, MSC_RESIZE_HORIZONTAL },
        { MS_HIT_RIGHT, MSC_RESIZE_HORIZONTAL },
        { MS_HIT_TOP, MSC_RESIZE_VERTICAL },
        { MS_HIT_BOTTOM, MSC_RESIZE_VERTICAL },
        { MS_HIT_LEFT | MS_HIT_TOP, MSC_RESIZE_TOP_LEFT },
        { MS_HIT_RIGHT | MS_HIT_TOP, MSC_RESIZE_TOP_RIGHT },
        { MS_HIT_LEFT | MS_HIT_BOTTOM, MSC_RESIZE_BOTTOM_LEFT },
        { MS_HIT_RIGHT | MS_HIT_BOTTOM, MSC_RESIZE_BOTTOM_RIGHT },
    };
    if (hit == MS_HIT_INSIDE)
        return moveCursor();
    // Combinations missing from the table, such as left with right, fall through to no cursor.
    for (const HitCursor& entry : kTable)
        if (entry.hit == hit)
            return entry.cursor;
    return MSC_NONE;
}

// Works from the stored m_screen, so GetScreenRect, which HitTest calls, must have run for this
// client area first. Returns true when some movement is left after the limits, even if the edges
// concerned are fixed; m_info.modified records real changes.
bool CMetaSegment::MoveResize(int dx, int dy, const RECT& c, int h)
{
    const RECT s = m_screen;
    if (IsXLocked())
        dx = 0;
    if (IsYLocked())
        dy = 0;
    // Shortens the movement at the client border: with the left edge at 5, a client starting at 0
    // and dx = -20, dx becomes -5.
    if ((h & 3) && s.left + dx < c.left)
        dx = c.left - s.left;
    if ((h & 5) && s.right + dx > c.right)
        dx = c.right - s.right;
    if ((h & 9) && s.top + dy < c.top)
        dy = c.top - s.top;
    if ((h & 17) && s.bottom + dy > c.bottom)
        dy = c.bottom - s.bottom;
    // An edge dragged past the opposite one collapses the segment to no width or height.
    if ((h & MS_HIT_LEFT) && dx > 0 && s.Width() - dx < 1)
        dx = s.Width();
    if ((h & MS_HIT_RIGHT) && dx < 0 && s.Width() + dx < 1)
        dx = -s.Width();
    if ((h & MS_HIT_TOP) && dy > 0 && s.Height() - dy < 1)
        dy = s.Height();
    if ((h & MS_HIT_BOTTOM) && dy < 0 && s.Height() + dy < 1)
        dy = -s.Height();
    if (dx == 0 && dy == 0)
        return false;
    RECT n = s;
    // Opposite edges hit together, as on a very narrow segment, count as a move along that axis.
    const bool moveX = h == MS_HIT_INSIDE || h == (MS_HIT_LEFT | MS_HIT_RIGHT);
    const bool moveY = h == MS_HIT_INSIDE || h == (MS_HIT_TOP | MS_HIT_BOTTOM);
    if (h == MS_HIT_INSIDE && m_outOfRange) {
        // A segment reaching past the visible area stays where it is.
    } else if (moveX || moveY) {
        if (moveX) {
            n.left += dx;
            n.right += dx;
        }
        if (moveY) {
            n.top += dy;
            n.bottom += dy;
        }
    } else {
        if (h & MS_HIT_LEFT)
            n.left += dx;
        if (h & MS_HIT_RIGHT)
            n.right += dx;
        if (h & MS_HIT_TOP)
            n.top += dy;
        if (h & MS_HIT_BOTTOM)
            n.bottom += dy;
    }
    // Edges outside the visible area are left out of the mask, because their pixels show the
    // border and not their real position.
    const bool changed = SetScreenEdges(n, c, MS_OUT_ALL & ~m_outOfRange);
    // A drag that ends against a limit keeps the mark of the moves before it.
    m_info.modified = m_info.modified || changed;
    OnRectChanged(c);
    return true;
}

bool CMetaSegment::SetScreenEdges(const RECT& screen, const RECT& client, int mask)
{
    RECT r = m_screen;
    if (mask & MS_OUT_LEFT)
        r.left = screen.left;
    if (mask & MS_OUT_RIGHT)
        r.right = screen.right;
    if (mask & MS_OUT_TOP)
        r.top = screen.top;
    if (mask & MS_OUT_BOTTOM)
        r.bottom = screen.bottom;
    // Compared after the fixed edges are kept, so a drag of an edge that cannot move is no change.
    if (r == m_screen && client == m_client)
        return false;
    SetScreenRects(r, client);
    return true;
}

// The data values stay as they were until UpdateWorldFromScreen runs. The client area is stored
// with the pixels because that conversion needs the pair.
void CMetaSegment::SetScreenRects(const RECT& screen, const RECT& client)
{
    InvalidateSegment(false);
    m_screen = screen;
    m_client = client;
    m_dataStale = true;
    InvalidateSegment(false);
}

void CMetaSegment::AddToRegion(QRegion& region) const
{
    // The margin of 2 matches the tolerance in HitTest, so the region covers the grab zone around
    // the edges.
    region += ToQRect(Widened(m_screen, 2));
}

void CMetaSegment::InvalidateSegment(bool erase)
{
    if (!CanDraw() || IsAllZero(m_screen) || m_screen.IsEmpty())
        return;
    // The outline can extend past the rectangle, hence the line width plus one pixel.
    InvalidateRect(Widened(m_screen, ScreenLineWidth() + 1), erase);
}

// Clears picture, time and file name first, so a failed load leaves the segment without a picture
// and CurrentPicture does not try again.
bool CMetaSegment::LoadPicture(const std::wstring& fileName)
{
    m_picture = QImage();
    m_pictureTime = QDateTime();
    m_info.pictureFile.clear();
    if (fileName.empty())
        return false; // pictures come from files; there are no built-in bitmaps to load by id
    const QString name = QString::fromStdWString(fileName);
    QImageReader reader(name);
    // Recognises the format from the file's content instead of its extension.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_pictureTime = QFileInfo(name).lastModified();
    m_info.pictureFile = fileName;
    return true;
}

// Reloads when the file's modification time differs from the one noted at loading. If the file has
// been deleted, the reload fails and the picture is dropped.
const QImage& CMetaSegment::CurrentPicture()
{
    if (!m_info.pictureFile.empty()) {
        const QDateTime time = QFileInfo(QString::fromStdWString(m_info.pictureFile)).lastModified();
        if (time != m_pictureTime) {
            // The copy is needed because LoadPicture takes a reference and clears
            // m_info.pictureFile before reading the name.
            const std::wstring name = m_info.pictureFile;
            LoadPicture(name);
        }
    }
    return m_picture;
}

} // namespace qor
