// Segment bars and markers: the annotations scripts put on a graph. CSegments draws intervals
// of the x axis with their texts, at a y value of their own or stacked in rows so that
// overlapping segments do not cover each other; CMarkers draws labelled points as crosses,
// arrows or sticks. Both own their record lists, which the graph fills on the display's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/settings/SegmentInfo.h"
#include "zelgraph/objects/MarkingObject.h"

namespace qor {

// Segment flags.
inline constexpr int kSegmentTextMask = 0x3; // 0 at the start, 1 centred, 2 at the end, 3 none
inline constexpr int kSegmentFullHeight = 0x4;
inline constexpr int kSegmentNoBar = 0x8;
inline constexpr int kSegmentNoText = 0x10;

// Marker flags.
inline constexpr int kMarkerTextMask = 0x7; // 0 left, 1 right, 2 above, 4 below
inline constexpr int kMarkerShapeMask = 0x38; // 0 cross, 0x8 arrow up, 0x10 arrow down, 0x20 stick

// Two intervals overlap unless both ends of the first lie below the second or above it;
// touching ends overlap.
bool IntervalsOverlap(double s1, double e1, double s2, double e2);

inline constexpr int kSegmentRows = 3;
inline constexpr wchar_t kSegmentSampleText[] = L"Sample Text 0123456789";

class CSegments : public CMarkingObject {
public:
    CSegments(double xMin, double xMax, double yMin, double yMax, const LogFont& font, COLORREF color,
        COLORREF printColor, bool viewsEnabled, int boundaryHeight = 20);

    // Turns the font with the graph.
    bool SetOrientation(int degrees) override;
    void SetPlacementMode(int mode) { m_placementMode = mode; }
    int GetPlacementMode() const { return m_placementMode; }
    std::vector<std::unique_ptr<SSegmentInfo>>& GetSegments() { return m_segments; }
    // One row per segment (−1 for those outside the visible x interval).
    void AssignRows(int n, std::vector<int>& rows) const;
    void DrawSegment(CGdiDC& dc, const RECT& rect, const SSegmentInfo& segment, int y);

    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    int PixelX(double v, const RECT& rect) const;

    int m_boundaryHeight;
    int m_placementMode = 0;
    std::vector<std::unique_ptr<SSegmentInfo>> m_segments;
};

class CMarkers : public CMarkingObject {
public:
    CMarkers(double xMin, double xMax, double yMin, double yMax, const LogFont& font, COLORREF color,
        COLORREF printColor, bool viewsEnabled, int markSize = 10);

    std::vector<std::unique_ptr<SMarkerInfo>>& GetMarkers() { return m_markers; }
    void DrawMarker(CGdiDC& dc, const RECT& rect, const SMarkerInfo& marker);

    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    std::vector<std::unique_ptr<SMarkerInfo>> m_markers;
    int m_markSize;
};

} // namespace qor
