// CMetaSegment: one meta segment in one pane. It keeps its data rectangle and its pixel
// rectangle in step (a mouse change marks the data stale, a data or view change the pixels),
// hit-tests the mouse with edge zones, picks the mouse cursor, moves and resizes itself within
// the pane, and draws itself as a box, a bar or a box-and-whiskers figure with a caption.
// Used on the display's user-interface thread.
#pragma once

#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "runtime/display/settings/MetaSegmentInfo.h"
#include "zelgraph/objects/MarkingObject.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

// Hit codes.
inline constexpr int MS_HIT_NONE = 0;
inline constexpr int MS_HIT_INSIDE = 1;
inline constexpr int MS_HIT_LEFT = 2;
inline constexpr int MS_HIT_RIGHT = 4;
inline constexpr int MS_HIT_TOP = 8;
inline constexpr int MS_HIT_BOTTOM = 16;

// Out-of-range bits, one per edge.
inline constexpr int MS_OUT_LEFT = 0x2;
inline constexpr int MS_OUT_RIGHT = 0x4;
inline constexpr int MS_OUT_TOP = 0x8;
inline constexpr int MS_OUT_BOTTOM = 0x10;
inline constexpr int MS_OUT_ALL = 0x1E;

// Mouse cursors a segment asks for: none, the standard shapes, and the resize cursors.
enum MetaSegmentCursor : int {
    MSC_NONE = 0,
    MSC_HAND = 1,
    MSC_SIZEALL = 2,
    MSC_SIZENS = 3,
    MSC_SIZEWE = 4,
    MSC_RESIZE_VERTICAL = 257,
    MSC_RESIZE_HORIZONTAL = 258,
    MSC_RESIZE_TOP_LEFT = 259,
    MSC_RESIZE_BOTTOM_RIGHT = 260,
    MSC_RESIZE_BOTTOM_LEFT = 261,
    MSC_RESIZE_TOP_RIGHT = 262,
};
// The Qt cursor of a cursor code; the resize cursors are 32 × 32 monochrome bitmaps made once.
QCursor MakeMetaSegmentCursor(int cursor);

// One drawn line: kind 0 (outline side), 4096 (bar line) or a statistic's presence bit.
struct msline {
    int kind = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const msline&) const = default;
};

class CMetaSegment : public CMarkingObject {
public:
    CMetaSegment(CGraphObjectOwner* pane, double x0, double x1, double y0, double y1,
        const SMetaSegmentInfo& info, int paneIndex, const RECT& client, int orientation, unsigned mirroring);
    ~CMetaSegment() override;

    void SetRange(int axes, double minimum, double maximum) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    void SetInfo(const SMetaSegmentInfo& info, const RECT& client);
    const SMetaSegmentInfo& GetInfo();
    std::wstring GetId() const { return m_info.id; }
    void GetWorldRect(double& x0, double& x1, double& y0, double& y1);
    void CopyWorldRect(SMetaSegmentInfo& into);
    void SetWorldRect(double x0, double x1, double y0, double y1);
    void SetCaption(const std::wstring& caption) { m_info.caption = caption; }
    void SetPaneIndex(int index) { m_paneBit = 1 << index; }
    int GetPaneBit() const { return m_paneBit; }
    bool IsActive() const { return m_info.activated; }
    void SetActive(bool active);
    bool IsInteractive() const { return m_info.mode != MS_MODE_STATIC; }
    bool CanMove() const { return IsActive() && (m_info.mode & 0x2) != 0; }
    bool CanResize() const { return IsActive() && (m_info.mode & 0x4) != 0; }
    bool IsXLocked() const;
    bool IsYLocked() const;
    int GetOutOfRange() const { return m_outOfRange; }

    RECT GetScreenRect(const RECT& client);
    int HitTest(const RECT& client, POINT point, bool tolerance);
    int HitTestForDrag(const RECT& client, POINT point);
    // A MetaSegmentCursor code; key flags in MK_ bits (4 Shift, 8 Ctrl).
    int GetMouseCursor(int hit, int keyFlags) const;
    bool MoveResize(int dx, int dy, const RECT& client, int hit);
    // ORs the screen rectangle widened by 2 pixels into the region.
    void AddToRegion(QRegion& region) const;
    void InvalidateSegment(bool erase);
    bool LoadPicture(const std::wstring& fileName);
    bool HasPicture() const { return !m_picture.isNull(); }

    // Drawing (MetaSegmentDrawing.cpp).
    void OnRectChanged(const RECT& client) override;
    int Draw(CGdiDC& dc, const RECT& rect) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    virtual void Paint(CGdiDC& dc, const RECT& clip, int colorMode, int lineWidth);
    std::wstring GetTipText(const RECT& client, POINT point) const;
    const std::vector<msline>& GetOutlineLines() const { return m_outline; }
    const std::vector<msline>& GetActiveLines() const { return m_activeLines; }

private:
    // The record's line width in screen pixels: 0 for a negative one, and no more than the
    // pixel lengths a drawing can add up.
    int ScreenLineWidth() const { return LimitPixelLength(std::max(0, m_info.lineWidth)); }
    void ComputeOutOfRange();
    RECT WorldToScreen(const RECT& client) const;
    void ScreenToWorld(
        const RECT& screen, const RECT& client, double& x0, double& x1, double& y0, double& y1) const;
    bool UpdateWorldFromScreen();
    bool SetScreenEdges(const RECT& screen, const RECT& client, int edgeMask);
    void SetScreenRects(const RECT& screen, const RECT& client);
    void AddStatisticMarker(int statistic, int divisor, const RECT& s, const RECT& c);
    void AddWhisker(double p, double q, const RECT& s, const RECT& c);
    void DrawCaption(CGdiDC& dc, const RECT& textRect, int lineWidth) const;
    // The picture, reloaded when its file changed since it was loaded.
    const QImage& CurrentPicture();

    SMetaSegmentInfo m_info;
    int m_paneBit = 1;
    RECT m_screen {};
    RECT m_client {};
    int m_outOfRange = 0;
    QImage m_picture;
    QDateTime m_pictureTime;
    bool m_dataStale = false;
    bool m_screenStale = false;
    std::vector<msline> m_outline;
    std::vector<msline> m_activeLines;
    // Index into the outline list of each statistic's marker, or −1.
    std::array<int, kMetaSegmentStatistics> m_markers { -1, -1, -1, -1, -1, -1 };
    RECT m_layout {};
    // Logical units of one screen pixel in the context being laid out: 1 on the screen, more
    // in the frame of a saved picture or a printout (see OnDraw).
    int m_screenPixel = 1;
};

} // namespace qor
