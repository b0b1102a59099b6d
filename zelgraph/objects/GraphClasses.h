// The cursor classes of graph panes as the pane sees them, and the one factory that makes
// them and the data sets and functions of graphs (CGraphDataFactory is the program's). Until
// a factory is installed a pane has no cursor pair and no play cursor (never stand-ins) and a
// graph makes no function.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelgraph/data/DataSet.h"
#include "zelgraph/functions/Function.h"
#include "zelgraph/objects/Coordinate.h"
#include "zelgraph/objects/GraphObject.h"

namespace qor {

class CSPIn;
struct SSPGraphSettings;

// A pane cursor (also the play cursor). Its data position comes from the coupled data set
// when there is one; the pane maps it to pixels by the cursor's visible intervals, turned by
// the orientation and mirrored by the mirroring bits like everything else in the pane.
class CCursor : public CGraphObject, public CCoordinateObject {
public:
    using CCoordinateObject::CCoordinateObject;
    // The coupled data set, or null.
    virtual CDataSet* GetDataSet() const = 0;
    virtual bool IsSelected() const = 0;
    virtual void Select() = 0;
    virtual void Deselect() = 0;
    // Back from a grip to the plain selected state (button released).
    virtual void EndGrip() = 0;
    // Selects by the grip nearest to the point (within 4 pixels); false when none is near.
    virtual bool SelectAt(const RECT& client, int column, int row) = 0;
    // The point lies on the cursor's line or grip.
    virtual bool HitTest(const RECT& client, int x, int y) const = 0;
    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    const std::wstring& GetXUnit() const { return m_xUnit; }
    const std::wstring& GetYUnit() const { return m_yUnit; }
    void SetUnits(std::wstring xUnit, std::wstring yUnit)
    {
        m_xUnit = std::move(xUnit);
        m_yUnit = std::move(yUnit);
    }
    // Moves to the data position (x, y).
    virtual void MoveTo(double x, double y) = 0;
    // The coupled data changed: the cursor is painted again where it is.
    virtual void Refresh() { Invalidate(false); }

