// The cursor classes of graph panes as the pane sees them, and the one factory that makes
// them and the data sets and functions of graphs (CGraphDataFactory is the program's). Until
// a factory is installed a pane has no cursor pair and no play cursor (never stand-ins) and a
// graph makes no function.
#pragma once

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

// A pane cursor (also the play cursor). Its data position comes from the bound function
// when there is one; the pane maps it to pixels by the cursor's visible intervals.
class CCursor : public CGraphObject, public CCoordinateObject {
public:
    using CCoordinateObject::CCoordinateObject;
    // The bound function, or null.
    virtual CFunction* GetFunction() const = 0;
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
    // Pixel column and row of the data position in a rectangle, limited to the rectangle.
    int GetScreenX(const RECT& rect) const { return ScreenXOf(GetX(), rect); }
    int GetScreenY(const RECT& rect) const { return ScreenYOf(GetY(), rect); }
    // The same for any data position, by the cursor's visible intervals.
    int ScreenXOf(double x, const RECT& rect) const;
    int ScreenYOf(double y, const RECT& rect) const;

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    COLORREF GetScreenColor() const { return m_screenColor; }
    COLORREF GetPrintColor() const { return m_printColor; }
    void SetColors(COLORREF screen, COLORREF print)
    {
        m_screenColor = screen;
        m_printColor = print;
    }
    int GetStyle() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    unsigned char GetFlags() const { return m_flags; }
    void SetFlags(unsigned char flags) { m_flags = flags; }

private:
    int m_index = -1;
    COLORREF m_screenColor = 0;
    COLORREF m_printColor = 0;
    int m_style = 0;
    int m_alignment = 0;
    unsigned char m_flags = 0;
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
    // Binds both cursors to an indexed data set (its values are read through the function of
    // the same name); Unbind leaves them free.
    virtual void Bind(CDataSet& dataSet) = 0;
    virtual void Unbind() = 0;
    // Moves cursor n (1 or 2) to the pixel point inside the client rectangle of the context's
    // window; whether it moved.
    virtual bool PlaceCursor(int n, CGdiDC& dc, int x, int y, int flag) = 0;
    // Moves cursor n to the data position.
    virtual bool SetCursorPosition(int n, CGdiDC& dc, double x, double y) = 0;
    // Moves the selected cursor to the pixel point, or by (x, y) pixels when relative.
    virtual bool MoveActiveCursor(CGdiDC& dc, int x, int y, bool relative) = 0;
    // Steps the selected, bound cursor by n data points of its function.
    virtual bool StepActiveCursor(CGdiDC& dc, int n, int flag) = 0;

    // The point lies on a switched-on cursor; never for kind 6 or kinds above 10.
    bool HitTest(const RECT& client, int x, int y) const;
    // Selects the switched-on cursor whose grip lies under the point (cursor 1 first); a
    // selected cursor not under the point is deselected.
    void SelectGripAt(const RECT& client, int x, int y);
    // Selects cursor n (1 or 2) and deselects the other, unless n is already selected.
    void SelectCursor(int n);
    // Places cursor 1 (mask bit 1), cursor 2 (bit 2) or both at the data values of a pixel
    // point, converted with cursor 1's visible intervals.
    bool PlaceByModifier(CGdiDC& dc, int mask, const RECT& client, POINT point);

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    int GetPairMode() const { return m_mode; }
    void SetPairMode(int mode) { m_mode = mode; }
    int GetOption() const { return m_option; }
    void SetOption(int option) { m_option = option; }
    int GetFlag() const { return m_flag; }
    void SetFlag(int flag) { m_flag = flag; }
    // The pending event code (0: none) with its two values, then no event pending.
    int ReadEvent(double& value1, double& value2);

protected:
    void SetPendingEvent(int code, double value1, double value2);

private:
    bool KindHasCursors() const { return m_kind >= 0 && m_kind <= 10 && m_kind != 6; }

    int m_kind = 0;
    int m_mode = 0;
    int m_option = 0;
    int m_flag = 0;
    int m_eventCode = 0;
    double m_eventValue1 = 0;
    double m_eventValue2 = 0;
};

// The colour tables of a spectrogram: screen and print colours of equal count, spread over a
// value range.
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
    // The palette holds colours; the spectrogram draws with them.
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }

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
