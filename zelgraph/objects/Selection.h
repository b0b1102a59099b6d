// CSelection: a named polygon that a user draws in a pane or a script sets, kept at once in
// data values, in pane pixels and as a region of the pane; drawn as a one-pixel frame with
// centred text, and as a translucent fill through a pixel buffer. The pane creates selections,
// feeds them mouse input and reports their events. Used on the display's thread.
#pragma once

#include <QImage>
#include <string>

#include "zelgraph/draw/GdiRegion.h"
#include "zelgraph/objects/MarkingObject.h"

namespace qor {

class CSelection : public CMarkingObject {
public:
    CSelection(CGraphObjectOwner* owner, const SSPSelectionSettings& settings);
    ~CSelection() override;

    // Coordinate changes move the pixel outline with them.
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    std::wstring GetName() const { return m_name; }
    // An empty name is ignored.
    void SetName(const std::wstring& name);
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    std::wstring GetText() const { return m_text; }
    void SetText(const std::wstring& text);
    // Data values to pixels and region; a polygon that makes no region is reported to the user
    // and leaves the selection without one.
    void SetScreenSelection(const SWorldSelection& world);
    // Pixels to region and data values; false, with region and data values unchanged, when
    // the points make no region.
    bool SetScreenSelection(const SScreenSelection& screen);
    void SetWorldSelection(const SWorldSelection& world);
    void ComputeWorldSelection(SWorldSelection& out) const;
    // The region's bounding box in values (right and bottom are the exclusive edges).
    bool GetBoundingBox(double& x1, double& y1, double& x2, double& y2) const;
    void SetColor(COLORREF color) { m_selColor = color; }
    COLORREF GetColor() const { return m_selColor; }
    void SetActiveColor(COLORREF color) { m_activeColor = color; }
    COLORREF GetActiveColor() const { return m_activeColor; }
    // Visible in pane number p when bit p − 1 of the mask is set.
    void SetPaneMask(int mask);
    int GetPaneMask() const { return m_paneMask; }
    // Clamped to 0..100.
    void SetTransparency(int percent);
    int GetTransparency() const { return m_transparency; }
    void DrawOutline(CGdiDC& dc);
    bool InvalidateSelection();
    bool HitTest(int x, int y) const;
    bool HitTestRect(const RECT& rect) const;
    void SetOriginPane(int pane) { m_originPane = pane; }
    int GetOriginPane() const { return m_originPane; }
    // The fill colour premultiplied by the alpha of the transparency (0xAARRGGBB).
    std::uint32_t GetFillPixel() const;
    // Writes the fill into a premultiplied ARGB32 image whose origin is the pane's origin,
    // inside the clip rectangle; pixels outside the region are left alone.
    void FillPixels(QImage& buffer, const RECT& clip) const;
    COLORREF GetCurrentColor() const { return m_active ? m_activeColor : m_selColor; }
    // Moves the outline by pixels, kept inside the pane; false when nothing moves.
    bool Move(int dx, int dy);

    const SScreenSelection& GetScreenPolygon() const { return m_screen; }
    const SWorldSelection& GetWorldPolygon() const { return m_world; }
    const CGdiRegion& GetRegion() const { return m_region; }

    int Draw(CGdiDC& dc, const RECT& rect) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    void OnRectChanged(const RECT& rect) override;
    void ApplySettings(SSPSettings& settings) override;
    bool GetSettings(SSPSettings& settings) const override;

private:
    POINT ToPixel(double x, double y) const;
    void ToValues(POINT p, double& x, double& y) const;
    void DrawText(CGdiDC& dc);

    std::wstring m_name;
    bool m_active = false;
    std::wstring m_text;
    SWorldSelection m_world;
    COLORREF m_selColor = 0;
    COLORREF m_activeColor = 0;
    int m_paneMask = 0;
    int m_transparency = 0;
    int m_originPane = 0;
    SScreenSelection m_screen;
    CGdiRegion m_region;
    RECT m_paneRect {};
    COLORREF m_textColor = 0;
};

} // namespace qor
