/*
 * Picks round tick positions for a value interval and draws the labels at them along one side of a
 * pane. ComputeTickLayout supplies an origin and step, SetScale stores them, and SetTicks turns
 * them into label texts unless the user gave some. OnDraw then asks GetLabelRect for the place of
 * each text, which in turn depends on GetDirection for the way values grow on the screen. The
 * constructor stores only the scale, so SetTicks has to run before tick labels can be drawn.
 */
#include "zelgraph/objects/Labelling.h"

#include <cmath>
#include <limits>

#include "zelgraph/objects/PixelMapping.h"

namespace qor {

// Counts steps, not ticks: from 0 to 10 by 2 the result is 5, although six ticks fit when the
// origin is included.
int CountTicks(double b, double origin, double step)
{
    // The negated comparison also returns 0 when either value is NaN.
    if (!(origin < b))
        return 0;
    const double q = (b - origin) / step;
    // A zero step makes the quotient infinite, and casting a value beyond the int range would be
    // undefined, so both end here.
    if (!std::isfinite(q) || q > 2147483647.0)
        return 2147483647;
    return q < 0 ? 0 : static_cast<int>(q);
}

// Example: a = 3, b = 47, n = 5 gives a raw step of 8.8, which becomes 5. The origin starts at 0,
// moves up to 5, and the result is 8 whole steps up to 45. The number of steps can thus exceed n.
int ComputeTickLayout(double a, double b, int n, double& origin, double& step)
{
    const double d = (b - a) / n;
    const double p = std::floor(std::log10(d));
    const double power = std::pow(10.0, p);
    const double m = d / power;
    // m is the raw step scaled to between 1 and 10; 1.4 becomes 1, 3 becomes 2 and 8.8 becomes 5.
    const double f = m < 1.5 ? 1.0 : m < 3.5 ? 2.0 : 5.0;
    step = f * power;
    const double next = std::pow(10.0, p + 1);
    // Starts at a multiple of the next power of ten. Steps of 1, 2 and 5 all divide it evenly, so
    // ticks counted from here fall on multiples of the step.
    origin = std::floor(a / next) * next;
    // Catches b not above a and n = 0, which lead to a step of zero, NaN or infinity. The output
    // parameters have been overwritten by then, so a caller must not use them after a result of 0.
    if (!std::isfinite(step) || !std::isfinite(origin) || !(step > 0))
        return 0;
    // Moves the origin up into the interval, since SetScale refuses an origin below the minimum.
    // For a = 3 and step 5, k is 1 and the origin becomes 5.
    if (a > origin) {
        const double k = std::floor((a - origin) / step) + 1;
        if (!std::isfinite(k) || !(k > 0))
            return 0;
        origin += k * step;
    }
    return CountTicks(b, origin, step);
}

// A step of 0.05 has the exponent -2 and gives "%0.2f"; a step of 20 gives "%0.0f". This suffices
// for steps from ComputeTickLayout, which have one significant digit. A step of zero has no finite
// exponent and falls back to no decimals.
std::wstring DefaultNumberFormat(double step)
{
    const double e = std::floor(std::log10(step));
    const int decimals = (std::isfinite(e) && e <= 0) ? static_cast<int>(-e) : 0;
    return L"%0." + std::to_wstring(decimals) + L"f";
}

int PositionAlong(double v, double minimum, double maximum, int span)
{
    return ScaleFraction(IntervalFraction(v, minimum, maximum), span);
}

// ---- CLabellingObject --------------------------------------------------------------------

CLabellingObject::CLabellingObject(double minimum, double maximum, double origin, double step)
{
    SetScale(minimum, maximum, origin, step);
}

void CLabellingObject::SetScale(double minimum, double maximum, double origin, double step)
{
    // A refused call leaves the previous scale complete; nothing is stored in part.
    if (minimum >= maximum || minimum > origin)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_origin = origin;
    m_step = step;
}

void CLabellingObject::SetDefaultDirection(int direction)
{
    if (direction >= 1 && direction <= 10)
        m_defaultDirection = direction;
}

// The four plain sides read the tables and ignore the default direction. The z sides start from
// the default and flip it, and any other side value returns the default unchanged.
int CLabellingObject::GetDirection() const
{
    // Rows: orientation 0 (and any other), 90, 180, 270; columns: mirroring 0..3. Scales follow
    // the functions they label: mirroring bit 0 reverses the x axis, bit 1 the y axis, and
    // the orientation decides which side shows which axis (x runs along the horizontal sides
    // at 0 and 180 degrees, along the vertical ones at 90 and 270).
    static constexpr int kHorizontal[4][4]
        = { { 1, 2, 1, 2 }, { 2, 2, 1, 1 }, { 2, 1, 2, 1 }, { 1, 1, 2, 2 } };
    // On the left side at orientation 0, mirroring 0 gives 8 (up), while mirroring 2 reverses the
    // y axis and gives 4 (down).
    static constexpr int kVertical[4][4] = { { 8, 8, 4, 4 }, { 8, 4, 8, 4 }, { 4, 4, 8, 8 }, { 4, 8, 4, 8 } };
    const int o = GetOrientation();
    const int m = GetMirroring() & 3;
    const int row = o == 90 ? 1 : o == 180 ? 2 : o == 270 ? 3 : 0;
    if (m_side == kSideTop || m_side == kSideBottom)
        return kHorizontal[row][m];
    if (m_side == kSideLeft || m_side == kSideRight)
        return kVertical[row][m];
    if (m_side == kSideZLeft || m_side == kSideZRight) {
        int d = m_defaultDirection;
        // Flipping the four low bits reverses a diagonal: 5 (right and down) becomes 10 (left and
        // up). Mirroring and an orientation of 180 or more cancel each other out.
        if (m & 1)
            d ^= 15;
        if (o >= 180)
            d ^= 15;
        return d;
    }
    return m_defaultDirection;
}

// ---- CLabel ------------------------------------------------------------------------------

CLabel::CLabel(double minimum, double maximum, double origin, double step, const LogFont& font,
    COLORREF color, COLORREF printColor, int side, std::wstring unit)
    : CLabellingObject(minimum, maximum, origin, step)
    , m_font(font)
    , m_color(color)
    , m_printColor(printColor)
    , m_unit(std::move(unit))
{
    SetSide(side);
    // Text on the left side is right-aligned and text on the right side left-aligned, so that it
    // ends or starts at the edge next to the pane.
    if (side == kSideLeft || side == kSideZLeft) {
        m_alignment = kAlignRight;
        SetDefaultDirection(kDirUp);
    } else if (side == kSideRight || side == kSideZRight) {
        m_alignment = kAlignLeft;
        SetDefaultDirection(kDirUp);
    } else {
        m_alignment = kAlignCentre;
        SetDefaultDirection(kDirRight);
    }
}

void CLabel::SetTicks(
    double minimum, double maximum, double origin, double step, const SScaleLabelList& userLabels)
{
    // The step has to be stored first, because GetNumberFormat may derive the default format from
    // it.
    SetScale(minimum, maximum, origin, step);
    if (userLabels.GetCount() > 0) {
        m_labels = userLabels;
        m_labels.numberFormat.clear();
        return;
    }
    m_labels.numberFormat = GetNumberFormat();
    m_labels.SetRegularLabels(minimum, maximum, origin, step);
}

// A default format is kept once built, so a later change of step does not alter it until
// SetNumberFormat passes an empty string again.
std::wstring CLabel::GetNumberFormat()
{
    if (m_numberFormat.empty())
        m_numberFormat = DefaultNumberFormat(m_step);
    return m_numberFormat;
}

// Length is compared in characters, not in pixels, and a tie goes to the unit text.
std::wstring CLabel::GetLongestText() const
{
    if (m_labels.GetCount() > 0) {
        const std::wstring& longest = m_labels.texts[static_cast<std::size_t>(m_labels.longestIndex)];
        if (longest.size() > m_unit.size())
            return longest;
    }
    return m_unit;
}

// The value moves the rectangle along the direction of growth, and across it the rectangle stays
// centred in the band. Its size comes from the sample text, not from the label's own text.
RECT CLabel::GetLabelRect(double v, const RECT& band, SIZE sample) const
{
    const int L = band.left, T = band.top, R = band.right, B = band.bottom;
    const int W = R - L, H = B - T;
    const int direction = GetDirection();
    const int w = (direction == kDirDown || direction == kDirUp) ? W - 1 : sample.cx;
    int x0 = L, x1 = R, spanW = W;
    // Insets the run by half a sample at both ends so that slanted labels stay inside the band:
    // with a width of 100 and a sample of 40, centres run over 60 pixels from 20 to 80.
    if (IsDiagonal(direction) && (m_alignment == kAlignRight || m_alignment == kAlignLeft)) {
        x0 = L + sample.cx / 2;
        x1 = R - sample.cx / 2;
        spanW = W - sample.cx;
    }
    const int across = PositionAlong(v, m_minimum, m_maximum, spanW - 1);
    const int down = PositionAlong(v, m_minimum, m_maximum, H - 1);
    int cx = L + W / 2;
    int cy = T + H / 2;
    const bool right = direction == 1 || direction == 5 || direction == 9;
    const bool left = direction == 2 || direction == 6 || direction == 10;
    const bool downwards = direction == 4 || direction == 5 || direction == 6;
    const bool upwards = direction == 8 || direction == 9 || direction == 10;
    if (right)
        cx = x0 + across;
    else if (left)
        cx = x1 - across;
    if (downwards)
        cy = T + 1 + down;
    else if (upwards)
        cy = B - 1 - down;
    // Halving drops the odd pixel: a width of 41 yields a rectangle 40 wide.
    return RECT { cx - w / 2, cy - sample.cy / 2, cx + w / 2, cy + sample.cy / 2 };
}

// Puts the unit at the end towards which values grow, for instance at the top for direction 8 and
// at the left for direction 2.
RECT CLabel::UnitRect(const RECT& band, SIZE s, SIZE u) const
{
    if (m_unit.empty())
        return RECT {};
    const int L = band.left, T = band.top, R = band.right, B = band.bottom;
    const int H = B - T;
    switch (GetDirection()) {
    case 2: {
        const int left = L + s.cx / 2;
        return RECT { left, T + H / 2 - u.cy / 2, left + u.cx, T + H / 2 + u.cy / 2 };
    }
    case 4:
        return RECT { L, B - s.cy / 2 - u.cy, R, B - s.cy / 2 };
    case 8:
        return RECT { L, T + s.cy / 2, R, T + s.cy / 2 + u.cy };
    // The diagonal cases use the corner where the values end and size the rectangle by the sample
    // text, not the unit.
    case 5:
        return RECT { R - s.cx, B - s.cy, R, B };
    case 6:
        return RECT { L, B - s.cy, L + s.cx, B };
    case 9:
        return RECT { R - s.cx, T + s.cy / 2, R, T + s.cy / 2 + s.cy };
    case 10:
        return RECT { L, T + s.cy / 2, L + s.cx, T + s.cy / 2 + s.cy };
    default:
        return RECT { R - s.cx / 2 - u.cx, T + H / 2 - u.cy / 2, R - s.cx / 2, T + H / 2 + u.cy / 2 };
    }
}

RECT CLabel::GetUnitRect(CGdiDC& dc, const RECT& band) const
{
    dc.SaveDC();
    dc.SelectPointFont(m_font);
    const RECT r = UnitRect(band, dc.GetTextExtent(kLabelSampleText), dc.GetTextExtent(m_unit));
    dc.RestoreDC(-1);
    return r;
}

// The x passed is an anchor, so the text alignment of the device context must already match
// m_alignment, as OnDraw arranges.
void CLabel::DrawAligned(CGdiDC& dc, const RECT& r, const std::wstring& text) const
{
    if (m_alignment == kAlignRight)
        dc.TextOut(r.right, r.top, text);
    else if (m_alignment == kAlignCentre)
        dc.TextOut(r.left + (r.right - r.left) / 2, r.top, text);
    else
        dc.TextOut(r.left, r.top, text);
}

int CLabel::OnDraw(CGdiDC& dc, const RECT& band, int colorMode)
{
    if (!IsVisible())
        return 0;
    const int L = band.left, T = band.top, R = band.right, B = band.bottom;
    dc.SaveDC();
    dc.SelectPointFont(m_font);
    const SIZE sample = dc.GetTextExtent(kLabelSampleText);
    // Any mode other than screen and print keeps the text colour that the device context already
    // has.
    dc.SetTextColor(colorMode == kColorModeScreen ? m_color
            : colorMode == kColorModePrint        ? m_printColor
                                                  : dc.GetTextColor());
    const int direction = GetDirection();
    const COLORREF background = dc.GetBkColor();
    if (m_side == kSideZLeft || m_side == kSideZRight) {
        const int sw = sample.cx;
        POINT corners[4];
        // For these two directions the slanted edge falls from top left to bottom right; otherwise
        // it rises. The outer edge of the band stays upright.
        const bool first = direction == 5 || direction == 10;
        if (m_side == kSideZLeft) {
            if (first)
                corners[0] = { L, B }, corners[1] = { L, T }, corners[2] = { L + sw, T },
                corners[3] = { R, B };
            else
                corners[0] = { L, B }, corners[1] = { L, T }, corners[2] = { R, T },
                corners[3] = { L + sw, B };
        } else {
            if (first)
                corners[0] = { R, B }, corners[1] = { R, T }, corners[2] = { L, T },
                corners[3] = { R - sw, B };
            else
                corners[0] = { R, B }, corners[1] = { R, T }, corners[2] = { R - sw, T },
                corners[3] = { L, B };
        }
        // The pen takes the background colour too, so the polygon shows no outline.
        dc.SelectPen(LOGPEN { PS_SOLID, { 0, 0 }, background });
        dc.SelectSolidBrush(background);
        dc.Polygon(corners, 4);
    } else {
        dc.FillRect(band, background);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(m_alignment == kAlignRight ? TA_RIGHT
            : m_alignment == kAlignCentre      ? TA_CENTER
                                               : TA_LEFT);
    const RECT unit = UnitRect(band, sample, dc.GetTextExtent(m_unit));
    const bool hasUnit = !m_unit.empty();
    // Texts and positions are separate lists; a text without a position is placed at 0.
    auto position = [this](int i) {
        return i < m_labels.positions.GetCount() ? m_labels.positions.values[static_cast<std::size_t>(i)]
                                                 : 0.0;
    };
    // The first label's rectangle stands in for the last one drawn until one is drawn.
    RECT last = GetLabelRect(position(0), band, sample);
    for (int i = 0; i < m_labels.GetCount(); ++i) {
        const std::wstring& text = m_labels.texts[static_cast<std::size_t>(i)];
        const RECT r = GetLabelRect(position(i), band, sample);
        if (r.top < T || r.bottom > B)
            continue;
        const int tw = dc.GetTextExtent(text).cx;
        bool fits = true;
        // The rectangle has the sample's width, so the real text width decides whether the label
        // stays within the band.
        if (m_alignment == kAlignRight)
            fits = !(r.right - tw < L || r.right > R);
        else if (m_alignment == kAlignCentre)
            fits = !(r.left + sample.cx / 2 - tw / 2 < L || r.left + sample.cx / 2 + tw / 2 > R);
        else
            fits = !(r.left < L || r.left + tw > R);
        if (!fits)
            continue;
        // Only a drawn label updates the last rectangle, so a skipped one does not suppress its
        // successor. The first label is exempt because it would be compared with itself.
        if (i > 0 && r.Intersects(last))
            continue;
        // The unit text takes precedence: labels that would overlap it are left out.
        if (hasUnit && r.Intersects(unit))
            continue;
        DrawAligned(dc, r, text);
        last = r;
    }
    if (hasUnit)
        DrawAligned(dc, unit, m_unit);
    dc.RestoreDC(-1);
    return 0;
}

} // namespace qor
