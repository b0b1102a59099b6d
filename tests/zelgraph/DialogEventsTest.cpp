/*
 * Checks how RewriteDialogEvent turns control ids into script item ids by changing its arguments
 * in place. One table sends the id in the number with no text, the other sends it as the first
 * field of the text. Both tables include messages and malformed input that must come through
 * untouched.
 */
#include <gtest/gtest.h>

#include "base/ShellMessages.h"
#include "zelgraph/dialog/DialogEvents.h"

namespace qor {
namespace {

// Ids from 1000 up lose 1000, so 1003 gives 3 and 1000 gives 0, while -1 and 999 stay. The last
// two rows show that the message decides too: 1004 and 1013 are left alone there.
TEST(DialogEventsTest, ControlIdsBecomeItemIds)
{
    struct Case {
        std::uint32_t message;
        long in;
        long out;
    } cases[] = {
        { UWM_SHELL_UPDATE, 1003, 3 },
        { UWM_SHELL_COMMAND, 1001, 1 },
        { UWM_SHELL_OKAY, -1, -1 },
        { UWM_SHELL_CANCEL, 999, 999 },
        { UWM_SHELL_LISTSORTED, 1000, 0 },
        { UWM_SHELL_COLUMNRESIZED, 1999, 999 },
        { UWM_SHELL_CMSTAT, 1004, 1004 },
        { UWM_SHELL_KEY, 1013, 1013 },
    };
    for (const Case& c : cases) {
        long data = c.in;
        std::unique_ptr<std::wstring> text;
        RewriteDialogEvent(c.message, data, text);
        EXPECT_EQ(data, c.out) << std::hex << c.message;
    }
}

TEST(DialogEventsTest, Texts)
{
    // Long enough to reveal a fixed-size buffer cutting the text.
    const std::wstring longRest(100000, L'x');
    struct Case {
        std::uint32_t message;
        std::wstring in;
        std::wstring out;
    } cases[] = {
        // Numbers as "%.20lg" prints them (Python: '%.20g' % 0.1).
        { UWM_SHELL_VALUE, L"1007 0.5", L"7 0.5" },
        { UWM_SHELL_VALUE, L"1010 15", L"10 15" },
        { UWM_SHELL_VALUE, L"1007 0.1", L"7 0.10000000000000000555" },
        { UWM_SHELL_VALUE, L"12 -2.5e3", L"12 -2500" },
        { UWM_SHELL_VALUE, L"abc", L"abc" },
        { UWM_SHELL_VALUE, L"1007", L"1007" },
        { UWM_SHELL_CELLEDITED, L"1005 2 3", L"5 2 3" },
        { UWM_SHELL_CELLEDITED, L"  1005 2 3 hello world", L"5 2 3 hello world" },
        { UWM_SHELL_CELLEDITEDTAB, L"1005 2", L"1005 2" },
        { UWM_SHELL_CELLEDITEDBACKTAB, L"1005 x 3 a", L"1005 x 3 a" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3 old text\x01tail", L"5 2 3 old text" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3", L"5 2 3" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2", L"1005 2" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3 " + longRest, L"5 2 3 " + longRest },
        { UWM_SHELL_CELLEDITED, L"1005 2 3 " + longRest, L"5 2 3 " + longRest },
        { UWM_SHELL_KEY, L"1005 2 3", L"1005 2 3" },
    };
    for (const Case& c : cases) {
        long data = 0;
        auto text = std::make_unique<std::wstring>(c.in);
        RewriteDialogEvent(c.message, data, text);
        // The rewrite may replace the string through the pointer, so it must still hold one before
        // the comparison dereferences it.
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.out) << std::hex << c.message << " " << std::wstring(c.in.substr(0, 30)).size();
    }
}

} // namespace
} // namespace qor
