// Macro calls through the paths that skip work: a header's names bound to the arguments
// without running its ARG statement as text, the frame's argument variables, and the macro
// name of a frame. Each case is checked against values written out by hand and, where an
// explicit ARG statement does the same, against what that statement gives.
#include <gtest/gtest.h>

#include <string>

#include "runtime/macro/MacroCode.h"
#include "runtime/macro/MacroStatement.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SInterpreterWorld;

// H binds its header names; B runs the ARG statement a header becomes as a statement of its
// own. Both report the count and the three names' values.
constexpr std::wstring_view kBindingSource = LR"([MACRO H arg: #a #b #c]
EXIT 1 SET $#ARGC/$#a/$#b/$#c
[MACRO B]
#ARGC := ARG /V /- #a #b #c
EXIT 1 SET $#ARGC/$#a/$#b/$#c
[MACRO G arg: ga gb]
EXIT 1 SET $#ARGC
[MACRO D arg: #a #b=fallback]
EXIT 1 SET $#ARGC/$#a/$#b
)";

TEST(CallPathTest, HeaderNamesReceiveTheArgumentsAsTheArgCommandGivesThem)
{
    SInterpreterWorld w(kBindingSource);
    ASSERT_NE(w.Code(L"H"), nullptr);
    struct Case {
        const wchar_t* arguments;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"", L"0///" },
        { L" x", L"1/x//" },
        { L" x 'y z'", L"2/x/y z/" },
        { L" 1 2 3", L"3/1/2/3" },
        { L" 1 2 3 4 5", L"3/1/2/3" },
        { L" '' b", L"2//b/" },
        { L" /V a", L"2//V/a/" },
    };
    for (const Case& c : cases) {
        for (const wchar_t* macro : { L"H", L"B" }) {
            const std::wstring line = std::wstring(L"r := ") + macro + c.arguments;
            EXPECT_EQ(w.Run(line), L"0") << line;
            EXPECT_EQ(w.Var(L"r"), c.expected) << line;
        }
    }
    // Names without "#" are the shell's own variables.
    EXPECT_EQ(w.Run(L"r := G first"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"1");
    EXPECT_EQ(w.Var(L"ga"), L"first");
    EXPECT_EQ(w.Var(L"gb"), L"");
    EXPECT_EQ(w.Run(L"r := G one two"), L"0");
    EXPECT_EQ(w.Var(L"gb"), L"two");
    // A default is set before the names receive what there is.
    EXPECT_EQ(w.Run(L"r := D x"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"1/x/fallback");
    EXPECT_EQ(w.Run(L"r := D x y"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"2/x/y");
}

TEST(CallPathTest, OnlyPlainHeaderNamesTakeTheBindingPath)
{
    SInterpreterWorld w(LR"([MACRO P arg: #a #b]
EXIT 1 SET $#a
[MACRO O argopt: #a]
EXIT 1 SET $#a
[MACRO Q read: #a]
EXIT 1 SET $#a
)");
    const auto flagged = [&](const wchar_t* name) {
        const SMacroStatement* statement = nullptr;
        CMacroCode* code = w.Code(name);
        return code && code->GetStatement(&statement, 0) && statement->HasFlag(MSF_ARGUMENT_BINDING);
    };
    EXPECT_TRUE(flagged(L"P"));
    EXPECT_FALSE(flagged(L"O"));
    EXPECT_FALSE(flagged(L"Q"));
    // The same statement written in a body is run as text.
    const auto parse = [](SMacroStatement& statement, const wchar_t* text) {
        std::wstring marked(text);
        MarkQuotes(marked, false);
        std::wstring error;
        EXPECT_TRUE(ParseStatementText(statement, marked, error)) << error;
    };
    SMacroStatement statement;
    parse(statement, L"#n := ARG /V /- #a #b");
    EXPECT_FALSE(statement.HasFlag(MSF_ARGUMENT_BINDING));
    MarkArgumentBinding(statement);
    EXPECT_TRUE(statement.HasFlag(MSF_ARGUMENT_BINDING));
    EXPECT_EQ(ArgumentBindingNames(statement), L"#a #b");
    // Anything a statement must expand, or another command, is left alone.
    for (const wchar_t* text : { L"#n := ARG /V /- #a $x", L"#n := ARG /V #a", L"#n := ARG /V /O /- #a",
             L"#n := WORD /V /- #a", L"ARG /V /- #a", L"#$t := ARG /V /- #a", L"#n := ARG /V /-" }) {
        SMacroStatement other;
        parse(other, text);
        MarkArgumentBinding(other);
        EXPECT_FALSE(other.HasFlag(MSF_ARGUMENT_BINDING)) << text;
    }
}

TEST(CallPathTest, AMacroLoadedAgainBindsItsNewHeader)
{
    SInterpreterWorld w(LR"([MACRO R arg: #a #b]
EXIT 1 SET $#a-$#b:$#MAC
)");
    EXPECT_EQ(w.Run(L"r := R 1 2"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"1-2:R");
    ASSERT_TRUE(w.Load(LR"([MACRO R arg: #b #a #c]
EXIT 1 SET $#a-$#b-$#c:$#ARGC
)")) << w.Log();
    EXPECT_EQ(w.Run(L"r := R 1 2"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"2-1-:2");
    ASSERT_TRUE(w.Load(LR"([MACRO R]
EXIT 1 SET $#QARGC:$#a
)")) << w.Log();
    EXPECT_EQ(w.Run(L"r := R 1 2"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"2:");
}

TEST(CallPathTest, BindingInsideInterpretAndBesideItemsNamedLikeItsCount)
{
    SInterpreterWorld w(kBindingSource);
    // INTERPRET runs the call as the next statement of I; the header binds as in any call.
    ASSERT_TRUE(w.Load(LR"([MACRO I]
#cmd := SET 'v := H p q'
INTERPRET #cmd
EXIT 1 SET <$v>
)")) << w.Log();
    EXPECT_EQ(w.Run(L"r := I"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"<2/p/q/>");
    // A table named 2, the count the header's statement assigns: the count stays a number.
    EXPECT_EQ(w.Run(L"NEW TABLE 2"), L"0");
    for (const wchar_t* macro : { L"H", L"B" }) {
        const std::wstring line = std::wstring(L"r := ") + macro + L" u v";
        EXPECT_EQ(w.Run(line), L"0") << line;
        EXPECT_EQ(w.Var(L"r"), L"2/u/v/") << line;
    }
}

} // namespace
} // namespace qor
