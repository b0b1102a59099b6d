// Line layout, painting, caption and tip text of meta segments.
#include <algorithm>
#include <cstdio>

#include "runtime/display/settings/Settings.h"
#include "zelgraph/draw/DrawSupport.h"
#include "zelgraph/draw/GdiObjectCache.h"
#include "zelgraph/objects/MetaSegment.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

namespace {
constexpr int kBarLine = 4096;
// Positions in the statistics order that the tip formats, the marker divisors and m_markers share:
// minimum 0, maximum 1, mean 2, then these three.
constexpr int kMedian = 3;
constexpr int kLowerQuartile = 4;
constexpr int kUpperQuartile = 5;
// Presence bits of minimum, maximum and both quartiles: whiskers from the box outwards.
constexpr unsigned kBoxAndWhiskers = 0x198000;
const wchar_t* const kTipFormats[kMetaSegmentStatistics]
    = { L"min=%.2f", L"max=%.2f", L"mean=%.2f", L"median=%.2f", L"IQR min=%.2f", L"IQR max=%.2f" };
// Half marker length as a fraction of the segment's size, per statistic.
constexpr int kMarkerDivisors[kMetaSegmentStatistics] = { 8, 8, 4, 4, 4, 4 };

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    // Disjoint rectangles would give right < left or bottom < top; they collapse to zero size so
    // that the result has no negative width or height.
    if (r.IsEmpty())
        r.right = r.left, r.bottom = r.top;
    return r;
}

// The caption's font. A height of 0 asks for the default size and an empty face for the
// default face: a record that never got a font (a new one, when the settings hold no
// meta-segment font) writes its caption as the graph writes its own texts.
LogFont CaptionFont(const LogFont& font)
{
    const LogFont standard = DefaultGraphFont();
    LogFont caption = font;
    if (caption.height == 0)
        caption.height = standard.height;
    if (caption.GetFaceName().empty())
        caption.faceName = standard.faceName;
    return caption;
}

// Corners are inclusive pixel positions. A side whose out-of-range bit is set gets no line, so a
// segment that runs past the pane is drawn open on that side.
void AddSides(std::vector<msline>& lines, int l, int t, int r, int b, int outOfRange)
{
    if (!(outOfRange & MS_OUT_LEFT))
        lines.push_back({ 0, l, t, l, b });
    if (!(outOfRange & MS_OUT_BOTTOM))
        lines.push_back({ 0, l, b, r, b });
    if (!(outOfRange & MS_OUT_RIGHT))
        lines.push_back({ 0, r, b, r, t });
    if (!(outOfRange & MS_OUT_TOP))
        lines.push_back({ 0, r, t, l, t });
}

std::vector<std::wstring> SplitCaption(const std::wstring& caption)
{
    CTextLines lines;
    // The separator is the two characters backslash and n as typed in a caption, not a line feed.
    lines.SetSeparator(L"\\n");
    lines.Split(caption);
    std::vector<std::wstring> out;
    for (int i = 0; i < lines.GetCount(); ++i)
        out.push_back(lines.GetLine(i));
    return out;
}
} // namespace

