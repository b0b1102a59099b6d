/*
 * Checks the text layer that turns a command line into words. MarkQuotes rewrites quotes and other
 * syntax characters in place as control-character markers, SplitArguments cuts the marked text
 * into tARGV_EX words, ParseOptions moves slash options out of the plain words, and JoinArguments
 * and AppendSourceText lead back to text. Marking has to come before splitting, since the splitter
 * recognises quoted words by their marker. The rest covers keyword lookup, wildcard and regular
 * expression matching, name rules and small string helpers, mostly as tables run by one loop.
 */
#include "base/text/TextUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

using Words = std::vector<std::pair<wchar_t, std::wstring>>;

// Turns words into pairs of marker and text, which compare with == and which gtest can print when
// a comparison fails.
Words AsPairs(const std::vector<tARGV_EX>& words)
{
    Words out;
    for (const tARGV_EX& w : words)
        out.emplace_back(w.marker, w.text);
    return out;
}

// Test texts show markers as visible characters: ¹ ² ³ ⁴ ⁵ for markers 1 to 5, « for 17 and
// » for 18.
std::wstring Marked(std::wstring_view visible)
{
    // The table is the only link between shown characters and markers. A new marker used in an
    // expected text needs a row here, or the visible character stays in the text and the
    // comparison fails.
    const std::pair<wchar_t, wchar_t> kVisible[] = { { L'¹', kMarkQuote }, { L'²', kMarkTilde },
        { L'³', kMarkOpenBracket }, { L'⁴', kMarkCloseBracket }, { L'⁵', kMarkVariable },
        { L'«', kMarkInlineOpen }, { L'»', kMarkInlineClose } };
    std::wstring out(visible);
    // The inner loop does not stop after a replacement. That works as long as no marker is itself
    // one of the shown characters on the left of the table.
    for (wchar_t& c : out)
        for (auto [shown, marker] : kVisible)
            if (c == shown)
                c = marker;
    return out;
}

// Runs the first two stages on one line. The line is taken by value because marking rewrites it,
// and false selects full marking, where brackets, tildes and dollar signs are marked as well as
// quotes.
std::vector<tARGV_EX> SplitLine(std::wstring line)
{
    MarkQuotes(line, false);
    std::vector<tARGV_EX> words;
    SplitArguments(line, words);
    return words;
}

// --- Marking ---------------------------------------------------------------------------

struct MarkCase {
    const wchar_t* input;
    // In simple mode only quotes become markers, and brackets, tildes and dollar signs stay as
    // they are. A backquote before a quote is still resolved in that mode.
    bool simple;
    const wchar_t* expected; // in visible form
};

// Parentheses inside "$(" are counted, so in "$(a (b) c) d)" the first ")" only closes "(b". A
// backquote takes the syntax meaning from the next character and disappears, so an escaped ")"
// closes nothing. A single backquote at the end of the text is dropped.
const MarkCase kMarkCases[] = {
    { L"a 'b c' d", false, L"a ¹b c¹ d" },
    { L"$x", false, L"⁵x" },
    { L"$(cmd a)", false, L"«cmd a»" },
    { L"$(a (b) c) d)", false, L"«a (b) c» d)" },
    { L"$(a $(b) c)", false, L"«a «b» c»" },
    { L"$(a$(b(c))d)x", false, L"«a«b(c)»d»x" },
    { L"(a) $", false, L"(a) ⁵" },
    { L"[x]~y", false, L"³x⁴²y" },
    { L"`'a`$`(`", false, L"'a$(" },
    { L"``", false, L"`" },
    { L"abc`", false, L"abc" },
    { L"$(a`)b)", false, L"«a)b»" },
    { L"'a' [b] ~$ `'", true, L"¹a¹ [b] ~$ '" },
    { L"$(x)", true, L"$(x)" },
    { L"", false, L"" },
};

TEST(CaseMappingTest, AsciiBoundariesAndUnicodeLetters)
{
    // The characters just outside the letter ranges, "@", "[", "`" and "{", would change if a
    // range were one too wide. The row with -5 needs a platform where wchar_t is signed, since the
    // braces refuse a narrowing constant, and shows that negative values pass through unchanged.
    const struct {
        wchar_t c, lower, upper;
    } cases[] = {
        { L'A', L'a', L'A' },
        { L'Z', L'z', L'Z' },
        { L'a', L'a', L'A' },
        { L'z', L'z', L'Z' },
        { L'@', L'@', L'@' },
        { L'[', L'[', L'[' },
        { L'`', L'`', L'`' },
        { L'{', L'{', L'{' },
        { L'\0', L'\0', L'\0' },
        { 0x7F, 0x7F, 0x7F },
        { L'\u00C9', L'\u00E9', L'\u00C9' },
        { L'\u00E9', L'\u00E9', L'\u00C9' },
        { L'\u0394', L'\u03B4', L'\u0394' },
        { -5, -5, -5 },
    };
    for (const auto& row : cases) {
        EXPECT_EQ(LowerChar(row.c), row.lower) << static_cast<int>(row.c);
        EXPECT_EQ(UpperChar(row.c), row.upper) << static_cast<int>(row.c);
    }
}

TEST(CaseMappingTest, LettersAreTheAlphabeticCharacters)
{
    // The 52 ASCII letters and no other character below 128; letters beyond it.
    int asciiLetters = 0;
    // The expected answer is built from plain ranges, independent of the function. The count of 52
    // is taken from the function's own answers.
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        EXPECT_EQ(IsLetterChar(static_cast<wchar_t>(c)), letter) << c;
        asciiLetters += IsLetterChar(static_cast<wchar_t>(c)) ? 1 : 0;
    }
    EXPECT_EQ(asciiLetters, 52);
    for (const wchar_t c : { L'\u00C9', L'\u00DF', L'\u0394', L'\u4E2D' })
        EXPECT_TRUE(IsLetterChar(c)) << static_cast<int>(c);
    // U+00D7, the multiplication sign, lies in the middle of the accented Latin letters, so a
    // simple range test beyond ASCII would wrongly accept it. Negative values are no letters
    // either.
    for (const wchar_t c : { L'\u00B0', L'\u00D7', L'\u2013', static_cast<wchar_t>(-5) })
        EXPECT_FALSE(IsLetterChar(c)) << static_cast<int>(c);
}

