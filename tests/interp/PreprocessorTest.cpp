// Script preprocessor: comments, quoting, symbols and conditionals, !include with its files,
// depth limits and the exact messages.
#include "runtime/macro/Preprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/shell/IdList.h"
#include "runtime/macro/FileDescriptor.h"
#include "runtime/macro/SourceText.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::CLogRecorder;
using test::CScratchFolder;

using CodeLine = std::pair<int, std::wstring>;

// What one Scan leaves behind, copied out of the id lists, which end with that call: the return
// value, the code lines and the log. Tests compare the three separately, because a failed run can
// still yield code lines.
struct ScanResult {
    bool ok = false;
    // The number is the line's 0-based index in the source it came from, so lines out of an
    // include file start again at 0.
    std::vector<CodeLine> code;
    std::vector<std::wstring> log;
};

// The fields have defaults, so a test names just those it changes, as in { .symbols = { L"A" } }.
// Designated initializers must keep the order of declaration: symbols, quoteCheck, folder,
// fileName.
struct ScanOptions {
    std::vector<std::wstring> symbols = {};
    bool quoteCheck = true;
    std::wstring folder = {};
    // The name the scanned lines go by. The recursion test sets it, so that an include file
    // leading back to that name is refused.
    std::wstring fileName = {};
};

// Feeds the lines to ScanSourceLines as a loaded source would be: raw lines and symbols go in as
// id lists, and code lines and messages come back through a list and the recorder's log. The
// checks on the outcome are left to the caller, apart from the include list.
ScanResult Scan(const std::vector<std::wstring>& lines, const ScanOptions& options = {})
{
    CIdList raw(true);
    // An empty line goes in as a single blank, the form SplitSourceLines gives it too: "a\n\nb"
    // becomes "a", " ", "b". The line keeps its place, so the numbers after it stay right.
    for (const std::wstring& line : lines)
        raw.Add(line.empty() ? L" " : line.c_str(), nullptr, 0);
    CIdList symbols(true);
    for (const std::wstring& name : options.symbols)
        symbols.Add(name.c_str(), nullptr, 0);
    CIdList includes(true);
    CIdList code(true);
    CLogRecorder recorder;
    ScanResult result;
    result.ok = ScanSourceLines(
        options.fileName, raw, code, symbols, includes, 0, options.folder, recorder.log, options.quoteCheck);
    // The node's value carries the line index and its name the text. Both are copied because the
    // list is gone once Scan returns.
    for (const SIdNode* node = code.GetHead(); node; node = node->next)
        result.code.emplace_back(static_cast<int>(node->value), std::wstring(node->Name()));
    result.log = recorder.Lines();
    // Checked after refused runs as well, so a stop at the nesting limit or at a recursive include
    // must also leave no file name behind.
    EXPECT_EQ(includes.GetCount(), 0) << "the include list must be empty after a run";
    return result;
}

// Drops the line numbers, for tests that care about which lines survive and not where they stood.
std::vector<std::wstring> Texts(const std::vector<CodeLine>& code)
{
    std::vector<std::wstring> texts;
    for (const CodeLine& line : code)
        texts.push_back(line.second);
    return texts;
}

// Nine lines go in and seven come out: index 3 is empty and index 5 lies inside a comment that
// opens on 4 and closes on 6. The backquote in index 1 keeps the two slashes after it from
// starting a comment.
TEST(PreprocessorTest, StripsCommentsBlanksAndKeepsLineNumbers)
{
    const ScanResult result = Scan(
        {
            L"[MACRO T]",
            L"   MSG 'a`//b' // tail",
            L"MSG x /* mid */ y",
            L"",
            L"MSG p /* open",
            L"still in the comment 'odd",
            L"end */   MSG q  \t",
            L"MSG 'it''s' // 'not counted",
            L"MSG 'a//b'",
        },
        { .quoteCheck = false });
    EXPECT_TRUE(result.ok);
    // The indexes 3 and 5 are missing while the later ones keep their values. In index 2 the
    // comment turns into one blank, which with the blanks around it makes three between x and y.
    const std::vector<CodeLine> expected = {
        { 0, L"[MACRO T]" },
        { 1, L"MSG 'a`//b'" },
        { 2, L"MSG x   y" },
        { 4, L"MSG p" },
        { 6, L"MSG q" },
        { 7, L"MSG 'it''s'" },
        // Two slashes end the line even inside quotes.
        { 8, L"MSG 'a" },
    };
    EXPECT_EQ(result.code, expected);
    EXPECT_EQ(result.log, std::vector<std::wstring> { L"9 source lines -> 7 code lines" });
}