void CMetaSegment::OnRectChanged(const RECT& client)
{
    // The clip is one pixel wider than the pane on each side. With a client of 0 to 100, a segment
    // reaching past both sides gets its edges at -1 and 100, just outside the visible pixels 0 to
    // 99, instead of along the pane's border.
    const RECT r = Intersect(
        GetScreenRect(client), RECT { client.left - 1, client.top - 1, client.right + 1, client.bottom + 1 });
    const int l = r.left, t = r.top, R = r.right - 1, B = r.bottom - 1;
    m_outline.clear();
    m_activeLines.clear();
    // The markers are indices into m_outline, so they must be reset whenever that list is rebuilt.
    m_markers.fill(-1);
    switch (m_info.Style()) {
    case MS_STYLE_BOX: {
        AddSides(m_outline, l, t, R, B, m_outOfRange);
        // The active frame lies one screen pixel inside the outline.
        const int in = m_screenPixel;
        AddSides(m_activeLines, l + in, t + in, R - in, B - in, m_outOfRange);
        break;
    }
    // A stroke at each end of the value axis, joined by a line through the middle of the other
    // axis.
    case MS_STYLE_BAR:
        if (m_info.flags & MS_VALUE_AXIS_Y) {
            m_outline.push_back({ kBarLine, l, t, r.right, t });
            m_outline.push_back({ kBarLine, l, B, r.right, B });
            const int x = (l + r.right - 1) / 2;
            m_outline.push_back({ kBarLine, x, t, x, B });
        } else {
            m_outline.push_back({ kBarLine, l, t, l, r.bottom });
            m_outline.push_back({ kBarLine, R, t, R, r.bottom });
            const int y = (t + r.bottom - 1) / 2;
            m_outline.push_back({ kBarLine, l, y, R, y });
        }
        break;
    case MS_STYLE_WHISKERS: {
        // Whiskers use the unclipped rectangle, so that marker lengths and the centre line don't
        // shift when the pane cuts the segment.
        const RECT s = m_screen;
        const unsigned present = m_info.flags;
        for (int i = 0; i < kLowerQuartile; ++i)
            if (present & StatisticBit(i))
                AddStatisticMarker(i, kMarkerDivisors[i], s, client);
        // The quartiles are the two ends of the box and come as a pair on the lower one's bit; the
        // two lines added below join their ends.
        if (present & StatisticBit(kLowerQuartile)) {
            AddStatisticMarker(kLowerQuartile, kMarkerDivisors[kLowerQuartile], s, client);
            AddStatisticMarker(kUpperQuartile, kMarkerDivisors[kUpperQuartile], s, client);
            // Copies, not references: the push_back calls that follow may reallocate the list.
            const msline lower = m_outline[m_markers[kLowerQuartile]];
            const msline upper = m_outline[m_markers[kUpperQuartile]];
            m_outline.push_back({ 0, lower.x0, lower.y0, upper.x0, upper.y0 });
            m_outline.push_back({ 0, lower.x1, lower.y1, upper.x1, upper.y1 });
        }
        const auto& v = m_info.statistics;
        // With both quartiles known, the whiskers stop at the box and leave its inside free; with
        // only minimum and maximum, one line joins them.
        if ((present & kBoxAndWhiskers) == kBoxAndWhiskers) {
            AddWhisker(v[0], v[kLowerQuartile], s, client);
            AddWhisker(v[1], v[kUpperQuartile], s, client);
        } else if ((present & (MS_STAT_MIN | MS_STAT_MAX)) == (MS_STAT_MIN | MS_STAT_MAX)) {
            AddWhisker(v[0], v[1], s, client);
        }
        break;
    }
    default:
        break;
    }
    m_layout = client;
}

// Places the marker on the value axis by the visible range and centres it across the segment. A
// segment from 100 to 140 has its centre at 120: divisor 4 gives a half length of 10 and a line
// from 110 to 130, divisor 8 one from 115 to 125.
void CMetaSegment::AddStatisticMarker(int statistic, int divisor, const RECT& s, const RECT& c)
{
    const double v = m_info.statistics[statistic];
    msline line { static_cast<int>(StatisticBit(statistic)) };
    if (m_info.flags & MS_VALUE_AXIS_Y) {
        const int half = (s.right - s.left) / divisor;
        const int y = ValueToPixelY(v, GetVisibleYMin(), GetVisibleYMax(), c);
        const int centre = (s.left + s.right) / 2;
        line.x0 = centre - half, line.y0 = y, line.x1 = centre + half, line.y1 = y;
    } else {
        const int half = (s.bottom - s.top) / divisor;
        const int x = ValueToPixelX(v, GetVisibleXMin(), GetVisibleXMax(), c);
        const int centre = (s.top + s.bottom) / 2;
        line.x0 = x, line.y0 = centre - half, line.x1 = x, line.y1 = centre + half;
    }
    m_markers[statistic] = static_cast<int>(m_outline.size());
    m_outline.push_back(line);
}

void CMetaSegment::AddWhisker(double p, double q, const RECT& s, const RECT& c)
{
    if (m_info.flags & MS_VALUE_AXIS_Y) {
        const int x = (s.left + s.right) / 2;
        m_outline.push_back({ 0, x, ValueToPixelY(p, GetVisibleYMin(), GetVisibleYMax(), c), x,
            ValueToPixelY(q, GetVisibleYMin(), GetVisibleYMax(), c) + 1 });
    } else {
        const int y = (s.top + s.bottom) / 2;
        m_outline.push_back({ 0, ValueToPixelX(p, GetVisibleXMin(), GetVisibleXMax(), c), y,
            ValueToPixelX(q, GetVisibleXMin(), GetVisibleXMax(), c) + 1, y });
    }
}