TEST(NoCaseTest, EqualityPrefixesAndSuffixes)
{
    // One pair of texts and the answer of each comparison. bAbbreviatesA and aStartsWithB differ
    // for an empty b: each text starts with the empty text, but an empty word abbreviates nothing.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal, aStartsWithB, aEndsWithB, bAbbreviatesA, agreeOverShorter;
    } cases[] = {
        { L"Table", L"TABLE", true, true, true, true, true },
        { L"TABLE", L"tab", false, true, false, true, true },
        { L"\u00C4rger", L"\u00E4RGER", true, true, true, true, true },
        { L"\u0394elta", L"\u03B4", false, true, false, true, true },
        { L"qor1.TMP", L".tmp", false, false, true, false, false },
        { L"ab", L"abc", false, false, false, false, true }, { L"abc", L"", false, true, true, false, true },
        { L"a[", L"A{", false, false, false, false, false }, // "[" and "{" differ by the ASCII case bit only
    };
    // Only equality is checked in both directions, as it is the symmetric one that must not depend
    // on the argument order.
    for (const auto& c : cases) {
        const std::wstring_view a = c.a;
        const std::wstring_view b = c.b;
        EXPECT_EQ(EqualNoCase(a, b), c.equal) << testing::PrintToString(std::wstring(a));
        EXPECT_EQ(EqualNoCase(b, a), c.equal);
        EXPECT_EQ(StartsWithNoCase(a, b), c.aStartsWithB) << testing::PrintToString(std::wstring(a));
        EXPECT_EQ(EndsWithNoCase(a, b), c.aEndsWithB) << testing::PrintToString(std::wstring(a));
        EXPECT_EQ(IsPrefixNoCase(b, a), c.bAbbreviatesA) << testing::PrintToString(std::wstring(a));
        // Only the length of the shorter text is compared, so "ab" and "abc" agree although "ab"
        // does not start with "abc".
        EXPECT_EQ(EqualOverShorterNoCase(a, b), c.agreeOverShorter)
            << testing::PrintToString(std::wstring(a));
    }
    // Ordering follows the lower-case mappings, not the code points of the texts as written.
    EXPECT_LT(CompareFoldedChars(L"ZA", L"zb", 2), 0);
    EXPECT_GT(CompareFoldedChars(L"b", L"A", 1), 0);
    EXPECT_EQ(CompareFoldedChars(L"x\u00C9", L"X\u00E9", 2), 0);
}

TEST(MarkQuotesTest, RewritesSyntaxCharactersAsMarkers)
{
    for (const MarkCase& c : kMarkCases) {
        std::wstring text = c.input;
        // The call returns the marked text and also changes its argument, so both are compared.
        EXPECT_EQ(MarkQuotes(text, c.simple), Marked(c.expected))
            << testing::PrintToString(std::wstring(c.input));
        EXPECT_EQ(text, Marked(c.expected));
    }
    // NormalizeCommandText marks in full mode: an inline command inside quotes still gets its own
    // markers, and the quotes around it are marked too.
    std::wstring text = L"'$(a)'";
    NormalizeCommandText(text);
    EXPECT_EQ(text, Marked(L"¹«a»¹"));
}

TEST(MarkQuotesTest, BlankAndMarkerCharacters)
{
    // The markers lie among the control characters, which otherwise count as blanks. If a marker
    // were a blank too, the splitter would cut or drop it instead of seeing a quote.
    for (wchar_t c : { 1, 2, 3, 4, 5, 17, 18 }) {
        EXPECT_TRUE(IsMarkerChar(c)) << int(c);
        EXPECT_FALSE(IsBlankChar(c)) << int(c);
    }
    // The null character belongs to the markers, so it is not skipped like a blank.
    EXPECT_TRUE(IsMarkerChar(0));
    EXPECT_FALSE(IsBlankChar(0));
    for (wchar_t c : { 6, 9, 10, 13, 16, 19, 31, 32 }) {
        EXPECT_TRUE(IsBlankChar(c)) << int(c);
        EXPECT_FALSE(IsMarkerChar(c)) << int(c);
    }
    for (wchar_t c : { 33, 97, 0xA0 })
        EXPECT_FALSE(IsBlankChar(c)) << int(c);
}

// Written back as source, marked text marks again to itself; a command line (only its
// quotes marked) splits again into the same words; a value keeps its characters. Every form
// writes a control character as "\xHH", so that the text stays one line.
TEST(AppendSourceTextTest, WritesMarkedTextBackAsTheScriptWritesIt)
{
    // The written text need not equal the source. What counts is that marking it again gives the
    // same marked text, so escapes such as "`$" must be written back in a form that survives.
    for (const wchar_t* source : { L"a 'b c' d", L"$x [y]~z", L"$(cmd 'a`'b') `$ ``", L"" }) {
        std::wstring marked = source;
        MarkQuotes(marked, false);
        std::wstring written;
        AppendSourceText(written, marked, ESourceForm::compiled);
        std::wstring again = written;
        EXPECT_EQ(MarkQuotes(again, false), marked) << testing::PrintToString(written);
    }

    struct SCase {
        const wchar_t* marked; // in visible form
        const wchar_t* command;
        const wchar_t* value;
    };
    // The command form doubles backquotes, puts one before a literal quote inside a quoted word,
    // and sets blanks between a quoted word and a plain one that touches it. The value form only
    // turns quote markers into quotes. Line feeds and tabs become \x0A and \x09 in both.
    const SCase cases[] = {
        { L"WRITELOG ¹helper got 5 -> 10¹", L"WRITELOG 'helper got 5 -> 10'",
            L"WRITELOG 'helper got 5 -> 10'" },
        { L"/W¹a b¹x", L"/W 'a b' x", L"/W'a b'x" },
        { L"¹a¹¹b¹", L"'a''b'", L"'a''b'" },
        { L"WRITELOG ¹text with ¹¹quotes¹¹ and \"double\"¹",
            L"WRITELOG 'text with ''quotes'' and \"double\"'",
            L"WRITELOG 'text with ''quotes'' and \"double\"'" },
        { L"¹it's [x]¹", L"'it`'s [x]'", L"'it's [x]'" },
        { L"a`b $c", L"a``b $c", L"a`b $c" },
        { L"two\nlines\t", L"two\\x0Alines\\x09", L"two\\x0Alines\\x09" },
    };
    for (const SCase& c : cases) {
        const std::wstring marked = Marked(c.marked);
        std::wstring command;
        AppendSourceText(command, marked, ESourceForm::command);
        EXPECT_EQ(command, c.command);
        std::wstring value;
        AppendSourceText(value, marked, ESourceForm::value);
        EXPECT_EQ(value, c.value);
        // A line feed or tab separated words in the marked text but is written as visible
        // characters, so the result splits differently and cannot be compared.
        if (marked.find_first_of(L"\n\t") != std::wstring::npos)
            continue;
        std::vector<tARGV_EX> words;
        std::vector<tARGV_EX> wordsAgain;
        SplitArguments(marked, words);
        // Simple marking fits the command form, where only quotes carry meaning. It changes
        // command in place, so the comparison with the expected text has to come earlier.
        SplitArguments(MarkQuotes(command, true), wordsAgain);
        EXPECT_EQ(AsPairs(wordsAgain), AsPairs(words)) << testing::PrintToString(std::wstring(c.command));
    }
}

