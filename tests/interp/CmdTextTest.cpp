/*
 * Drives the text commands, from LENGTH to KEYWORD, through whole command lines and compares the
 * result text and the code. Many cases fix how a line is taken apart before the command sees it:
 * quoted words stay whole, and some commands take a slash as text where others read an option.
 * Variables and tables that a case names must be in the shell before its line runs. Codes from 64
 * upward give the index of the refused word, and /S adds 0x8000 to a failure code in the commands
 * that take it so.
 */
#include "interp/commands/CmdText.h"

#include <gtest/gtest.h>

#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::QuoteMarks;
using test::STextCase;

class CmdTextTest : public ::testing::Test, public test::CTextCommandFixture { };

// LINELENGTH counts the blank that joins two words, so ab cd gives 2 + 1 + 2 = 5, while LENGTH
// measures the first word and ignores the rest.
TEST_F(CmdTextTest, LengthCountsTheFirstWordAndLineLengthTheJoinedWords)
{
    ExpectCases({
        { L"LENGTH abcdef", L"6", 0 },
        { L"LENGTH", L"0", 0 },
        { L"LENGTH 'a b c' xyz", L"5", 0 },
        { L"LENGTH ''", L"0", 0 },
        { L"LENGTH \u00e4\u00f6\u00fc", L"3", 0 },
        { L"LENGTH a/b", L"3", 0 }, // no option parsing: the slash is text
        { L"LINELENGTH ab cd", L"5", 0 },
        // Display form: a blank only between two plain words, quotes dropped: "x yz w".
        { L"LINELENGTH 'x y'z w", L"6", 0 },
        { L"LINELENGTH", L"0", 0 },
    });
}

// A negative count measures from the end: the start then says how many characters to leave off
// there, and the count how many to take before them. For abcdef 1 -2 the f is left off and the two
// before it are "de". Ranges that reach past either end are cut to the text and are no error, but
// a negative start is refused with 151.
TEST_F(CmdTextTest, SubstrCutsByStartAndCount)
{
    ExpectCases({
        { L"SUBSTR abcdef 1 -2", L"de", 0 },
        { L"SUBSTR abcdef 0 -8", L"abcdef", 0 },
        { L"SUBSTR abcdef 2", L"cdef", 0 },
        { L"SUBSTR abcdef 9", L"", 0 },
        { L"SUBSTR abcdef", L"abcdef", 0 },
        { L"SUBSTR abcdef 1 3", L"bcd", 0 },
        { L"SUBSTR abcdef 4 10", L"ef", 0 },
        { L"SUBSTR abcdef 2 0", L"", 0 },
        { L"SUBSTR abcdef 0 -2", L"ef", 0 },
        { L"SUBSTR abcdef 3 -5", L"abc", 0 }, // the range would begin before the text
        { L"SUBSTR abcdef 9 -2", L"", 0 },
        { L"SUBSTR abcdef 6 1", L"", 0 },
        { L"SUBSTR abcdef 1+1 2*2", L"cdef", 0 },
        { L"SUBSTR abcdef -1", L"", 151 },
        { L"SUBSTR abcdef 1.5", L"", 154 }, // the evaluator's code
        { L"SUBSTR abcdef 1 2.5", L"", 154 },
        { L"SUBSTR", L"", 2 },
    });
}

TEST_F(CmdTextTest, SubstrWordsThatAreNoExpressionGiveTheArgumentCodes)
{
    // A text with characters left over after a complete expression fails without a code of
    // the evaluator, so the command's own codes show.
    ExpectCases({
        { L"SUBSTR abcdef '1 2'", L"", 65 },
        { L"SUBSTR abcdef 1 '1 2'", L"", 66 },
    });
}

// The conversion covers letters beyond ASCII: umlauts and the Greek alpha change case as well.
TEST_F(CmdTextTest, CaseAndReverseConvertTheFirstWordOnly)
{
    ExpectCases({
        { L"LOWER AbC DEF", L"abc", 0 },
        { L"LOWER \u00c4\u00d6\u00dc\u0391", L"\u00e4\u00f6\u00fc\u03b1", 0 },
        { L"UPPER abc def", L"ABC", 0 },
        { L"UPPER \u00e4\u00f6\u00fc\u03b1", L"\u00c4\u00d6\u00dc\u0391", 0 },
        { L"UPPER 'a b'", L"A B", 0 },
        { L"REVERSE abc def", L"cba", 0 },
        { L"REVERSE 'x y'", L"y x", 0 },
        { L"REVERSE ''", L"", 0 },
    });
}

