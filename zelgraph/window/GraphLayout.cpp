// The layout pass of a graph: every child window gets its cell inside the client area, from
// the settings, the fonts and the widths of the tick labels. Panes stack vertically (flat
// layout) or, when pane 1 shows a waterfall, each pane's axes sit around a box seen in depth.
#include "zelgraph/window/SPGraph.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/display/DisplayServices.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/PixelMapping.h"

namespace qor {

namespace {

// Only the extent of this text is used: its height sizes every title row, and its width reserves
// the left z title column in ComputeWaterfallCells.
constexpr wchar_t kTitleSample[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr wchar_t kLabelSample[] = L"55:55:55.555";

// Windows of a pane in the order they are moved; the plot area comes first.
constexpr PaneWindow kMoveOrder[] = { PW_Y_LEFT_TITLE, PW_Y_RIGHT_TITLE, PW_Z_LEFT_TITLE, PW_Z_RIGHT_TITLE,
    PW_Y_LEFT_LABELS, PW_Y_RIGHT_LABELS, PW_Z_LEFT_LABELS, PW_Z_RIGHT_LABELS, PW_X_TOP_SCALE,
    PW_X_BOTTOM_SCALE, PW_Y_LEFT_SCALE, PW_Y_RIGHT_SCALE, PW_Z_LEFT_SCALE, PW_Z_RIGHT_SCALE, PW_LEFT_ACTIVATE,
    PW_RIGHT_ACTIVATE };

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int Round(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Counts the set bits among the lowest kMaxPanes only, so stray higher bits cannot shrink the
// panes. A mask of binary 101 gives 2.
int Bits(int mask)
{
    int n = 0;
    for (int i = 0; i < kMaxPanes; ++i)
        n += (mask >> i) & 1;
    return n;
}

// Moves a window to a cell; a cell with a negative extent becomes an empty one.
void MoveToCell(QWidget* window, const RECT& cell)
{
    if (!window)
        return;
    // The cells are half-open, so right - left is the width. The clamp matters when the client
    // area is smaller than its margins and titles, which makes the computed edges cross.
    window->setGeometry(
        cell.left, cell.top, std::max(0, cell.right - cell.left), std::max(0, cell.bottom - cell.top));
}

} // namespace

// Finds the largest extent among the texts that the graphs of a group hold under one position
// code. Width and height are maximised separately and may come from different texts. The font must
// already be selected into dc; a group without that code yields 0 by 0.
SIZE MeasureLabelGroupWidth(const SLabelGroup& group, int code, CGdiDC& dc)
{
    SIZE largest { 0, 0 };
    for (const auto& [graph, texts] : group.entries) {
        const auto it = texts.find(code);
        if (it == texts.end())
            continue;
        const SIZE extent = dc.GetTextExtent(it->second);
        largest.cx = std::max(largest.cx, extent.cx);
        largest.cy = std::max(largest.cy, extent.cy);
    }
    return largest;
}

// The quantities the cells are computed from.
struct CSPGraph::LayoutMetrics {
    // Lengths are in pixels: tz is the depth of a tick scale, mt and ml the outer margins, sp the
    // space between neighbouring elements. hT and wT measure the title sample, T is the height of
    // the whole graph title, and lh, lwx, lwy and lwz are the label height and the label widths
    // per axis. One set serves all panes, which keeps their columns aligned.
    bool inside = true;
    int tz = 0, mt = 0, ml = 0, sp = 0, strip = 0, gap = 0;
    int hT = 0, wT = 0, T = 0, lh = 0, lwx = 0, lwy = 0, lwz = 0;
};

// A negative labelWidthGroup takes margins and spacing from the settings and label widths from a
// fixed sample. Zero measures this graph's own labels, and a positive group measures labels shared
// through the display. Both of the latter use fixed 2-pixel margins. The title and label windows
// must exist, as their texts are read here.
void CSPGraph::MeasureLayout(LayoutMetrics& m) const
{
    const SSPGraphSettings& s = *m_settings;
    const int group = s.labelWidthGroup;
    // Lengths as large as a script may give are kept to what the cells can add up.
    const int major = LimitPixelLength(s.majorTickLength);
    const int minor = LimitPixelLength(s.minorTickLength);
    // Only the sign of the major length decides the side of the ticks. A negative one puts them
    // outside the plot area, and the cells then reserve tz for them.
    m.inside = major >= 0;
    // With lengths of -6 and 3 the scale is 6 deep, or 12 in a negative group.
    m.tz = std::max(std::abs(major), std::abs(minor)) * (group < 0 ? 2 : 1);
    m.mt = group < 0 ? LimitPixelLength(s.marginTopBottom) : 2;
    m.ml = group < 0 ? LimitPixelLength(s.marginLeftRight) : 2;
    m.sp = group < 0 ? std::abs(minor) : 2;
    m.strip = m_stripWidth;
    m.gap = s.layoutGap;

    // The context of the graph window: a screen-resolution image.
    QImage image = MakeGdiImage(1, 1);
    CGdiDC dc(image);
    dc.SaveDC();
    dc.SelectPointFont(s.titleFont);
    const SIZE title = dc.GetTextExtent(kTitleSample);
    m.hT = title.cy;
    m.wT = title.cx;
    // Lines are spaced at 1.2 times the text height and the total is truncated: two lines of
    // height 16 give 38.
    m.T = static_cast<int>(m_title->GetLineCount() * (m.hT * 1.2));
    dc.RestoreDC();

    dc.SaveDC();
    dc.SelectPointFont(s.labelFont);
    // The sample keeps the cells from moving when the tick values change. The extra pixel is added
    // to the extents in every branch.
    if (group < 0) {
        const SIZE extent = dc.GetTextExtent(kLabelSample);
        m.lh = extent.cy + 1;
        m.lwx = m.lwy = m.lwz = extent.cx + 1;
    } else if (group == 0) {
        const SIZE extent = dc.GetTextExtent(m_xLabels[0]->GetLongestText());
        m.lwx = extent.cx + 1;
        m.lh = extent.cy + 1;
        // The y width, and below it the z width, is read from the entry with index 0 and then used
        // for every pane.
        m.lwy = dc.GetTextExtent(m_paneLabels[0][0]->GetLongestText()).cx + 1;
        m.lwz = m_plotAreas[0]->IsWaterfallPane()
            ? dc.GetTextExtent(m_paneLabels[2][0]->GetLongestText()).cx + 1
            : 0;
    } else if (CSPDisplay* display = GetDisplay()) {
        // Groups of 1 or more are shared through the display; without one the extents stay 0.
        SLabelGroup& shared = display->GetLabelGroup(group);
        // The texts of a group are stored by position code, so the side of the labels is first
        // turned by the graph's orientation. Without a matching text the extent is 0 and the width
        // becomes 1.
        const SIZE x
            = MeasureLabelGroupWidth(shared, RotatePosition(s.orientation, m_xLabels[0]->GetSide()), dc);
        m.lwx = x.cx + 1;
        m.lh = x.cy + 1;
        m.lwy
            = MeasureLabelGroupWidth(shared, RotatePosition(s.orientation, m_paneLabels[0][0]->GetSide()), dc)
                  .cx
            + 1;
        m.lwz = 0;
    }
    dc.RestoreDC();
}

// Shows or hides each child window without moving it. The windows are used without a null check,
// so they have to be created first; Layout sees to that. Panes outside the mask keep the
// visibility they have.
void CSPGraph::SetLayoutVisibility()
{
    const SSPGraphSettings& s = *m_settings;
    m_graphWindows[GW_TITLE]->SetVisible(s.titleShown != 0);
    m_graphWindows[GW_X_TOP_TITLE]->SetVisible(IsElementShown(ELEMENT_TITLE, 1));
    m_graphWindows[GW_X_BOTTOM_TITLE]->SetVisible(IsElementShown(ELEMENT_TITLE, 4));
    m_graphWindows[GW_X_TOP_LABELS]->SetVisible(IsElementShown(ELEMENT_LABELS, 1));
    m_graphWindows[GW_X_BOTTOM_LABELS]->SetVisible(IsElementShown(ELEMENT_LABELS, 4));
    struct Rule {
        PaneWindow window;
        int kind;
        int code;
    };
    // The codes name the sides: 1 is top, 2 left, 4 bottom and 8 right.
    static constexpr Rule kRules[]
        = { { PW_Y_LEFT_TITLE, ELEMENT_TITLE, 2 }, { PW_Y_RIGHT_TITLE, ELEMENT_TITLE, 8 },
              { PW_Y_LEFT_LABELS, ELEMENT_LABELS, 2 }, { PW_Y_RIGHT_LABELS, ELEMENT_LABELS, 8 },
              { PW_Y_LEFT_SCALE, ELEMENT_SCALE, 2 }, { PW_X_BOTTOM_SCALE, ELEMENT_SCALE, 4 },
              { PW_Y_RIGHT_SCALE, ELEMENT_SCALE, 8 }, { PW_X_TOP_SCALE, ELEMENT_SCALE, 1 } };
    struct ZRule {
        PaneWindow window;
        int mask;
        int bit;
    };
    // This table is rebuilt on each call because its masks come from the current settings. Bit 16
    // stands for the left z axis and bit 32 for the right one.
    const ZRule zRules[]
        = { { PW_Z_LEFT_TITLE, s.titlePositions[2], 16 }, { PW_Z_RIGHT_TITLE, s.titlePositions[2], 32 },
              { PW_Z_LEFT_LABELS, s.labelPositions[2], 16 }, { PW_Z_RIGHT_LABELS, s.labelPositions[2], 32 },
              { PW_Z_LEFT_SCALE, s.scalePositions[2], 16 }, { PW_Z_RIGHT_SCALE, s.scalePositions[2], 32 } };
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        m_plotAreas[i]->SetVisible(true);
        for (const Rule& rule : kRules)
            m_paneWindows[rule.window][i]->SetVisible(IsElementShown(rule.kind, rule.code));
        m_paneWindows[PW_LEFT_ACTIVATE][i]->SetVisible(m_stripsShown != 0);
        m_paneWindows[PW_RIGHT_ACTIVATE][i]->SetVisible(m_stripsShown != 0);
        // Z windows need both their mask bit and a waterfall in their own pane, whereas the choice
        // of cell arithmetic in Layout looks at pane 0 alone.
        const bool waterfall = m_plotAreas[i]->IsWaterfallPane();
        for (const ZRule& rule : zRules)
            m_paneWindows[rule.window][i]->SetVisible(waterfall && (rule.mask & rule.bit) != 0);
    }
}

// Works inwards from the client edges until G, J, B and D bound the space left for the plots. An
// element that is not shown takes no space there, but still gets a cell, which may overlap its
// neighbours; SetLayoutVisibility is what hides it.
void CSPGraph::ComputeFlatCells(const LayoutMetrics& m, const RECT& c, LayoutCells& cells) const
{
    const SSPGraphSettings& s = *m_settings;
    const auto shown = [this](int kind, int code) { return IsElementShown(kind, code); };
    // From the top, a is where the x title starts, b where the labels start and J where the first
    // plot starts. With mt 2, T 19, sp 2, hT 16, lh 13 and outside ticks of depth 5, these are 23,
    // 41 and 61 for a client top of 0.
    const int a = c.top + m.mt + (s.titleShown ? m.T + m.sp : 0);
    const int b = a + (shown(ELEMENT_TITLE, 1) ? m.hT + m.sp : 0);
    const int J = b + (shown(ELEMENT_LABELS, 1) ? m.sp + m.lh : 0)
        + (shown(ELEMENT_SCALE, 1) && !m.inside ? m.tz : 0);
    const int cc = c.bottom - m.mt;
    const int d = cc - (shown(ELEMENT_TITLE, 4) ? m.hT + m.sp : 0);
    const int D = d - (shown(ELEMENT_LABELS, 4) ? m.sp + m.lh : 0)
        - (shown(ELEMENT_SCALE, 4) && !m.inside ? m.tz : 0);
    // The activation strip's width is reserved even while the strips are hidden, so toggling them
    // does not shift the plots.
    const int M = c.left + m.ml + m.strip;
    const int Q = shown(ELEMENT_TITLE, 2) ? m.hT + m.sp : 0;
    const int P = M + Q + (shown(ELEMENT_LABELS, 2) ? m.sp + m.lwy : 0);
    const int G = P + (shown(ELEMENT_SCALE, 2) && !m.inside ? m.tz : 0);
    const int L = c.right - m.ml - m.strip - (shown(ELEMENT_TITLE, 8) ? m.sp + m.hT : 0);
    const int O = L - (shown(ELEMENT_LABELS, 8) ? m.lwy + m.sp : 0);
    const int B = O - (shown(ELEMENT_SCALE, 8) && !m.inside ? m.tz : 0);

    const int n = Bits(s.paneMask);
    if (n > 0) {
        // Outside ticks need room twice between two panes: below the upper one and above the lower
        // one.
        const int sep = m.gap + (m.inside ? 0 : 2 * m.tz);
        const int avail = D - J - (n - 1) * sep;
        const int h = avail / n;
        // Inside scales start one pixel beyond the plot edge, so they cover its border. With P 40
        // and tz 5 the left scale spans 39 to 44; an outside one spans 40 to 45 and ends where the
        // plot begins.
        const int i = m.inside ? 1 : 0;
        int k = 0;
        for (int p = 0; p < kMaxPanes; ++p) {
            if (!PaneInMask(p))
                continue;
            // The start is computed from the unrounded height so that rounding errors do not add
            // up. With avail 100, three panes and sep 4, the heights are 33 and the starts 0, 37
            // and 75; the last pane ends at 108, exactly at D.
            const int V = J + Round(k * (sep + static_cast<double>(avail) / n));
            const int S = V + h;
            // k counts the panes in the mask, not their indices, so a pane missing in between
            // leaves no hole.
            ++k;
            auto& cell = cells.pane[p];
            cell[PW_COUNT] = { G, V, B, S };
            cell[PW_Y_LEFT_TITLE] = { c.left + m.ml, V, M + Q, S };
            cell[PW_Y_LEFT_LABELS] = { M + Q, V, M + Q + m.lwy, S };
            cell[PW_Y_LEFT_SCALE] = { P - i, V, P - i + m.tz, S };
            cell[PW_Y_RIGHT_TITLE] = { L, V, c.right - m.ml, S };
            cell[PW_Y_RIGHT_LABELS] = { L - m.lwy, V, L, S };
            cell[PW_Y_RIGHT_SCALE] = { O - m.tz + i, V, O + i, S };
            cell[PW_X_TOP_SCALE] = { G, V - (m.inside ? 1 : m.tz), B, V + (m.inside ? m.tz - 1 : 0) };
            cell[PW_X_BOTTOM_SCALE] = { G, S - (m.inside ? m.tz - 1 : 0), B, S + (m.inside ? 1 : m.tz) };
            cell[PW_LEFT_ACTIVATE] = { c.left, V, c.left + m.strip, S };
            cell[PW_RIGHT_ACTIVATE] = { c.right - m.strip, V, c.right, S };
        }
    }
    cells.graph[GW_TITLE] = { c.left, c.top + m.mt, c.right, c.top + m.mt + m.T };
    cells.graph[GW_X_TOP_TITLE] = { G, a, B, b };
    cells.graph[GW_X_TOP_LABELS] = { G, b, B, b + m.lh };
    cells.graph[GW_X_BOTTOM_TITLE] = { G, d, B, cc };
    // The labels sit against the title row below them, which leaves the sp reserved in D between
    // them and the plots.
    cells.graph[GW_X_BOTTOM_LABELS] = { G, d - m.lh, B, d };
}

// Works like ComputeFlatCells, but the x and y axes cover only part of the box's width and height,
// and the z axes run across the rest. The position masks are read directly from the settings here.
void CSPGraph::ComputeWaterfallCells(const LayoutMetrics& m, const RECT& c, LayoutCells& cells) const
{
    const SSPGraphSettings& s = *m_settings;
    const int xt = s.titlePositions[0], xl = s.labelPositions[0], xs = s.scalePositions[0];
    const int yt = s.titlePositions[1];
    const int zt = s.titlePositions[2], zl = s.labelPositions[2], zs = s.scalePositions[2];
    const double ex = s.depthStepX, ey = s.depthStepY;
    const bool forward = ex >= 0;
    const int tz = m.tz, sp = m.sp;

    const int a = c.top + m.mt + (s.titleShown ? m.T : 0);
    const int b = a + (xt ? m.hT + (forward ? 0 : sp) : 0);
    const int J = b + ((xl & 1) ? m.lh : 0) + ((xs & 1) && !m.inside ? tz : 0);
    const int d = c.bottom - ((xt & 4) ? sp + m.hT : 0);
    const int D = d - ((xl & 4) ? sp + m.lh : 0) - ((xs & 4) && !m.inside ? tz : 0);
    const int C1 = c.left + m.strip + m.ml;
    const int C2 = C1 + ((yt & 2) ? m.hT + sp : 0);
    const int C3 = C2 + sp + m.lwy;
    const int G = C3 + (m.inside ? 0 : tz);
    const int R1 = c.right - m.strip - m.ml;
    // At least half the width of an x label stays free on the right. With lwx 60 and a title
    // column of 18 the reserve is 30.
    const int R2 = R1 - std::max(m.lwx / 2, (yt & 8) ? m.hT + sp : 0);
    const int R3 = R2 - sp - m.lwy;
    const int B = R3 - (m.inside ? 0 : tz);
    // dX is the length of an x axis, not the offset between the two. For a box 400 wide and ex
    // 0.75 it is 300: the bottom axis then spans 0 to 300 and the top one 100 to 400. A negative
    // ex swaps the two columns.
    const int dX = Round((B - G) * std::abs(ex));
    const int columnA[2] = { G, G + dX };
    const int columnZ[2] = { B - dX, B };
    const int* topColumn = forward ? columnZ : columnA;
    const int* bottomColumn = forward ? columnA : columnZ;

    // Left z columns.
    const int Ls = G - ((zs & 16) ? tz / 2 : 0) - 1;
    const int Rs = B - dX + ((zs & 16) ? tz / 2 + 1 : 0);
    const int Ll = Ls - ((zl & 16) ? m.lwz + sp : 0);
    const int Rl = Rs - ((zs & 16) ? sp + tz : 0);
    // The title column is as wide as the whole title sample, so its left edge is stopped at the
    // margin.
    const int Lt = std::max(forward ? m.ml : m.mt, Ll - ((zt & 16) ? m.wT + sp : 0));
    const int Rt = forward ? Rl - ((zl & 16) ? m.lwz + sp : 0) : Rl - ((zl & 16) ? (Rl - Ll) / 2 : 0);
    // Right z columns.
    const int Ls2 = G + 1 + dX - ((zs & 32) ? tz / 2 : 0);
    const int Rs2 = B + 1 + ((zs & 32) ? tz / 2 : 0);
    const int Ll2 = Ls2 + ((zs & 32) ? sp + tz : 0);
    const int Rl2 = Rs2 + ((zl & 32) ? m.lwz + sp : 0);
    const int Lt2 = Ll2 + ((zl & 32) ? (Rl2 - Ll2) / 2 : 0);
    const int Rt2 = Rl2 + ((zt & 32) ? m.lwz + sp : 0);

    const int n = Bits(s.paneMask);
    if (n > 0) {
        const int step = m.gap + tz / 2 + 1;
        const int avail = D - J - (n - 1) * step;
        const int h = avail / n;
        int k = 0;
        for (int p = 0; p < kMaxPanes; ++p) {
            if (!PaneInMask(p))
                continue;
            const int V = J + Round(k * (step + static_cast<double>(avail) / n));
            const int S = V + h;
            ++k;
            // dY is the length of a y axis. With h 200 and ey 0.8 it is 160, leaving 40 for the z
            // cells. When ex is not negative, the left axis takes the lower band and the right
            // axis the upper one.
            const int dY = Round(h * ey);
            const int lower[2] = { S - dY, S };
            const int upper[2] = { V, V + dY };
            const int* leftBand = forward ? lower : upper;
            const int* rightBand = forward ? upper : lower;
            auto& cell = cells.pane[p];
            cell[PW_COUNT] = { G, V, B, S };
            cell[PW_Y_LEFT_TITLE] = { C1, leftBand[0], C2, leftBand[1] };
            cell[PW_Y_LEFT_LABELS] = { C2, leftBand[0], C2 + m.lwy, leftBand[1] };
            cell[PW_Y_LEFT_SCALE] = { C3, leftBand[0], C3 + tz, leftBand[1] };
            cell[PW_Y_RIGHT_TITLE] = { R2, rightBand[0], R1, rightBand[1] };
            cell[PW_Y_RIGHT_LABELS] = { R2 - m.lwy, rightBand[0], R2, rightBand[1] };
            cell[PW_Y_RIGHT_SCALE] = { R3 - tz - 1, rightBand[0], R3, rightBand[1] };
            cell[PW_X_TOP_SCALE]
                = { topColumn[0], V - (m.inside ? 1 : tz), topColumn[1], V + (m.inside ? tz - 1 : 0) };
            cell[PW_X_BOTTOM_SCALE]
                = { bottomColumn[0], S - (m.inside ? tz - 1 : 0), bottomColumn[1], S + (m.inside ? 1 : tz) };
            cell[PW_Z_LEFT_SCALE] = { Ls, V + dY, Rs, S };
            cell[PW_Z_LEFT_LABELS] = { Ll, V + dY, Rl, S };
            cell[PW_Z_LEFT_TITLE] = { Lt, V + dY, Rt, S };
            cell[PW_Z_RIGHT_SCALE] = { Ls2, V + dY, Rs2, S };
            cell[PW_Z_RIGHT_LABELS] = { Ll2, V + dY, Rl2, S };
            cell[PW_Z_RIGHT_TITLE] = { Lt2, V + dY, Rt2, S };
            cell[PW_LEFT_ACTIVATE] = { c.left, V, c.left + m.strip, S };
            cell[PW_RIGHT_ACTIVATE] = { c.right - m.strip - 1, V, c.right - 1, S };
        }
    }
    cells.graph[GW_TITLE] = { c.left, c.top, c.right, c.top + (s.titleShown ? m.T : 0) };
    cells.graph[GW_X_TOP_TITLE] = { topColumn[0], a, topColumn[1], b };
    cells.graph[GW_X_TOP_LABELS] = { topColumn[0], b, topColumn[1], b + m.lh };
    cells.graph[GW_X_BOTTOM_TITLE] = { bottomColumn[0], d, bottomColumn[1], c.bottom - m.mt };
    cells.graph[GW_X_BOTTOM_LABELS] = { bottomColumn[0], d - m.lh, bottomColumn[1], d };
}

// A flag of 0 runs the full pass: child windows are rebuilt if needed and their visibility is set.
// Any other value only measures and moves windows, so it relies on an earlier full pass having
// created them.
void CSPGraph::Layout(int flag)
{
    if (!m_created || !m_settings)
        return;
    if (flag == 0) {
        // A pane-set change (read without clearing it) rebuilds every child window.
        if (m_settings->IsChanged(kChangePaneSet, false) || m_createdMask != m_settings->paneMask)
            DestroyChildWindows();
        if (!m_childrenCreated)
            CreateChildWindows();
    }
    LayoutMetrics m;
    MeasureLayout(m);
    if (flag == 0)
        SetLayoutVisibility();
    const QRect client = rect();
    // QRect::right() is the last column inside, 639 for a width of 640, while the cells need the
    // edge after it. Hence left plus width.
    const RECT c { client.left(), client.top(), client.left() + client.width(),
        client.top() + client.height() };
    // Zeroed cells matter: the flat layout never fills the z entries, so those windows shrink to
    // nothing instead of keeping an old position.
    LayoutCells cells {};
    if (m_plotAreas[0]->IsWaterfallPane())
        ComputeWaterfallCells(m, c, cells);
    else
        ComputeFlatCells(m, c, cells);
    for (int i = 0; i < kMaxPanes; ++i) {
        if (!PaneInMask(i))
            continue;
        // The entry at PW_COUNT, one past the pane windows, holds the plot area's cell.
        MoveToCell(m_plotAreas[i].get(), cells.pane[i][PW_COUNT]);
        for (PaneWindow w : kMoveOrder) {
            CGOWnd* window = m_paneWindows[w][i].get();
            if (window && window->IsWindow())
                MoveToCell(window, cells.pane[i][w]);
        }
    }
    for (int w = 0; w < GW_COUNT; ++w)
        MoveToCell(m_graphWindows[w].get(), cells.graph[w]);
    // Repainting waits until every window has its new place.
    Redraw(true);
}

} // namespace qor
