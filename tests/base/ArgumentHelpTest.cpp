// The argument and error lines of the rows' help: each part of a line lands in its field, and
// lines that are not of the form are refused with the line named.
#include <gtest/gtest.h>

#include "base/text/ArgumentHelp.h"

namespace qor {
namespace {

// One line and the parts expected from it. The form is name[unit]=default: meaning {word: meaning;
// ...}, where unit, default and word list may be absent. For example, SR[Hz]=16000: the sampling
// rate gives SR, Hz, 16000 and the meaning, with no words.
struct SLineCase {
    const wchar_t* line;
    const wchar_t* name;
    const wchar_t* unit;
    const wchar_t* defaultValue; // null: no default
    const wchar_t* meaning;
    // Only the number of words is compared here; WordsKeepTheirMeanings looks at their contents.
    std::size_t words;
};

class ArgumentLineTest : public testing::TestWithParam<SLineCase> { };

TEST_P(ArgumentLineTest, EachPartLandsInItsField)
{
    const SLineCase& c = GetParam();
    std::vector<SArgumentLine> lines;
    ASSERT_TRUE(ParseArgumentLines(c.line, lines));
    // The index below is valid only if exactly one line came out, so this check ends the test when
    // it fails.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, c.name);
    EXPECT_EQ(lines[0].unit, c.unit);
    // Whether there is a default is a field of its own, so a missing default is not mistaken for
    // an empty one.
    EXPECT_EQ(lines[0].hasDefault, c.defaultValue != nullptr);
    if (c.defaultValue) {
        EXPECT_EQ(lines[0].defaultValue, c.defaultValue);
    }
    EXPECT_EQ(lines[0].meaning, c.meaning);
    EXPECT_EQ(lines[0].words.size(), c.words);
}

// The rows also cover blanks around a line, which are trimmed, names with a slash or dots, and a
// line whose meaning is nothing but a word list, which leaves the meaning empty.
INSTANTIATE_TEST_SUITE_P(Lines, ArgumentLineTest,
    testing::Values(SLineCase { L"X: the frame", L"X", L"", nullptr, L"the frame", 0 },
        SLineCase { L"SR[Hz]=16000: the sampling rate", L"SR", L"Hz", L"16000", L"the sampling rate", 0 },
        SLineCase {
            L"range=0_100%: the samples to read", L"range", L"", L"0_100%", L"the samples to read", 0 },
        SLineCase { L"TYP=2: the kind {0: complex; 1: power; 2: magnitude; 3: level in dB}", L"TYP", L"",
            L"2", L"the kind", 4 },
        SLineCase { L"/C: creates the file", L"/C", L"", nullptr, L"creates the file", 0 },
        SLineCase { L"  name...: more names  ", L"name...", L"", nullptr, L"more names", 0 },
        SLineCase { L"window: {Hanning; Hamming}", L"window", L"", nullptr, L"", 2 }));

TEST(ArgumentHelpTest, WordsKeepTheirMeanings)
{
    std::vector<SArgumentLine> lines;
    ASSERT_TRUE(ParseArgumentLines(L"TYP=2: kind {0: complex; 3: level (dB)}", lines));
    ASSERT_EQ(lines[0].words.size(), 2u);
    EXPECT_EQ(lines[0].words[1].word, L"3");
    // Round brackets inside a word's meaning are plain text; only the curly ones bound the list.
    EXPECT_EQ(lines[0].words[1].meaning, L"level (dB)");
}

TEST(ArgumentHelpTest, SeveralLinesAndBlankLines)
{
    std::vector<SArgumentLine> lines;
    // Neither the blank line in the middle nor the newline at the end makes an entry, so b is at
    // index 1.
    ASSERT_TRUE(ParseArgumentLines(L"a: one\n\nb[s]: two\n", lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].unit, L"s");
}

TEST(ArgumentHelpTest, MalformedLinesAreRefusedWithTheLine)
{
    // Each text breaks the form in another way: no colon, a unit without its closing bracket, a
    // word list without its closing brace, an empty name, and a name with a blank.
    for (const wchar_t* text : { L"no separator here", L"X[Hz: unclosed unit", L"X: words {a; b",
             L": no name", L"two words: a name with a blank" }) {
        std::vector<SArgumentLine> lines;
        std::wstring bad;
        EXPECT_FALSE(ParseArgumentLines(text, lines, &bad)) << text;
        // Each text is a single line, so the line handed back equals the whole text.
        EXPECT_EQ(bad, text);
    }
}

TEST(ArgumentHelpTest, ErrorLinesHaveACodeAndAWhen)
{
    std::vector<SErrorLine> lines;
    // The number before the colon is the code and the rest is the condition; a newline separates
    // the entries.
    ASSERT_TRUE(ParseErrorLines(L"33: the signal is shorter than a frame\n101: no such item", lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].code, 33);
    EXPECT_EQ(lines[1].when, L"no such item");
    std::wstring bad;
    // The part before the colon must be a number, and the refused line is handed back as for
    // arguments.
    EXPECT_FALSE(ParseErrorLines(L"x: no code", lines, &bad));
    EXPECT_EQ(bad, L"x: no code");
}

} // namespace
} // namespace qor
