/*
 * Thins and draws long polylines on a CGdiDC, carries rectangles from one orientation to another,
 * turns values into pixel positions, and answers small questions about sorted arrays, colours,
 * keys and text. Both polyline functions thin their points in CollapseColumnsOf and pass them to
 * DrawReduced, which hands them to the device in overlapping runs. The two value mappings each
 * work out a scale and a whole-number offset and share the loop in MapValues. SetRotationTransform
 * changes the device context it is given, and CTextLines keeps the lines of its last Split.
 */
#include "zelgraph/draw/DrawSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "base/text/KeyNames.h"
#include "zelgraph/draw/GdiDC.h"

namespace qor {

// ---- polylines -----------------------------------------------------------------------------

namespace {

// The column reduction over any pair of coordinate sources.
template <class X, class Y> void CollapseColumnsOf(X x, Y y, int n, std::vector<POINT>& out)
{
    out.clear();
    if (n < 1)
        return;
    // Drops a point equal to the one just stored, so a column that runs from its lowest to its
    // highest row leaves two points, not four.
    auto push = [&out](int px, int py) {
        if (out.empty() || out.back().x != px || out.back().y != py)
            out.push_back(POINT { px, py });
    };
    int i = 0;
    while (i < n) {
        const int column = x(i);
        const int entry = y(i);
        int low = entry;
        int high = entry;
        int j = i + 1;
        for (; j < n && x(j) == column; ++j) {
            const int v = y(j);
            low = v < low ? v : low;
            high = v > high ? v : high;
        }
        // Within one column the path covers exactly the rows from its lowest to its highest
        // point; entry and exit keep the joins to the neighbouring columns.
        push(column, entry);
        if (j - 1 > i) {
            // Visit the nearer end first, so that the least is drawn twice.
            const int exit = y(j - 1);
            // 64 bits, because the distance between two int rows can exceed the int range. Rows 5,
            // 2, 9, 4 give lowFirst 3 + 5 = 8 and highFirst 4 + 2 = 6, so the column is stored as
            // 5, 9, 2, 4.
            const long long lowFirst
                = (static_cast<long long>(entry) - low) + (static_cast<long long>(high) - exit);
            const long long highFirst
                = (static_cast<long long>(high) - entry) + (static_cast<long long>(exit) - low);
            push(column, lowFirst <= highFirst ? low : high);
            push(column, lowFirst <= highFirst ? high : low);
            push(column, exit);
        }
        i = j;
    }
}

void DrawReduced(CGdiDC& dc, const std::vector<POINT>& reduced)
{
    const int count = static_cast<int>(reduced.size());
    int start = 0;
    while (start < count - 1) {
        // 2500 points go out as 0–999, 999–1998 and 1998–2499. With 1001 points the first run
        // would leave a single segment over, so it takes point 1000 as well.
        int end = std::min(start + kPolylineRun - 1, count - 1);
        if (count - 1 - end == 1)
            ++end;
        // Runs share their joining point so that no segment is left out between them; a run
        // the device refuses is skipped.
        dc.Polyline(reduced.data() + start, end - start + 1);
        start = end;
    }
}

} // namespace

void CollapseColumns(const POINT* points, int n, std::vector<POINT>& out)
{
    if (!points) {
        out.clear();
        return;
    }
    CollapseColumnsOf(
        [points](int i) { return points[i].x; }, [points](int i) { return points[i].y; }, n, out);
}

void DrawPolyline(CGdiDC& dc, const POINT* points, int n)
{
    if (!points || n < 1)
        return;
    if (n == 1) {
        dc.SetPixel(points[0].x, points[0].y, dc.GetBrushColor());
        return;
    }
    std::vector<POINT> reduced;
    CollapseColumns(points, n, reduced);
    DrawReduced(dc, reduced);
}

void DrawPolyline(CGdiDC& dc, const int* xs, const int* ys, int n)
{
    if (!xs || !ys || n < 1)
        return;
    if (n == 1) {
        dc.SetPixel(xs[0], ys[0], dc.GetBrushColor());
        return;
    }
    std::vector<POINT> reduced;
    CollapseColumnsOf([xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; }, n, reduced);
    DrawReduced(dc, reduced);
}

// ---- rectangles ----------------------------------------------------------------------------

bool MirrorValueRect(double& x1, double& x2, double& y1, double& y2, double xa, double xb, double ya,
    double yb, bool mirrorX, bool mirrorY)
{
    // The edges trade places as they are reflected, so x1 and x2 keep their order: 2 to 5 within 0
    // to 10 becomes 5 to 8.
    if (mirrorX) {
        const double old1 = x1;
        x1 = xa + xb - x2;
        x2 = xa + xb - old1;
    }
    if (mirrorY) {
        const double old1 = y1;
        y1 = ya + yb - y2;
        y2 = ya + yb - old1;
    }
    return true;
}

bool MirrorPixelRect(RECT& rect, int fl, int ft, int fr, int fb, bool mirrorX, bool mirrorY)
{
    if (mirrorX) {
        const int oldLeft = rect.left;
        rect.left = fl + fr - rect.right;
        rect.right = fl + fr - oldLeft;
    }
    if (mirrorY) {
        const int oldTop = rect.top;
        rect.top = ft + fb - rect.bottom;
        rect.bottom = ft + fb - oldTop;
    }
    return true;
}

namespace {
int MapEdge(int e, int fromLow, int fromHigh, int toLow, int toHigh)
{
    // A source without width has no proportion to keep, and dividing by it must be avoided.
    if (fromHigh == fromLow)
        return toLow;
    // Edge 5 of 0 to 10 mapped onto 0 to 5 gives 2.5 and rounds to 3. The clamp to ±2^30 keeps the
    // cast defined for edges far outside the source.
    const double p
        = std::floor(static_cast<double>(e - fromLow) / (fromHigh - fromLow) * (toHigh - toLow) + 0.5);
    return static_cast<int>(std::clamp(p, -1073741824.0, 1073741824.0)) + toLow;
}

// Angles count as 0 unless a multiple of 90; 360 is taken from angles of 271 and more.
int NormalizedAngle(int angle)
{
    if (angle % 90 != 0)
        return 0;
    return angle >= 271 ? angle - 360 : angle;
}
} // namespace

RECT& MapRect(RECT& out, const RECT& rect, const RECT& from, const RECT& to)
{
    // Copied first so that out may be the same object as rect; from and to are read while out is
    // written and must be other objects.
    const RECT r = rect;
    out.left = MapEdge(r.left, from.left, from.right, to.left, to.right);
    out.right = MapEdge(r.right, from.left, from.right, to.left, to.right);
    out.top = MapEdge(r.top, from.top, from.bottom, to.top, to.bottom);
    out.bottom = MapEdge(r.bottom, from.top, from.bottom, to.top, to.bottom);
    return out;
}

bool SetRotationTransform(int angle, RECT& rect, CGdiDC& dc)
{
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    const SIZE vp = dc.GetViewportExt();
    const SIZE win = dc.GetWindowExt();
    // Device units per logical unit, needed because the shift that follows the rotation is made in
    // the viewport. The window extents must not be 0.
    const double sx = static_cast<double>(vp.cx) / win.cx;
    const double sy = static_cast<double>(vp.cy) / win.cy;
    XFORM x {};
    double dx = 0;
    double dy = 0;
    switch (angle) {
    case 90:
        // x' = y and y' = −x; the shift by top + bottom brings the negative rows back. At scale 1
        // with top 10 and bottom 50, x = 10 goes to −10 + 60 = 50.
        x = { 0, -1, 1, 0, 0, 0 };
        dy = (rect.top + rect.bottom) * sy;
        break;
    case 180:
        x = { -1, 0, 0, -1, 0, 0 };
        dx = (rect.left + rect.right) * sx;
        dy = (rect.top + rect.bottom) * sy;
        break;
    case 270:
        x = { 0, 1, -1, 0, 0, 0 };
        dx = (rect.left + rect.right) * sx;
        break;
    default:
        break;
    }
    dc.SetWorldTransform(x);
    dc.OffsetViewportOrg(static_cast<int>(dx), static_cast<int>(dy));
    if (((angle % 180) + 180) % 180 == 90) {
        std::swap(rect.left, rect.top);
        std::swap(rect.right, rect.bottom);
    }
    return true;
}

bool RotateValueRect(
    double& x1, double& x2, double& y1, double& y2, double xa, double xb, double ya, double yb, int angle)
{
    const double X = xb - xa;
    const double Y = yb - ya;
    const double ox1 = x1, ox2 = x2, oy1 = y1, oy2 = y2;
    switch (NormalizedAngle(angle)) {
    case 90:
        // A quarter turn carries each position over as its share of its own interval, rescaled to
        // the other. With x in 0 to 200 and y in 0 to 10, y2 = 4 gives x1 = 200 − 80 = 120.
        // Neither interval may have zero width here.
        x1 = xb - (oy2 - ya) / Y * X;
        x2 = xb - (oy1 - ya) / Y * X;
        y1 = (ox2 - xa) / X * Y + ya;
        y2 = (ox1 - xa) / X * Y + ya;
        break;
    case 180:
        x1 = xb - (ox2 - xa);
        x2 = xb - (ox1 - xa);
        y1 = yb - (oy2 - ya);
        y2 = yb - (oy1 - ya);
        break;
    case 270:
        x1 = (oy2 - ya) / Y * X + xa;
        x2 = (oy1 - ya) / Y * X + xa;
        y1 = yb - (ox2 - xa) / X * Y;
        y2 = yb - (ox1 - xa) / X * Y;
        break;
    default:
        break;
    }
    return true;
}

bool RotatePixelRect(RECT& rect, int a, int b0, int c, int d, int angle)
{
    const double W = c - a;
    const double H = d - b0;
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // Truncates towards zero; the limits are there because casting a double outside the int range
    // is undefined.
    auto cut
        = [](double v) { return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); };
    switch (NormalizedAngle(angle)) {
    case 90:
        rect = { cut(t / H * W), cut(d - r / W * H), cut(b / H * W), cut(d - l / W * H) };
        break;
    case 180:
        rect = { cut(c - r), cut(d - b), cut(c - l), cut(d - t) };
        break;
    case 270:
        rect = { cut(c - b / H * W), cut(l / W * H), cut(c - t / H * W), cut(r / W * H) };
        break;
    default:
        break;
    }
    return true;
}