// --- Splitting -------------------------------------------------------------------------

struct SplitCase {
    const wchar_t* line; // marked with MarkQuotes in full mode before splitting
    Words expected;
};

// Marker 32 is a plain word and 1 a quoted one. A quote ends the plain word before it even without
// a blank, and an unclosed quote runs to the end of the line. Empty quotes still make a word.
// Inline command markers do not hold blanks together, so "$(y z)" becomes two words.
const SplitCase kSplitCases[] = {
    { L"a 'b c' d", { { 32, L"a" }, { 1, L"b c" }, { 32, L"d" } } },
    { L"ab'cd'ef", { { 32, L"ab" }, { 1, L"cd" }, { 32, L"ef" } } },
    { L"  \t a \r\n ", { { 32, L"a" } } },
    { L"''", { { 1, L"" } } },
    { L"'abc", { { 1, L"abc" } } },
    { L"'a''b'", { { 1, L"a" }, { 1, L"b" } } },
    { L"a~b [c]", { { 32, Marked(L"a²b") }, { 32, Marked(L"³c⁴") } } },
    { L"x $(y z) w", { { 32, L"x" }, { 32, Marked(L"«y") }, { 32, Marked(L"z»") }, { 32, L"w" } } },
    { L"", {} },
    { L"   ", {} },
};

TEST(SplitArgumentsTest, SplitsMarkedTextIntoPlainAndQuotedWords)
{
    for (const SplitCase& c : kSplitCases) {
        std::wstring line = c.line;
        MarkQuotes(line, false);
        std::vector<tARGV_EX> words;
        // The return value is the number of recorded words and must agree with the size of the
        // list.
        EXPECT_EQ(SplitArguments(line, words), static_cast<int>(c.expected.size()));
        EXPECT_EQ(AsPairs(words), c.expected) << testing::PrintToString(std::wstring(c.line));
    }
}

TEST(SplitArgumentsTest, RecordsAtMost256WordsAndStopsAtANullCharacter)
{
    // The words run from w0 to w299. Recording stops at 256, so the last one kept is w255 and the
    // return value does not count the 44 that follow.
    std::wstring line;
    for (int i = 0; i < 300; ++i)
        line += L"w" + std::to_wstring(i) + L" ";
    std::vector<tARGV_EX> words;
    EXPECT_EQ(SplitArguments(line, words), 256);
    ASSERT_EQ(words.size(), 256u);
    EXPECT_EQ(words.back().text, L"w255");

    // The length 7 is given explicitly, as a text built from the bare literal would end at the
    // null. The list still holds 256 words from the call before and must shrink to 2.
    const std::wstring withNull(L"a b\0c d", 7);
    EXPECT_EQ(SplitArguments(withNull, words), 2);
    EXPECT_EQ(words[1].text, L"b");
}

// A word list used line after line (the interpreter reuses its lists) holds exactly the new
// line's words, whatever it held before.
TEST(SplitArgumentsTest, AReusedListHoldsOnlyTheNewWords)
{
    // The old entries have various markers and longer texts than the new words, so a marker or a
    // text tail that is not replaced would show up in the comparison.
    std::vector<tARGV_EX> words { { 1, L"old quoted" }, { 32, L"a much longer old word" }, { 32, L"x" },
        { 65, L"option" }, { 32, L"y" } };
    const wchar_t* lines[] = { L"a 'b c' d", L"one", L"p q r s t u v w x y", L"", L"'' tail", L"  z  " };
    for (const wchar_t* line : lines) {
        std::wstring marked = line;
        MarkQuotes(marked, false);
        // A fresh list gives the reference result for the same marked line.
        std::vector<tARGV_EX> fresh;
        const int count = SplitArguments(marked, fresh);
        EXPECT_EQ(SplitArguments(marked, words), count) << testing::PrintToString(std::wstring(line));
        EXPECT_EQ(AsPairs(words), AsPairs(fresh)) << testing::PrintToString(std::wstring(line));
    }
    EXPECT_EQ(AsPairs(words), (Words { { 32, L"z" } }));
}

TEST(SplitArgumentsTest, SpareTextsCarryStorageBetweenLinesOfDifferentLengths)
{
    std::vector<tARGV_EX> words;
    std::vector<std::wstring> spare;
    // The words are long so that their characters lie on the heap. A short text can live inside
    // the string object, and then its address would not follow the string when it is moved.
    EXPECT_EQ(SplitArguments(L"first second-long-word third-long-word", words, nullptr, &spare), 3);
    const wchar_t* storage = words[2].text.data();
    EXPECT_EQ(SplitArguments(L"one", words, nullptr, &spare), 1);
    EXPECT_EQ(AsPairs(words), (Words { { 32, L"one" } }));
    // Two of the three words were dropped by the shorter line, and their strings wait in spare
    // instead of being freed.
    EXPECT_EQ(spare.size(), 2u);
    // The quote markers are written directly as \1, so no marking step is needed.
    EXPECT_EQ(SplitArguments(L"a \1b c\1 ddddddddd", words, nullptr, &spare), 3);
    EXPECT_EQ(AsPairs(words), (Words { { 32, L"a" }, { 1, L"b c" }, { 32, L"ddddddddd" } }));
    EXPECT_TRUE(spare.empty());
    // The last word dropped is the first one taken again.
    EXPECT_EQ(words[1].text.data(), storage);
}