// None of these errors drops a line or ends the scan: all four lines reach the code list, the
// count line still follows, and only the return value and the messages tell of the failure.
TEST(PreprocessorTest, ReportsQuotesEscapesAndOpenComments)
{
    const ScanResult result = Scan({
        L"[MACRO T]",
        L"MSG 'open",
        L"MSG tail`",
        L"MSG /* never closed",
    });
    EXPECT_FALSE(result.ok);
    // The backquote at the end of index 2 has nothing to escape and is taken off; the unclosed
    // comment in index 3 leaves the text before it.
    const std::vector<CodeLine> expected
        = { { 0, L"[MACRO T]" }, { 1, L"MSG 'open" }, { 2, L"MSG tail" }, { 3, L"MSG" } };
    EXPECT_EQ(result.code, expected);
    EXPECT_EQ(result.log,
        (std::vector<std::wstring> {
            L"line 2: odd number of quotes",
            L"line 3: invalid escape at end-of-line",
            L"line 5 - invalid end-of-file in comment",
            L"4 source lines -> 4 code lines",
        }));
}

// A header with nothing after it is refused, and the message about it follows the count line. One
// statement after the header is enough.
TEST(PreprocessorTest, NeedsTwoCodeLines)
{
    const ScanResult header = Scan({ L"[MACRO T]", L"// nothing else" });
    EXPECT_FALSE(header.ok);
    EXPECT_EQ(header.log,
        (std::vector<std::wstring> {
            L"2 source lines -> 1 code lines", L"source file contains no code lines" }));
    EXPECT_TRUE(Scan({ L"[MACRO T]", L"EXIT" }).ok);
}

// Each case's lines follow "[MACRO T]" and "MSG 0", so they are numbered from line 3.
struct ConditionalCase {
    std::vector<std::wstring> lines;
    // Symbols defined before the first line is read.
    std::vector<std::wstring> symbols;
    // Code lines expected from the case's own lines, without the two that precede them.
    std::vector<std::wstring> code;
    std::vector<std::wstring> messages = {}; // the log without the closing count line
    bool ok = true;
};

// The two lines put in front satisfy the rule that a source needs two code lines, so a case may
// expect no code of its own without failing for that reason. They are taken off again before the
// comparison.
void RunConditionalCases(const std::vector<ConditionalCase>& cases)
{
    for (const ConditionalCase& c : cases) {
        // The cases share one loop, so the first line is what names the failing case. It needs a
        // case with at least one line.
        SCOPED_TRACE(testing::Message() << "first line: " << testing::PrintToString(c.lines.front()));
        std::vector<std::wstring> lines = { L"[MACRO T]", L"MSG 0" };
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        ScanResult result = Scan(lines, { .symbols = c.symbols });
        EXPECT_EQ(result.ok, c.ok);
        std::vector<std::wstring> code = Texts(result.code);
        // Both leading lines stand before the first conditional and are thus in the code list
        // whatever the case does.
        code.erase(code.begin(), code.begin() + 2);
        EXPECT_EQ(code, c.code);
        // back() below needs an entry. The assertion leaves the function, so the cases after a
        // failing one are not run.
        ASSERT_FALSE(result.log.empty());
        // The count line must close the log. Runs that stop at once, as at the twelfth conditional
        // level, write none and so cannot use this helper.
        EXPECT_NE(result.log.back().find(L" source lines -> "), std::wstring::npos);
        result.log.pop_back();
        EXPECT_EQ(result.log, c.messages);
    }
}

