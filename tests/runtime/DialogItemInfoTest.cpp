/*
 * Pins down the tables and rules that turn a dialog item's description into window terms: style
 * bits, class, default size, label, required bindings and constructor flags. The tests build small
 * item records and compare the results with literal numbers, so a changed bit in a table fails
 * here. They share no state and can run in any order.
 */
#include "runtime/display/DialogItemInfo.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Leaves variable, source and text unset, so a test that depends on a binding must set it on the
// returned record.
SDialogItemInfo Item(int kind, std::uint32_t options = 0, std::uint32_t placement = 1)
{
    SDialogItemInfo info;
    info.m_nKind = kind;
    info.m_options = options;
    info.m_placement = placement;
    return info;
}

// The window styles of the kinds' template entries, by kind and options.
TEST(DialogItemInfoTest, WindowStyles)
{
    struct SCase {
        SDialogItemInfo info;
        std::uint32_t style;
    };
    // With a variable the radio button gains 0x30000, which is WS_GROUP and WS_TABSTOP: it opens a
    // group. The row without a variable has neither bit.
    SDialogItemInfo radioFirst = Item(DIALOGITEM_RADIOBUTTON);
    radioFirst.m_pVariable = L"MODE";
    // The expected values are whole styles; 0x50000000 in them is WS_CHILD with WS_VISIBLE. Slider
    // rows show how bits combine: 0x80 adds TBS_VERT (2), and placement 1 gives tick marks on the
    // left (4) with automatic ticks (1), so the style ends in 7. Placement 3 also ends in 7, so
    // bit 1 wins over bit 2. With neither bit, TBS_NOTICKS (0x10) is set and the end is 0x12.
    const SCase cases[] = {
        { Item(DIALOGITEM_STATIC), 0x50000180 },
        { Item(DIALOGITEM_STATIC, 0, 0x10 | 2), 0x50000181 },
        { Item(DIALOGITEM_STATIC, 0, 2), 0x50000182 },
        { Item(DIALOGITEM_BUTTON), 0x50010000 },
        { Item(DIALOGITEM_BUTTON, 0x400), 0x50010001 },
        { Item(DIALOGITEM_CHECKBOX, 0, 2), 0x50010103 },
        { Item(DIALOGITEM_CHECKBOX, 0, 1), 0x50010223 },
        { Item(DIALOGITEM_CHECKBOX, 0, 2 | 0x10), 0x50010223 },
        { Item(DIALOGITEM_CHECKBOX, 0x100, 2), 0x50010106 },
        { Item(DIALOGITEM_CHECKBOX, 0x100, 1), 0x50010226 },
        { Item(DIALOGITEM_EDIT), 0x50010080 },
        { Item(DIALOGITEM_EDIT, 0x2000 | 0x1000), 0x50011024 },
        { Item(DIALOGITEM_COMBOBOX, 0x800), 0x50210042 },
        { Item(DIALOGITEM_COMBOBOX), 0x50210003 },
        { Item(DIALOGITEM_LISTBOX, 0x10000), 0x50310D01 },
        { Item(DIALOGITEM_LISTBOX), 0x50310501 },
        { Item(DIALOGITEM_SLIDER, 0x80 | 1), 0x50010007 },
        { Item(DIALOGITEM_SLIDER, 0x80 | 3), 0x50010007 },
        { Item(DIALOGITEM_SLIDER, 0x80 | 2), 0x50010003 },
        { Item(DIALOGITEM_SLIDER, 0x80), 0x50010012 },
        { Item(DIALOGITEM_SLIDER, 0x40 | 1), 0x50010005 },
        { Item(DIALOGITEM_SLIDER, 0x40 | 2 | 0x200), 0x50010021 },
        { Item(DIALOGITEM_SLIDER, 0x40), 0x50010010 },
        { Item(DIALOGITEM_PROGRESS, 0x80 | 0x4000), 0x50000005 },
        { Item(DIALOGITEM_PROGRESS, 0x40), 0x50000000 },
        { Item(DIALOGITEM_SPIN, 0x40), 0x50000040 },
        { Item(DIALOGITEM_SPIN, 0x80), 0x50000000 },
        { Item(DIALOGITEM_GROUPBOX), 0x50000007 },
        { radioFirst, 0x50030009 },
        { Item(DIALOGITEM_RADIOBUTTON), 0x50000009 },
        { Item(DIALOGITEM_LISTVIEW), 0x5031C00D },
        { Item(DIALOGITEM_LISTVIEW, 0x10000 | 0xC0 | 0x800), 0x50310209 },
        { Item(DIALOGITEM_TREEVIEW), 0x50010027 },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetDialogItemStyle(c.info), c.style)
            << "kind " << c.info.m_nKind << " options " << std::hex << c.info.m_options;
}

