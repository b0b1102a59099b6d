/*
 * Checks the lookups that turn a toolbar index, an id or typed text into a button's id, name and
 * tip. Two sets are covered, picked by a bool: true for the buttons, whose ids start at 4001, and
 * false for the pictures, whose ids start at 4201. An id is the set's first id plus a zero-based
 * index, so the tests mix ids and indices freely. The expected values are literals, so a change to
 * the string table has to be matched here.
 */
#include "base/text/ToolBarTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

struct IndexCase {
    int index;
    int id;
    const wchar_t* name;
    const wchar_t* tip;
};

TEST(ToolBarTextsTest, ButtonsByIndex)
{
    const IndexCase cases[] = {
        { 0, 4001, L"play", L"play from cursor" },
        { 3, 4004, L"rw", L"rewind" },
        { 25, 4026, L"Fast Forward", L"Fast Forward" },
        { 36, 4037, L"KARVO_PlayLeft2Cursor", L"play signal befor left cursor" },
        { 46, 4047, L"KARVO_ZoomCursors", L"zoom between cursors" },
        { 53, 4054, L"KARVO_Enter", L"create segment" },
        { 65, 4066, L"KARVO_RCursorRight2", L"move right cursor right (fast)" },
    };
    for (const IndexCase& c : cases) {
        int id = 0;
        std::wstring name, tip;
        // An assert rather than an expect, as the comparisons below mean nothing once the lookup
        // has failed.
        ASSERT_TRUE(GetToolbarButtonByIndex(c.index, true, id, name, tip)) << c.index;
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(tip, c.tip);
    }
    int id = 0;
    std::wstring name, tip;
    // Index 65 is the last button (4066), so 66 and -1 are the nearest misses on either side.
    EXPECT_FALSE(GetToolbarButtonByIndex(66, true, id, name, tip));
    EXPECT_FALSE(GetToolbarButtonByIndex(-1, true, id, name, tip));
    ASSERT_TRUE(GetToolbarButtonByIndex(5, false, id, name, tip));
    EXPECT_EQ(id, 4206);
    EXPECT_EQ(name, L"PPMScale");
    EXPECT_EQ(tip, L"[dB]");
}

TEST(ToolBarTextsTest, IndicesFarPastEitherSetFindNothing)
{
    // The bounds follow from the first ids: 2147479646 + 4001 is exactly 2147483647, and one more
    // would overflow int. For the pictures the same edge is 2147479446 + 4201.
    const struct {
        int index;
        bool buttonSet;
    } cases[] = {
        { 2147483647, true },
        { 2147483647, false },
        { 2147479647, true }, // the first index whose id would pass the int range
        { 2147479447, false },
        { 2147479646, true }, // the id 2147483647 itself, which is no entry
        { 2147479446, false },
        { -2147483647 - 1, true },
    };
    for (const auto& c : cases) {
        // A sentinel that is no valid id, to show that a failed lookup leaves the caller's id
        // untouched.
        int id = -5;
        std::wstring name, tip;
        EXPECT_FALSE(GetToolbarButtonByIndex(c.index, c.buttonSet, id, name, tip)) << c.index;
        EXPECT_EQ(id, -5) << c.index;
        EXPECT_FALSE(FindToolbarButton(std::to_wstring(c.index), c.buttonSet, id)) << c.index;
    }
}

TEST(ToolBarTextsTest, EntriesHaveEightLines)
{
    std::wstring text;
    ASSERT_TRUE(LoadToolBarString(4001, text));
    // Seven newlines make eight lines: the tip is on the second and the name on the last.
    EXPECT_EQ(text, L"\nplay from cursor\n\n\n\n\n\nplay");
    EXPECT_FALSE(LoadToolBarString(4067, text));
    EXPECT_FALSE(LoadToolBarString(4200, text));

    int buttons = 0;
    // The walk stops at the first id that doesn't load, so a gap in the ids would lower the count.
    for (ToolbarButtonEntry entry(kToolBarFirstId); entry.Load(); ++entry.id)
        ++buttons;
    EXPECT_EQ(buttons, 66);
    int pictures = 0;
    for (ToolbarButtonEntry entry(kPictureFirstId); entry.Load(); ++entry.id) {
        EXPECT_FALSE(entry.name.empty());
        EXPECT_FALSE(entry.tip.empty());
        ++pictures;
    }
    EXPECT_EQ(pictures, 7);
}

struct FindCase {
    const wchar_t* text;
    bool buttonSet;
    int id; // 0: not found
    const wchar_t* name;
};

TEST(ToolBarTextsTest, FindsButtonsByPrefixOrIndex)
{
    // Matching ignores case and starts at the beginning of the name, so "Zoom" misses KARVO_Zoom.
    // "karvo_zoom" also begins KARVO_ZoomCursors (4047), yet 4040 is expected. Numeric text is an
    // index and may be a sum: "38+1" gives 39, hence 4001 + 39 = 4040.
    const FindCase cases[] = {
        { L"Zoom", true, 0, L"" },
        { L"karvo_zoom", true, 4040, L"KARVO_Zoom" },
        { L"39", true, 4040, L"KARVO_Zoom" },
        { L"38+1", true, 4040, L"KARVO_Zoom" },
        { L"play", true, 4001, L"play" },
        { L"PLAYA", true, 4005, L"playAll" },
        { L"fast", true, 4026, L"Fast Forward" },
        { L"66", true, 0, L"" },
        { L"-1", true, 0, L"" },
        { L"", true, 0, L"" },
        { L"okay", true, 0, L"" },
        { L"okay", false, 4203, L"Okay" },
        { L"LogoQ", false, 4202, L"LogoQOR" },
        { L"1", false, 4202, L"LogoQOR" },
        { L"ERR", false, 4205, L"Error" },
    };
    for (const FindCase& c : cases) {
        int id = 0;
        std::wstring name, tip;
        EXPECT_EQ(FindToolbarButtonText(c.text, c.buttonSet, id, name, tip), c.id != 0)
            << std::wstring(c.text);
        if (c.id != 0) {
            EXPECT_EQ(id, c.id) << std::wstring(c.text);
            EXPECT_EQ(name, c.name) << std::wstring(c.text);
        }
        int onlyId = 0;
        EXPECT_EQ(FindToolbarButton(c.text, c.buttonSet, onlyId), c.id != 0);
        // On a miss c.id is 0, so this also requires onlyId to still be 0.
        EXPECT_EQ(onlyId, c.id) << std::wstring(c.text);
    }
}

TEST(ToolBarTextsTest, AppendsCommandNames)
{
    std::wstring text = L"TBCOMMAND ";
    AppendToolBarCommandName(4026, text);
    EXPECT_EQ(text, L"TBCOMMAND Fast Forward");
    // Ids outside both sets append nothing: 4000 is just below the buttons, and 4100 lies between
    // the sets.
    AppendToolBarCommandName(4000, text);
    AppendToolBarCommandName(4100, text);
    AppendToolBarCommandName(-5, text);
    EXPECT_EQ(text, L"TBCOMMAND Fast Forward");
    text.clear();
    AppendToolBarCommandName(4203, text);
    EXPECT_EQ(text, L"Okay");
}

} // namespace
} // namespace qor