TEST(PreprocessorTest, ConditionalBranches)
{
    // The columns are lines, symbols, code, messages and result. Commands and symbols match
    // without regard to case, "]" serves as "!", and "end if" as "endif". The first branch whose
    // condition holds is kept and the later ones are skipped, which is why A gives "MSG 2" though
    // "!elif true" follows.
    RunConditionalCases({
        { { L"!ifdef A", L"MSG a", L"!else", L"MSG na", L"!endif" }, { L"A" }, { L"MSG a" } },
        { { L"!ifdef A", L"MSG a", L"!else", L"MSG na", L"!endif" }, {}, { L"MSG na" } },
        { { L"!ifndef A", L"MSG 1", L"!endif" }, {}, { L"MSG 1" } },
        { { L"!IFDEF a", L"MSG 1", L"!ENDIF" }, { L"A" }, { L"MSG 1" } },
        { { L"]ifdef A", L"MSG 1", L"]end if" }, { L"A" }, { L"MSG 1" } },
        { { L"!if defined A && !defined(B) || false", L"MSG yes", L"!elif true", L"MSG elif", L"!else",
              L"MSG no", L"!endif" },
            { L"A" }, { L"MSG yes" } },
        { { L"!if false", L"MSG 1", L"!elif defined(A)", L"MSG 2", L"!elif true", L"MSG 3", L"!else",
              L"MSG 4", L"!endif" },
            { L"A" }, { L"MSG 2" } },
        // "else if" after a taken branch skips whatever its condition says.
        { { L"!ifdef A", L"MSG 1", L"!else if true", L"MSG 2", L"!elseif true", L"MSG 3", L"!endif" },
            { L"A" }, { L"MSG 1" } },
        { { L"!ifdef A", L"MSG 1", L"!else if true", L"MSG 2", L"!end if" }, {}, { L"MSG 2" } },
        // Inside a skipping level every branch skips.
        { { L"!ifdef A", L"!ifndef B", L"MSG 1", L"!else", L"MSG 2", L"!endif", L"!endif", L"MSG 3" }, {},
            { L"MSG 3" } },
        { { L"!if !!true && ! false", L"MSG 1", L"!endif" }, {}, { L"MSG 1" } },
        { { L"!ifdefined A", L"MSG 1", L"!endif", L"!ifdefined(B)", L"MSG 2", L"!endif" }, { L"A" },
            { L"MSG 1" } },
        // A level left open at the end of the file is not reported.
        { { L"!ifdef A", L"MSG 1" }, { L"A" }, { L"MSG 1" } },
        // Every operand is parsed: the error in the second one counts though the first is true.
        { { L"!if true || bogus", L"MSG 1", L"!endif" }, {}, {},
            { L"line 3: unintelligible conditional preprocessor expression" }, false },
        // Names after "defined" have no "_"; !ifdef takes them.
        { { L"!if defined(MY_SYM)", L"MSG 1", L"!endif" }, { L"MY_SYM" }, {},
            { L"line 3: if the argument to the preprocessor functor 'defined' is preceded by '(', it must be "
              L"followed by ')'" },
            false },
        { { L"!ifdef MY_SYM", L"MSG 1", L"!endif" }, { L"MY_SYM" }, { L"MSG 1" } },
        // A condition is parsed in a skipping level too.
        { { L"!ifdef NOPE", L"!elif (", L"!endif" }, {}, {},
            { L"line 4: unexpected end of conditional preprocessor expression" }, false },
    });
}

TEST(PreprocessorTest, SymbolDefinitionsAndMessages)
{
    RunConditionalCases({
        { { L"!define X", L"!define X", L"!ifdef X", L"MSG x", L"!endif", L"!undef X", L"!undef X",
              L"!ifndef X", L"MSG nx", L"!endif" },
            {}, { L"MSG x", L"MSG nx" },
            { L"note: redefining preprocessor constant \"X\" in line 4",
                L"note: undefining undef'd preprocessor constant \"X\" in line 9" } },
        // Nothing is defined in a skipping level.
        { { L"!ifdef NOPE", L"!define Y", L"!endif", L"!ifdef Y", L"MSG y", L"!endif" }, {}, {} },
        { { L"!define", L"!define 9x", L"!define A B", L"!undef 1", L"!ifdef a-b", L"!endif" }, {}, {},
            { L"preprocessor !define in line 3 missing an argument",
                L"!define in line 4: \"9x\" is not a valid preprocessor constant",
                L"!define in line 5: \"A B\" is not a valid preprocessor constant",
                L"!undef in line 6: \"1\" is not a valid preprocessor constant",
                L"line 7: \"a-b\" is not a valid preprocessor constant" },
            false },
        { { L"!showdef", L"!showdef A", L"!showdef Z", L"!showdef 1x" }, { L"A", L"B_2" }, {},
            { L"There are the following preprocessor items defined in source line 3:", L"1. A", L"2. B_2",
                L"There are 2 preprocessor items defined in source line 3",
                L"line 4: preprocessor constant \"A\" is DEFINED",
                L"line 5: preprocessor constant \"Z\" is UNDEFINED",
                L"line 6: \"1x\" in !showdef is not a valid preprocessor constant" },
            false },
        { { L"!warning watch out", L"!warn", L"MSG 1" }, {}, { L"MSG 1" },
            { L"issuing WARNING on user request in line 3: watch out",
                L"issuing WARNING on user request in line 4" } },
        { { L"!ifdef NOPE", L"!error hidden", L"!endif", L"!error stop here", L"!error" }, {}, {},
            { L"issuing ERROR on user request in line 6: stop here",
                L"issuing ERROR on user request in line 7" },
            false },
        { { L"!frobnicate now", L"!else", L"!endif", L"!elif true", L"!if true", L"!else junk",
              L"!endif junk" },
            {}, {},
            { L"invalid preprocessor command \"frobnicate\" in line 3",
                L"preprocessor !else without corresponding !if in line 4",
                L"preprocessor !endif without corresponding !if in line 5",
                L"preprocessor !elif without corresponding !if in line 6",
                L"encountering garbage after preprocessor !else in line 8: \"junk\"",
                L"encountering garbage after preprocessor !endif in line 9: \"junk\"" },
            false },
    });
}