// ---- value arrays --------------------------------------------------------------------------

namespace {
// Adding and taking away 1.5·2^52 rounds a double of magnitude below 2^51 to the nearest
// integer with halves to even, which the compiler can vectorise.
constexpr double kRoundMagic = 6755399441055744.0;

// Vectorised beyond the default optimisation: the whole signal passes through here.
[[gnu::optimize("O3")]] void MapValues(
    const double* __restrict values, int* __restrict out, int n, double scale, double offset)
{
    for (int i = 0; i < n; ++i) {
        // Beyond 2^51 the rounding is inexact, but such values saturate below anyway; a NaN
        // ends at the lower bound.
        double p = (values[i] * scale + kRoundMagic) - kRoundMagic;
        // The argument order decides what a NaN does: std::min and std::max return their first
        // argument when the comparison is false, so the NaN passes the inner call and the outer
        // one yields the lower bound.
        p = std::max(-2147483648.0, std::min(p + offset, 2147483647.0));
        out[i] = static_cast<int>(p);
    }
}

double SafeOffset(double v)
{
    // A whole offset added to a rounded value stays whole, so the cast in MapValues drops no
    // fraction.
    return std::isfinite(v) ? std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)) : 0.0;
}
} // namespace

void MapValuesToPixelsX(
    const double* values, int* out, int n, double minimum, double maximum, const RECT& rect)
{
    if (!values || !out || n < 1)
        return;
    // The right edge is exclusive, so the last column is w steps from the first. For left 0, right
    // 101 and the interval 1 to 4, the scale is 33.33 and the offset −33; value 1 gives 33 − 33 =
    // 0 and value 4 gives 133 − 33 = 100.
    const double w = rect.right - rect.left - 1;
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(w / span)) {
        std::fill(out, out + n, rect.left);
        return;
    }
    MapValues(values, out, n, w / span, SafeOffset(rect.left - w * minimum / span));
}