    // World to screen over the orientation and the mirroring: the column (row) of the data
    // position (x, y) in a rectangle. Not limited to the rectangle. An axis whose limits are
    // equal maps to the rectangle's first column or bottom row (before turning and mirroring).
    int WorldToScreenX(double x, double y, const RECT& rect) const;
    int WorldToScreenY(double x, double y, const RECT& rect) const;
    // Screen to world, the exact inverse, limited to the visible intervals.
    double ScreenToWorldX(int px, int py, const RECT& rect) const;
    double ScreenToWorldY(int px, int py, const RECT& rect) const;
    // Pixel column and row of the cursor's position, limited to the rectangle.
    int GetScreenX(const RECT& rect) const;
    int GetScreenY(const RECT& rect) const;
    // x forward and y upward, neither turned nor mirrored, limited to the rectangle.
    int GetClampedScreenX(const RECT& rect) const;
    int GetClampedScreenY(const RECT& rect) const;

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    // Screen colours while not selected and while selected; print colours likewise.
    virtual void SetColors(COLORREF normal, COLORREF selected)
    {
        m_normalColor = normal;
        m_selectedColor = selected;
    }
    virtual void SetPrintColors(COLORREF normal, COLORREF selected)
    {
        m_printNormalColor = normal;
        m_printSelectedColor = selected;
    }
    COLORREF GetNormalColor() const { return m_normalColor; }
    COLORREF GetSelectedColor() const { return m_selectedColor; }
    COLORREF GetPrintNormalColor() const { return m_printNormalColor; }
    COLORREF GetPrintSelectedColor() const { return m_printSelectedColor; }
    // The shape 0..11 (vertical line, horizontal line, lines with ticks, cross, cross-hair,
    // harmonic combs, cross in a circle or a square).
    int GetStyle() const { return m_style; }
    virtual void SetStyle(int style) { m_style = style; }
    // 0 free, 1 kept in the range, 2 kept in the view (other values as 1).
    int GetLimitMode() const { return m_limitMode; }
    virtual void SetLimitMode(int mode) { m_limitMode = mode; }
    // Screen drawing inverts the pixels under the cursor (so drawing twice removes it).
    bool IsXorDrawing() const { return m_xorDrawing; }
    virtual void SetXorDrawing(bool on) { m_xorDrawing = on; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment) { m_alignment = alignment; }

private:
    int m_index = -1;
    COLORREF m_normalColor = 0;
    COLORREF m_selectedColor = 0;
    COLORREF m_printNormalColor = 0;
    COLORREF m_printSelectedColor = 0;
    int m_style = 0;
    int m_limitMode = 1;
    bool m_xorDrawing = true;
    int m_alignment = 0;
    std::wstring m_xUnit;
    std::wstring m_yUnit;
};

// The two cursors of a pane with their on/off switches and a kind 0..10 that also selects
// the pane's read-out format.
class CCursorPair : public CGraphObject, public CCoordinateObject {
public:
    using CCoordinateObject::CCoordinateObject;
    // Cursor 1 or 2, or null (other numbers, or a pair without cursors).
    virtual CCursor* GetCursor(int n) const = 0;
    // A cursor switched off is deselected and hidden, one switched on shown.
    virtual void SetCursorsEnabled(bool on1, bool on2) = 0;
    virtual bool IsCursorEnabled(int n) const = 0;
    // Cursor 1 when switched on and selected, else cursor 2 when so, else null.
    CCursor* GetActiveCursor() const;
    // 1 when cursor 1 is selected, else 2 when cursor 2 is, else 0 (switches not consulted).
    int GetSelectedIndex() const;
    // Back to the class's default state.
    virtual void Reset() = 0;
    // Couples both cursors to an indexed data set (each moves to the data point nearest to
    // where it stood); Unbind leaves them free.
    virtual void Bind(CDataSet& dataSet) = 0;
    virtual void Unbind() = 0;
    // Moves cursor n (1 or 2) to the pixel point inside the client rectangle of the context's
    // window; whether it moved.
    virtual bool PlaceCursor(int n, CGdiDC& dc, int x, int y, int flag) = 0;
    // Moves cursor n to the data position.
    virtual bool SetCursorPosition(int n, CGdiDC& dc, double x, double y) = 0;
    // Moves the selected cursor to the pixel point, or by (x, y) pixels when relative.
    virtual bool MoveActiveCursor(CGdiDC& dc, int x, int y, bool relative) = 0;
    // Steps the selected, coupled cursor by n data points (flag 0), or to data point n.
    virtual bool StepActiveCursor(CGdiDC& dc, int n, int flag) = 0;

    // The point lies on a switched-on cursor; never for kind 6 or kinds above 10.
    bool HitTest(const RECT& client, int x, int y) const;
    // Selects the switched-on cursor whose grip lies under the point (cursor 1 first); a
    // selected cursor not under the point is deselected.
    virtual void SelectGripAt(const RECT& client, int x, int y);
    // Selects cursor n (1 or 2) and deselects the other, unless n is already selected.
    void SelectCursor(int n);
    // A click with Ctrl (mask 1), Shift (2) or both (3): stores it (StoreClick) and places
    // cursor 1 (mask bit 1), cursor 2 (bit 2) or both at its data values.
    bool PlaceByModifier(CGdiDC& dc, int mask, const RECT& client, POINT point);
    // Stores a click code with the data values of a pixel point, converted with cursor 1's
    // visible intervals (neither turned nor mirrored, not rounded).
    void StoreClick(int code, const RECT& client, POINT point);

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    int GetPairMode() const { return m_mode; }
    // The cursor mode 0..10, which is also the kind.
    virtual void SetPairMode(int mode)
    {
        m_mode = mode;
        m_kind = mode;
    }
    // The two cursors joined by a line (modes other than 2, 3, 6, 7 and 8).
    bool IsConnected() const { return m_connected; }
    virtual void SetConnected(bool on) { m_connected = on; }
    bool IsXorDrawing() const { return m_xorDrawing; }
    virtual void SetXorDrawing(bool on) { m_xorDrawing = on; }
    // Both cursors' limit mode (see CCursor::SetLimitMode).
    virtual void SetLimitMode(int mode);
    // The pending click code (0: none) with its two values, then no click pending.
    int ReadEvent(double& value1, double& value2);
    int TakeClick(double& x, double& y) { return ReadEvent(x, y); }

protected:
    void SetPendingEvent(int code, double value1, double value2);
    // The pending values, the click kept pending.
    void ReadEventValues(double& value1, double& value2) const
    {
        value1 = m_eventValue1;
        value2 = m_eventValue2;
    }

private:
    bool KindHasCursors() const { return m_kind >= 0 && m_kind <= 10 && m_kind != 6; }