// Calls the condition parser directly, so the error texts come without the "line N:" that stands
// before them in a scan's log.
TEST(PreprocessorTest, ConditionSyntax)
{
    CIdList symbols(true);
    // The name is entered in mixed case so that "defined(alpha)" shows the lookup ignoring case.
    symbols.Add(L"Alpha", nullptr, 0);
    struct Case {
        const wchar_t* condition;
        bool value;
        const wchar_t* error; // null when the condition is well formed
    };
    const Case cases[] = {
        { L"defined(alpha)", true, nullptr },
        { L"DEFINED Alpha && TRUE", true, nullptr },
        { L"!(false || false)", true, nullptr },
        { L"true&&false||true", true, nullptr },
        { L"true && (false || !defined beta)", true, nullptr },
        { L"( defined ( Alpha ) )", true, nullptr },
        { L"", false, L"empty conditional preprocessor expression" },
        { L"true false", false, L"expecting end of conditional preprocessor expression" },
        { L"(true", false, L"unexpected end of bracketized conditional preprocessor expression" },
        { L"(true false", false, L"closing bracket missing in conditional preprocessor expression" },
        { L"maybe", false, L"unintelligible conditional preprocessor expression" },
        { L"true &&", false, L"unexpected end of conditional preprocessor expression" },
        { L"defined", false, L"the preprocessor functor 'defined' requires an argument" },
        { L"defined 9", false, L"illformed argument to preprocessor functor 'defined'" },
        { L"defined(Alpha", false,
            L"if the argument to the preprocessor functor 'defined' is preceded by '(', it must be followed "
            L"by "
            L"')'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "condition: " << testing::PrintToString(std::wstring(c.condition)));
        // A null error marks a well-formed condition, and its value is compared. For the others
        // the value column plays no part.
        if (!c.error) {
            EXPECT_EQ(ParsePreprocessorCondition(c.condition, symbols), c.value);
            continue;
        }
        // A syntax error arrives as an exception. The failure inside the block is reached when the
        // parser returns a value instead.
        try {
            ParsePreprocessorCondition(c.condition, symbols);
            ADD_FAILURE() << "no syntax error";
        } catch (const PreprocessorConditionError& error) {
            EXPECT_EQ(error.Text(), c.error);
        }
    }
}

// 200 brackets must parse, while 20000 must end in an error of their own and not in an exhausted
// stack. The long text has no closing brackets either, so the text expected shows that the bound
// is met before the end of the condition is.
TEST(PreprocessorTest, DeepBracketsAreBounded)
{
    CIdList symbols(true);
    const std::wstring nested = std::wstring(200, L'(') + L"true" + std::wstring(200, L')');
    EXPECT_TRUE(ParsePreprocessorCondition(nested, symbols));
    const std::wstring hostile = std::wstring(20000, L'(');
    try {
        ParsePreprocessorCondition(hostile, symbols);
        ADD_FAILURE() << "no error";
    } catch (const PreprocessorConditionError& error) {
        EXPECT_EQ(error.Text(), L"short on storage during preprocessor parsing phase");
    }
}

TEST(PreprocessorTest, IdentifiersAndFolders)
{
    EXPECT_TRUE(IsIdentifier(L"_a1"));
    EXPECT_TRUE(IsIdentifier(L"QORRELEASE"));
    EXPECT_FALSE(IsIdentifier(L"1a"));
    EXPECT_FALSE(IsIdentifier(L"a b"));
    EXPECT_FALSE(IsIdentifier(L""));
    EXPECT_EQ(GetSourceFolder(L"C:\\lib\\main.qor"), L"C:\\lib");
    EXPECT_EQ(GetSourceFolder(L"/tmp/x/main.qor"), L"/tmp/x");
    // A name without a separator comes back whole, not as an empty folder.
    EXPECT_EQ(GetSourceFolder(L"main.qor"), L"main.qor");
}

std::vector<std::wstring> NestedLevels(int depth, const std::wstring& opener)
{
    std::vector<std::wstring> lines = { L"[MACRO T]", L"MSG 0" };
    for (int i = 0; i < depth; ++i)
        lines.push_back(opener);
    lines.push_back(L"MSG inner");
    for (int i = 0; i < depth; ++i)
        lines.push_back(L"!endif");
    return lines;
}

TEST(PreprocessorTest, ElevenConditionalLevelsAndNoMore)
{
    const ScanResult eleven = Scan(NestedLevels(11, L"!ifdef A"), { .symbols = { L"A" } });
    EXPECT_TRUE(eleven.ok);
    EXPECT_EQ(Texts(eleven.code).back(), L"MSG inner");

    // The twelfth level stops the run at once: no count line follows.
    const ScanResult twelve = Scan(NestedLevels(12, L"!ifdef A"), { .symbols = { L"A" } });
    EXPECT_FALSE(twelve.ok);
    EXPECT_EQ(twelve.log,
        std::vector<std::wstring> { L"line 14: nesting too deeply, preprocessor supports only 12 levels" });

    // "!if" and "!ifdef" share the limit but word the message differently, so each text is
    // checked.
    const ScanResult twelveIf = Scan(NestedLevels(12, L"!if true"));
    EXPECT_FALSE(twelveIf.ok);
    EXPECT_EQ(twelveIf.log,
        std::vector<std::wstring> { L"nesting too deeply in line 14, preprocessor supports only 12 levels" });
}

TEST(PreprocessorTest, IncludesWithBothSeparatorsAndEncodings)
{
    CScratchFolder folder;
    // windows-1252 without a mark, CR LF line ends, and a continuation whose CR must not
    // hide the backquote.
    folder.Write("sub/inc1.qor", "MSG caf\xE9\r\n!define FROM_INC\r\nMSG a`\r\nb\r\n");
    folder.Write("sub/inc2.qor", "\xEF\xBB\xBFMSG \xD0\x96\nMSG two\n");
    // FROM_INC is defined inside the first include file and tested by the including source, so the
    // second file is read only because definitions outlast the file they stand in.
    const ScanResult result = Scan(
        {
            L"[MACRO T]",
            L"!include 'sub\\inc1.qor'",
            L"!ifdef FROM_INC",
            L"!include \"sub/inc2.qor\"",
            L"!endif",
            L"MSG end",
        },
        { .folder = folder.Path() });
    EXPECT_TRUE(result.ok);
    const std::vector<CodeLine> expected = {
        { 0, L"[MACRO T]" },
        { 0, L"MSG caf\u00e9" },
        // The joined line takes the number of its first line; no line is added for the other.
        { 2, L"MSG ab" },
        { 0, L"MSG \u0416" },
        { 1, L"MSG two" },
        { 5, L"MSG end" },
    };
    EXPECT_EQ(result.code, expected);
    // The source count is that of the file just finished, with a continued line counted once; the
    // code count is the running total. So inc1 gives 3 and 3 (the header and two lines), inc2
    // gives 2 and 5, and the outer source 6 and 6. A name is tried as written first, then below
    // the folder, with its separators kept in the message.
    EXPECT_EQ(result.log,
        (std::vector<std::wstring> {
            L"about to include file \"sub\\inc1.qor\"",
            L"...not found, now trying to include \"" + folder.Path() + L"\\sub\\inc1.qor\"",
            L"3 source lines -> 3 code lines",
            L"about to include file \"sub/inc2.qor\"",
            L"...not found, now trying to include \"" + folder.Path() + L"\\sub/inc2.qor\"",
            L"2 source lines -> 5 code lines",
            L"6 source lines -> 6 code lines",
        }));
}

TEST(PreprocessorTest, IncludeStatementErrors)
{
    CScratchFolder folder;
    const ScanResult result = Scan(
        {
            L"[MACRO T]",
            L"MSG 0",
            L"!include inc.qor",
            L"!include \"inc.qor",
            L"!include \"inc.qor\" x",
            L"!include \"\"",
            L"!include \"missing.qor\"",
            L"!ifdef NOPE",
            L"!include \"skipped.qor\"",
            L"!include unquoted",
            L"!endif",
        },
        { .folder = folder.Path() });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.log,
        (std::vector<std::wstring> {
            L"line 3, depth 1: filename in !include statement must be quoted",
            L"line 4, depth 1: unmatched quotation marks in !include statement",
            L"line 5, depth 1: trailing garbage after !include statement",
            L"line 6, depth 1: !include statement missing a filename",
            L"about to include file \"missing.qor\"",
            L"...not found, now trying to include \"" + folder.Path() + L"\\missing.qor\"",
            L"line 7, depth 1: cannot open include file",
            L"line 10, depth 1: filename in !include statement must be quoted",
            L"11 source lines -> 2 code lines",
        }));
}

