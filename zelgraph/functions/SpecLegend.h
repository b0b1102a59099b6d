// The legend of a spectrogram's palette in its pane: the palette's colour bar
// (CSpecPalette::OnDraw) along the pane's right edge, on the pane's background, with the two
// ends of the value range written beside the ends of the bar. The graph's legend settings
// switch it on and give its font and text colours. Drawn the same way on the screen, into
// pictures and on paper; measures are screen pixels, so that it keeps its size in any frame.
#pragma once

#include "base/drawing/GdiTypes.h"
#include "base/drawing/LogFont.h"

namespace qor {

class CGdiDC;
class CSpecPalette;

struct SSpecLegendStyle {
    bool shown = false;
    LogFont font {};
    COLORREF color = 0xFFFFFF;
    COLORREF printColor = 0x000000;
    bool operator==(const SSpecLegendStyle&) const = default;
};

// The legend inside the pane rectangle in colour mode 0 (screen) or 1 (print); nothing in
// other modes, when it is not shown, or when the pane is too small to hold it.
void DrawSpecLegend(
    CGdiDC& dc, const RECT& pane, CSpecPalette& palette, const SSpecLegendStyle& style, int colorMode);

} // namespace qor
