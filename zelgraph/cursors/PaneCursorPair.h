// CPaneCursorPair: the two measuring cursors of a pane. The cursor mode 0..10 chooses both
// cursors' shapes; the pair switches them on and off, may join them with a line, hands range,
// view, orientation and owner changes to both, decides which cursor a press or a key acts on
// and draws coinciding cursors once. Used on the display's thread.
#pragma once

#include <memory>

#include "zelgraph/cursors/PaneCursor.h"

namespace qor {

class CPaneCursorPair : public CCursorPair {
public:
    CPaneCursorPair(double xMin, double xMax, double yMin, double yMax, double x1, double y1, double x2,
        double y2, int mode, COLORREF normal, COLORREF selected, COLORREF printNormal, COLORREF printSelected,
        bool viewEnabled);

    // CCursorPair.
    CCursor* GetCursor(int n) const override;
    void SetCursorsEnabled(bool on1, bool on2) override;
    bool IsCursorEnabled(int n) const override;
    // Forgets a pending click.
    void Reset() override;
    void Bind(CDataSet& dataSet) override { SetDataSet(&dataSet); }
    void Unbind() override { SetDataSet(nullptr); }
    bool PlaceCursor(int n, CGdiDC& dc, int x, int y, int flag) override;
    bool SetCursorPosition(int n, CGdiDC& dc, double x, double y) override;
    bool MoveActiveCursor(CGdiDC& dc, int x, int y, bool relative) override;
    bool StepActiveCursor(CGdiDC& dc, int n, int flag) override;
    void SelectGripAt(const RECT& client, int x, int y) override;
    void SetPairMode(int mode) override;
    void SetConnected(bool on) override;
    void SetXorDrawing(bool on) override;

    // CGraphObject.
    void SetVisible(int visible) override;
    int Draw(CGdiDC& dc, const RECT& rect) override;
    int OnDraw(CGdiDC& dc, const RECT& rect, int colorMode) override;
    bool SetOrientation(int degrees) override;
    bool SetMirroring(unsigned bits) override;
    void OnRectChanged(const RECT& rect) override;
    void SetOwner(CGraphObjectOwner* owner) override;

    // CCoordinateObject, carried to both cursors.
    int SetMode(int mode) override;
    void SetRange(int axes, double minimum, double maximum) override;
    void SetView(int axes, double viewMin, double viewMax, double rangeMin, double rangeMax) override;
    void SetViewOnly(int axes, double viewMin, double viewMax) override;

    CPaneCursor& First() const { return *m_cursors[0]; }
    CPaneCursor& Second() const { return *m_cursors[1]; }
    // The shapes of the cursors of a mode (cursor 1, cursor 2).
    static void StylesOfMode(int mode, int& style1, int& style2);

    bool MoveSelectedToPixel(const RECT& rect, int px, int py, bool relative);
    bool StepSelectedIndex(const RECT& rect, int n, bool relative);
    bool MoveCursorToPixel(int n, const RECT& rect, int px, int py, bool relative);
    bool MoveCursorToWorld(int n, const RECT& rect, double x, double y);
    // Couples both cursors (null: frees them); whether either moved.
    bool SetDataSet(CDataSet* dataSet);
    // Repaints both cursors and the connecting line.
    void InvalidatePair(bool erase);
    void InvalidateConnection();

private:
    CPaneCursor* Selected() const;
    RECT OwnerRect() const;
    void DrawConnection(CGdiDC& dc, const RECT& rect, COLORREF color, bool xorPen) const;
    bool ConnectionShown() const;

    std::unique_ptr<CPaneCursor> m_cursors[2];
    bool m_enabled[2] { false, false };
};

} // namespace qor