// /L and /T choose the ends, and without either the command fails with 352. /B and /C= add up to
// one set of characters, so with both, ' -a- ' loses its blanks and dashes together and leaves
// "a". Each word is trimmed by itself before the joining: xxaxy and yb with the set xy give "a"
// and "b".
TEST_F(CmdTextTest, TrimRemovesTheSetAtTheChosenEnds)
{
    ExpectCases({
        // Without /B and /C the set is empty: the words come back joined by blanks.
        { L"TRIM /L ' a ' b", L" a  b", 0 },
        { L"TRIM /L /T /B ' a ' ' b '", L"a b", 0 },
        { L"TRIM /L /B ' a '", L"a ", 0 },
        { L"TRIM /T /B ' a '", L" a", 0 },
        { L"TRIM /l /t /c=xy xxaxy yb", L"a b", 0 },
        { L"TRIM /L /T /B /C=- ' -a- '", L"a", 0 },
        { L"TRIM /L /T /C=abc abcba", L"", 0 },
        { L"TRIM /L /T /C= ' a '", L" a ", 0 },
        { L"TRIM ab", L"", 352 },
        { L"TRIM ab /S", L"", 0x8000 | 352 },
        { L"TRIM /L", L"", 2 },
        { L"TRIM /L /S", L"", 0x8002 },
    });
}

// /B also covers tabs and line ends. An unset variable counts as an empty text and is still
// joined, which leaves the blank after "xx"; the code stays 0.
TEST_F(CmdTextTest, TrimWithVTrimsTheNamedVariables)
{
    SetVariable(L"V1", L"\t padded \r\n");
    SetVariable(L"V2", L"xx");
    ExpectCase({ L"TRIM /L /T /B /V V1 V2 NOSUCH", L"padded xx ", 0 });
}

TEST_F(CmdTextTest, QuoteEnclosesInQuoteMarks)
{
    // In the /R case the expected text holds \x03 and \x04 for the brackets, \x02 for the tilde
    // and \x05 for the dollar. A hex escape takes in every hex digit that follows, so the sample
    // letters after one must not be a to f.
    ExpectCases({
        // Without /E and /R the words are joined in display form and enclosed as a whole.
        { L"QUOTE a b", QuoteMarks(L"'a b'"), 0 },
        { L"QUOTE 'a b' c", QuoteMarks(L"'a bc'"), 0 }, // no blank after a quoted word
        { L"QUOTE", QuoteMarks(L"''"), 0 },
        // /E encloses each word.
        { L"QUOTE /E a 'b c'", QuoteMarks(L"'a' 'b c'"), 0 }, // one blank between
        { L"QUOTE /e", L"", 0 }, // nothing to enclose
        // /R marks the joined text: apostrophes become quote marks, brackets, tildes and
        // dollars their markers.
        { L"QUOTE /R a`'b c`' d", QuoteMarks(L"a'b c' d"), 0 },
        { L"QUOTE /R [x]~y $v", L"\x03x\x04\x02y \x05v", 0 },
        { L"QUOTE /R /E it`'s", QuoteMarks(L"it's"), 0 }, // /R is tested first
    });
}

// Each pair works on the result of the pair before it: abcabc becomes xbcxbc by the first, and the
// second turns each xb into y, giving ycyc. An empty second text deletes the match. A from text
// without its partner fails with 2.
TEST_F(CmdTextTest, TranslateReplacesPairsInOrder)
{
    ExpectCases({
        { L"TRANSLATE abcabc a x xb y", L"ycyc", 0 },
        { L"TRANSLATE aaa a aa", L"aaaaaa", 0 }, // replaced parts are not scanned again
        { L"TRANSLATE abcabc b ''", L"acac", 0 },
        { L"TRANSLATE abc z y", L"abc", 0 },
        { L"TRANSLATE 'a b a' 'a ' ''", L"b a", 0 },
        { L"TRANSLATE abc a", L"", 2 },
        { L"TRANSLATE abc a b c", L"", 2 },
    });
}

TEST_F(CmdTextTest, TranslateSkipsPairsWithAnEmptyFromText)
{
    ExpectCases({
        { L"TRANSLATE abc '' x", L"abc", 0 },
        { L"TRANSLATE abc '' x b y", L"ayc", 0 },
    });
}

// With /V the word after the text's name already starts the pairs. Had /T been considered first, S
// would be a table name and l its entry index. An unset variable gives an empty text and code 0.
TEST_F(CmdTextTest, TranslateWithVReadsTheVariableBeforeConsideringT)
{
    SetVariable(L"S", L"hello");
    ExpectCases({
        { L"TRANSLATE /V S l L", L"heLLo", 0 },
        { L"TRANSLATE /T /V S l L", L"heLLo", 0 },
        { L"TRANSLATE /V NOSUCH a b", L"", 0 },
    });
}

