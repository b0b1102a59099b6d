/*
 * Checks how the display layer finds a graph window in a layout, carries typed requests and fills
 * its default settings. The layout test builds cells by hand and asks for cell and place pairs on
 * both sides of the limits. The request test passes two body types through one block, since a body
 * is found again only under the type it was carried as. The settings test reads a freshly
 * constructed object.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/display/DisplayLayout.h"
#include "runtime/display/DisplayRequestTypes.h"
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
    // The count, not the contents of the array, decides which cells exist: cell 2 gets a graph
    // below and must still answer null.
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

    layout.m_cells[0].m_nKind = 2; // an unknown kind holds no graph
    EXPECT_EQ(GetLayoutCellGraph(layout, 0, 0), nullptr);
}

TEST(DisplayLayoutTest, CarriedRequestKeepsWholePointersAndDoubles)
{
    SGuiRequest request;
    EXPECT_TRUE(request.m_event.IsSet()); // idle: nothing outstanding
    // The address is only compared here. It needs more than 32 bits, so a body squeezed through a
    // 32-bit field would come back as 0x5678ABCD.
    auto* high = reinterpret_cast<CGraphWindow*>(std::uintptr_t { 0x7FFF12345678ABCDull });
    SDisplayCreateGraph create { -5, 1, 0, high };
    // 1e-300 is too small for a float and would turn into 0 if the body lost its double width.
    SDisplaySetDialogLayout layout { -0.1, 2.5, -1, 1e-300 };
    request.Carry(create);
    // Body returns the address of the caller's own object, so that object must outlive its use
    // through the request.
    ASSERT_EQ(request.Body<SDisplayCreateGraph>(), &create);
    EXPECT_EQ(request.Body<SDisplayCreateGraph>()->result, high);
    EXPECT_EQ(request.Body<SDisplayCreateGraph>()->cell, -5);
    // Another request type is not found in the block.
    EXPECT_EQ(request.Body<SDisplaySetDialogLayout>(), nullptr);
    request.Carry(layout);
    ASSERT_EQ(request.Body<SDisplaySetDialogLayout>(), &layout);
    EXPECT_EQ(request.Body<SDisplaySetDialogLayout>()->left, -0.1);
    EXPECT_EQ(request.Body<SDisplaySetDialogLayout>()->bottom, 1e-300);
    request.Release();
    EXPECT_EQ(request.Body<SDisplaySetDialogLayout>(), nullptr);
}

TEST(DisplayLayoutTest, SettingsStartWithScreenAndPrinterColours)
{
    const SDisplaySettings s;
    EXPECT_EQ(s.m_crBack1, (ColorPair { 0x000000, 0xFFFFFF }));
    EXPECT_EQ(s.m_crMarker1, (ColorPair { 0x0000FF, 0x000000 })); // red on screen
    EXPECT_EQ(s.m_penGrid.style, PS_DOT);
    EXPECT_EQ(s.m_lfTitle.height, 100);
    EXPECT_EQ(s.m_lfTitle.GetFaceName(), L"Arial Unicode MS");
}

} // namespace
} // namespace qor
