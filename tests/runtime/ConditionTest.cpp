/*
 * Checks the conditions of macro statements on three routes that have to agree.
 * EvaluateConditionList takes the split words, three for a comparison and one for each joining
 * operator, and gives an error code and a result; tables of cases pin down its operators, joins
 * and errors. EvaluatePlainComparison tries a whole text, and EvaluatePreparedCondition uses a
 * form made when the statement was parsed. Either of these may decline, and where it accepts, its
 * result is compared with that of the word list. The file operators run on real files in a scratch
 * folder.
 */
#include "runtime/macro/Condition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "platform/Text.h"
#include "runtime/macro/MacroStatement.h"
#include "tests/support/ScratchFolder.h"

namespace qor {
namespace {

// Marks each text as a plain word, so the cases skip SplitArguments and can hold words that are
// empty or contain blanks, such as "a b".
std::vector<tARGV_EX> Words(const std::vector<std::wstring>& texts)
{
    std::vector<tARGV_EX> words;
    for (const std::wstring& text : texts)
        words.push_back({ kPlainWord, text });
    return words;
}

// One condition as its split words, with the code and the result expected. In rows with a code
// other than 0 the result is just a filler.
struct ConditionCase {
    std::vector<std::wstring> words;
    int code;
    bool result; // read only when code is 0
};

// Brackets show where words begin and end in a failure message: the words "a b", "=SI" and "a*"
// give [a b][=SI][a*], and an empty word gives [].
std::wstring Shown(const std::vector<std::wstring>& words)
{
    std::wstring text;
    for (const std::wstring& word : words)
        text += L"[" + word + L"]";
    return text;
}

// Runs one row and labels any failure with its words. The checks do not stop the test, so the
// remaining rows of a table still run.
void Check(const ConditionCase& c)
{
    const std::vector<tARGV_EX> words = Words(c.words);
    // Starts as the opposite of the expected value, so an evaluation that returns 0 without
    // setting the result fails.
    bool result = !c.result;
    const int code = EvaluateConditionList(words, result, nullptr);
    const std::string label = ToUtf8(Shown(c.words));
    EXPECT_EQ(code, c.code) << label;
    // With an error on either side there is no result to compare, and the code check above has
    // already covered that case.
    if (code == 0 && c.code == 0) {
        EXPECT_EQ(result, c.result) << label;
    }
}

// Each row is left side, operator, right side. Both sides must be numeric for a numeric
// comparison: 10 < 9 is false, but 10 < 9a compares texts, where "1" sorts before "9", and is
// true. In wildcard patterns a backtick makes the next character literal, so a`*c matches "a*c"
// and not "abc".
const ConditionCase kCompareCases[] = {
    // Numbers: every difference operator on both sides of equality.
    { { L"10", L"<", L"9" }, 0, false },
    { { L"9", L"<", L"10" }, 0, true },
    { { L"9", L"<=", L"9" }, 0, true },
    { { L"10", L"<=", L"9" }, 0, false },
    { { L"1.0", L"==", L"1" }, 0, true },
    { { L"1", L"==", L"2" }, 0, false },
    { { L"1.0", L"!=", L"1" }, 0, false },
    { { L"1", L"!=", L"2" }, 0, true },
    { { L"9", L">=", L"9" }, 0, true },
    { { L"9", L">=", L"10" }, 0, false },
    { { L"10", L">", L"9" }, 0, true },
    { { L"-3", L">", L"2" }, 0, false },
    // Operands are simple expressions.
    { { L"2+3", L"==", L"5" }, 0, true },
    { { L"pi", L">", L"3.14" }, 0, true },
    { { L"0x10", L"==", L"16" }, 0, true },
    // A NaN difference: only != holds.
    { { L"0/0", L"==", L"0/0" }, 0, false },
    { { L"0/0", L"!=", L"0/0" }, 0, true },
    { { L"0/0", L"<", L"1" }, 0, false },
    { { L"0/0", L"<=", L"1" }, 0, false },
    { { L"0/0", L">", L"1" }, 0, false },
    { { L"0/0", L">=", L"1" }, 0, false },
    // Texts, and a number beside a text: case-insensitive text order.
    { { L"abc", L"<", L"abd" }, 0, true },
    { { L"10", L"<", L"9a" }, 0, true },
    { { L"ABC", L"==", L"abc" }, 0, true },
    { { L"abc", L"!=", L"ABC" }, 0, false },
    { { L"B", L">", L"a" }, 0, true },
    { { L"abc", L"<", L"abcd" }, 0, true },
    { { L"abcd", L">=", L"abc" }, 0, true },
    { { L"", L"<", L"a" }, 0, true },
    { { L"", L"==", L"" }, 0, true },
    // The order folds to lower case: "_" (0x5F) sorts before every letter.
    { { L"a_", L"<", L"AB" }, 0, true },
    { { L"Ä", L"==", L"ä" }, 0, true },
    // Wildcards: I ignores case, R respects it; "!" negates.
    { { L"A.WAV", L"=SI", L"*.wav" }, 0, true },
    { { L"A.WAV", L"!SI", L"*.wav" }, 0, false },
    { { L"A.WAV", L"=SR", L"*.wav" }, 0, false },
    { { L"A.WAV", L"!SR", L"*.wav" }, 0, true },
    { { L"abc", L"=SR", L"a?c" }, 0, true },
    { { L"ac", L"=SR", L"a?c" }, 0, false },
    { { L"a*c", L"=SR", L"a`*c" }, 0, true },
    { { L"abc", L"=SR", L"a`*c" }, 0, false },
    { { L"a b", L"=SI", L"a*" }, 0, true },
    // Name variants: A a valid name, B a valid name pattern, else false for = and true for !.
    { { L"abc", L"=NI", L"A*" }, 0, true },
    { { L"abc", L"!NI", L"A*" }, 0, false },
    { { L"abc", L"=NR", L"A*" }, 0, false },
    { { L"abc", L"!NR", L"A*" }, 0, true },
    { { L"abc", L"=NR", L"a*" }, 0, true },
    { { L"abc", L"!NR", L"a*" }, 0, false },
    { { L"a b", L"=NI", L"a*" }, 0, false },
    { { L"a b", L"!NI", L"a*" }, 0, true },
    { { L"1abc", L"=NI", L"*" }, 0, false },
    { { L"a-b", L"=NI", L"*" }, 0, false },
    { { L"a*", L"=NI", L"a*" }, 0, false },
    { { L"a-b", L"=NR", L"a-b" }, 0, false },
    { { L"a-b", L"!NR", L"a-b" }, 0, true },
    { { L"abc", L"=NI", L"a+*" }, 0, false },
    // Regular expressions: extended syntax, I ignores case.
    { { L"abc", L"=RSI", L"^A.C$" }, 0, true },
    { { L"abc", L"!RSI", L"^A.C$" }, 0, false },
    { { L"abc", L"=RSR", L"^A.C$" }, 0, false },
    { { L"abc", L"!RSR", L"^A.C$" }, 0, true },
    { { L"abc", L"=RSR", L"^a(b|x)c$" }, 0, true },
    { { L"a+b", L"=RSR", L"a+b" }, 0, false },
    { { L"aab", L"=RSR", L"^a+b$" }, 0, true },
    { { L"xbcx", L"=RSR", L"bc" }, 0, true },
    // Regular expressions with the name check: "$" makes the pattern an invalid name.
    { { L"abc", L"=RNI", L"^A" }, 0, true },
    { { L"abc", L"!RNI", L"^A" }, 0, false },
    { { L"abc", L"=RNR", L"^A" }, 0, false },
    { { L"abc", L"!RNR", L"^A" }, 0, true },
    { { L"abc", L"=RNR", L"^a" }, 0, true },
    { { L"abc", L"!RNR", L"^a" }, 0, false },
    { { L"abc", L"=RNI", L"^a.c$" }, 0, false },
    { { L"abc", L"!RNI", L"^a.c$" }, 0, true },
    { { L"a b", L"=RNI", L"a" }, 0, false },
    { { L"a b", L"!RNI", L"a" }, 0, true },
    // Operators are matched without regard to case.
    { { L"abc", L"=si", L"ABC" }, 0, true },
    { { L"abc", L"=rsi", L"B" }, 0, true },
    { { L"abc", L"!fn", L"abc" }, 0, true },
};

TEST(ConditionTest, CompareOperators)
{
    for (const ConditionCase& c : kCompareCases)
        Check(c);
}

// The first row tells the two possible orders apart. From left to right, (true OR false) AND false
// is false; if AND bound tighter, true OR (false AND false) would be true.
const ConditionCase kLogicCases[] = {
    // Strictly left to right: (true OR false) AND false.
    { { L"1", L"==", L"1", L"OR", L"1", L"==", L"2", L"AND", L"1", L"==", L"2" }, 0, false },
    { { L"1", L"==", L"1", L"||", L"1", L"==", L"2", L"&&", L"1", L"==", L"2" }, 0, false },
    // (false AND false) OR true.
    { { L"1", L"==", L"2", L"and", L"1", L"==", L"2", L"or", L"1", L"==", L"1" }, 0, true },
    { { L"1", L"==", L"1", L"AND", L"2", L"==", L"2" }, 0, true },
    { { L"1", L"==", L"1", L"And", L"2", L"==", L"3" }, 0, false },
    { { L"1", L"==", L"2", L"Or", L"2", L"==", L"3" }, 0, false },
    { { L"a", L"=SI", L"A", L"||", L"2", L"==", L"3" }, 0, true },
    // No short-circuit: a decided result still evaluates the later groups.
    { { L"1", L"==", L"1", L"OR", L"a", L"=RSI", L"(" }, 432, false },
    { { L"1", L"==", L"2", L"AND", L"a", L"=RSR", L"[a" }, 431, false },
};

// The interpreter's shortcut for one comparison of two plain words agrees with the full
// evaluation of the text's words, and leaves every other text to it.
TEST(ConditionTest, PlainComparisonAgreesWithTheWordList)
{
    // Holds only whether the shortcut accepts the text. The result is not listed, because it is
    // compared with what the full evaluation gives: "10 < 9" is accepted and false.
    struct SPlainCase {
        std::wstring text;
        bool taken;
    };
    // The last row passes its length of 10, since a string built from the pointer alone would stop
    // at the null character and become "1 == 1", which the shortcut accepts. The characters after
    // the null must make it decline.
    const SPlainCase cases[] = {
        { L"5 < 10", true },
        { L"10 < 9", true },
        { L" 3\t!=  3 ", true },
        { L"2 == 2.0", true },
        { L"1e3 >= 1000", true },
        { L"abc == ABC", true },
        { L"abc > abd", true },
        { L"-4 <= -4", true },
        { L"nan != 1", true },
        { L"a =SI A", false },
        { L"1 == 1 OR 2 == 2", false },
        { L"1 ==", false },
        { L"1 =< 2", false },
        { L"", false },
        { std::wstring(L"1 == ") + kMarkQuote + L"1" + kMarkQuote, false },
        { std::wstring(L"1 == 1\0 OR", 10), false },
    };
    for (const SPlainCase& c : cases) {
        bool quick = false;
        EXPECT_EQ(EvaluatePlainComparison(c.text, quick), c.taken) << ToUtf8(c.text);
        // A declined text says nothing about the result, so quick is not looked at.
        if (!c.taken)
            continue;
        std::vector<tARGV_EX> words;
        SplitArguments(c.text, words);
        // Set to the opposite of the shortcut's answer, so the two can only agree if the full
        // evaluation really writes its result.
        bool full = !quick;
        EXPECT_EQ(EvaluateConditionList(words, full, nullptr), 0) << ToUtf8(c.text);
        EXPECT_EQ(quick, full) << ToUtf8(c.text);
    }
}

// A condition statement's text with "$" written as the variable marker.
std::wstring MarkedCondition(std::wstring text)
{
    // Lets the tables stay readable: "$v < 10" becomes the variable marker followed by "v < 10".
    // Every dollar sign is replaced, so a literal one cannot be tested this way.
    for (wchar_t& c : text)
        if (c == L'$')
            c = kMarkVariable;
    return text;
}

// The layouts the compiler prepares: one difference comparison of two words, each a whole
// variable or a literal, at least one of them a variable, without markers.
TEST(ConditionTest, PreparedLayouts)
{
    struct SLayoutCase {
        const wchar_t* text;
        bool prepared;
    };
    const SLayoutCase cases[] = {
        { L"$#i < 100000", true }, { L"10 > $#v", true }, { L"$a != $b", true }, { L"$a\t==\tabc", true },
        { L"1 == 2", false }, // no variable
        { L"$a$b == 1", false }, // two variables in one word
        { L"x$a == 1", false }, { L"$a == 1x$b", false }, { L"$a =SI 1", false }, // no difference operator
        { L"$a == 1 OR $a == 2", false }, { L"$a == 1 2", false }, { L"$a $b", false },
        { L"$a == '1'", false }, // a quoted word
        { L"$a $b $c", false }, // the operator a variable
    };
    for (const SLayoutCase& c : cases) {
        std::wstring text = MarkedCondition(c.text);
        // Does for quotes what MarkedCondition does for variables, so that '1' reaches the parser
        // as a quoted word.
        for (wchar_t& ch : text)
            if (ch == L'\'')
                ch = kMarkQuote;
        SMacroStatement statement;
        statement.kind = MST_IF_GOTO;
        std::wstring error;
        // Parsing has to succeed for each layout, also for those that are not prepared. A null
        // condition is no error; it only means that no prepared form was made.
        ASSERT_TRUE(ParseStatementText(statement, text, error)) << ToUtf8(error);
        EXPECT_EQ(statement.condition != nullptr, c.prepared) << ToUtf8(c.text);
    }
}

// A prepared condition gives what the expanded text gives, whatever the variables hold; a
// variable whose text is not one word leaves the statement to the expanded text.
TEST(ConditionTest, PreparedConditionAgreesWithTheExpandedText)
{
    const wchar_t* conditions[] = { L"$v < 10", L"10 > $v", L"$v == abc", L"$v != $w", L"$v >= -3",
        L"-3 <= $v", L"$v == 1e1", L"pi > $v" };
    // Chosen to cover numbers in several spellings, texts, expressions, and values that change the
    // number of words once they are inserted. Five of them are not a single word: the empty one
    // and the four with a blank.
    const std::wstring values[] = { L"5", L"12", L"abc", L"ABC", L"2*3", L"6.0", L"1e1", L"-4", L"pi", L"<",
        L"10", L"", L"a b", L"9 ", L" 9", L"1 < 2", L"nan", L"0x10", L"zebra", L"-", L"1e400" };
    for (const wchar_t* condition : conditions) {
        SMacroStatement statement;
        statement.kind = MST_IFNOT_GOTO;
        std::wstring error;
        ASSERT_TRUE(ParseStatementText(statement, MarkedCondition(condition), error));
        ASSERT_NE(statement.condition, nullptr) << ToUtf8(condition);
        // Refers into the statement, which lives until all values have been tried, so one parsed
        // form serves every value.
        const SConditionForm& form = *statement.condition;
        for (const std::wstring& v : values) {
            const std::wstring w = L"6";
            std::wstring text;
            // Expands the statement by putting the variables' values between the literal parts.
            // With v as "1 < 2", the condition "$v < 10" becomes "1 < 2 < 10", which has five
            // words and not three.
            for (const SMacroOperand& operand : statement.command)
                text += operand.type == MOP_VARIABLE ? (operand.text == L"v" ? v : w) : operand.text;
            std::vector<tARGV_EX> words;
            SplitArguments(text, words);
            bool full = false;
            // May be an error here: an empty v turns "$v < 10" into two words. The code is
            // therefore checked only for values that the prepared form accepts.
            const int code = EvaluateConditionList(words, full, nullptr);
            // A negative operand index marks a literal side. It gets an empty text here, so the
            // evaluation has to take the literal from the form itself.
            const auto side = [&](const SConditionSide& s) {
                return s.operand < 0
                    ? std::wstring()
                    : (statement.command[static_cast<std::size_t>(s.operand)].text == L"v" ? v : w);
            };
            // Starts opposite to the full result, so an accepted condition that leaves it unset
            // fails the comparison below.
            bool prepared = !full;
            const bool taken = EvaluatePreparedCondition(form, side(form.left), side(form.right), prepared);
            const std::string what = ToUtf8(text);
            // Three words alone are not enough. With v as "9 " the expanded text still splits into
            // three, but the value itself is not one bare word, so the prepared form must decline
            // it.
            EXPECT_EQ(taken, words.size() == 3 && v.find(L' ') == std::wstring::npos && !v.empty()) << what;
            if (taken) {
                EXPECT_EQ(code, 0) << what;
                EXPECT_EQ(prepared, full) << what;
            }
        }
    }
}

TEST(ConditionTest, LogicalOperatorsJoinLeftToRightWithoutShortCircuit)
{
    for (const ConditionCase& c : kLogicCases)
        Check(c);
}

// A complete condition has 3 words plus 4 for each further group, that is 3, 7 or 11. Other
// lengths give code 2 before any operator is looked at, so "1 =< 1 OR" gives 2, while "1 =< 2",
// with a proper length, gives 12.
const ConditionCase kMalformedCases[] = {
    { {}, 2, false },
    { { L"1", L"==" }, 2, false },
    { { L"1", L"==", L"1", L"OR" }, 2, false },
    { { L"1", L"==", L"1", L"OR", L"1" }, 2, false },
    { { L"1", L"==", L"1", L"OR", L"1", L"==" }, 2, false },
    { { L"1", L"==", L"1", L"OR", L"1", L"==", L"1", L"AND" }, 2, false },
    // The shape is checked before any operator.
    { { L"1", L"=<", L"1", L"OR" }, 2, false },
    { { L"1", L"=<", L"2" }, 12, false },
    { { L"1", L"=", L"1" }, 12, false },
    { { L"1", L"=S", L"1" }, 12, false },
    { { L"1", L"==", L"1", L"XOR", L"1", L"==", L"1" }, 12, false },
    { { L"1", L"==", L"1", L"|", L"1", L"==", L"1" }, 12, false },
    { { L"1", L"==", L"1", L"OR", L"1", L"<>", L"1" }, 12, false },
    // Regular expressions that do not compile.
    { { L"abc", L"=RSI", L"(" }, 432, false },
    { { L"abc", L"!RSR", L"[a" }, 431, false },
    { { L"abc", L"=RSR", L"a{1" }, 433, false },
    { { L"abc", L"=RSR", L"a{2,1}" }, 434, false },
    { { L"abc", L"=RSR", L"[b-a]" }, 435, false },
    { { L"abc", L"=RSR", L"[[:foo:]]" }, 428, false },
    { { L"abc", L"=RSR", L"a\\" }, 429, false },
    { { L"abc", L"=RSR", L"a**" }, 436, false },
    // The name variants compile the pattern only after the name check passed.
    { { L"abc", L"=RNI", L"a{1" }, 433, false },
    { { L"a b", L"=RNI", L"a{1" }, 0, false },
    { { L"a b", L"!RNR", L"a{1" }, 0, true },
};

TEST(ConditionTest, MalformedConditionsGiveTheirCodes)
{
    for (const ConditionCase& c : kMalformedCases)
        Check(c);
    // Ties the bare numbers of the tables to their messages, so a renumbering of the codes shows
    // up here too.
    EXPECT_STREQ(GetErrorMessageText(2), L"too few arguments");
    EXPECT_STREQ(GetErrorMessageText(12), L"syntax error in condition");
    EXPECT_STREQ(GetErrorMessageText(432), L"un-balanced parentheses in regular expression");
}

TEST(ConditionTest, ConsumedWordsCountGroupsAndJoins)
{
    bool result = false;
    // Starts at a value that no evaluation should give, so a count that was never stored is
    // noticed.
    int consumed = -1;
    const std::vector<tARGV_EX> one = Words({ L"a", L"<", L"b" });
    EXPECT_EQ(EvaluateConditionList(one, result, &consumed), 0);
    EXPECT_EQ(consumed, 3);
    const std::vector<tARGV_EX> three
        = Words({ L"1", L"==", L"1", L"OR", L"1", L"==", L"2", L"AND", L"1", L"==", L"2" });
    EXPECT_EQ(EvaluateConditionList(three, result, &consumed), 0);
    // 3 words for the first group and 1 + 3 for each of the two that follow.
    EXPECT_EQ(consumed, 11);
    const std::vector<tARGV_EX> badJoin = Words({ L"1", L"==", L"1", L"XOR", L"1", L"==", L"1" });
    EXPECT_EQ(EvaluateConditionList(badJoin, result, &consumed), 12);
    // The count is also set on failure. It covers the first group and stops before the unknown
    // joining word, which is not included.
    EXPECT_EQ(consumed, 3);
}

TEST(ConditionTest, CompareOperatorIndexFollowsTheTable)
{
    // A position in this list is the index expected from the lookup, so the order matters:
    // inserting an operator shifts the index of each one after it.
    const wchar_t* const kOrder[] = { L"<", L"<=", L"==", L"!=", L">=", L">", L"=SI", L"!SI", L"=SR", L"!SR",
        L"=NI", L"!NI", L"=NR", L"!NR", L"=RSI", L"!RSI", L"=RSR", L"!RSR", L"=RNI", L"!RNI", L"=RNR",
        L"!RNR", L"=FN", L"!FN" };
    // Must stop the test on a mismatch, because the loop below indexes kOrder up to the constant
    // and could otherwise run past its end.
    ASSERT_EQ(std::size(kOrder), static_cast<std::size_t>(kConditionCompareOperatorCount));
    for (int i = 0; i < kConditionCompareOperatorCount; ++i)
        EXPECT_EQ(FindConditionCompareOperator(kOrder[i]), i) << ToUtf8(kOrder[i]);
    EXPECT_EQ(FindConditionCompareOperator(L"=rnr"), 20);
    // The beginning of an operator is not enough; the whole word has to match, in either case.
    EXPECT_EQ(FindConditionCompareOperator(L"=R"), -1);
    EXPECT_EQ(FindConditionCompareOperator(L""), -1);
}

// Supplies two separate files with the same content and a symbolic link to the first, so comparing
// contents cannot pass for comparing files.
class ConditionFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.IsValid());
        // The temporary stream is destroyed at the end of the statement, which writes and closes
        // the file before the tests use it.
        std::ofstream(m_folder / "file.txt") << "one";
        std::ofstream(m_folder / "other.txt") << "one";
        std::filesystem::create_symlink(m_folder / "file.txt", m_folder / "link.txt");
    }
    std::wstring Path(const char* name) const { return FromUtf8((m_folder / name).string()); }

    test::CScratchFolder m_scratch { "cond" };
    // Bound to the folder of m_scratch, so it has to be declared after it: members are initialised
    // in the order of their declaration.
    const std::filesystem::path& m_folder = m_scratch.Dir();
};

TEST_F(ConditionFileFixture, FileOperatorsCompareTheFilesNamed)
{
    const std::wstring file = Path("file.txt");
    // The extra "." stays in the path, so both names lead to the same file but differ as texts.
    const std::wstring dotted = FromUtf8((m_folder / "." / "file.txt").string());
    // The two missing.txt names are equal as texts and still give false for =FN, so equal names do
    // not suffice without a file behind them.
    const ConditionCase cases[] = {
        { { file, L"=FN", dotted }, 0, true },
        { { file, L"!FN", dotted }, 0, false },
        { { file, L"=FN", Path("link.txt") }, 0, true },
        { { file, L"=FN", Path("other.txt") }, 0, false },
        { { file, L"!FN", Path("other.txt") }, 0, true },
        // A file that does not exist is the same as no other.
        { { Path("missing.txt"), L"=FN", Path("missing.txt") }, 0, false },
        { { Path("missing.txt"), L"!FN", file }, 0, true },
    };
    for (const ConditionCase& c : cases)
        Check(c);
}

} // namespace
} // namespace qor
