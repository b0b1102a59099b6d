// Drawing helpers shared by the graph, its panes, its data sets and the display dialogs: long
// polylines, mirroring and rotating rectangles for the graph's orientation, mapping value
// arrays to pixels, index searches in sorted arrays, colour helpers, keyboard-state tests and
// the splitting of texts into lines. None keeps state between calls.
#pragma once

#include <Qt>
#include <string>
#include <vector>

#include "base/drawing/GdiTypes.h"

namespace qor {

class CGdiDC;

// Longest run handed to one Polyline call (a run that would leave one point takes it too).
inline constexpr int kPolylineRun = 1000;

// n = 1: one pixel in the brush colour; n ≥ 2: the polyline, in runs that share their joining
// point. Points that follow each other in one pixel column are first reduced to the column's
// entry, lowest, highest and exit points, which covers the same pixels.
void DrawPolyline(CGdiDC& dc, const POINT* points, int n);
// The same for points given as separate column and row arrays (as MapValuesToPixelsX and
// MapValuesToPixelsY make them).
void DrawPolyline(CGdiDC& dc, const int* xs, const int* ys, int n);
// The column reduction of DrawPolyline into out (for callers that keep the reduced points).
void CollapseColumns(const POINT* points, int n, std::vector<POINT>& out);

bool MirrorValueRect(double& x1, double& x2, double& y1, double& y2, double xa, double xb, double ya,
    double yb, bool mirrorX, bool mirrorY);
bool MirrorPixelRect(RECT& rect, int fl, int ft, int fr, int fb, bool mirrorX, bool mirrorY);
// Each edge mapped proportionally from one rectangle onto another, rounded with floor(x + 0.5).
RECT& MapRect(RECT& out, const RECT& rect, const RECT& from, const RECT& to);
// World transform of the graph's orientation; for 90 and 270 degrees the rectangle's axes are
// exchanged.
bool SetRotationTransform(int angle, RECT& rect, CGdiDC& dc);
bool RotateValueRect(
    double& x1, double& x2, double& y1, double& y2, double xa, double xb, double ya, double yb, int angle);
bool RotatePixelRect(RECT& rect, int left, int top, int right, int bottom, int angle);

// Pixel columns (rows) of n values for the interval [minimum, maximum] in the rectangle,
// rounded to nearest with halves to even; an interval of no width maps to the first column
// (bottom row); results beyond the integer range saturate.
void MapValuesToPixelsX(
    const double* values, int* out, int n, double minimum, double maximum, const RECT& rect);
void MapValuesToPixelsY(
    const double* values, int* out, int n, double minimum, double maximum, const RECT& rect);

// Searches in an ascending array of n ≥ 1 values: 0 when x ≤ values[0], n − 1 when
// x ≥ values[n − 1], otherwise by bisection.
int FindCeilIndex(const double* values, int n, double x);
int FindFloorIndex(const double* values, int n, double x);
// Of the two neighbours, the nearer; a tie takes the upper one.
int FindNearestIndex(const double* values, int n, double x);

void GetDecimals(double x, double& a, int& decimals);
COLORREF InvertColor(COLORREF color);
COLORREF ShadeColor(COLORREF color, int amount);

// Keyboard tests over virtual-key codes. Qt reports the state of the modifier keys only; the
// modifiers default to the application's current ones.
Qt::KeyboardModifiers CurrentKeyboardModifiers();
bool IsNavigationKey(int key);
bool IsKeyDown(int key, Qt::KeyboardModifiers modifiers = CurrentKeyboardModifiers());
bool IsFunctionKey(int key);
bool IsLockKey(int key);
bool IsPlainCharacterKey(int key, Qt::KeyboardModifiers modifiers = CurrentKeyboardModifiers());
bool IsShiftDown(Qt::KeyboardModifiers modifiers = CurrentKeyboardModifiers());

// A text split into lines at a separator ("\n" unless changed).
class CTextLines {
public:
    // True when the number of lines changed.
    bool Split(const std::wstring& text);
    int GetCount() const { return static_cast<int>(m_lines.size()); }
    // Line i, with i limited to 0 … count − 1.
    std::wstring GetLine(int i) const;
    void SetSeparator(std::wstring separator) { m_separator = std::move(separator); }
    const std::wstring& GetText() const { return m_text; }

private:
    std::wstring m_text;
    std::vector<std::wstring> m_lines;
    std::wstring m_separator = L"\n";
};

} // namespace qor
