/*
 * Runs SPELL command lines and compares the result text and the code, then calls the spelling
 * functions directly at the limits of their range. The command works from left to right: each
 * argument is read as an integer expression or, with /V, as a variable's name, and is added to the
 * text in words. The first refused argument ends the run, with its position in the code and the
 * earlier words still in the text. Each case is a command line, the expected text and the expected
 * code.
 */
#include <gtest/gtest.h>

#include <string>

#include "interp/commands/CmdText.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::STextCase;

class CmdSpellTest : public ::testing::Test, public test::CTextCommandFixture { };

TEST_F(CmdSpellTest, SpellsNumbersInEnglish)
{
    ExpectCases({
        { L"SPELL 0", L"zero", 0 },
        { L"SPELL 1", L"one", 0 },
        { L"SPELL 13", L"thirteen", 0 },
        { L"SPELL 19", L"nineteen", 0 },
        { L"SPELL 20", L"twenty", 0 },
        { L"SPELL 40", L"forty", 0 },
        { L"SPELL 42", L"forty-two", 0 },
        { L"SPELL 99", L"ninety-nine", 0 },
        { L"SPELL 100", L"one hundred", 0 },
        { L"SPELL 101", L"one hundred one", 0 },
        { L"SPELL 110", L"one hundred ten", 0 },
        { L"SPELL 999", L"nine hundred ninety-nine", 0 },
        { L"SPELL 1000", L"one thousand", 0 },
        { L"SPELL 1001", L"one thousand one", 0 },
        { L"SPELL 12345", L"twelve thousand three hundred forty-five", 0 },
        { L"SPELL 100000", L"one hundred thousand", 0 },
        { L"SPELL 1000000", L"one million", 0 },
        { L"SPELL 2000000", L"two million", 0 },
        { L"SPELL 1234567", L"one million two hundred thirty-four thousand five hundred sixty-seven", 0 },
        { L"SPELL 40000040", L"forty million forty", 0 },
        { L"SPELL 1000000001", L"one billion one", 0 },
        { L"SPELL 2000000000", L"two billion", 0 },
        { L"SPELL 2147483647",
            L"two billion one hundred forty-seven million four hundred eighty-three thousand six hundred "
            L"forty-seven",
            0 },
        { L"SPELL 6*7", L"forty-two", 0 },
    });
}

// /T leaves out values below 2, so 0 1 2 gives just "two" and -5 is passed over before its sign
// can be refused. /A puts a blank after the last word too, but an empty list stays empty. /N
// writes the digits first and encloses the words in parentheses, where /Z still turns zero into
// "no".
TEST_F(CmdSpellTest, OptionsShapeTheList)
{
    ExpectCases({
        { L"SPELL 1 2 3", L"one two three", 0 },
        { L"SPELL 0 /Z", L"no", 0 },
        { L"SPELL 0 10 /z", L"no ten", 0 },
        { L"SPELL 5 12 /N", L"5 (five) 12 (twelve)", 0 },
        { L"SPELL 0 /N /Z", L"0 (no)", 0 },
        { L"SPELL 7 /A", L"seven ", 0 },
        { L"SPELL 7 8 /a /n", L"7 (seven) 8 (eight) ", 0 },
        { L"SPELL 0 1 2 /T", L"two", 0 },
        { L"SPELL -5 3 /T", L"three", 0 }, // skipped, so never refused
        { L"SPELL 1 /T", L"", 0 },
        { L"SPELL", L"", 0 },
        { L"SPELL /A", L"", 0 },
    });
}

// An unset variable holds no integer, so it is refused like a bad word: NOSUCH stands at index 1
// and gives 64 + 1 = 65.
TEST_F(CmdSpellTest, WithVSpellsTheNamedVariables)
{
    SetVariable(L"N1", L"21");
    SetVariable(L"N2", L"300");
    ExpectCase({ L"SPELL N1 N2 /V", L"twenty-one three hundred", 0 });
    ExpectCase({ L"SPELL N1 NOSUCH /V", L"twenty-one", 65 });
}

TEST_F(CmdSpellTest, RefusesWordsThatAreNoIntegersByPosition)
{
    // The words spelled before the refused one stay in the result text.
    ExpectCases({
        { L"SPELL x", L"", 64 },
        { L"SPELL 1.5", L"", 64 },
        { L"SPELL 5 x", L"five", 65 },
        { L"SPELL 5 x /S", L"five", 0x8000 | 65 },
        { L"SPELL -1", L"", 393 },
        { L"SPELL 3 -1 /S", L"three", 0x8000 | 393 },
    });
}

// The code of a refused word is 64 plus its index from 0. After 29 zeros the x has index 29 and
// gives 64 + 29 = 93. One zero more moves it to index 30, where the plain code 4 takes over,
// without the 0x8000 that /S adds to the positional codes.
TEST_F(CmdSpellTest, ArgumentCodesStopAfterTheThirtiethWord)
{
    std::wstring ones;
    for (int i = 0; i < 29; ++i)
        ones += L" 0";
    std::wstring spelled = L"zero";
    for (int i = 1; i < 29; ++i)
        spelled += L" zero";

    test::SCommandOutcome outcome = Call(L"SPELL" + ones + L" x");
    EXPECT_EQ(outcome.code, 93);
    EXPECT_EQ(outcome.result, spelled);

    outcome = Call(L"SPELL" + ones + L" 0 x /S");
    EXPECT_EQ(outcome.code, 4);
    EXPECT_EQ(outcome.result, spelled + L" zero");
}

// A refused value returns false and leaves the caller's text as it was, while an accepted one
// replaces the text and does not append to it. SpellBelowThousand already refuses 100; hundreds
// and more go through SpellThousands.
TEST(SpellNumberTest, SpellersRefuseValuesOutsideTheirRange)
{
    std::wstring text = L"kept";
    EXPECT_FALSE(SpellThousands(-1, text));
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(SpellBelowThousand(100, text));
    EXPECT_FALSE(SpellBelowThousand(-1, text));
    EXPECT_EQ(text, L"kept");

    EXPECT_TRUE(SpellBelowThousand(0, text));
    EXPECT_EQ(text, L"zero");
    EXPECT_TRUE(SpellBelowThousand(87, text));
    EXPECT_EQ(text, L"eighty-seven");
    EXPECT_TRUE(SpellThousands(0, text));
    EXPECT_EQ(text, L"zero");
    EXPECT_TRUE(SpellThousands(3000070, text));
    EXPECT_EQ(text, L"three million seventy");
}

} // namespace
} // namespace qor
