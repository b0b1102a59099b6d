// Cursor doubles after the cursor contract: a vertical line cursor at a data position and a
// pair of two such cursors that moves them to data positions.
#pragma once

#include <array>
#include <cmath>

#include "zelgraph/objects/GraphClasses.h"

namespace qor::test {

// A vertical cursor line at a fixed data position; its grip is the line itself.
class LineCursor : public CCursor {
public:
    LineCursor(double dataX, double dataY)
        : CCursor(true)
        , x(dataX)
        , y(dataY)
    {
    }
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    CDataSet* GetDataSet() const override { return nullptr; }
    bool IsSelected() const override { return selected; }
    void Select() override { selected = true; }
    void Deselect() override { selected = false; }
    void EndGrip() override { }
    bool SelectAt(const RECT& client, int column, int) override
    {
        if (std::abs(column - GetScreenX(client)) > 4)
            return false;
        selected = true;
        return true;
    }
    bool HitTest(const RECT& client, int px, int) const override { return px == GetScreenX(client); }
    double GetX() const override { return x; }
    double GetY() const override { return y; }
    void MoveTo(double nx, double ny) override
    {
        x = nx;
        y = ny;
    }
    double x;
    double y;
    bool selected = false;
};

class TwoLinePair : public CCursorPair {
public:
    TwoLinePair()
        : CCursorPair(true)
    {
    }
    int OnDraw(CGdiDC&, const RECT&, int) override { return 0; }
    CCursor* GetCursor(int n) const override
    {
        return n == 1 ? const_cast<LineCursor*>(&first) : n == 2 ? const_cast<LineCursor*>(&second) : nullptr;
    }
    void SetCursorsEnabled(bool on1, bool on2) override { on = { on1, on2 }; }
    bool IsCursorEnabled(int n) const override { return on[n == 1 ? 0 : 1]; }
    void Reset() override { }
    void Bind(CDataSet&) override { }
    void Unbind() override { }
    bool PlaceCursor(int, CGdiDC&, int, int, int) override { return false; }
    bool SetCursorPosition(int n, CGdiDC&, double x, double y) override
    {
        if (CCursor* cursor = GetCursor(n)) {
            cursor->MoveTo(x, y);
            return true;
        }
        return false;
    }
    bool MoveActiveCursor(CGdiDC&, int, int, bool) override { return false; }
    bool StepActiveCursor(CGdiDC&, int, int) override { return false; }
    void Post(int code, double a, double b) { SetPendingEvent(code, a, b); }
    LineCursor first { 20, 0 };
    LineCursor second { 80, 0 };
    std::array<bool, 2> on { true, true };
};

// Makes line-cursor pairs and line play cursors for every pane.
class LineCursorFactory : public CGraphClassFactory {
public:
    std::unique_ptr<CCursorPair> CreateCursorPair() override { return std::make_unique<TwoLinePair>(); }
    std::unique_ptr<CCursor> CreatePlayCursor() override { return std::make_unique<LineCursor>(0, 0); }
};

} // namespace qor::test