TEST(DialogItemInfoTest, KindTraits)
{
    struct SCase {
        int kind;
        int classOrdinal;
        std::uint32_t exStyle;
        int width;
        int height;
        bool label;
        int needs;
    };
    // Button, check box, group box and radio button share class 128, so only their style tells the
    // window class which one to draw. A new kind needs a row here, and moves the upper bound
    // checked after the loop.
    const SCase cases[] = {
        { DIALOGITEM_STATIC, 130, 0, 0, 1, false, DIALOGNEEDS_NONE },
        { DIALOGITEM_BUTTON, 128, 0, 0, 1, false, DIALOGNEEDS_NONE },
        { DIALOGITEM_CHECKBOX, 128, 0, 0, 1, false, DIALOGNEEDS_VARIABLE },
        { DIALOGITEM_EDIT, 129, 0x200, 10, 1, true, DIALOGNEEDS_VARIABLE },
        { DIALOGITEM_COMBOBOX, 133, 0, 10, 1, true, DIALOGNEEDS_VARIABLE_AND_SOURCE },
        { DIALOGITEM_LISTBOX, 131, 0x200, 10, 3, true, DIALOGNEEDS_VARIABLE_AND_SOURCE },
        { DIALOGITEM_SLIDER, 140, 0, 10, 1, true, DIALOGNEEDS_VARIABLE },
        { DIALOGITEM_PROGRESS, 142, 0, 10, 1, true, DIALOGNEEDS_VARIABLE },
        { DIALOGITEM_SPIN, 141, 0, 2, 1, true, DIALOGNEEDS_VARIABLE },
        { DIALOGITEM_GROUPBOX, 128, 0x20, 1, 1, false, DIALOGNEEDS_NONE },
        { DIALOGITEM_RADIOBUTTON, 128, 0, 2, 1, true, DIALOGNEEDS_NONE },
        { DIALOGITEM_LISTVIEW, 134, 0x200, 10, 3, true, DIALOGNEEDS_VARIABLE_AND_SOURCE },
        { DIALOGITEM_TREEVIEW, 135, 0x200, 10, 10, true, DIALOGNEEDS_VARIABLE_AND_SOURCE },
    };
    for (const SCase& c : cases) {
        const SDialogKindTraits* t = GetDialogKindTraits(c.kind);
        // Stops the test on a null entry, since the lines below dereference it.
        ASSERT_NE(t, nullptr) << c.kind;
        EXPECT_EQ(t->classOrdinal, c.classOrdinal) << c.kind;
        EXPECT_EQ(t->exStyle, c.exStyle) << c.kind;
        EXPECT_EQ(t->defaultWidth, c.width) << c.kind;
        EXPECT_EQ(t->defaultHeight, c.height) << c.kind;
        EXPECT_EQ(t->hasLabel, c.label) << c.kind;
        EXPECT_EQ(t->needs, c.needs) << c.kind;
    }
    EXPECT_EQ(GetDialogKindTraits(-1), nullptr);
    EXPECT_EQ(GetDialogKindTraits(13), nullptr);
}