TEST_F(CmdTextTest, TranslateWithTReadsATableEntry)
{
    OnShell([](CShell& s) {
        // The pointer keeps the table until the item list has accepted it, so a failed assertion
        // before the release still frees it. These assertions leave just the lambda, not the test.
        CShellTablePtr table(new CShellTable(&s, 1, 0, 0, 0));
        table->AppendEntries(nullptr, 2);
        table->SetCell(0, 0, L"alpha");
        table->SetCell(1, 0, L"beta");
        ASSERT_NE(
            s.AddItem(L"T1", static_cast<CShellItem*>(table.get()), MakeItemWord(ITEM_TABLE, 0)), nullptr);
        table.release(); // the item list owns the share now
        // Static because the item list keeps the address after the lambda has returned, and the
        // command lines below still look it up.
        static CItemObject notATable;
        ASSERT_NE(s.AddItem(L"V1", &notATable, MakeItemWord(ITEM_VALUE, 0)), nullptr);
    });
    // Entries count from 0, so T1 1 reads "beta". An index that is no number or outside the two
    // entries gives 65, the code of the second word; a name that is missing or belongs to no table
    // gives 64, that of the first.
    ExpectCases({
        { L"TRANSLATE /T T1 1 e E", L"bEta", 0 },
        { L"TRANSLATE /T T1 0 a 4 ph f", L"4lf4", 0 },
        { L"TRANSLATE /T T1 2 e E", L"", 65 },
        { L"TRANSLATE /T T1 -1 e E", L"", 65 },
        { L"TRANSLATE /T T1 x e E", L"", 65 },
        { L"TRANSLATE /T T9 0 e E", L"", 64 },
        { L"TRANSLATE /T V1 0 e E", L"", 64 },
        { L"TRANSLATE /T T1 0 a", L"", 2 },
        { L"TRANSLATE /T T1 0 a b c", L"", 2 },
    });
    // Takes the static object out of the item list before the fixture ends, as it was not
    // allocated on the heap like the table.
    OnShell([](CShell& s) { s.GetItems().Remove(s.FindItemNode(L"V1", ITEM_ANY)); });
}

// In a ranged table the index runs over the tagged entries. Just entry 2 has a tag here, so index
// 0 reads "two" and index 1 is already past the end.
TEST_F(CmdTextTest, TranslateWithTCountsOnlyTaggedEntriesOfARangedTable)
{
    OnShell([](CShell& s) {
        CShellTablePtr table(new CShellTable(&s, 1, 0, 0, 0));
        table->AppendEntries(nullptr, 3);
        table->SetCell(0, 0, L"zero");
        table->SetCell(1, 0, L"one");
        table->SetCell(2, 0, L"two");
        table->SetTag(2, 1);
        table->SetRanged(1);
        ASSERT_NE(
            s.AddItem(L"R1", static_cast<CShellItem*>(table.get()), MakeItemWord(ITEM_TABLE, 0)), nullptr);
        table.release();
    });
    ExpectCases({
        { L"TRANSLATE /T R1 0 o O", L"twO", 0 },
        { L"TRANSLATE /T R1 1 o O", L"", 65 },
    });
}

// The first argument is a set of characters, not a text to find: xyz in abzyx stops at the z,
// index 2, and /R finds the x at index 4. No match is the result -1 with code 0, while an empty
// set is refused with 65, or 0x8041 under /S.
TEST_F(CmdTextTest, StrchrFindsAnyOfTheCharacters)
{
    ExpectCases({
        { L"STRCHR xyz abzyx", L"2", 0 },
        { L"STRCHR xyz abzyx /R", L"4", 0 },
        { L"STRCHR x abxcx", L"2", 0 },
        { L"STRCHR x abxcx /r", L"4", 0 },
        { L"STRCHR x abxcx /L", L"2", 0 },
        { L"STRCHR q abc", L"-1", 0 },
        { L"STRCHR q abc /R", L"-1", 0 },
        { L"STRCHR ' ' 'a b c' /R", L"3", 0 },
        { L"STRCHR x axbx /R /L", L"3", 0 }, // the option given first decides
        { L"STRCHR x axbx /L /R", L"1", 0 },
        { L"STRCHR x", L"", 2 },
        { L"STRCHR x /S", L"", 0x8002 },
        { L"STRCHR '' abc", L"", 65 },
        { L"STRCHR '' abc /s", L"", 0x8041 },
    });
}

