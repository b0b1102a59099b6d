#include <gtest/gtest.h>

#include <vector>

#include "zelgraph/dialog/SPDialogTemplate.h"

namespace qor {
namespace {

// Sizes by the DLGTEMPLATE rules: 18 fixed bytes, the three strings in UTF-16 with
// terminators, point size and face under DS_SETFONT, each block padded to 4.
TEST(SPDialogTemplateTest, HeaderSizes)
{
    struct Case {
        const wchar_t* title;
        const wchar_t* face;
        std::size_t header;
    } cases[] = {
        { L"Demo", nullptr, 32 }, // 18 + 2 + 2 + 10
        { L"Demo", L"Arial", 48 }, // 18 + 2 + 2 + 10 + 2 + 12 = 46
        { nullptr, nullptr, 24 }, // 18 + 2 + 2 + 2 = 24
    };
    for (const Case& c : cases) {
        CSPDialogTemplate t;
        t.SetTitle(c.title);
        if (c.face)
            t.SetFont(8, c.face);
        EXPECT_EQ(t.GetHeaderSize(), c.header) << (c.face ? "font" : "no font");
        EXPECT_EQ(t.GetBlockSize(), c.header);
    }
}

TEST(SPDialogTemplateTest, ItemSizesAndOrdinals)
{
    CSPDialogTemplate t;
    t.SetTitle(L"Demo"); // header 32
    ASSERT_EQ(t.AddItem(0, 0, 10, 10, 1001, 0x50010000, DIALOGCLASS_BUTTON, L"", 0, nullptr, 0), 1);
    EXPECT_EQ(t.GetBlockSize(), 32u + 28u); // 20 + 4 + 2 = 26
    ASSERT_EQ(t.AddItemByClassName(0, 0, 10, 10, 1002, 0, L"SysListView32", L"", 0, nullptr, 0), 1);
    EXPECT_EQ(t.GetBlockSize(), 32u + 28u + 52u); // 20 + 28 + 2 = 50
    EXPECT_EQ(t.AddItem(0, 0, 10, 10, 1003, 0, DIALOGCLASS_TREEVIEW, L"", 0, nullptr, 0), 0);
    EXPECT_EQ(t.AddItem(0, 0, 10, 10, 1003, 0, 127, L"", 0, nullptr, 0), 0);
    EXPECT_EQ(t.GetItemCount(), 2);
    EXPECT_EQ(t.FindItemIndex(1002), 1);
    EXPECT_EQ(t.FindItemIndex(-1), -1);
    EXPECT_EQ(t.FindItem(1001)->GetClassOrdinal(), DIALOGCLASS_BUTTON);
    EXPECT_EQ(t.FindItem(1, true)->GetClassName(), L"SysListView32");
    EXPECT_EQ(t.FindItem(1003), nullptr);

    CDialogItemTemplate item;
    EXPECT_FALSE(item.SetClassOrdinal(135));
    EXPECT_TRUE(item.SetClassOrdinal(134));
}

TEST(SPDialogTemplateTest, BlockBytes)
{
    CSPDialogTemplate t;
    t.SetHeader(0x40000000, 0, 1, 2, 200, 100);
    t.SetTitle(L"Ab");
    const std::uint8_t data[] = { 0xAA };
    ASSERT_EQ(t.AddItem(-1, 3, 4, 5, 1001, 0x50010000, DIALOGCLASS_BUTTON, L"Go", 1, data, 0x20), 1);
    const std::uint8_t* block = t.BuildTemplate();
    ASSERT_NE(block, nullptr);
    // Header: 18 + menu 2 + class 2 + "Ab" 6 = 28; item: 20 + 4 + 6 + 1 = 31 → 32.
    ASSERT_EQ(t.GetBlockSize(), 60u);
    const std::vector<std::uint8_t> expected = {
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, // style, ex style, count
        0x01, 0x00, 0x02, 0x00, 0xC8, 0x00, 0x64, 0x00, // x y cx cy
        0x00, 0x00, 0x00, 0x00, 'A', 0x00, 'b', 0x00, 0x00, 0x00, // menu, class, title
        0x00, 0x00, 0x01, 0x50, 0x20, 0x00, 0x00, 0x00, // item style, ex style
        0xFF, 0xFF, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0xE9, 0x03, // x y cx cy id
        0xFF, 0xFF, 0x80, 0x00, 'G', 0x00, 'o', 0x00, 0x00, 0x00, // class, title
        0x01, 0x00, 0xAA, 0x00, // data size, data, padding
    };
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + t.GetBlockSize()), expected);
    // A template becomes a block once.
    EXPECT_EQ(t.BuildTemplate(), nullptr);
}

TEST(SPDialogTemplateTest, FontPartOnlyWithFace)
{
    CSPDialogTemplate t;
    t.SetFont(9, L"A");
    EXPECT_EQ(t.GetStyle() & DS_SETFONT, DS_SETFONT);
    t.SetFont(9, nullptr);
    EXPECT_EQ(t.GetStyle() & DS_SETFONT, 0u);
    EXPECT_EQ(t.GetPointSize(), 0);
    std::vector<std::uint8_t> small(t.GetBlockSize() - 1);
    EXPECT_FALSE(t.WriteBlock(small.data(), small.size()));
    EXPECT_FALSE(t.WriteBlock(nullptr, 100));
}

} // namespace
} // namespace qor
