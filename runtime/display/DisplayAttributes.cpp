// The attributes and the description of a DISPLAY item, read from the display's snapshot.
#include <algorithm>
#include <array>

#include "base/number/SimpleEval.h"
#include "base/text/KeywordTables.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayKind.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/LayoutGraphs.h"
#include "runtime/display/WindowTexts.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"

namespace qor {

namespace {

// The attributes in the order of the DisplayAttributes keyword table.
enum EDisplayAttribute {
    ATTR_MODE,
    ATTR_STYLE,
    ATTR_WINDOW,
    ATTR_TITLE,
    ATTR_NROWS,
    ATTR_NCOLS,
    ATTR_HROWS,
    ATTR_WCOLS,
    ATTR_GRAPHS,
    ATTR_ACTIVEGRAPH,
    ATTR_FULLSCREEN,
    ATTR_DIALOGITEM,
    // Has no case of its own in GetDisplayAttribute, but must keep its place: without it the
    // values after it would no longer match the table's positions.
    ATTR_DIALOGMODE,
    ATTR_DIALOGALIGN,
    ATTR_ONTOP,
    ATTR_FOREGROUND,
};

// The name under which the host holds object; fallback for none.
std::wstring NameOf(const CItemHost& host, const CItemObject* object, const wchar_t* fallback)
{
    // A null object and an object for which the host has no name both end at the fallback.
    std::wstring name = object ? host.GetItemName(object) : std::wstring();
    return name.empty() ? std::wstring(fallback) : name;
}

// Bounds the loops that index arrays of kMaxLayoutCells entries: a stored count of -1 becomes 0,
// and one beyond the maximum is cut to it.
int CellCount(const SDisplayLayout& layout)
{
    return std::clamp(layout.m_nCells, 0, kMaxLayoutCells);
}

// Per cell the height of its first graph divided by the sum of those heights; from the
// cells' edges while the window has not laid its graphs out.
void FormatRowHeights(const SDisplaySnapshot& snapshot, std::wstring& text)
{
    const int cells = CellCount(snapshot.layout);
    std::array<double, kMaxLayoutCells> heights {};
    double total = 0;
    for (int i = 0; i < cells; ++i) {
        heights[static_cast<std::size_t>(i)] = snapshot.cellHeights[static_cast<std::size_t>(i)];
        total += heights[static_cast<std::size_t>(i)];
    }
    // Written as a negation so that a sum that is not a number takes the fallback too.
    if (!(total > 0)) {
        total = 0;
        double previous = 0;
        for (int i = 0; i < cells; ++i) {
            // m_dEnd is the cell's lower edge, so a height is the difference from the edge before:
            // edges 0.75 and 1 give heights 0.75 and 0.25.
            const double end = snapshot.layout.m_cells[static_cast<std::size_t>(i)].m_dEnd;
            heights[static_cast<std::size_t>(i)] = end - previous;
            previous = end;
            total += heights[static_cast<std::size_t>(i)];
        }
    }
    // Heights 300 and 100 give "0.75 0.25 ", with a blank after each value. The test of total
    // keeps the division away from zero; then nothing is appended.
    for (int i = 0; i < cells && total > 0; ++i)
        text += FormatW(L"%.20lg ", heights[static_cast<std::size_t>(i)] / total);
}

void FormatGraphs(CItemHost& host, const SDisplaySnapshot& snapshot, std::span<const std::wstring> words,
    std::wstring& text)
{
    // GRAPHS alone answers the number of graphs; GRAPHS n answers the name, cell and place of
    // graph n. An n that cannot be evaluated or names no graph leaves text untouched.
    if (words.size() < 2) {
        text = DecimalW(CountLayoutGraphs(snapshot.layout));
        return;
    }
    int n = 0;
    if (words[1].empty() || !EvaluateInteger(words[1], n))
        return;
    const SLayoutGraph graph = GetLayoutGraph(snapshot.layout, n);
    if (graph.graph)
        text = FormatW(L"%s %d %d", NameOf(host, graph.graph, L"*").c_str(), graph.cell, graph.place);
}

void FormatDialogAlign(int align, std::wstring& text)
{
    switch (align) {
    case DIALOGALIGN_TOP:
        text = L"Above";
        break;
    case DIALOGALIGN_BOTTOM:
        text = L"Below";
        break;
    case DIALOGALIGN_LEFT:
        text = L"Left";
        break;
    case DIALOGALIGN_RIGHT:
        text = L"Right";
        break;
    default:
        text = L"*";
        break;
    }
}

} // namespace

// node must be a DISPLAY item, and words must start with the keyword. NCOLS, HROWS and WCOLS
// append to text instead of assigning it, so they count on the caller passing an empty string.
void GetDisplayAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node)
{
    const auto* display = ItemCast<CSPDisplay>(&node);
    const int attribute
        = FindAttributeKeyword(words[0], GetKeywordTable(KeywordTableId::DisplayAttributes), true);
    if (attribute < 0)
        return;
    // A local copy, so that the cell count and the cell data of one answer belong together even if
    // the display changes meanwhile.
    const SDisplaySnapshot snapshot = display->GetSnapshot();
    const SDisplayLayout& layout = snapshot.layout;
    switch (attribute) {
    case ATTR_MODE:
        FormatWindowState(&snapshot, text);
        break;
    case ATTR_STYLE:
        FormatShowState(&snapshot, text);
        break;
    case ATTR_WINDOW:
        FormatWindowPlacement(&snapshot, text);
        break;
    case ATTR_TITLE:
        FormatWindowTitle(&snapshot, text);
        break;
    case ATTR_NROWS:
        text = DecimalW(CellCount(layout));
        break;
    case ATTR_NCOLS:
        // One number per cell from first to last: a pair between two cells of another kind gives
        // "1 2 1 ".
        for (int i = 0; i < CellCount(layout); ++i)
            text += layout.m_cells[static_cast<std::size_t>(i)].m_nKind == LAYOUTCELL_PAIR ? L"2 " : L"1 ";
        break;
    case ATTR_HROWS:
        FormatRowHeights(snapshot, text);
        break;
    case ATTR_WCOLS:
        for (int i = 0; i < CellCount(layout); ++i) {
            const SLayoutCell& cell = layout.m_cells[static_cast<std::size_t>(i)];
            // m_dSplit is used for a pair only: a pair split at 0.4 followed by a cell of another
            // kind gives "0.4 0 ", so there are as many values as NROWS counts.
            text += FormatW(L"%lg ", cell.m_nKind == LAYOUTCELL_PAIR ? cell.m_dSplit : 0.0);
        }
        break;
    case ATTR_GRAPHS:
        FormatGraphs(host, snapshot, words, text);
        break;
    case ATTR_ACTIVEGRAPH:
        text = NameOf(host, snapshot.activeGraph, L"*");
        break;
    case ATTR_FULLSCREEN:
        text = DecimalW(layout.m_bFullScreen);
        break;
    case ATTR_ONTOP:
        text = DecimalW(layout.m_bTopMost);
        break;
    case ATTR_DIALOGITEM:
        // Gives "*" both when the display has no dialog and when the host has no name for it.
        text = NameOf(host, display->GetDialog(), L"*");
        break;
    case ATTR_DIALOGALIGN:
        FormatDialogAlign(layout.m_nDialogAlign, text);
        break;
    case ATTR_FOREGROUND:
        FormatForegroundState(&snapshot, text);
        break;
    default:
        // DIALOGMODE belongs to the dialog's MENU item.
        break;
    }
}

// Missing names read "none" here, not "*" as in the attributes. The four local strings start empty
// and outlive the FormatW call that reads their characters; the strings NameOf returns are
// temporaries, which last until the end of that same statement, so their c_str pointers must not
// be kept beyond it.
void DescribeDisplay(CItemHost& host, std::wstring& text, const SIdNode& node)
{
    const auto* display = ItemCast<CSPDisplay>(&node);
    const SDisplaySnapshot snapshot = display->GetSnapshot();
    std::wstring mode;
    std::wstring style;
    std::wstring window;
    std::wstring title;
    FormatWindowState(&snapshot, mode);
    FormatShowState(&snapshot, style);
    FormatWindowPlacement(&snapshot, window);
    FormatWindowTitle(&snapshot, title);
    text = FormatW(L"mode=%s, style=%s, window=%s, caption=\"%s\", graphs=%d, active=%s, dialog=%s",
        mode.c_str(), style.c_str(), window.c_str(), title.c_str(), CountLayoutGraphs(snapshot.layout),
        NameOf(host, snapshot.activeGraph, L"none").c_str(),
        NameOf(host, display->GetDialog(), L"none").c_str());
}

} // namespace qor