// Without /V the letter T itself is searched, which holds no dot.
TEST_F(CmdTextTest, StrchrWithVSearchesTheVariable)
{
    SetVariable(L"T", L"a.b.c");
    ExpectCases({
        { L"STRCHR . T /V", L"1", 0 },
        { L"STRCHR . T /V /R", L"3", 0 },
        { L"STRCHR . T", L"-1", 0 },
    });
}

// The index is an expression counted from 0. One that is out of range or no expression gives an
// empty text and code 0, so a caller can't tell it from an empty word; a missing index alone gives
// 2.
TEST_F(CmdTextTest, WordPicksTheNthWordAfterTheIndex)
{
    ExpectCases({
        { L"WORD 1 a b c", L"b", 0 },
        { L"WORD 0 a b c", L"a", 0 },
        { L"WORD 1+1 a b c", L"c", 0 },
        { L"WORD 1 a 'b c' d", L"b c", 0 },
        { L"WORD 5 a b c", L"", 0 },
        { L"WORD 3 a b c", L"", 0 },
        { L"WORD -1 a b", L"", 0 },
        { L"WORD x a b", L"", 0 },
        { L"WORD 0", L"", 0 },
        { L"WORD 0 a/b", L"a/b", 0 }, // no option parsing
        { L"WORD", L"", 2 },
    });
}

// /S turns the silent empty result into a code: 260 for an index out of range, 64 for one that is
// no number. With delimiters from /D= the range isn't reported even under /S. Runs of delimiters
// count as one and leading ones are skipped, so part 2 of ,,a,,b,,c is "c".
TEST_F(CmdTextTest, TokenSplitsAtDelimitersAndReportsWithS)
{
    ExpectCases({
        { L"TOKEN 1 a b c", L"b", 0 }, { L"TOKEN 1 a b c /S", L"b", 0 }, { L"TOKEN 5 a b c", L"", 0 },
        { L"TOKEN 5 a b c /S", L"", 260 }, { L"TOKEN -1 a b c /S", L"", 260 }, { L"TOKEN x a /S", L"", 64 },
        { L"TOKEN x a", L"", 0 }, { L"TOKEN", L"", 2 }, { L"TOKEN 1 a,b,,c /D=,", L"b", 0 },
        { L"TOKEN 2 ,,a,,b,,c /D=,", L"c", 0 },
        { L"TOKEN 1 a;b c;d /D=;", L"b c", 0 }, // the words are joined first
        { L"TOKEN 2 a;b,c /d=;,", L"c", 0 }, { L"TOKEN 3 a,b /D=,", L"", 0 },
        { L"TOKEN 3 a,b /D=, /S", L"", 0 }, { L"TOKEN -1 a,b /D=,", L"", 0 }, { L"TOKEN 0 ,,, /D=,", L"", 0 },
        { L"TOKEN 1 a b c /D=", L"b", 0 }, // an empty D value picks words
    });
}

TEST_F(CmdTextTest, WordsCountsTheArguments)
{
    ExpectCases({
        { L"WORDS a b 'c d'", L"3", 0 },
        { L"WORDS ''", L"1", 0 },
        { L"WORDS", L"0", 0 },
    });
}

// A word matches as a beginning in either case, and the first hit in the list wins: wa gives
// water, wal gives wall. A number picks by index, within the list. /F asks for the whole word and
// turns the index off, and /C makes case count, but just together with /F.
TEST_F(CmdTextTest, KeywordFindsTheFirstMatchingListWord)
{
    ExpectCases({
        { L"KEYWORD wa water wall", L"0", 0 },
        { L"KEYWORD wal water wall", L"1", 0 },
        { L"KEYWORD WAL water wall", L"1", 0 },
        { L"KEYWORD 1 water wall", L"1", 0 },
        { L"KEYWORD 2 water wall", L"-1", 0 },
        { L"KEYWORD walls water wall", L"-1", 0 },
        { L"KEYWORD WALL water wall /F /C", L"-1", 0 },
        { L"KEYWORD wall water wall /F /C", L"1", 0 },
        { L"KEYWORD WALL water wall /F", L"1", 0 },
        { L"KEYWORD wa water wall /F", L"-1", 0 },
        { L"KEYWORD 1 water wall /F", L"-1", 0 },
        { L"KEYWORD WA water wall /C", L"0", 0 }, // /C alone has no effect
        { L"KEYWORD wa", L"-1", 0 },
        { L"KEYWORD '' a b", L"-1", 0 },
        { L"KEYWORD", L"-1", 0 },
    });
}

} // namespace
} // namespace qor