TEST(SplitArgumentsTest, ANullCharacterEndsTheTextWhereverItStands)
{
    // The line is a std::wstring because each row holds a null character, and its length has to be
    // given with the literal.
    struct Case {
        std::wstring line;
        Words expected;
    };
    // The null ends a quoted word as well as a plain one: in the fourth row the open quote yields
    // "b" and nothing after it is read. A null at the start gives no words.
    const Case cases[] = {
        { std::wstring(L"ab\0cd ef", 8), { { 32, L"ab" } } },
        { std::wstring(L"ab \0cd", 6), { { 32, L"ab" } } },
        { std::wstring(L"\0ab", 3), {} },
        { std::wstring(L"a \1b\0c\1 d", 9), { { 32, L"a" }, { 1, L"b" } } },
        { std::wstring(L"a\1b c\1\0d", 8), { { 32, L"a" }, { 1, L"b c" } } },
    };
    for (const Case& c : cases) {
        std::vector<tARGV_EX> words { { 32, L"stale" } };
        std::vector<int> offsets;
        EXPECT_EQ(SplitArguments(c.line, words, &offsets), static_cast<int>(c.expected.size()));
        EXPECT_EQ(AsPairs(words), c.expected) << testing::PrintToString(c.line);
        // The offset list has one entry more than there are words, even when there are none.
        EXPECT_EQ(offsets.size(), c.expected.size() + 1) << testing::PrintToString(c.line);
    }
}

TEST(SplitArgumentsTest, OffsetsPointJustAfterEachWordsFirstCharacter)
{
    std::wstring line = L"ab 'cd' e";
    MarkQuotes(line, false);
    std::vector<tARGV_EX> words;
    std::vector<int> offsets;
    SplitArguments(line, words, &offsets);
    // Entry 0 is the extra leading 0. In "ab 'cd' e" the words begin at positions 0, 3 and 8,
    // giving 1, 4 and 9. For a quoted word the first character is the quote marker, so its offset
    // points at the text itself.
    EXPECT_EQ(offsets, (std::vector<int> { 0, 1, 4, 9 }));
}

// --- Options ---------------------------------------------------------------------------

struct OptionCase {
    // A line, the words that must remain and the options taken out of it. An option is a tARGV_EX
    // whose marker is its letter and whose text is its value.
    const wchar_t* line;
    Words words;
    Words options;
};

// An option keeps just its first letter, so "/Name=x" is N with value x. After "=" the value runs
// to the end of the word, slashes included, as in "/B=1/2". A lone slash is removed without giving
// an option, and a plain word left empty by the cutting is dropped.
const OptionCase kOptionCases[] = {
    { L"x/A/B=1/2", { { 32, L"x" } }, { { L'A', L"" }, { L'B', L"1/2" } } },
    { L"a /S b", { { 32, L"a" }, { 32, L"b" } }, { { L'S', L"" } } },
    { L"/Name=x", {}, { { L'N', L"x" } } },
    { L"/Abc/D", {}, { { L'A', L"" }, { L'D', L"" } } },
    { L"a/B/C=/D/E", { { 32, L"a" } }, { { L'B', L"" }, { L'C', L"/D/E" } } },
    { L"a/", { { 32, L"a" } }, {} },
    { L"/ b", { { 32, L"b" } }, {} },
    { L"/=5", {}, { { L'=', L"" } } },
    // "/-" ends option processing; later words keep their slashes.
    { L"/-/S b/T", { { 32, L"b/T" } }, {} },
    { L"a/X/-/S b/T", { { 32, L"a" }, { 32, L"b/T" } }, { { L'X', L"" } } },
    { L"a/X=1/-", { { 32, L"a" } }, { { L'X', L"1/-" } } },
    // Quoted words are never options, even when empty.
    { L"x '/Q' /R", { { 32, L"x" }, { 1, L"/Q" } }, { { L'R', L"" } } },
    { L"'' /R", { { 1, L"" } }, { { L'R', L"" } } },
    { L"a'/Q'b/R", { { 32, L"a" }, { 1, L"/Q" }, { 32, L"b" } }, { { L'R', L"" } } },
    { L"plain words", { { 32, L"plain" }, { 32, L"words" } }, {} },
};

TEST(ParseOptionsTest, TakesSlashOptionsOutOfThePlainWords)
{
    for (const OptionCase& c : kOptionCases) {
        // ParseOptions changes the word list it is given, so each row splits its line anew.
        std::vector<tARGV_EX> words = SplitLine(c.line);
        std::vector<tARGV_EX> options;
        EXPECT_EQ(ParseOptions(words, options), static_cast<int>(c.options.size()))
            << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(AsPairs(words), c.words) << testing::PrintToString(std::wstring(c.line));
        EXPECT_EQ(AsPairs(options), c.options) << testing::PrintToString(std::wstring(c.line));
    }
}

TEST(ParseOptionsTest, RecordsAtMost256OptionsButCutsThemAll)
{
    // The line holds 301 options. The first 256 are recorded, but "/B" behind the limit is still
    // cut from its word, so no option text is left among the words.
    std::wstring line = L"w";
    for (int i = 0; i < 300; ++i)
        line += L"/A";
    std::vector<tARGV_EX> words = SplitLine(line + L" next/B");
    std::vector<tARGV_EX> options;
    EXPECT_EQ(ParseOptions(words, options), 256);
    EXPECT_EQ(AsPairs(words), (Words { { 32, L"w" }, { 32, L"next" } }));
}

TEST(ParseOptionsTest, EmptyPlainWordsStayWhenNoSlashWasFound)
{
    // Marker 39 makes the third word a quoted one. Without a slash the list is not cleaned up, so
    // even the empty plain word stays.
    std::vector<tARGV_EX> words { { 32, L"a" }, { 32, L"" }, { 39, L"" } };
    std::vector<tARGV_EX> options;
    EXPECT_EQ(ParseOptions(words, options), 0);
    EXPECT_EQ(words.size(), 3u);

    // Once an option is found, empty plain words are removed: the one that was there before and
    // the one "/S" leaves behind. The empty quoted word is kept because it was written on purpose
    // as an argument.
    words.push_back({ 32, L"/S" });
    EXPECT_EQ(ParseOptions(words, options), 1);
    EXPECT_EQ(AsPairs(words), (Words { { 32, L"a" }, { 39, L"" } }));
}

