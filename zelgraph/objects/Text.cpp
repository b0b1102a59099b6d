/*
 * Draws a block of lines in a rectangle. SetText stores the text and counts its lines; OnDraw
 * splits it with SplitLines, measures the pieces and finds the start positions from the total size
 * and the placement bits. A turned block becomes a row of columns, one for each line, with width
 * and height exchanged.
 */
#include "zelgraph/objects/Text.h"

#include <algorithm>

namespace qor {

namespace {
// Escapement of the font for a turn; turn 3 keeps the font as it is.
void TurnFont(LogFont& font, int turn)
{
    // Tenths of a degree, counter-clockwise. The test below keeps turn 3 from reading past the
    // three entries.
    static constexpr int kEscapements[] = { 0, 900, 2700 };
    if (turn < 0 || turn > 2)
        return;
    font.escapement = kEscapements[turn];
    font.orientation = kEscapements[turn];
}

int CountLines(const std::wstring& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}
} // namespace

CText::CText(const LogFont& font, COLORREF color, COLORREF printColor)
    : m_font(font)
    , m_color(color)
    , m_printColor(printColor)
{
}

void CText::SetPlacement(int placement)
{
    const int oldTurn = m_placement & kTextTurnMask;
    m_placement = placement;
    const int turn = placement & kTextTurnMask;
    // A new alignment alone leaves the font as it is; going to turn 3 keeps its former angle.
    if (turn != oldTurn) {
        LogFont font = m_font;
        TurnFont(font, turn);
        SetFont(font);
    }
}

bool CText::SetText(const std::wstring& text)
{
    // Only the counts are compared: other words on as many lines give false, though the block is
    // still invalidated.
    const int count = CountLines(text);
    const bool changed = count != m_lineCount;
    m_lineCount = count;
    m_text = text;
    Invalidate(true);
    return changed;
}

// A line feed at the end yields a last empty line, so a text of one word and a line feed fills two
// entries, as CountLines says. Entries past the returned count are not touched.
int CText::SplitLines(std::array<std::wstring, kMaxTextLines>& lines) const
{
    int count = 0;
    std::size_t start = 0;
    while (count < kMaxTextLines) {
        const std::size_t hit = m_text.find(L'\n', start);
        if (hit == std::wstring::npos) {
            lines[static_cast<std::size_t>(count++)] = m_text.substr(start);
            break;
        }
        lines[static_cast<std::size_t>(count++)] = m_text.substr(start, hit - start);
        start = hit + 1;
    }
    return count;
}

int CText::OnDraw(CGdiDC& dc, const RECT& rect, int colorMode)
{
    if (!IsVisible())
        return 0;
    const int turn = m_placement & kTextTurnMask;
    if (turn == 3)
        return 0;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    dc.SaveDC();
    dc.SetGraphicsMode(GM_ADVANCED);
    // Turned again on a copy, because SetFont may have stored a font with another angle since
    // SetPlacement.
    LogFont font = m_font;
    TurnFont(font, turn);
    dc.SelectPointFont(font);
    if (colorMode == kColorModeScreen)
        dc.SetTextColor(m_color);
    else if (colorMode == kColorModePrint)
        dc.SetTextColor(m_printColor);
    dc.SetTextAlign(TA_LEFT | TA_TOP);

    std::array<std::wstring, kMaxTextLines> lines;
    const int count = SplitLines(lines);
    std::array<SIZE, kMaxTextLines> sizes {};
    int totalWidth = 0;
    int totalHeight = 0;
    for (int i = 0; i < count; ++i) {
        const SIZE extent = dc.GetTextExtent(lines[static_cast<std::size_t>(i)]);
        sizes[static_cast<std::size_t>(i)] = turn == 0 ? extent : SIZE { extent.cy, extent.cx };
        totalWidth += sizes[static_cast<std::size_t>(i)].cx;
        totalHeight += sizes[static_cast<std::size_t>(i)].cy;
    }
    // A side counts only when its bit stands alone; none or both of a pair means centred.
    const bool left = (m_placement & (kTextLeft | kTextRight)) == kTextLeft;
    const bool right = (m_placement & (kTextLeft | kTextRight)) == kTextRight;
    const bool top = (m_placement & (kTextTop | kTextBottom)) == kTextTop;
    const bool bottom = (m_placement & (kTextTop | kTextBottom)) == kTextBottom;

    if (turn == 0) {
        // Centred example: T = 10, B = 50 and a height of 24 give 10 + 20 - 12 = 18.
        int y = top ? T : bottom ? B - totalHeight : T + (B - T) / 2 - totalHeight / 2;
        for (int i = 0; i < count; ++i) {
            const SIZE s = sizes[static_cast<std::size_t>(i)];
            const int x = left ? L : right ? R - s.cx : L + (R - L) / 2 - s.cx / 2;
            dc.TextOut(x, y, lines[static_cast<std::size_t>(i)]);
            y += s.cy;
        }
    } else {
        // Columns: turn 1 from left to right, turn 2 from right to left.
        int edge = 0;
        // The anchor is the upper left corner of the unturned line. Turned upwards it becomes the
        // column's lower left corner, so edge is a left side and grows; turned downwards it is the
        // upper right corner, so edge is a right side and shrinks.
        if (turn == 1)
            edge = left ? L : right ? R - totalWidth : L + (R - L) / 2 - totalWidth / 2;
        else
            edge = left ? L + totalWidth : right ? R : L + (R - L) / 2 + totalWidth / 2;
        for (int i = 0; i < count; ++i) {
            const SIZE s = sizes[static_cast<std::size_t>(i)];
            const int columnTop = top ? T : bottom ? B - s.cy : T + (B - T) / 2 - s.cy / 2;
            const int columnBottom = top ? T + s.cy : bottom ? B : T + (B - T) / 2 + s.cy / 2;
            if (turn == 1) {
                dc.TextOut(edge, columnBottom, lines[static_cast<std::size_t>(i)]);
                edge += s.cx;
            } else {
                dc.TextOut(edge, columnTop, lines[static_cast<std::size_t>(i)]);
                edge -= s.cx;
            }
        }
    }
    dc.RestoreDC(-1);
    return 0;
}

} // namespace qor