int CMetaSegment::Draw(CGdiDC& dc, const RECT& rect)
{
    const RECT r = GetScreenRect(rect);
    const RECT update = GetOwner() ? GetOwner()->GetUpdateRect() : rect;
    // Segments outside the owner's update rectangle are skipped; without an owner the whole
    // rectangle counts as needing paint. Paint uses the lines that OnRectChanged last stored.
    if (!Intersect(r, update).IsEmpty())
        Paint(dc, rect, kColorModeScreen, ScreenLineWidth());
    return 0;
}

int CMetaSegment::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    // Insets and gaps are screen pixels, as many logical units as cover them in this context;
    // the screen's layout comes back afterwards.
    const RECT remembered = m_layout;
    // Set before the layout, which insets the active frame by it. The minimum of 1 keeps that
    // frame from falling onto the outline.
    m_screenPixel = std::max(1, dc.ScreenToLogical(1));
    OnRectChanged(rect);
    // A record width of 2 becomes 20 here. ScreenLineWidth stops at 2^20, so the product fits an
    // int.
    Paint(dc, rect, colorMode, ScreenLineWidth() * 10);
    // Reset before the layout below, or the screen's active frame would keep this context's inset.
    m_screenPixel = 1;
    OnRectChanged(remembered);
    return 0;
}

void CMetaSegment::Paint(CGdiDC& dc, const RECT& clip, int colorMode, int w)
{
    if (!IsVisible())
        return;
    const RECT r = GetScreenRect(clip);
    const int saved = dc.SaveDC();
    QPainter& painter = dc.Painter();
    painter.save();
    painter.setClipRect(ToQRect(clip), Qt::IntersectClip);

    COLORREF line = static_cast<COLORREF>(m_info.lineColor);
    COLORREF fill = static_cast<COLORREF>(m_info.fillColor);
    COLORREF text = static_cast<COLORREF>(m_info.textColor);
    const bool filled = (m_info.flags & MS_FILLED) != 0;
    // Colours are inverted on screen only. An unfilled box is left out, since its inner frame
    // already shows that it is active; the text changes only together with a filled segment.
    if (colorMode == kColorModeScreen && (m_info.Style() != MS_STYLE_BOX || filled) && IsActive()
        && m_info.invertWhenActive) {
        line = InvertColor(line);
        fill = InvertColor(fill);
        if (filled)
            text = InvertColor(text);
    }
    const LOGPEN* pen = CGdiObjectCache::GetPen(PS_INSIDEFRAME, w, line);
    const LOGPEN* dashed = CGdiObjectCache::GetPen(PS_DASH, w, line);
    const SolidBrush* brush = CGdiObjectCache::GetBrush(fill);
    dc.SelectSolidBrush(brush->color);
    dc.SelectPointFont(CaptionFont(m_info.font));
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);

    // The fill comes first so that lines and caption lie on top. A picture is stretched over the
    // whole unclipped rectangle and cut by the clip; without one, bars and whiskers get no fill.
    if (filled) {
        const QImage& picture = CurrentPicture();
        if (!picture.isNull())
            dc.Painter().drawImage(ToQRect(r), picture);
        else if (m_info.Style() == MS_STYLE_BOX || m_info.Style() == MS_STYLE_NONE)
            dc.FillRect(r, brush->color);
    }

    // Without a median marker this is -1, which matches no index, and every line gets the solid
    // pen.
    const int median = m_markers[kMedian];
    for (std::size_t i = 0; i < m_outline.size(); ++i) {
        dc.SelectPen(static_cast<int>(i) == median ? *dashed : *pen);
        const msline& l = m_outline[i];
        dc.Line(l.x0, l.y0, l.x1, l.y1);
    }
    // OnRectChanged fills this list for boxes only, so the other styles draw nothing here.
    if (IsActive()) {
        dc.SelectPen(*pen);
        for (const msline& l : m_activeLines)
            dc.Line(l.x0, l.y0, l.x1, l.y1);
    }

    const unsigned style = m_info.Style();
    if (!m_info.caption.empty() && style != MS_STYLE_WHISKERS) {
        // The caption keeps two screen pixels from the segment's edges.
        const int inset = dc.ScreenToLogical(2);
        // Taking the visible part keeps the caption in view when the segment is partly outside the
        // pane.
        RECT t = Intersect(r, clip);
        t = RECT { t.left + inset, t.top + inset, t.right - inset, t.bottom - inset };
        DrawCaption(dc, t, w);
    }
    dc.Painter(); // lines still pending are drawn under the clip
    painter.restore();
    dc.RestoreDC(saved);
}