// The scanned lines stand for a.qor itself, through fileName. They include b.qor, whose own
// include of a.qor is refused before any "about to include" line is written. The failure then
// shows twice: at depth 2 where it arose and at depth 1 for the statement that led there.
TEST(PreprocessorTest, RecursiveIncludeIsRefused)
{
    CScratchFolder folder;
    folder.Write("a.qor", "MSG a\n!include 'b.qor'\n");
    folder.Write("b.qor", "MSG b\n!include 'a.qor'\n");
    const ScanResult result = Scan(
        { L"MSG a", L"!include 'b.qor'" }, { .folder = folder.Path(), .fileName = folder.File("a.qor") });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.log,
        (std::vector<std::wstring> {
            L"about to include file \"b.qor\"",
            L"...not found, now trying to include \"" + folder.Path() + L"\\b.qor\"",
            L"line 2, depth 2: using the !include statement recursively",
            L"2 source lines -> 2 code lines",
            L"line 2, depth 1: !include failed due to reason(s) shown above",
            L"2 source lines -> 2 code lines",
        }));
}

// A chain of files f0 ... f(count-1), each including the next.
ScanResult ScanIncludeChain(const CScratchFolder& folder, int count)
{
    // Each file holds one MSG line, and all but the last include the next, so a chain that is read
    // completely gives count code lines besides the header.
    for (int i = 0; i < count; ++i) {
        std::string text = "MSG " + std::to_string(i) + "\n";
        if (i + 1 < count)
            text += "!include 'f" + std::to_string(i + 1) + ".qor'\n";
        folder.Write("f" + std::to_string(i) + ".qor", text);
    }
    return Scan({ L"[MACRO T]", L"!include 'f0.qor'" }, { .folder = folder.Path() });
}

