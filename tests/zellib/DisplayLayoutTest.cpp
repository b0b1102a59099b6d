/*
 * Checks the display runtime's plain data: which graph window a layout cell yields, whether a GUI
 * request's slots carry values without loss, and what colours, pen and title font new settings
 * start with. Each test builds its own objects, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/display/DisplayLayout.h"
#include "runtime/display/DisplayService.h"
#include "runtime/display/DisplaySettings.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/display/GuiRequest.h"

namespace qor {
namespace {

TEST(DisplayLayoutTest, CellGraphByKindAndPlace)
{
    CGraphWindow single, left, right;
    SDisplayLayout layout;
    // Only cells 0 and 1 count. Cell 2 gets a graph all the same, so its null answer can come only
    // from the check against the count.
    layout.m_nCells = 2;
    layout.m_cells[0].m_pGraph = &single;
    layout.m_cells[1].m_nKind = LAYOUTCELL_PAIR;
    layout.m_cells[1].m_pLeft = &left;
    layout.m_cells[1].m_pRight = &right;
    layout.m_cells[2].m_pGraph = &single; // beyond the count

    struct Case {
        int cell, place;
        CGraphWindow* expected;
    };
    const Case cases[] = {
        { 0, 0, &single },
        { 0, 1, &single },
        { 0, 7, &single }, // a single cell ignores the place
        { 1, 0, &left },
        { 1, 1, &right },
        { 1, 2, nullptr },
        { 2, 0, nullptr },
        { -1, 0, nullptr },
        { kMaxLayoutCells, 0, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLayoutCellGraph(layout, c.cell, c.place), c.expected) << c.cell << " " << c.place;

    // Cell 0 still points to single, so null here comes from the kind alone.
    layout.m_cells[0].m_nKind = 2; // an unknown kind holds no graph
    EXPECT_EQ(GetLayoutCellGraph(layout, 0, 0), nullptr);
}

TEST(DisplayLayoutTest, RequestSlotsAndResultKeepWholePointersAndDoubles)
{
    SGuiRequest request;
    EXPECT_TRUE(request.m_event.IsSet()); // idle: nothing outstanding
    // The address is only compared, never dereferenced. Cut to 32 bits it would be 0x5678ABCD, so
    // a narrowing slot or result would fail the comparison.
    auto* high = reinterpret_cast<void*>(std::uintptr_t { 0x7FFF12345678ABCDull });
    request.Arg(1).SetPointer(high);
    // -0.1 has no exact binary form, so a detour through float would change it and break the exact
    // comparison.
    request.Arg(8).SetDouble(-0.1);
    request.Arg(2).SetInt(-5);
    request.m_nResult = reinterpret_cast<std::intptr_t>(high);
    EXPECT_EQ(request.Arg(1).Pointer<void>(), high);
    EXPECT_EQ(request.Arg(8).d, -0.1);
    EXPECT_EQ(request.Arg(2).Int(), -5);
    EXPECT_EQ(request.ResultPointer<void>(), high);
}

TEST(DisplayLayoutTest, SettingsStartWithScreenAndPrinterColours)
{
    const SDisplaySettings s;
    EXPECT_EQ(s.m_crBack1, (ColorPair { 0x000000, 0xFFFFFF }));
    // Colour values are in 0x00BBGGRR order, so 0x0000FF is red, not blue.
    EXPECT_EQ(s.m_crMarker1, (ColorPair { 0x0000FF, 0x000000 })); // red on screen
    EXPECT_EQ(s.m_penGrid.style, PS_DOT);
    EXPECT_EQ(s.m_lfTitle.height, 100);
    EXPECT_EQ(s.m_lfTitle.GetFaceName(), L"Arial Unicode MS");
}

} // namespace
} // namespace qor