void MapValuesToPixelsY(
    const double* values, int* out, int n, double minimum, double maximum, const RECT& rect)
{
    if (!values || !out || n < 1)
        return;
    const double h = rect.bottom - rect.top - 1;
    const double span = maximum - minimum;
    if (span == 0 || !std::isfinite(h / span)) {
        std::fill(out, out + n, rect.bottom - 1);
        return;
    }
    // Rows grow downwards, hence the negative scale. With top 0, bottom 101 and the interval 0 to
    // 10, value 0 gives row 100 and value 10 gives row 0.
    MapValues(values, out, n, -h / span, SafeOffset(rect.bottom - 1 + h * minimum / span));
}

int FindCeilIndex(const double* values, int n, double x)
{
    if (x <= values[0])
        return 0;
    if (x >= values[n - 1])
        return n - 1;
    return static_cast<int>(std::lower_bound(values, values + n, x) - values);
}

int FindFloorIndex(const double* values, int n, double x)
{
    if (x <= values[0])
        return 0;
    if (x >= values[n - 1])
        return n - 1;
    // One before the first element above x, so the last of several equal values is taken: 1, 3, 3,
    // 5 with x = 3 gives index 2.
    return static_cast<int>(std::upper_bound(values, values + n, x) - values) - 1;
}