TEST(PreprocessorTest, IncludesNestFortyThreeDeep)
{
    CScratchFolder deepEnough;
    // f42 is included 43 levels deep and includes nothing.
    const ScanResult ok = ScanIncludeChain(deepEnough, 43);
    EXPECT_TRUE(ok.ok);
    // The header and one line from each of the 43 files.
    EXPECT_EQ(ok.code.size(), 44u);

    CScratchFolder tooDeep;
    const ScanResult refused = ScanIncludeChain(tooDeep, 44);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(
        std::count(refused.log.begin(), refused.log.end(), L"line 2, depth 44: nesting includes too deeply"),
        1);
    // The lines read before the refusal stay: the header and f0 to f42 make 44, the same as in the
    // chain that succeeds.
    EXPECT_EQ(refused.log.back(), L"2 source lines -> 44 code lines");
    EXPECT_EQ(refused.log[refused.log.size() - 2],
        L"line 2, depth 1: !include failed due to reason(s) shown above");
}

// The limit lies between 16382 and 16383 characters for a line that stands alone. A continued line
// is refused at a smaller total: the parts of joined.qor come to 8200 + 8150 + 1 = 16351.
TEST(PreprocessorTest, IncludedLinesMustFitTheLineBuffer)
{
    CScratchFolder folder;
    folder.Write("fits.qor", "MSG a\n" + std::string(16382, 'x') + "\n");
    folder.Write("long.qor", "MSG a\n" + std::string(16383, 'x') + "\n");
    folder.Write("joined.qor", std::string(8200, 'x') + "`\n" + std::string(8150, 'y') + "`\nz\n");
    const std::wstring tooLong = L"line continuation results in too long a line in included file";

    const ScanResult fits = Scan({ L"[MACRO T]", L"!include 'fits.qor'" }, { .folder = folder.Path() });
    EXPECT_TRUE(fits.ok);
    EXPECT_EQ(fits.code.back().second, std::wstring(16382, L'x'));

    for (const char* name : { "long.qor", "joined.qor" }) {
        SCOPED_TRACE(name);
        const std::wstring include = L"!include '" + FromUtf8(name) + L"'";
        const ScanResult result = Scan({ L"[MACRO T]", L"MSG 0", include }, { .folder = folder.Path() });
        EXPECT_FALSE(result.ok);
        EXPECT_NE(std::find(result.log.begin(), result.log.end(), L"line 3, depth 1: " + tooLong),
            result.log.end());
    }
}

