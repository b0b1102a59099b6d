// EVAL statements on the paths that reuse storage: the joined expression, the name of the
// number item and the result text share one buffer, and numbers are written with their 20
// significant digits by integer arithmetic. Expected texts are C's "%.20g" of the values.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SInterpreterWorld;

TEST(EvalPathTest, ResultsOfLongAndShortExpressionsInTurn)
{
    SInterpreterWorld w;
    struct Case {
        const wchar_t* line;
        const wchar_t* rc;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"x := EVAL 1/3", L"0", L"0.33333333333333331483" },
        { L"x := EVAL 2^0.5 + 0 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12)", L"0",
            L"1.4142135623730951455" },
        { L"x := EVAL 1e18/3", L"0", L"333333333333333312" },
        { L"x := EVAL 123456.789", L"0", L"123456.78900000000431" },
        { L"x := EVAL 0.001", L"0", L"0.0010000000000000000208" },
        { L"x := EVAL 2^-10", L"0", L"0.0009765625" },
        { L"x := EVAL -2.5e-3", L"0", L"-0.002500000000000000052" },
        { L"x := EVAL 1e19/7", L"0", L"1428571428571428608" },
        { L"x := EVAL 7", L"0", L"7" },
        { L"x := EVAL    3  *  4  ", L"0", L"12" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Var(L"x"), c.expected) << c.line;
    }
    // A failed evaluation leaves the empty text and a code; the next one starts afresh.
    EXPECT_NE(w.Run(L"x := EVAL 1 +"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"");
    EXPECT_EQ(w.Run(L"x := EVAL 2 + 2"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"4");
    EXPECT_EQ(w.Run(L"x := SET <$(EVAL 1/4)><$(EVAL 10/4)>"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"<0.25><2.5>");
}

TEST(EvalPathTest, EveryScalarResultUsesANumberItemName)
{
    SInterpreterWorld w;
    // The name of the item a sub-command with a target gives, as its counter.
    const auto counter = [&] {
        EXPECT_EQ(w.Run(L"r := SET $(#n := EVAL 3+1)"), L"0");
        const std::wstring name = w.Var(L"r");
        EXPECT_EQ(name.substr(0, 2), L"N#") << name;
        return std::wcstol(name.c_str() + 2, nullptr, 16);
    };
    const long first = counter();
    // Three results given as text in between: three names used.
    EXPECT_EQ(w.Run(L"a := EVAL 1/3"), L"0");
    EXPECT_EQ(w.Run(L"b := SET $(EVAL 2/3)"), L"0");
    EXPECT_EQ(w.Run(L"#c := EVAL 1.5"), L"0");
    EXPECT_EQ(counter(), first + 4);
    EXPECT_EQ(w.Var(L"#n"), L"4");
}

} // namespace
} // namespace qor