// The letters argument is a set of alternatives, and case matters unless both forms are listed.
TEST(OptionFindersTest, MatchLettersWithCaseInParseOrder)
{
    const std::vector<tARGV_EX> options { { L'S', L"" }, { L'P', L"3" }, { L'?', L"" } };
    EXPECT_FALSE(HasOption(options, L"s"));
    EXPECT_TRUE(HasOption(options, L"sS"));
    // The assertion guards the dereference below, since a missing option gives a null pointer.
    ASSERT_NE(FindOption(options, L"Pp"), nullptr);
    EXPECT_EQ(FindOption(options, L"Pp")->text, L"3");
    EXPECT_EQ(FindOption(options, L"xy"), nullptr);

    int index = 99;
    // The index reports the position of the matching letter in the letters text, not in the option
    // list: in "pP" the P stands at 1.
    EXPECT_EQ(FindOptionIndex(options, L"pP", &index), &options[1]);
    EXPECT_EQ(index, 1);
    // S is found first because the options are searched in parse order, and its position in "PS"
    // is 1. Without a match the index is set to -1.
    EXPECT_EQ(FindOptionIndex(options, L"PS", &index), &options[0]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindOptionIndex(options, L"Q", &index), nullptr);
    EXPECT_EQ(index, -1);

    // The "?" option passes although "SP" does not list it. With "S" alone the call fails because
    // of P.
    EXPECT_TRUE(AreOptionsAllowed(options, L"SP"));
    EXPECT_FALSE(AreOptionsAllowed(options, L"S"));
    EXPECT_TRUE(AreOptionsAllowed({}, L""));
    EXPECT_FALSE(HasOption({}, L"S"));
}

// --- Joining ---------------------------------------------------------------------------

TEST(JoinArgumentsTest, DisplayAndMarkedForms)
{
    // A blank is put only between two plain words. So "a", the quoted "b c" and "d" run together
    // as "ab cd", and only "e" gets a blank before it.
    const std::vector<tARGV_EX> words { { 32, L"a" }, { 1, L"b c" }, { 32, L"d" }, { 32, L"e" },
        { 39, L"f" } };
    EXPECT_EQ(JoinArguments(words, true), L"ab cd ef");
    // The marked form surrounds each non-plain word with its own marker, which is why the word
    // with marker 39 shows ordinary quotes here.
    const std::wstring marked = Marked(L"a¹b c¹d e'f'");
    EXPECT_EQ(JoinArguments(words, false), marked);
    EXPECT_EQ(JoinArgumentArray(words), marked);
    EXPECT_EQ(JoinArguments({}, true), L"");
}

TEST(JoinArgumentsTest, IntoATextReplacesWhatItHeld)
{
    const std::vector<tARGV_EX> words { { 32, L"a" }, { 1, L"b c" }, { 32, L"d" } };
    struct Case {
        bool display;
        std::wstring expected;
    };
    const Case cases[] = { { true, L"ab cd" }, { false, Marked(L"a¹b c¹d") } };
    for (const Case& c : cases) {
        // The old text is longer than either result, so characters left over from it would be
        // seen. An empty word list must empty the text too.
        std::wstring out = L"previous text that is longer";
        JoinArguments(words, c.display, out);
        EXPECT_EQ(out, c.expected);
        JoinArguments({}, c.display, out);
        EXPECT_EQ(out, L"");
    }
}

// JoinPlainWords makes in one pass what JoinArguments makes of the words of SplitArguments.
TEST(JoinPlainWordsTest, AgreesWithSplittingAndJoining)
{
    // The rows vary word lengths and the places of blanks and markers, with many breaks near the
    // fourth and eighth character. Markers other than the quote are ordinary characters of a word.
    const std::wstring lines[]
        = { L"a b c", L"  lead and\ttrail \n ", L"", L" \t ", L"x\x02y [z]", Marked(L"³name⁴ ~x"), L"one",
              L"a  b", L"a b ", L" a b", L"a \x02 b", L"\x02", L"a\x05 b", L"x\ty", L"a b\n", L"\x02 \x03",
              L"abc  d", L"abcd  e", L"abc \x02 defgh ij", L"abcdefg\t h", L"abc d efg hijk",
              L"abcdefgh ijkl\x05mno pqrstu", L"abcdefg h", L"abcd efgh ijkl  m", L"abcdefg\vh" };
    for (const std::wstring& line : lines) {
        std::vector<tARGV_EX> words;
        // The two-step path supplies both the expected count and, through JoinArguments, the
        // expected text.
        const int expectedCount = SplitArguments(line, words);
        std::wstring joined = L"previous";
        int count = -1;
        EXPECT_TRUE(JoinPlainWords(line, joined, count)) << testing::PrintToString(line);
        EXPECT_EQ(joined, JoinArguments(words, true)) << testing::PrintToString(line);
        EXPECT_EQ(count, expectedCount) << testing::PrintToString(line);
    }
}

TEST(JoinPlainWordsTest, LeavesQuotesNullsAndLongLinesToSplitArguments)
{
    std::wstring out;
    int count = 0;
    // A false return means that the caller has to take the path through SplitArguments. Quote
    // markers and null characters force this wherever they stand, even as the last character.
    EXPECT_FALSE(JoinPlainWords(Marked(L"a ¹b c¹"), out, count));
    EXPECT_FALSE(JoinPlainWords(std::wstring(L"a\0b", 3), out, count));
    // The last argument limits the number of words. Exactly 3 words pass a limit of 3, and a
    // fourth makes the call fail instead of cutting the line.
    EXPECT_TRUE(JoinPlainWords(L"a b c", out, count, 3));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(JoinPlainWords(L"a b c d", out, count, 3));
    EXPECT_FALSE(JoinPlainWords(L"a  b c d", out, count, 3));
    EXPECT_FALSE(JoinPlainWords(Marked(L"ab¹c¹"), out, count));
    EXPECT_FALSE(JoinPlainWords(std::wstring(L"ab\0", 3), out, count));
    EXPECT_FALSE(JoinPlainWords(std::wstring(L"abcdefg\0", 8), out, count));
    EXPECT_FALSE(JoinPlainWords(Marked(L"abcd ef¹g¹"), out, count));
}

