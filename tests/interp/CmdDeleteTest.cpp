/*
 * Sends NEW and DELETE as whole command lines through an interpreter world and checks the codes
 * and which items remain. Each test builds its own world, but inside a test the items persist from
 * one line to the next, so the lines form a script whose order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ShellFixture.h"

namespace qor::test {
namespace {

TEST(CmdDeleteTest, CodesByCase)
{
    struct Case {
        const wchar_t* line;
        int code;
        const wchar_t* result;
    };
    // The second DELETE a fails because the first row already removed it, and p stays until the
    // last row names it with /u. /S and /? add 0x8000 to a failure code: 347 + 32768 = 33115,
    // which is also the result text.
    const Case cases[] = {
        { L"DELETE a", 0, L"0" },
        { L"DELETE a", 347, L"347" },
        { L"DELETE a /S", 347 | 0x8000, L"33115" },
        { L"DELETE nosuch b", 347, L"347" }, // b still goes
        { L"DELETE b", 347, L"347" },
        { L"DELETE p", 343, L"343" },
        { L"DELETE p /?", 343 | 0x8000, L"33111" },
        { L"DELETE nosuch p", 343, L"343" }, // a refusal replaces the missing item's code
        { L"DELETE p nosuch", 343, L"343" },
        { L"DELETE p /u", 0, L"0" },
    };
    SInterpreterWorld w;
    for (const wchar_t* line : { L"NEW TABLE a", L"NEW TABLE b", L"NEW TABLE p /u", L"NEW TABLE c" })
        ASSERT_EQ(w.Command(line).code, 0) << line;
    for (const Case& c : cases) {
        const auto outcome = w.Command(c.line);
        EXPECT_EQ(outcome.code, c.code) << c.line;
        EXPECT_EQ(outcome.result, c.result) << c.line;
    }
    EXPECT_EQ(w.Item(L"a"), nullptr);
    EXPECT_EQ(w.Item(L"b"), nullptr);
    EXPECT_EQ(w.Item(L"p"), nullptr);
    EXPECT_NE(w.Item(L"c"), nullptr);
}

TEST(CmdDeleteTest, GuardianProtectsOlderItemsUntilDeleted)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE old").code, 0);
    // Upper-case /U protects the items made earlier, not its own: guard goes without an option,
    // whereas p above, made with /u, needed /u.
    ASSERT_EQ(w.Command(L"NEW TABLE guard /U").code, 0);
    EXPECT_EQ(w.Command(L"DELETE old").code, 343);
    EXPECT_EQ(w.Command(L"DELETE old /s").code, 343 | 0x8000);
    EXPECT_NE(w.Item(L"old"), nullptr);
    EXPECT_EQ(w.Command(L"DELETE guard").code, 0);
    EXPECT_EQ(w.Item(L"guard"), nullptr);
    EXPECT_EQ(w.Item(L"old")->value & (ITEM_GUARDED | ITEM_GUARDIAN), 0u);
    EXPECT_EQ(w.Command(L"DELETE old").code, 0);
    // A new guardian may follow once the first is gone.
    EXPECT_EQ(w.Command(L"NEW TABLE guard2 /U").code, 0);
}

TEST(CmdDeleteTest, ByVariableEmptiesTheVariable)
{
    SInterpreterWorld w;
    ASSERT_EQ(w.Command(L"NEW TABLE *").code, 0);
    w.shell->SetVariable(L"tab", w.Var(L"#NEW"));
    w.shell->SetVariable(L"none", L"nosuch");
    // tab loses its text together with its item, while none keeps its text because there is no
    // item nosuch; that miss still decides the code.
    EXPECT_EQ(w.Command(L"DELETE tab none /V").code, 347);
    EXPECT_EQ(w.Var(L"tab"), L"");
    EXPECT_EQ(w.Var(L"none"), L"nosuch");
    EXPECT_EQ(w.Item(L"T#0"), nullptr);
}

} // namespace
} // namespace qor::test
