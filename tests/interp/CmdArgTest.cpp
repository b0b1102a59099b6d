#include "interp/commands/CmdArg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::SCommandOutcome;
using test::SCommandShell;
using Texts = std::vector<std::wstring>;

struct SArgCase {
    const wchar_t* words;
    const wchar_t* text;
    int code;
};

void Expect(SCommandShell& f, const SArgCase& c)
{
    const SCommandOutcome out = f.Call(CmdArg, 0, c.words);
    EXPECT_EQ(out.result, c.text) << c.words;
    EXPECT_EQ(out.code, c.code) << c.words;
}

TEST(CmdArgTest, CountAndIndexedArguments)
{
    SCommandShell f;
    f.SetArguments(L"first 'second word' third");
    const SArgCase cases[] = {
        { L"", L"3", 0 },
        { L"0", L"first", 0 },
        { L"1", L"second word", 0 },
        { L"1+1", L"third", 0 },
        { L"3", L"", 0 },
        { L"5", L"", 0 },
        { L"-1", L"", 0 },
        { L"abc", L"", 0 },
        // Two words without options, or one word with an option that selects nothing.
        { L"a b", L"", 0 },
        { L"1 /S", L"", 0 },
    };
    for (const SArgCase& c : cases)
        Expect(f, c);
}

TEST(CmdArgTest, WithoutAFrameTheMacroIsUnknown)
{
    SCommandShell f;
    f.s.PopFrame();
    Expect(f, { L"", L"", 8 });
    Expect(f, { L"a /V", L"", 8 });
}

TEST(CmdArgTest, AssignsArgumentsToVariables)
{
    SCommandShell f;
    f.SetArguments(L"one");
    f.s.SetVariable(L"#b", L"old");
    // The compiler's form for a macro header: "/-" ends the options of the ARG line.
    Expect(f, { L"/V /- #a #b", L"1", 0 });
    EXPECT_EQ(f.s.GetVariable(L"#a"), L"one");
    EXPECT_EQ(f.s.GetVariable(L"#b"), L"old");

    Expect(f, { L"#a #b /V /D", L"1", 0 });
    EXPECT_EQ(f.s.GetVariable(L"#a"), L"one");
    EXPECT_EQ(f.s.GetVariable(L"#b"), L"");
}

TEST(CmdArgTest, DefaultsAndStartIndex)
{
    SCommandShell f;
    f.SetArguments(L"x y z");
    f.s.SetVariable(L"c", L"old");
    Expect(f, { L"a 1 b 2 c 3 d /V /S /I=1", L"2", 0 });
    EXPECT_EQ(f.s.GetVariable(L"a"), L"y");
    EXPECT_EQ(f.s.GetVariable(L"b"), L"z");
    EXPECT_EQ(f.s.GetVariable(L"c"), L"3");
    f.s.SetVariable(L"d", L"old");
    Expect(f, { L"d /V /S /I=3", L"0", 0 });
    EXPECT_EQ(f.s.GetVariable(L"d"), L""); // a name without its default is cleared

    for (const wchar_t* bad : { L"a /V /I=-1", L"a /V /I=", L"a /V /I=abc", L"a /R /I=-2", L"a /N /I=x" })
        Expect(f, { bad, L"", 422 });
}

TEST(CmdArgTest, ReplacesArgumentsInPlace)
{
    SCommandShell f;
    f.SetArguments(L"a 'b c' d");
    f.s.SetVariable(L"v", L"from variable");
    Expect(f, { L"X Y /R /I=1", L"2", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"a", L"X", L"Y" }));
    // The quoted argument keeps its marker.
    EXPECT_FALSE(f.Frame().GetArguments()[1].IsPlain());

    // The count stays: a word beyond the last argument is not counted.
    Expect(f, { L"P Q /R /I=2", L"2", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"a", L"X", L"P" }));
    Expect(f, { L"v /R /V", L"1", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"from variable", L"X", L"P" }));
    Expect(f, { L"", L"3", 0 });
}

// Words that /R writes past the argument count are kept, uncounted, until /N counts the
// whole argument array.
TEST(CmdArgTest, ReplacedWordsPastTheCountAreKept)
{
    struct SStep {
        const wchar_t* words;
        const wchar_t* result;
        Texts counted;
    };
    struct SScenario {
        const wchar_t* arguments;
        std::vector<SStep> steps;
    };
    const SScenario scenarios[] = {
        { L"a b",
            {
                { L"X Y /R /I=1", L"2", { L"a", L"X" } },
                { L"P /N /I=0", L"1", { L"P", L"a", L"X", L"Y" } },
            } },
        { L"a b",
            {
                // The array grows through empty words to the index.
                { L"Z /R /I=4", L"1", { L"a", L"b" } },
                { L"Q /N /I=2", L"1", { L"a", L"b", L"Q", L"", L"", L"Z" } },
            } },
        { L"a b c",
            {
                { L"X Y /R /I=2", L"2", { L"a", L"b", L"X" } },
                // SHIFT takes counted words only; the uncounted one moves along.
                { nullptr, nullptr, { L"b", L"X" } },
                { L"P /N /I=2", L"1", { L"b", L"X", L"P", L"Y" } },
            } },
    };
    for (const SScenario& scenario : scenarios) {
        SCommandShell f;
        f.SetArguments(scenario.arguments);
        for (const SStep& step : scenario.steps) {
            if (step.words)
                Expect(f, { step.words, step.result, 0 });
            else
                f.s.ShiftArguments(1, 0);
            const std::wstring what = step.words ? step.words : L"SHIFT";
            EXPECT_EQ(f.ArgumentTexts(), step.counted) << what;
            Expect(f, { L"", std::to_wstring(step.counted.size()).c_str(), 0 });
            // An index at or past the count gives no text.
            Expect(f, { std::to_wstring(step.counted.size()).c_str(), L"", 0 });
        }
    }
}