TEST(JoinArgumentsTest, MarkedFormSplitsIntoTheSameWords)
{
    // The empty quoted word is the delicate one: it survives only because the marked form writes
    // its two markers with nothing between them.
    const std::vector<tARGV_EX> words = SplitLine(L"one 'two three' four '' five");
    std::vector<tARGV_EX> again;
    SplitArguments(JoinArguments(words, false), again);
    EXPECT_EQ(AsPairs(again), AsPairs(words));
    EXPECT_EQ(AsPairs(words).size(), 5u);
}

// --- Keyword finders -------------------------------------------------------------------

TEST(FindKeywordTest, PrefixThenIndexNumber)
{
    // The null entry ends the list. Both names begin with "DE", so "de" finds the earlier one,
    // while "DEL" tells them apart.
    const wchar_t* const list[] = { L"DEFINE", L"DELETE", nullptr };
    EXPECT_EQ(FindKeyword(L"de", list, 0), 0);
    EXPECT_EQ(FindKeyword(L"DEL", list, 0), 1);
    EXPECT_EQ(FindKeyword(L"1", list, 0), 1);
    // When no name matches, the word is evaluated as an integer expression and used as an index,
    // so "2-2" gives 0. An index below 0 or at the null entry or beyond gives -1.
    EXPECT_EQ(FindKeyword(L"2-2", list, 0), 0);
    EXPECT_EQ(FindKeyword(L"5", list, 0), -1);
    EXPECT_EQ(FindKeyword(L"2", list, 0), -1);
    EXPECT_EQ(FindKeyword(L"-1", list, 0), -1);
    EXPECT_EQ(FindKeyword(L"", list, 0), -1);
    EXPECT_EQ(FindKeyword(L"DEFINES", list, 0), -1);
    // An unknown mode returns -1 before the number is considered.
    EXPECT_EQ(FindKeyword(L"1", list, 7), -1);
}

struct ModeCase {
    // Braces in the table below initialise this list in place, so its backing array lives as long
    // as the table. Copying the list elsewhere would copy only a view of that array.
    std::initializer_list<const wchar_t*> list;
    const wchar_t* word;
    int mode;
    int prefix; // FindKeyword
    int wholeWord; // FindWordIndex
};

// Mode 0 ignores case and mode 1 compares exactly. Mode 2 lowers the word and mode 3 raises it
// before an exact comparison with the list, so mode 2 finds "AB" only in a lower-case list. Other
// modes find nothing. "AB" is a prefix of entry 0 but the whole of entry 1, hence the two
// different results.
const ModeCase kModeCases[] = {
    { { L"ABC", L"AB" }, L"ab", 0, 0, 1 },
    { { L"ABC", L"AB" }, L"ab", 1, -1, -1 },
    { { L"ABC", L"AB" }, L"AB", 1, 0, 1 },
    { { L"abc", L"ab" }, L"AB", 2, 0, 1 },
    { { L"ABC", L"AB" }, L"AB", 2, -1, -1 },
    { { L"ABC", L"AB" }, L"ab", 3, 0, 1 },
    { { L"abc", L"ab" }, L"ab", 3, -1, -1 },
    { { L"Abc", L"ab" }, L"aB", 0, 0, 1 },
    { { L"ABC", L"AB" }, L"AB", 4, -1, -1 },
    { { L"ABC", L"AB" }, L"AB", -1, -1, -1 },
    { { L"ÄRGER", L"ab" }, L"är", 0, 0, -1 },
};

TEST(FindKeywordTest, CaseModes)
{
    for (const ModeCase& c : kModeCases) {
        // The same two expectations serve each row, so the trace names the mode and word of a
        // failing one.
        SCOPED_TRACE(testing::Message()
            << "mode " << c.mode << " word " << testing::PrintToString(std::wstring(c.word)));
        EXPECT_EQ(FindKeyword(c.word, c.list, c.mode), c.prefix);
        EXPECT_EQ(FindWordIndex(c.word, c.list, c.mode), c.wholeWord);
    }
}

TEST(FindKeywordTest, ListEndsAtTheFirstNullEntry)
{
    // An entry behind the null cannot be reached by its name or by its number.
    EXPECT_EQ(FindKeyword(L"B", { L"A", nullptr, L"B" }, 0), -1);
    EXPECT_EQ(FindKeyword(L"1", { L"A", nullptr, L"B" }, 0), -1);
    EXPECT_EQ(FindKeyword(L"0", { L"A", nullptr, L"B" }, 0), 0);
}

TEST(FindKeywordTest, LengthLimitedAndWholeWordVariantsHaveNoNumericFallback)
{
    const wchar_t* const list[] = { L"DEFINE", L"DELETE", nullptr };
    // The limit cuts the word to its first 3 characters, "DEL". A negative limit, as with -2
    // below, does not shorten the word.
    EXPECT_EQ(FindKeywordN(L"DELX", list, 0, 3), 1);
    EXPECT_EQ(FindKeywordN(L"DELX", list, 0, 0), -1);
    EXPECT_EQ(FindKeywordN(L"DEL", list, 0, -2), 1);
    EXPECT_EQ(FindKeywordN(L"1", list, 0, 0), -1);
    EXPECT_EQ(FindWordIndex(L"1", list, 0), -1);
    EXPECT_EQ(FindWordIndex(L"delete", list, 0), 1);
    // The whole-word search does not accept abbreviations, so "DEL" finds nothing where
    // FindKeyword would give 1.
    EXPECT_EQ(FindWordIndex(L"DEL", list, 0), -1);
}

TEST(FindKeywordTest, InRecords)
{
    // The records have no null entry, so the size of the vector ends the search and index 2 is
    // already outside. The marker plays no part: the quoted "beta" is found like a plain word.
    // Unlike the length-limited variant, this one accepts a number.
    const std::vector<tARGV_EX> records { { 32, L"alpha" }, { 1, L"beta" } };
    EXPECT_EQ(FindKeywordInRecords(L"B", records, 0), 1);
    EXPECT_EQ(FindKeywordInRecords(L"B", records, 1), -1);
    EXPECT_EQ(FindKeywordInRecords(L"1", records, 0), 1);
    EXPECT_EQ(FindKeywordInRecords(L"2", records, 0), -1);
    EXPECT_EQ(FindKeywordInRecords(L"", records, 0), -1);
}