TEST(DialogItemInfoTest, Classes)
{
    EXPECT_STREQ(GetDialogClassName(128), L"BUTTON");
    EXPECT_STREQ(GetDialogClassName(140), L"msctls_trackbar32");
    EXPECT_STREQ(GetDialogClassName(146), L"msctls_statusbar32");
    EXPECT_EQ(GetDialogClassName(127), nullptr);
    EXPECT_EQ(GetDialogClassName(147), nullptr);
    EXPECT_EQ(FindDialogClassOrdinal(L"msctls_progress32"), 142);
    // An unknown name gives 147, one past the last ordinal, whereas an unknown ordinal gives a
    // null name.
    EXPECT_EQ(FindDialogClassOrdinal(L"Nothing"), 147);
    // What a dialog answers as the kind of its controls.
    const std::pair<int, int> kinds[] = { { 128, 128 }, { 129, 129 }, { 130, 130 }, { 131, 131 },
        { 133, 133 }, { 134, 134 }, { 135, 135 }, { 142, 142 }, { 140, 147 }, { 141, 147 }, { 147, 147 } };
    // 140 and 141 are valid classes, yet they answer 147, the same as an unknown class.
    for (const auto& [ordinal, kind] : kinds)
        EXPECT_EQ(GetDialogItemKindOfClass(ordinal), kind) << ordinal;
}

TEST(DialogItemInfoTest, TextLengthAndBindings)
{
    EXPECT_EQ(GetDialogTextLength(std::nullopt), 0);
    EXPECT_EQ(GetDialogTextLength(L"Options"), 7);
    // The ampersand marks the access key and takes no room, so three characters count as two.
    EXPECT_EQ(GetDialogTextLength(L"&Go"), 2);

    SDialogItemInfo tree = Item(DIALOGITEM_TREEVIEW);
    tree.m_pVariable = L"V";
    // A tree view needs both variable and source, so the variable alone is not enough. Below, a
    // button needs nothing and passes bare, while the unknown kind 13 fails.
    EXPECT_FALSE(HasDialogItemBindings(tree));
    tree.m_pSource = L"S";
    EXPECT_TRUE(HasDialogItemBindings(tree));
    EXPECT_TRUE(HasDialogItemBindings(Item(DIALOGITEM_BUTTON)));
    EXPECT_FALSE(HasDialogItemBindings(Item(DIALOGITEM_PROGRESS)));
    EXPECT_FALSE(HasDialogItemBindings(Item(13)));
}

TEST(DialogItemInfoTest, ConstructorFlags)
{
    struct SCase {
        SDialogItemInfo info;
        int flags;
    };
    // Option bits are translated per kind: 0x10000 gives 4 for an edit but 1 for a tree view. In
    // the first edit row 0x10 gives 1 and the 0x20 beside it adds nothing; in the second, 0x20
    // without 0x10 gives 2, and the five bits of 0x3E0000 give the five flags 0x8 to 0x80. A
    // slider has no flags, whatever its low 16 option bits are.
    const SCase cases[] = {
        { Item(DIALOGITEM_STATIC, 0x1, 0x20), 3 },
        { Item(DIALOGITEM_STATIC, 0, 0x20), 2 },
        { Item(DIALOGITEM_EDIT, 0x10 | 0x20 | 0x10000 | 0x800000), 1 | 4 | 0x200 },
        { Item(DIALOGITEM_EDIT, 0x20 | 0x3E0000), 2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 },
        { Item(DIALOGITEM_LISTVIEW, 0x100 | 0x800 | 0x200000), 1 | 8 | 0x100 },
        { Item(DIALOGITEM_TREEVIEW, 0x10000 | 0x4000), 1 | 4 },
        { Item(DIALOGITEM_SLIDER, 0xFFFF), 0 },
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetDialogItemFlags(c.info), c.flags) << c.info.m_nKind;
}

} // namespace
} // namespace qor::test
