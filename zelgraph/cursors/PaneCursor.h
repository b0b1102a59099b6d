// CPaneCursor: the cursor of graph panes (the two measuring cursors of a pair and the play
// cursor). It keeps a world position, optionally sits on the points of a coupled indexed data
// set, draws one of twelve shapes (XOR on the screen, print colours for printouts), keeps the
// region of pixels it covers for cheap invalidation, answers hit tests with a 4-pixel
// tolerance and moves by pixels, world values and data steps. Used on the display's thread.
#pragma once

#include <QRegion>
#include <array>
#include <vector>

#include "zelgraph/draw/GdiRegion.h"
#include "zelgraph/objects/GraphClasses.h"

namespace qor {

// Selection states: which coordinates a move changes.
inline constexpr int kCursorUnselected = 0;
inline constexpr int kCursorMovesBoth = 1;
inline constexpr int kCursorMovesY = 2;
inline constexpr int kCursorMovesX = 3;

inline constexpr int kCursorStyleCount = 12;

// The lines, marker triangles and box of one cursor shape, in the coordinates of a context.
struct SCursorShape {
    struct Line {
        POINT from;
        POINT to;
    };
    std::vector<Line> lines;
    std::vector<std::array<POINT, 3>> triangles;
    bool hasBox = false;
    bool circle = false; // the box is drawn as an ellipse
    RECT box {};
};

class CPaneCursor : public CCursor {
public:
    CPaneCursor(double xMin, double xMax, double yMin, double yMax, double startX, double startY, int style,
        int markerSide, COLORREF normal, COLORREF selected, COLORREF printNormal, COLORREF printSelected,
        bool viewEnabled);

    // CCursor.
    CDataSet* GetDataSet() const override { return m_dataSet; }
    bool IsSelected() const override { return m_selection != kCursorUnselected; }
    void Select() override { SelectWhole(); }
    void Deselect() override { SetSelection(kCursorUnselected); }
    void EndGrip() override { EndDrag(); }
    bool SelectAt(const RECT& client, int column, int row) override;
    bool HitTest(const RECT& client, int x, int y) const override;
    double GetX() const override;
    double GetY() const override;
    void MoveTo(double x, double y) override { SetPosition(x, y); }
    void SetColors(COLORREF normal, COLORREF selected) override;
    void SetStyle(int style) override;
    void SetLimitMode(int mode) override;

    // CGraphObject.
    void SetVisible(int visible) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    int Draw(CGdiDC& dc, const RECT& rect) override;
    bool SetOrientation(int degrees) override;
    bool SetMirroring(unsigned bits) override;
    void OnRectChanged(const RECT& rect) override;

    // CCoordinateObject: a view change forgets the data index (-1) and, when the cursor is
    // kept in the view, pulls the position into it.
    int SetMode(int mode) override;
    void SetRange(int axes, double minimum, double maximum) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    void SetMarkerSide(int side) { m_markerSide = side; }
    void SetCrossSize(int width, int height);
    void SetTickLengths(int shortTick, int longTick);
    void SetHarmonicCount(int count);
    int GetHarmonicNumber() const { return m_harmonic; }
    int GetSelection() const { return m_selection; }
    void SetSelection(int state);
    // Keyboard selection: x only for style 0, y only for style 1, else both.
    void SelectWhole();
    // Mouse selection of the part under the point (state in screen directions, turned back
    // through the orientation); harmonic styles remember the harmonic grabbed.
    void SelectPartAt(const RECT& rect, int px, int py);
    void EndDrag();
    bool IsInside() const { return m_inside; }
    int GetMarkerSize() const { return m_markerSize; }

    // The style as drawn on the screen (turned by the orientation). A stored style above 11
    // is reported (once, later, never from inside a paint) and returned unchanged.
    int GetScreenStyle() const;

    // Moves, each true when the position changed.
    bool SetPosition(double x, double y);
    bool MoveToPixel(const RECT& rect, int px, int py, bool relative);
    bool MoveToWorld(const RECT& rect, double x, double y);
    bool SnapToDataSet(const RECT& rect, double x, double y);
    bool MoveToIndex(const RECT& rect, int index);
    bool StepIndex(const RECT& rect, int n, bool relative);

    // Couples the cursor to a data set (null: free).
    void SetDataSet(CDataSet* dataSet);
    // The coupled data changed: repaint where the cursor is.
    void Refresh() override;

    // The shape of the screen style at the cursor's position in rect; lengths scaled by
    // (sx, sy) logical units per device pixel. Empty when nothing is drawn.
    SCursorShape BuildShape(const RECT& rect, double sx, double sy) const;
    // The pixels the cursor covers in its owner's client area; rebuilt after every change.
    void BuildRegion();
    const CGdiRegion& GetRegion() const { return m_region; }
    // Repaints the region in the owner pane.
    void InvalidateRegion(bool erase);

private:
    // The limits positions are kept in: the visible intervals when kept in the view, else
    // the ranges.
    void PositionLimits(double& x0, double& x1, double& y0, double& y1) const;
    bool LimitToView() const { return GetLimitMode() == 2; }
    bool Clamps() const { return GetLimitMode() != 0; }
    void SetScreenSelection(int state);
    // The direction code (1..8) of harmonic ticks on the screen.
    int TickDirection() const;
    int TickLength(int harmonic) const;
    bool Drawable() const;
    void DrawShape(CGdiDC& dc, const RECT& rect, COLORREF color, bool xorPen) const;
    // Invalidate, change, rebuild, invalidate.
    template <class F> void Repainting(F&& change);
    void AfterViewChange(int axes, bool viewChanged);

    mutable double m_x = 0;
    mutable double m_y = 0;
    CDataSet* m_dataSet = nullptr;
    int m_selection = kCursorUnselected;
    int m_harmonic = 1;
    int m_markerSide = 0;
    int m_crossWidth = 40;
    int m_crossHeight = 40;
    int m_shortTick = 100;
    int m_longTick = 150;
    int m_harmonicCount = 100;
    CGdiRegion m_region;
    bool m_inside = true;
    int m_markerSize = 7;
    mutable int m_reportedStyle = -1;
};

// The pixels a shape covers inside clip when every part is drawn once: lines without their
// end pixel, filled triangles with their legs, the outline of the box or circle.
QRegion CursorShapePixels(const SCursorShape& shape, const RECT& clip);

// The marker size of a virtual screen height: 5 up to 800 pixels, 6 up to 1024, else 7.
int CursorMarkerSize(int virtualScreenHeight);

} // namespace qor
