/*
 * Checks the five window text formatters against snapshots filled by hand, so no real window is
 * needed. TextsOf passes one snapshot to all five and gathers the results, and each test then
 * changes the snapshot and compares the strings. One test covers a snapshot that has a window, the
 * other the fixed texts expected when there is none.
 */
#include "runtime/display/WindowTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/display/DisplayServices.h"

namespace qor::test {
namespace {

struct STexts {
    std::wstring state, show, foreground, placement, title;
};

STexts TextsOf(const SDisplaySnapshot* snapshot)
{
    STexts t;
    FormatWindowState(snapshot, t.state);
    FormatShowState(snapshot, t.show);
    FormatForegroundState(snapshot, t.foreground);
    FormatWindowPlacement(snapshot, t.placement);
    FormatWindowTitle(snapshot, t.title);
    return t;
}

TEST(WindowTextsTest, TextsOfAWindow)
{
    SDisplaySnapshot s;
    s.hasWindow = true;
    s.windowState = WINDOWSTATE_VISIBLE;
    s.showState = SHOWSTATE_MINIMIZED;
    s.foreground = true;
    s.placement = { 10, -20, 400, 300 };
    s.title = L"Demo";
    STexts t = TextsOf(&s);
    EXPECT_EQ(t.state, L"VISIBLE");
    EXPECT_EQ(t.show, L"MINIMIZED");
    EXPECT_EQ(t.foreground, L"1");
    EXPECT_EQ(t.placement, L"10 -20 400 300");
    EXPECT_EQ(t.title, L"Demo");

    s.windowState = WINDOWSTATE_HIDDEN;
    s.showState = SHOWSTATE_MAXIMIZED;
    s.foreground = false;
    // An empty title has to come out as a star, not as an empty text.
    s.title.clear();
    t = TextsOf(&s);
    EXPECT_EQ(t.state, L"HIDDEN");
    EXPECT_EQ(t.show, L"MAXIMIZED");
    EXPECT_EQ(t.foreground, L"0");
    EXPECT_EQ(t.title, L"*");

    s.windowState = WINDOWSTATE_ENABLED;
    // The bare value 7 has to read RESTORED too, the same text as SHOWSTATE_RESTORED.
    for (const auto& [state, text] :
        { std::pair { SHOWSTATE_SHOW, L"SHOW" }, { SHOWSTATE_RESTORED, L"RESTORED" }, { 7, L"RESTORED" } }) {
        s.showState = state;
        EXPECT_EQ(TextsOf(&s).show, text);
    }
    EXPECT_EQ(TextsOf(&s).state, L"ENABLED");
}

TEST(WindowTextsTest, NoWindow)
{
    SDisplaySnapshot gone;
    // A title still in the snapshot must not show through: without a window the star is expected,
    // just as for a null pointer.
    gone.title = L"left over";
    const SDisplaySnapshot* noWindow[] = { nullptr, &gone };
    for (const SDisplaySnapshot* snapshot : noWindow) {
        const STexts t = TextsOf(snapshot);
        EXPECT_EQ(t.state, L"NOWINDOW");
        EXPECT_EQ(t.show, L"NOWINDOW");
        EXPECT_EQ(t.foreground, L"-1");
        EXPECT_EQ(t.placement, L"-1 -1 -1 -1");
        EXPECT_EQ(t.title, L"*");
    }
}

} // namespace
} // namespace qor::test
