#include "zelgraph/functions/SpecLegend.h"

#include <algorithm>
#include <string>

#include "platform/WideFormat.h"
#include "zelgraph/draw/GdiDC.h"
#include "zelgraph/objects/GraphClasses.h"

namespace qor {

namespace {
// Screen pixels: the distance from the pane's edges, the bar's width and the room between the
// labels and the bar.
constexpr int kMargin = 4;
constexpr int kBarWidth = 12;
constexpr int kLabelGap = 3;
} // namespace

void DrawSpecLegend(
    CGdiDC& dc, const RECT& pane, CSpecPalette& palette, const SSpecLegendStyle& style, int colorMode)
{
    if (!style.shown || (colorMode != kColorModeScreen && colorMode != kColorModePrint)
        || palette.GetCount() <= 0)
        return;
    // The bar shows the highest colour at the top unless exactly one flag bit turns it over;
    // its labels follow it.
    const unsigned flags = palette.GetFlags();
    const bool reversed = ((flags & 1) != 0) != ((flags & 2) != 0);
    const std::wstring topText = FormatW(L"%g", reversed ? palette.GetMin() : palette.GetMax());
    const std::wstring bottomText = FormatW(L"%g", reversed ? palette.GetMax() : palette.GetMin());

    dc.SaveDC();
    dc.SelectPointFont(style.font);
    const SIZE top = dc.GetTextExtent(topText);
    const SIZE bottom = dc.GetTextExtent(bottomText);
    const int textHeight = std::max(top.cy, bottom.cy);
    const int labelWidth = std::max(top.cx, bottom.cx);
    const int margin = dc.ScreenToLogical(kMargin);
    const int gap = dc.ScreenToLogical(kLabelGap);
    // The labels are centred on the bar's ends, so half a text line is kept above and below.
    RECT bar {};
    bar.right = pane.right - margin;
    bar.left = bar.right - dc.ScreenToLogical(kBarWidth);
    bar.top = pane.top + margin + textHeight / 2;
    bar.bottom = pane.bottom - margin - (textHeight - textHeight / 2);
    const int left = bar.left - gap - labelWidth - margin;
    if (bar.bottom - bar.top >= palette.GetCount() && left >= pane.left) {
        // The pane's background behind the legend keeps the labels readable over the image.
        dc.FillRect(RECT { left, pane.top, pane.right, pane.bottom }, dc.GetBkColor());
        palette.OnDraw(dc, bar, colorMode);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.SetTextColor(colorMode == kColorModeScreen ? style.color : style.printColor);
        const int right = bar.left - gap;
        dc.TextOut(right - top.cx, bar.top - top.cy / 2, topText);
        dc.TextOut(right - bottom.cx, bar.bottom - bottom.cy / 2, bottomText);
    }
    dc.RestoreDC(-1);
}

} // namespace qor