TEST(PreprocessorTest, SplitsSourceLines)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines; // empty: no list
    };
    // A joined line is preceded by one blank entry for every line it swallowed, so the lines after
    // it keep their numbers: "a`\nb\nc" has c third either way. An odd number of backquotes at the
    // end continues the line and loses one; an even number is left alone. A continuation with
    // nothing after it, like an empty text, gives no list.
    const Case cases[] = {
        { L"a\r\nb\rc\n", { L"a", L"b", L"c" } },
        { L"a\n\nb", { L"a", L" ", L"b" } },
        { L"a`\nb\nc", { L" ", L"ab", L"c" } },
        { L"a`\r\nb`\nc", { L" ", L" ", L"abc" } },
        { L"a``\nb", { L"a``", L"b" } },
        { L"a```\nb", { L" ", L"a``b" } },
        { L"a`", {} },
        { L"", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text: " << testing::PrintToString(std::wstring(c.text)));
        const std::unique_ptr<CIdList> list = SplitSourceLines(c.text);
        // An empty expectation stands for a null pointer, not for a list without entries.
        if (c.lines.empty()) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        std::vector<std::wstring> lines;
        for (const SIdNode* node = list->GetHead(); node; node = node->next)
            lines.emplace_back(node->Name());
        EXPECT_EQ(lines, c.lines);
    }
}

// PreprocessTextFile on a file with the given bytes.
bool PreprocessBytes(const std::string& bytes, std::wstring& text, bool join, bool preprocess, int* code)
{
    CScratchFolder folder;
    folder.Write("text.txt", bytes);
    // Declared after the folder and therefore destroyed before it, so the descriptor goes first.
    CFileDescriptor file(folder.File("text.txt"), O_RDONLY);
    return PreprocessTextFile(file.Get(), text, join, preprocess, kDecodeByMark, code);
}

TEST(PreprocessorTest, PreprocessesTextFiles)
{
    std::wstring text;
    int code = 0;
    // QORRELEASE counts as defined though nothing here defines it, an odd quote is no error in a
    // text file, and the line ends come out as CR LF.
    ASSERT_TRUE(PreprocessBytes("x // c\n!ifdef QORRELEASE\ny 'odd\n!endif\n", text, false, true, &code));
    EXPECT_EQ(text, L"x\r\ny 'odd\r\n");

    // Joining alone removes the last backquote and the line end after it, however many backquotes
    // there are: "d``" and "e" become "d`e", where SplitSourceLines would keep two lines.
    ASSERT_TRUE(PreprocessBytes("a`\r\nb\nc`\nd``\ne", text, true, false, &code));
    EXPECT_EQ(text, L"ab\ncd`e");
    // With both switches off the text comes back unchanged, its backquote and CR LF included.
    ASSERT_TRUE(PreprocessBytes("a`\r\nb", text, false, false, &code));
    EXPECT_EQ(text, L"a`\r\nb");

    // Reset before each failing call, so that a code left from the call before cannot pass for
    // this one's.
    code = 0;
    EXPECT_FALSE(PreprocessBytes("x\n!error no\ny\n", text, false, true, &code));
    EXPECT_EQ(code, 462);
    code = 0;
    EXPECT_FALSE(PreprocessBytes("", text, false, false, &code));
    EXPECT_EQ(code, 107);
}

} // namespace
} // namespace qor