    int m_kind = 0;
    int m_mode = 0;
    bool m_connected = false;
    bool m_xorDrawing = true;
    int m_eventCode = 0;
    double m_eventValue1 = 0;
    double m_eventValue2 = 0;
};

// The colour tables of a spectrogram: screen and print colours of equal count, spread over a
// value range.
// The default palette of spectrograms: 16 screen colours from black to pale green, and greys
// for printing (low values white), over -150 … 0.
inline constexpr COLORREF kDefaultPaletteScreen[16]
    = { 0x000000, 0x122424, 0x242424, 0x302424, 0x3C2424, 0x482420, 0x581C24, 0x7C3420, 0x80500C, 0x846C00,
          0x6C7C1C, 0x649438, 0x50A83C, 0x60C864, 0x74D890, 0xB4FCE0 };
inline constexpr COLORREF kDefaultPalettePrint[16]
    = { 0xFFFFFF, 0xF0F0F0, 0xE2E2E2, 0xC0C0C0, 0xB2B2B2, 0xA9A9A9, 0x8F8F8F, 0x808080, 0x707070, 0x686868,
          0x585858, 0x4C4C4C, 0x393939, 0x272727, 0x151515, 0x000000 };
inline constexpr double kDefaultPaletteMin = -150.0;
inline constexpr double kDefaultPaletteMax = 0.0;

class CSpecPalette : public CGraphObject {
public:
    CSpecPalette(const COLORREF* screen, const COLORREF* print, int count, double minimum, double maximum,
        unsigned flags);
    // Replaces both tables by count entries each (a negative count empties them).
    void SetColors(const COLORREF* screen, const COLORREF* print, int count);
    void SetValueRange(double minimum, double maximum);
    int GetCount() const { return static_cast<int>(m_screen.size()); }
    const std::vector<COLORREF>& GetScreenColors() const { return m_screen; }
    const std::vector<COLORREF>& GetPrintColors() const { return m_print; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    unsigned GetFlags() const { return m_flags; }
    void SetFlags(unsigned flags);
    // Colour indices of count values: clamp(trunc((v − min) · n ÷ (max − min)), 0, n − 1);
    // values at or below the minimum (the empty value too) and NaN get colour 0. An empty
    // value range puts everything above it at the top colour.
    void MapValues(const double* values, std::uint8_t* indices, int count) const;
    // The colours as an 8-bit image's colour table: kColorModeScreen the screen colours,
    // any other mode the print colours.
    std::vector<unsigned> GetColorTable(int colorMode) const;
    // The legend: n bands over the rectangle, the highest colour at the top unless exactly
    // one of the two flag bits is set, framed and parted by black lines. Mode 0 screen
    // colours, 1 print colours; other modes draw nothing.
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;

private:
    std::vector<COLORREF> m_screen;
    std::vector<COLORREF> m_print;
    double m_min = 0;
    double m_max = 0;
    unsigned m_flags = 0;
};

class CGraphClassFactory {
public:
    virtual ~CGraphClassFactory() = default;
    virtual std::unique_ptr<CCursorPair> CreateCursorPair() = 0;
    virtual std::unique_ptr<CCursor> CreatePlayCursor() = 0;
    // The data set and the function of a function type (0 x/y … 5 waterfall); null when the
    // type's classes are not there.
    virtual std::unique_ptr<CDataSet> CreateDataSet(
        int /*type*/, const std::wstring& /*name*/, CSPIn* /*first*/, CSPIn* /*second*/, bool /*zoomable*/)
    {
        return nullptr;
    }
    virtual std::unique_ptr<CFunction> CreateFunction(int /*type*/, const std::wstring& /*name*/,
        CDataSet& /*dataSet*/, const SSPGraphSettings& /*settings*/, bool /*zoomable*/)
    {
        return nullptr;
    }

    // The installed factory, or null.
    static CGraphClassFactory* Instance();
    // Installs one (null removes it) and returns the previous; the caller keeps ownership.
    static CGraphClassFactory* Install(CGraphClassFactory* factory);
};

} // namespace qor