// Shortens the lines to the width, drops lines from the end until the rest fit the height, then
// draws each one in a shifted copy of the text rectangle. Measuring relies on the font that Paint
// has selected.
void CMetaSegment::DrawCaption(CGdiDC& dc, const RECT& textRect, int w) const
{
    std::vector<std::wstring> lines = SplitCaption(m_info.caption);
    const unsigned flags = m_info.flags;
    unsigned horizontal = (flags & MS_TEXT_LEFT) ? DT_LEFT : (flags & MS_TEXT_RIGHT) ? DT_RIGHT : DT_CENTER;
    unsigned vertical = (flags & MS_TEXT_TOP) ? DT_TOP : (flags & MS_TEXT_BOTTOM) ? DT_BOTTOM : DT_VCENTER;
    // The pane's text cell is measured in screen pixels.
    int h = GetOwner() ? dc.ScreenToLogical(GetOwner()->GetTextCellHeight()) : 0;
    if (h <= 0)
        h = dc.GetTextAscent() + dc.GetTextDescent();
    const int width = textRect.Width();
    bool cut = false;
    int textHeight = 0;
    for (std::wstring& line : lines) {
        // If the width is zero or negative, a line may be cut down to nothing.
        while (!line.empty() && dc.GetTextExtent(line).cx > width) {
            line.pop_back();
            cut = true;
        }
        textHeight = std::max(textHeight, dc.GetTextExtent(line).cy);
    }
    // One shortened line moves the whole caption to the left edge.
    if (cut)
        horizontal = DT_LEFT;
    const bool bar = m_info.Style() == MS_STYLE_BAR;
    const int height = textRect.Height();
    // At least one line stays, or two for a bar, whose further lines must fit the lower half. With
    // h 12 and height 30, three lines need 36 and one is dropped.
    const auto tooMany = [&]() {
        const int n = static_cast<int>(lines.size());
        return bar ? n > 2 && (n - 1) * h > height / 2 : n > 1 && n * h > height;
    };
    bool dropped = false;
    while (tooMany()) {
        lines.pop_back();
        dropped = true;
    }
    if (dropped)
        vertical = DT_VCENTER;
    dc.SetTextAlign(TA_LEFT);
    const auto drawAt = [&](const std::wstring& line, int shift, unsigned format) {
        RECT box { textRect.left, textRect.top + shift, textRect.right, textRect.bottom + shift };
        dc.DrawText(line, box, format | DT_SINGLELINE | DT_NOCLIP);
    };
    const int n = static_cast<int>(lines.size());
    if (bar) {
        // The first line goes above the middle and the second below it, clear of the bar line.
        // Text height 12 and width 2 give shifts of -7 and 7; later lines follow h apart.
        int shift = -(textHeight / 2 + w / 2);
        for (int i = 0; i < n; ++i) {
            drawAt(lines[i], shift, horizontal | DT_VCENTER);
            shift += i == 0 ? w + textHeight : h;
        }
        return;
    }
    const unsigned format = vertical | horizontal;
    if (vertical == DT_BOTTOM) {
        // The last line sits on the bottom edge and earlier ones stack upwards: three lines with h
        // 12 shift by 0, -12 and -24.
        for (int i = n - 1; i >= 0; --i)
            drawAt(lines[i], -(n - 1 - i) * h, format);
        return;
    }
    // Centred lines spread evenly about the middle: three lines with h 12 shift by -12, 0 and 12.
    const int start = vertical == DT_VCENTER ? -((n - 1) * h) / 2 : 0;
    for (int i = 0; i < n; ++i)
        drawAt(lines[i], start + i * h, format);
}

// Returns the first statistic, in index order, whose marker lies within 2 pixels of the point,
// otherwise the caption. Only the whiskers style sets markers, so the other styles answer with the
// caption.
std::wstring CMetaSegment::GetTipText(const RECT& /*client*/, POINT p) const
{
    for (int i = 0; i < kMetaSegmentStatistics; ++i) {
        if (m_markers[i] < 0)
            continue;
        const msline& l = m_outline[m_markers[i]];
        const bool near = p.x >= std::min(l.x0, l.x1) - 2 && p.x <= std::max(l.x0, l.x1) + 2
            && p.y >= std::min(l.y0, l.y1) - 2 && p.y <= std::max(l.y0, l.y1) + 2;
        if (!near)
            continue;
        wchar_t text[64];
        std::swprintf(text, 64, kTipFormats[i], m_info.statistics[i]);
        std::wstring tip = text;
        if (!m_info.unit.empty())
            tip += L" " + m_info.unit;
        return tip;
    }
    return m_info.caption;
}

} // namespace qor