// --- Patterns --------------------------------------------------------------------------

struct WildcardCase {
    const wchar_t* pattern;
    const wchar_t* text;
    bool caseSensitive;
    bool matches;
};

// A "?" needs one character, except directly after "*", where it may match nothing. In "*ab?"
// against "abxabc" the run "ab" is found at 0 and "?" takes "x"; the remaining "abc" then has no
// pattern left, and the later "ab" is not tried.
const WildcardCase kWildcardCases[] = {
    { L"*.wav", L"A.WAV", false, true },
    { L"*.wav", L"A.WAV", true, false },
    { L"a?c", L"ac", false, false },
    { L"a?c", L"abc", true, true },
    { L"*x?", L"abxc", true, true },
    { L"a*abc", L"abc", true, false },
    { L"abc", L"ABC", false, true },
    { L"", L"", true, true },
    { L"", L"a", true, false },
    { L"a", L"", true, false },
    { L"*", L"", true, true },
    { L"a*", L"a", true, true },
    { L"*?", L"", true, true },
    { L"a*?", L"a", true, true },
    { L"abc", L"abcd", true, false },
    { L"*b*", L"abc", true, true },
    { L"*ab", L"abab", true, true },
    { L"*a*b", L"xaab", true, true },
    // Only the first occurrence of a run is tried.
    { L"*ab?", L"abxabc", true, false },
    { L"*ab?", L"xxabc", true, true },
    // Backquote escapes outside a run after "*"; inside such a run it is a plain character.
    { L"a`*", L"a*", true, true },
    { L"a`*", L"ab", true, false },
    { L"a`?c", L"a?c", true, true },
    { L"a`?c", L"abc", true, false },
    { L"*`x", L"a`x", true, true },
    { L"*`x", L"ax", true, false },
    { L"ab`", L"ab", true, true },
    { L"ä*", L"Äx", false, true },
    { L"ä*", L"Äx", true, false },
};

TEST(MatchWildcardTest, Patterns)
{
    for (const WildcardCase& c : kWildcardCases) {
        EXPECT_EQ(MatchWildcard(c.pattern, c.text, c.caseSensitive), c.matches)
            << testing::PrintToString(std::wstring(c.pattern)) << " / "
            << testing::PrintToString(std::wstring(c.text)) << " case " << c.caseSensitive;
    }
}

// code is expected in addition to the match result: a valid pattern that does not match gives 0,
// while an invalid one gives false with its own code.
struct RegexCase {
    const wchar_t* pattern;
    const wchar_t* text;
    bool caseInsensitive;
    bool extended;
    bool matches;
    int code;
};

// In the basic syntax "+", "|" and plain parentheses are ordinary characters, so "^(ab|cd)+$"
// matches only when extended is set. For the same reason an open group needs "\\(" in the basic
// form and "(" in the extended one.
const RegexCase kRegexCases[] = {
    { L"^a.c$", L"abc", false, false, true, 0 },
    { L"b", L"abc", false, false, true, 0 },
    { L"^b", L"abc", false, false, false, 0 },
    { L"ABC", L"xabcx", true, false, true, 0 },
    { L"ABC", L"xabcx", false, false, false, 0 },
    { L"^a+$", L"aaa", false, true, true, 0 },
    { L"^(ab|cd)+$", L"abcdab", false, true, true, 0 },
    { L"^(ab|cd)+$", L"abcdab", false, false, false, 0 },
    { L"^ä+ß$", L"ÄÄß", true, true, true, 0 },
    { L"a[b", L"a[b", false, false, false, 431 },
    { L"a(b", L"", false, true, false, 432 },
    { L"a\\(b", L"", false, false, false, 432 },
    { L"a{1", L"", false, true, false, 433 },
    { L"a{2,1}", L"", false, true, false, 434 },
    { L"[[:foo:]]", L"", false, false, false, 428 },
    { L"a\\", L"", false, false, false, 429 },
    { L"\\1", L"", false, true, false, 430 },
    { L"[z-a]", L"", false, false, false, 435 },
    { L"a**", L"", false, true, false, 436 },
    { L"[[.xyz.]]", L"", false, false, false, 437 },
};

TEST(MatchRegularExpressionTest, MatchesAndMapsErrors)
{
    for (const RegexCase& c : kRegexCases) {
        // The start value -1 shows that 0 was really stored for a valid pattern.
        int code = -1;
        EXPECT_EQ(MatchRegularExpression(c.pattern, c.text, &code, c.caseInsensitive, c.extended), c.matches)
            << testing::PrintToString(std::wstring(c.pattern));
        EXPECT_EQ(code, c.code) << testing::PrintToString(std::wstring(c.pattern));
    }
}

TEST(MatchRegularExpressionTest, ErrorTable)
{
    // The library's error numbers in the order of the POSIX list.
    const std::pair<int, int> table[] = { { 2, 427 }, { 3, 437 }, { 4, 428 }, { 5, 429 }, { 6, 430 },
        { 7, 431 }, { 8, 432 }, { 9, 433 }, { 10, 434 }, { 11, 435 }, { 12, 1 }, { 13, 436 }, { 99, 437 } };
    // The last row, 99, lies outside the list and falls back to 437, the code that error 3 has
    // too.
    for (auto [error, code] : table)
        EXPECT_EQ(MapRegexError(error), code) << error;
}

// --- Names -----------------------------------------------------------------------------

struct ValidateCase {
    // after is the name as the call leaves it, which equals the input unless a repair took place.
    const wchar_t* name;
    int mode;
    bool repair;
    bool valid;
    const wchar_t* after;
};