int FindNearestIndex(const double* values, int n, double x)
{
    const int i = FindFloorIndex(values, n, x);
    // Must come first, as values[i + 1] exists only below the last index. An x below values[0] has
    // a negative distance to it and so stays at 0.
    if (i >= n - 1 || values[i] == x)
        return i;
    return (x - values[i] < values[i + 1] - x) ? i : i + 1;
}

// ---- numbers and colours -------------------------------------------------------------------

void GetDecimals(double x, double& a, int& decimals)
{
    a = 0;
    // 0.05 has a logarithm of about −1.3, floor −2, and so 2 decimals. Zero and negative numbers
    // give an infinite or NaN logarithm and 0 decimals.
    const double e = std::floor(std::log10(x));
    decimals = (std::isfinite(e) && e <= 0) ? static_cast<int>(-e) : 0;
}

COLORREF InvertColor(COLORREF color)
{
    return (0xFFFFFFu - (color & 0xFFFFFFu)) | (color & 0xFF000000u);
}

COLORREF ShadeColor(COLORREF color, int amount)
{
    // Darkens a channel that is large enough and lightens it otherwise, so nothing leaves 0 to
    // 255. Amount 60 counts as 50 and turns 200 into 150 but 30 into 80.
    const int m = std::min(std::abs(amount), 50);
    auto shade = [m](int v) { return v >= m ? v - m : v + m; };
    return RGB(shade(GetRValue(color)), shade(GetGValue(color)), shade(GetBValue(color)));
}

// ---- keyboard ------------------------------------------------------------------------------

Qt::KeyboardModifiers CurrentKeyboardModifiers()
{
    return QGuiApplication::instance() ? QGuiApplication::queryKeyboardModifiers() : Qt::NoModifier;
}

bool IsNavigationKey(int key)
{
    return key == VK_TAB || key == VK_CLEAR || key == VK_RETURN || key == VK_ESCAPE
        || (key >= VK_PRIOR && key <= VK_DELETE);
}

bool IsKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case 0:
        return (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != 0;
    case VK_SHIFT:
        return (modifiers & Qt::ShiftModifier) != 0;
    case VK_CONTROL:
        return (modifiers & Qt::ControlModifier) != 0;
    case VK_MENU:
        return (modifiers & Qt::AltModifier) != 0;
    default:
        return false;
    }
}

bool IsFunctionKey(int key)
{
    return key >= VK_F1 && key <= VK_F24;
}

bool IsLockKey(int key)
{
    return key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL;
}

bool IsPlainCharacterKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift rules a key out too, since key code 0 asks for any of Ctrl, Shift and Alt.
    return !IsFunctionKey(key) && !IsNavigationKey(key) && !IsLockKey(key) && !IsKeyDown(0, modifiers);
}

bool IsShiftDown(Qt::KeyboardModifiers modifiers)
{
    return IsKeyDown(VK_SHIFT, modifiers);
}

// ---- text lines ----------------------------------------------------------------------------

bool CTextLines::Split(const std::wstring& text)
{
    // Only the counts are compared, so a different text with as many lines as before returns
    // false.
    const int oldCount = GetCount();
    m_text = text;
    m_lines.clear();
    if (m_separator.empty()) {
        // Searching for an empty separator would succeed at start each time without moving it, and
        // the loop would not end.
        m_lines.push_back(text);
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t hit = text.find(m_separator, start);
            if (hit == std::wstring::npos)
                break;
            m_lines.push_back(text.substr(start, hit - start));
            start = hit + m_separator.size();
        }
        // The rest after the last separator is a line even when empty: "a\nb\n" gives three lines
        // and an empty text gives one.
        m_lines.push_back(text.substr(start));
    }
    return GetCount() != oldCount;
}

std::wstring CTextLines::GetLine(int i) const
{
    if (m_lines.empty())
        return std::wstring();
    return m_lines[static_cast<std::size_t>(std::clamp(i, 0, GetCount() - 1))];
}

} // namespace qor
