/*
 * Checks RewriteDialogEvent, which turns control ids in dialog messages back into item ids by
 * taking off the control base of 1000. Some messages carry the id in the number, others at the
 * start of the text, and each way has its own table. The function changes both arguments in place,
 * so each row starts from a fresh value and text.
 */
#include "runtime/display/DialogEvents.h"

#include <gtest/gtest.h>

#include "base/shell/ShellMessages.h"

namespace qor::test {
namespace {

TEST(DialogEventsTest, NumbersLoseTheControlBase)
{
    // 1000 and 1999 are the edges: they become 0 and 999, the lowest and highest item ids.
    const std::pair<unsigned, long> messages[]
        = { { UWM_SHELL_UPDATE, 1003 }, { UWM_SHELL_COMMAND, 1001 }, { UWM_SHELL_OKAY, 1000 },
              { UWM_SHELL_CANCEL, 1999 }, { UWM_SHELL_LISTSORTED, 1005 }, { UWM_SHELL_COLUMNRESIZED, 1005 } };
    for (const auto& [message, id] : messages) {
        long value = id;
        std::unique_ptr<std::wstring> text;
        RewriteDialogEvent(message, value, text);
        EXPECT_EQ(value, id - 1000) << message;
    }
    // Below the base, and other messages, unchanged.
    for (const auto& [message, id] : { std::pair<unsigned, long> { UWM_SHELL_OKAY, -1 },
             { UWM_SHELL_UPDATE, 999 }, { UWM_SHELL_CMSTAT, 1004 }, { UWM_SHELL_KEY, 1116 } }) {
        // -1 and 999 stay because they are below 1000, though their messages are rewritten above;
        // 1004 and 1116 stay because of their message alone.
        long value = id;
        std::unique_ptr<std::wstring> text;
        RewriteDialogEvent(message, value, text);
        EXPECT_EQ(value, id) << message;
    }
}

TEST(DialogEventsTest, Texts)
{
    struct SCase {
        unsigned message;
        std::wstring in;
        std::wstring out;
    };
    const std::wstring longText(100000, L'x');
    // A value is read as a double and printed again with up to 20 significant digits, so 0.1 shows
    // its binary rounding and "-2.5e3 rest" becomes -2500 without the rest. An unreadable row
    // number turns into 0 in an edited cell, but leaves a cancelled cell's text untouched.
    const SCase cases[] = {
        { UWM_SHELL_VALUE, L"1007 0.5", L"7 0.5" },
        { UWM_SHELL_VALUE, L"1010 15", L"10 15" },
        { UWM_SHELL_VALUE, L"1010 0.1", L"10 0.10000000000000000555" },
        { UWM_SHELL_VALUE, L"  1004 -2.5e3 rest", L"4 -2500" },
        { UWM_SHELL_VALUE, L"1007", L"1007" },
        { UWM_SHELL_VALUE, L"abc 1", L"abc 1" },
        { UWM_SHELL_VALUE, longText, longText },
        { UWM_SHELL_CELLEDITED, L"1005 2 3", L"5 2 3" },
        { UWM_SHELL_CELLEDITED, L"  1005 2 3 new text here", L"5 2 3 new text here" },
        { UWM_SHELL_CELLEDITED, L"5 2 3 x", L"5 2 3 x" },
        { UWM_SHELL_CELLEDITED, L"1005 2", L"1005 2" },
        { UWM_SHELL_CELLEDITEDTAB, L"1005 a 3 b", L"5 0 3 b" },
        { UWM_SHELL_CELLEDITEDBACKTAB, L"1005 2 3 " + longText, L"5 2 3 " + longText },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3", L"5 2 3" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3 old text", L"5 2 3 old text" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3 cut\x01here", L"5 2 3 cut" },
        { UWM_SHELL_CELLCANCELLED, L"1005 2 3 " + longText, L"5 2 3 " + longText },
        { UWM_SHELL_CELLCANCELLED, L"1005 two 3", L"1005 two 3" },
        { UWM_SHELL_CELLCANCELLED, L"", L"" },
        { UWM_SHELL_KEY, L"1005 2 3", L"1005 2 3" },
    };
    for (const SCase& c : cases) {
        long value = 0;
        auto text = std::make_unique<std::wstring>(c.in);
        RewriteDialogEvent(c.message, value, text);
        ASSERT_TRUE(text);
        // Only the first 40 characters of the input are printed, which keeps the 100000-character
        // rows from flooding a failure report.
        EXPECT_EQ(*text, c.out) << c.message << " "
                                << std::string(
                                       c.in.begin(), c.in.begin() + std::min<std::size_t>(c.in.size(), 40));
    }
    // No text stays none.
    long value = 0;
    // A null text must come back null and not as an empty string, even for a message whose text is
    // rewritten.
    std::unique_ptr<std::wstring> none;
    RewriteDialogEvent(UWM_SHELL_VALUE, value, none);
    EXPECT_FALSE(none);
}

} // namespace
} // namespace qor::test