// Repair puts "x" in place of each character the mode forbids, so "9a!b-" becomes "xaxbx" in mode
// 3, where a leading digit is forbidden too. Modes 2 and 4 allow a dot inside the name. An empty
// name and a mode outside 0 to 4 stay invalid even with repair.
const ValidateCase kValidateCases[] = {
    { L"9a!b-", 3, true, true, L"xaxbx" },
    { L"9a!b-", 3, false, false, L"9a!b-" },
    { L"abc9", 0, false, true, L"abc9" },
    { L"@g#l&!", 0, false, true, L"@g#l&!" },
    { L"#loc", 1, false, true, L"#loc" },
    { L"a.b", 0, false, false, L"a.b" },
    { L"a.b", 2, false, true, L"a.b" },
    { L".ab", 2, false, false, L".ab" },
    { L".a-b", 2, true, true, L"xaxb" },
    { L"a_b.c", 4, false, true, L"a_b.c" },
    { L"_ab", 4, false, true, L"_ab" },
    { L"a!b", 4, false, false, L"a!b" },
    { L"1ab", 4, false, false, L"1ab" },
    { L"ab&", 3, false, false, L"ab&" },
    { L"äöü", 3, false, true, L"äöü" },
    { L"a b", 0, true, true, L"axb" },
    { L"", 0, true, false, L"" },
    { L"abc", 5, true, false, L"abc" },
    { L"abc", -1, false, false, L"abc" },
};

TEST(ValidateNameTest, ModesAndRepair)
{
    for (const ValidateCase& c : kValidateCases) {
        // The name is copied because a repair works in place, and the comparison with after needs
        // the changed copy.
        std::wstring name = c.name;
        EXPECT_EQ(ValidateName(name, c.mode, c.repair), c.valid)
            << testing::PrintToString(std::wstring(c.name)) << " mode " << c.mode;
        EXPECT_EQ(name, c.after);
    }
}

// One name with the answers for both settings of the wildcard flag.
struct NameCase {
    const wchar_t* name;
    bool plain; // without wildcards
    bool wildcards; // with wildcards allowed
};

// Beyond "*" and "?", allowing wildcards also admits a dot at the end, as in "a.". The flag does
// not relax the rules for other characters: digits at the start, blanks, underscores and operators
// stay invalid.
const NameCase kNameCases[] = {
    { L"abc", true, true },
    { L"1abc", false, false },
    { L"a1", true, true },
    { L"a-b", false, false },
    { L"a b", false, false },
    { L"a*", false, true },
    { L"a?b", false, true },
    { L"a.", false, true },
    { L"a.b", true, true },
    { L"a_b", false, false },
    { L"#loc", true, true },
    { L"@glob", true, true },
    { L"x.member", true, true },
    { L"", false, false },
    { L" a", false, false },
    { L"\x10name", false, false },
    { L"a:b", false, false },
    { L"a$", false, false },
    { L"a(1)", false, false },
    { L"a[1]", false, false },
    { L"a<b>", false, false },
    { L"a'b", false, false },
    { L"a\"b", false, false },
    { L"a\\b", false, false },
    { L"a/b", false, false },
    { L"a,b", false, false },
    { L"a+b", false, false },
    { L"a=b", false, false },
    { L"a\tb", false, false },
};

TEST(IsValidNameTest, CharacterRules)
{
    for (const NameCase& c : kNameCases) {
        EXPECT_EQ(IsValidName(c.name, false), c.plain) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(IsValidName(c.name, true), c.wildcards) << testing::PrintToString(std::wstring(c.name));
    }
}

// --- Small helpers ---------------------------------------------------------------------

TEST(TextHelpersTest, TrimBlanks)
{
    // Trimming removes more than IsBlankChar accepts: the marker 1 and the control characters 0x7F
    // and 0x85 go as well. The no-break space 0xA0 stays, and blanks inside the text are kept.
    const std::pair<std::wstring, std::wstring> cases[] = {
        { L"  a b \t\r\n", L"a b" },
        { L"\x01x\x7F", L"x" },
        { L"   ", L"" },
        { L"", L"" },
        { L"x", L"x" },
        { L"\xA0x\x85", L"\xA0x" },
    };
    for (const auto& [input, expected] : cases) {
        std::wstring text = input;
        EXPECT_EQ(TrimBlanks(text), expected) << testing::PrintToString(input);
        // The text is set afresh because the first call may have trimmed it, which would leave
        // TrimCString nothing to do.
        text = input;
        EXPECT_EQ(TrimCString(text), expected);
    }
}

TEST(TextHelpersTest, SplitTokensSkipsRunsOfDelimiters)
{
    // Each character of delimiters separates on its own, so "|$" splits at either one in any
    // order. Neighbouring delimiters and those at the ends produce no empty tokens, and a text
    // made only of them gives an empty list.
    const struct {
        const wchar_t* text;
        const wchar_t* delimiters;
        std::vector<std::wstring> tokens;
    } cases[] = {
        { L"x;;y", L";", { L"x", L"y" } },
        { L";x;", L";", { L"x" } },
        { L"a b;c", L";", { L"a b", L"c" } },
        { L"a$b|c", L"|$", { L"a", L"b", L"c" } },
        { L"a$|$b", L"|$", { L"a", L"b" } },
        { L";;;", L";", {} },
        { L"", L";", {} },
        { L"one", L";", { L"one" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTokens(c.text, c.delimiters), c.tokens)
            << testing::PrintToString(std::wstring(c.text));
}

TEST(TextHelpersTest, ReplaceStringStringOrEmptyAndPairs)
{
    // The old text is handed over by move and the result replaces it, so the caller must store the
    // returned pointer and not use the old one again.
    auto text = ReplaceString(nullptr, L"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, L"abc");
    text = ReplaceString(std::move(text), L"xyz");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, L"xyz");
    // An empty replacement is represented by a null pointer, not by an empty string, so readers of
    // the result have to allow for null.
    EXPECT_EQ(ReplaceString(std::move(text), L""), nullptr);

    // Wrapping the result in a std::wstring compares the characters and not the addresses.
    EXPECT_EQ(std::wstring(StringOrEmpty(nullptr)), L"");
    EXPECT_EQ(std::wstring(StringOrEmpty(L"a")), L"a");

    tOPTV_EX pair;
    EXPECT_TRUE(pair.name.empty() && pair.value.empty());
    // Both members are filled first, so the check after FreeStringPair shows that it emptied them.
    pair = { L"N", L"v" };
    FreeStringPair(pair);
    EXPECT_TRUE(pair.name.empty() && pair.value.empty());

    tARGV_EX word;
    word.Set(kQuotedWord, L"abc");
    EXPECT_EQ(word.marker, kQuotedWord);
    EXPECT_EQ(word.text, L"abc");
    word.Clear();
    EXPECT_EQ(word.text, L"");
}

} // namespace
} // namespace qor