// An index whose words would carry the argument array past the int count is a bad index,
// refused before the array grows; the arguments stay as they were.
TEST(CmdArgTest, IndicesPastTheCountRangeAreBad)
{
    SCommandShell f;
    f.SetArguments(L"a b");
    for (const wchar_t* bad :
        { L"hello /R /I=2147483647", L"hello /V /R /I=2147483647", L"x y /R /I=2147483646",
            L"x /N /I=2147483647", L"x y /N /I=2147483646", L"x /V /N /I=2147483647" })
        Expect(f, { bad, L"", 422 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"a", L"b" }));
    EXPECT_EQ(f.Frame().GetArgumentArray().size(), 2u);
    // Past the int range the index itself is no integer.
    Expect(f, { L"x /N /I=2147483648", L"", 422 });
    Expect(f, { L"x /R /I=1e10", L"", 422 });
    Expect(f, { L"", L"2", 0 });
}

TEST(CmdArgTest, InsertsPlainArguments)
{
    SCommandShell f;
    f.SetArguments(L"a b");
    Expect(f, { L"X Y /N /I=1", L"2", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"a", L"X", L"Y", L"b" }));
    Expect(f, { L"Z /N", L"1", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"Z", L"a", L"X", L"Y", L"b" }));
    Expect(f, { L"W /N /I=7", L"1", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"Z", L"a", L"X", L"Y", L"b", L"", L"", L"W" }));
    Expect(f, { L"", L"8", 0 });
}

TEST(CmdArgTest, ParsesTheFramesOptionsOnce)
{
    SCommandShell f;
    f.SetArguments(L"in.wav /verbose /level=3 plain/x=1/y 'quoted/q' tail/-skip /late");
    EXPECT_EQ(f.Frame().GetOptionCount(), -1);
    Expect(f, { L"/O", L"5", 0 });
    EXPECT_EQ(f.ArgumentTexts(), (Texts { L"in.wav", L"plain", L"quoted/q", L"tail", L"/late" }));
    ASSERT_EQ(f.Frame().GetOptionCount(), 3);
    const std::vector<tOPTV_EX>& options = f.Frame().GetOptions();
    EXPECT_EQ(options[0].name, L"verbose");
    EXPECT_EQ(options[0].value, L"");
    EXPECT_EQ(options[1].name, L"level");
    EXPECT_EQ(options[1].value, L"3");
    EXPECT_EQ(options[2].name, L"x");
    EXPECT_EQ(options[2].value, L"1/y");
    // The argument variables follow the parsed arguments.
    EXPECT_EQ(f.s.GetVariable(L"#QARGC"), L"5");
    EXPECT_EQ(f.s.GetVariable(L"#ARGV"), L"in.wav plainquoted/qtail /late");

    // A second /O parses nothing more.
    Expect(f, { L"'/new' /N", L"1", 0 });
    Expect(f, { L"/O", L"6", 0 });
    EXPECT_EQ(f.Frame().GetOptionCount(), 3);
}

TEST(CmdArgTest, OptionQueries)
{
    SCommandShell f;
    f.SetArguments(L"/verbose /level=3");
    Expect(f, { L"verbose /T", L"0", 0 }); // not parsed yet
    Expect(f, { L"verbose x /T", L"x", 0 });
    const SArgCase cases[] = {
        { L"verbose /T /O", L"1", 0 }, { L"v /T", L"1", 0 }, // compared over the shorter length
        { L"VERBOSELY /T", L"1", 0 }, // "verbose" is the shorter: it matches
        { L"verbose /G", L"", 0 }, { L"level /T", L"3", 0 }, { L"lev /G", L"3", 0 }, { L"quiet /T", L"0", 0 },
        { L"quiet /G", L"", 0 }, { L"quiet no /T", L"no", 0 }, { L"quiet no /G", L"no", 0 },
        { L"verbose /G /T", L"", 0 }, // the first given of the two decides
    };
    for (const SArgCase& c : cases)
        Expect(f, c);
    EXPECT_EQ(f.s.GetVariable(L"#QARGC"), L"0");
}

TEST(CmdArgTest, TheCompilersArgumentStatementPassesItsRow)
{
    // The ARG row: options parsed, letters "rvinsdotgRVINSDOTG", no minimum.
    const tCOMMAND_EX row { CmdArg, true, 0, 0, false, KeywordTableId::Count, nullptr, nullptr,
        L"rvinsdotgRVINSDOTG" };
    SCommandShell f;
    f.SetArguments(L"left 'right side'");
    // "#ARGC := ARG /V /- a b" as a macro header compiles it.
    std::wstring marked = L"/V /- a b";
    NormalizeCommandText(marked);
    std::vector<tARGV_EX> words;
    SplitArguments(marked, words);
    std::wstring result;
    bool handled = false;
    EXPECT_EQ(f.s.CallBuiltinCommand(row, words, result, handled), 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(result, L"2");
    EXPECT_EQ(f.s.GetVariable(L"a"), L"left");
    EXPECT_EQ(f.s.GetVariable(L"b"), L"right side");
}

} // namespace
} // namespace qor
