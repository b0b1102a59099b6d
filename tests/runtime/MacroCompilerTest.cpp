// Macro compiler: source sections to compiled statements (via the dump) and to error texts.
#include "base/shell/CommandRegistry.h"
#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "base/text/MsgString.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/MacroCodeDump.h"
#include "runtime/macro/MacroStatement.h"
#include "runtime/macro/StatementWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// The built-in commands these sections use. The command table registers them for real;
// until it is linked in, stand-in descriptors take their place (empty descriptors: the
// compiler reads which quick forms a command has).
void EnsureBuiltins()
{
    // The initializer of a local static runs once, so CompileSection can call this for each
    // section without registering the commands again.
    static const bool done = [] {
        RegisterShellCommands();
        // The registry is handed the addresses of these elements, so they are static and outlive
        // the lambda. The cast below fits the parameter type of Add; the objects stay const, so
        // nothing may write through those pointers.
        static const tCOMMAND_EX standIns[4] = {};
        const wchar_t* names[] = { L"ARG", L"READVAR", L"MSG", L"EVAL" };
        // A name that is already registered is skipped, so a real command keeps its own descriptor
        // when it is present.
        for (int i = 0; i < 4; ++i)
            if (!FindShellCommand(names[i]))
                GetShellCommandRegistry().Add(names[i], const_cast<tCOMMAND_EX*>(&standIns[i]), 0);
        return true;
    }();
    (void)done;
}

// Log target for the compiler: it keeps the text of posted log lines so that a test can compare
// the warnings, which do not show in the dump.
class RecordingWindow : public CMainWindow {
public:
    bool PostMessage(Message&& msg) override
    {
        // Other messages, and log messages whose payload is not a wide string, are dropped without
        // a trace in lines.
        if (msg.message == UWM_LOG_MESSAGE)
            if (const std::wstring* line = msg.PayloadAs<std::wstring>())
                lines.push_back(*line);
        // Dropped messages are reported as posted too, so the sender sees no failure.
        return true;
    }
    std::vector<std::wstring> lines;
};

// The log line as it stands before the compiler runs. A failing compile appends its error text to
// it, and CompileSection cuts this prefix off again; posted warnings keep it, so tests on them put
// it in front of the expected text.
constexpr const wchar_t* kLogPrefix = L"-- section #1 - MACRO T - ";

struct SectionResult {
    bool ok = false;
    std::wstring output; // the dump on success, the appended error text on failure
    // Lines sent to the window during the compile. Warnings arrive here in warning mode; otherwise
    // the first one fails the compile and ends up in output.
    std::vector<std::wstring> posted;
};

// Splits at newlines and keeps empty pieces: "a\n" gives "a" and an empty line.
std::vector<std::wstring> SplitLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    // Without this return an empty text would give one empty line, and a section without a body
    // could not be built.
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        // At the last piece end is npos, which as a count means the rest of the text.
        lines.emplace_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
        if (end == std::wstring_view::npos)
            return lines;
        start = end + 1;
    }
}

// Compiles a section whose header is source line 1 and whose code lines follow from line 2,
// the way the loader hands them over.
SectionResult CompileSection(std::wstring_view body, bool warningMode = false,
    const std::wstring& header = L"[MACRO T]", CMacroCode* into = nullptr)
{
    EnsureBuiltins();
    // Drops the brackets, so "[MACRO T a b]" becomes the four words MACRO, T, a and b. Quotes have
    // to be marked before the split, because SplitArguments works on the marked text.
    std::wstring inner = header.substr(1, header.size() - 2);
    MarkQuotes(inner, false);
    std::vector<tARGV_EX> words;
    SplitArguments(inner, words);
    // head points to a node of this list, so the list has to stay alive until Compile has
    // returned.
    CIdList code(true);
    const SIdNode* head = code.Add(header.c_str(), nullptr, 0);
    const std::vector<std::wstring> lines = SplitLines(body);
    for (std::size_t i = 0; i < lines.size(); ++i)
        code.Add(lines[i].c_str(), nullptr, static_cast<std::uint32_t>(i + 1));

    // Declared before the log, which keeps its address: locals are destroyed in reverse order, so
    // the window outlives the log.
    RecordingWindow window;
    CMsgString log;
    log.SetTarget(&window);
    log.Text() = kLogPrefix;
    // Used when the caller passes no object of its own. Tests that query labels or statements
    // after the compile pass one through into.
    CMacroCode local(false, nullptr);
    CMacroCode& macro = into ? *into : local;
    macro.SetWarningMode(warningMode);
    SectionResult result;
    result.ok = macro.Compile(words, head, nullptr, log);
    if (result.ok) {
        result.output = DumpMacroCode(macro);
        // A successful compile leaves the log line as it was, in warning mode too, because
        // warnings are posted as lines of their own.
        EXPECT_EQ(log.Text(), kLogPrefix);
    } else {
        // With start position 0, rfind tests just the beginning of the text, so 0 means that the
        // prefix is still in front and can be cut off by its length.
        EXPECT_EQ(log.Text().rfind(kLogPrefix, 0), 0u) << "error text replaced the log line";
        result.output = log.Text().substr(std::wcslen(kLogPrefix));
    }
    result.posted = std::move(window.lines);
    return result;
}

// One row of a test table. Rows are filled by position, so a row that needs another header must
// also write out ok and warningMode. The defaults describe a section that compiles in strict mode
// under a header without arguments.
struct Case {
    const wchar_t* source;
    const wchar_t* expected; // dump, or error text when ok is false
    bool ok = true;
    bool warningMode = false;
    const wchar_t* header = L"[MACRO T]";
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // The rows of a table share one check below, so the source text is what tells in a failure
        // report which row went wrong.
        SCOPED_TRACE(testing::Message() << "source: " << testing::PrintToString(std::wstring(c.source)));
        const SectionResult result = CompileSection(c.source, c.warningMode, c.header);
        // EXPECT rather than ASSERT lets the remaining rows run, and lets a wrong result show its
        // dump or error text as well.
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.output, c.expected);
    }
}

TEST(MacroCompilerTest, SectionsWithoutCode)
{
    // The second row has code, but below the next header, so it counts as empty too. The last row
    // has no code either and still compiles, because the header arguments alone give statement 0.
    RunCases({
        // Comments never reach the compiler, so a comment-only section has no lines.
        { L"", L"no code lines!", false },
        { L"[MACRO NEXT]\nMSG x", L"no code lines!", false },
        // A header with arguments always has its #ARGC statement.
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin READVAR [T\"#ARGV a b\"]\n1 L1 EXIT\n", true, false,
            L"[MACRO T a b]" },
    });
}

// The selector chooses how arguments are read: "arg:" and "args:" give the ARG command, "argopt:"
// adds /O to it, and "read:" or no selector gives READVAR. Upper and lower case are treated alike.
TEST(MacroCompilerTest, HeaderArgumentSelectors)
{
    // A default becomes a statement of its own in front of the #ARGC statement: "b=2" first sets
    // b, then ARG reads a and b. A default without a name or value, such as "=5" or "b=", fails in
    // strict mode; in warning mode "b=" is kept as plain argument b with no default statement.
    RunCases({
        { L"",
            L"0 L1 COMMAND [T\"b\"] := [T\"SET '2'\"]\n"
            L"1 L1 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /- a b\"]\n2 L1 EXIT\n",
            true, false, L"[MACRO T arg: a b=2]" },
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /O /- x\"]\n1 L1 EXIT\n", true, false,
            L"[MACRO T ArgOpt:x]" },
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /- x y\"]\n1 L1 EXIT\n", true, false,
            L"[MACRO T args:x y]" },
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin READVAR [T\"#ARGV x\"]\n1 L1 EXIT\n", true, false,
            L"[MACRO T READ:x]" },
        // An empty selector leaves the word as it is.
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin READVAR [T\"#ARGV :x\"]\n1 L1 EXIT\n", true, false,
            L"[MACRO T :x]" },
        { L"",
            L"[line 1] error: invalid argument passing selector \"foo\" (\"arg:\", \"read:\", or \"argopt:\" "
            L"expected)",
            false, false, L"[MACRO T foo:x]" },
        { L"", L"[line 1] warning: invalid default argument assignment (no name and/or value)", false, false,
            L"[MACRO T arg: a =5]" },
        { L"", L"0 L1 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /- a b\"]\n1 L1 EXIT\n", true, true,
            L"[MACRO T arg: a b=]" },
    });
}

// A label produces statements: its defaults, then the #ARGC assignment, which is "0" when there
// are no arguments. The dump's label line gives the number of the first of them, so a jump to the
// label sets the arguments up. For "lab(arg: a b=2):" that is statement 0, the default for b,
// followed by ARG as statement 1.
TEST(MacroCompilerTest, LabelForms)
{
    RunCases({
        { L"lab:", L"0 L2 COMMAND [T\"#ARGC\"] := [T\"0\"]\n1 L2 EXIT\nlabel LAB 0 L2\n" },
        { L"MSG a\nlab :  MSG hi",
            L"0 L2 COMMAND builtin MSG [T\"a\"]\n1 L3 COMMAND [T\"#ARGC\"] := [T\"0\"]\n"
            L"2 L3 COMMAND builtin MSG [T\"hi\"]\n3 L3 EXIT\nlabel LAB 1 L3\n" },
        { L"lab(arg: a b=2):",
            L"0 L2 COMMAND [T\"b\"] := [T\"SET '2'\"]\n1 L2 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /- a "
            L"b\"]\n"
            L"2 L2 EXIT\nlabel LAB 0 L2\n" },
        { L"lab( argopt : x ) : EXIT $x",
            L"0 L2 COMMAND [T\"#ARGC\"] := builtin ARG [T\"/V /O /- x\"]\n1 L2 EXIT [V\"x\"]\n2 L2 EXIT\n"
            L"label LAB 0 L2\n" },
        // No selector: read mode; "argument" only begins like one.
        { L"lab(argument 'a b'):",
            L"0 L2 COMMAND [T\"#ARGC\"] := builtin READVAR [T\"#ARGV argument'a b'\"]\n1 L2 EXIT\n"
            L"label LAB 0 L2\n" },
        { L"lab():", L"0 L2 COMMAND [T\"#ARGC\"] := [T\"0\"]\n1 L2 EXIT\nlabel LAB 0 L2\n" },
        { L"lab(a=`$x):",
            L"0 L2 COMMAND [T\"a\"] := [T\"SET '`$x'\"]\n1 L2 COMMAND [T\"#ARGC\"] := builtin READVAR "
            L"[T\"#ARGV a\"]\n2 L2 EXIT\nlabel LAB 0 L2\n" },
        { L"MSG a\npublic_Get(x):\nPrivate_z:",
            L"0 L2 COMMAND builtin MSG [T\"a\"]\n1 L3 COMMAND [T\"#ARGC\"] := builtin READVAR [T\"#ARGV "
            L"x\"]\n"
            L"2 L4 COMMAND [T\"#ARGC\"] := [T\"0\"]\n3 L4 EXIT\nmember public_GET 1 L3\nmember private_Z 2 "
            L"L4\n" },
        { L"deg\u00b0_1:", L"0 L2 COMMAND [T\"#ARGC\"] := [T\"0\"]\n1 L2 EXIT\nlabel DEG\u00b0_1 0 L2\n" },
        { L"lab:\nlab:", L"[line 3] error: duplicate or invalid label LAB", false },
        { L"Lab:\nprotected_lab:\nLAB:", L"[line 4] error: duplicate or invalid label LAB", false },
        { L"public_:", L"[line 2] error: duplicate or invalid label PUBLIC_", false },
        { L"lab(a:", L"[line 2] error: encountering end of line in argument list for label LAB", false },
        { L"lab('a):",
            L"[line 2] error: encountering end of line in quoted part of argument list for label LAB",
            false },
        { L"lab(a`", L"[line 2] error: encountering escaped end of line in argument list for label LAB",
            false },
        { L"lab('a`",
            L"[line 2] error: encountering quoted and escaped end of line in argument list for label LAB",
            false },
        { L"lab(a)",
            L"[line 2] error: encountering end of line while expecting colon in argument list for label LAB",
            false },
        { L"lab(a) x:",
            L"[line 2] error: encountering \"x\" while expecting colon in argument list for label LAB",
            false },
        { L"lab(arg:= a):", L"[line 2] error: ill-formed definition for label LAB", false },
        { L"lab(read::a):", L"[line 2] error: ill-formed definition for label LAB", false },
    });
}

// A word followed by a colon looks like a label, so ":=" has to be told apart from it, with or
// without a blank before it.
TEST(MacroCompilerTest, StatementsAndLabelLookalikes)
{
    // The star in the dump follows an operand list with a bracket or tilde in it, here x[1] and
    // ~y. A target may also be put together from text and variables, as x$i shows. The error for
    // x.y or a,b quotes the first word alone, without leading blanks.
    RunCases({
        { L"x:=1", L"0 L2 COMMAND [T\"x\"] := [T\"1\"]\n1 L2 EXIT\n" },
        { L"x := 1", L"0 L2 COMMAND [T\"x\"] := [T\"1\"]\n1 L2 EXIT\n" },
        { L"#x := 1", L"0 L2 COMMAND [T\"#x\"] := [T\"1\"]\n1 L2 EXIT\n" },
        { L"@g := 1", L"0 L2 COMMAND [T\"@g\"] := [T\"1\"]\n1 L2 EXIT\n" },
        { L"x[1] := ~y", L"0 L2 COMMAND [T\"x[1]\"]* := [T\"~y\"]*\n1 L2 EXIT\n" },
        { L"x$i := 1", L"0 L2 COMMAND [T\"x\" V\"i\"] := [T\"1\"]\n1 L2 EXIT\n" },
        { L"x.y := 1", L"[line 2] error: ill-formed statement or invalid label x.y", false },
        { L"  a,b c", L"[line 2] error: ill-formed statement or invalid label a,b", false },
    });
}

// An inline command is a command level of its own. That is why an assignment may stand inside
// $(...) of another command, while a := b := c has two on one level and fails.
TEST(MacroCompilerTest, CommandStatementOperands)
{
    // The inline level in the message counts the parentheses still open at the end of the line:
    // "$(EVAL $(x)" opens two and closes one, so it is 1. An open quote or a trailing escape fails
    // at level 0. GOTO keeps its label as an operand list, here with a variable in it, whereas the
    // jumps made for blocks carry a statement number.
    RunCases({
        // A quoted word between plain words is joined without blanks.
        { L"MSG 'a b' c", L"0 L2 COMMAND builtin MSG [T\"'a b'c\"]\n1 L2 EXIT\n" },
        { L"x := $a$(EVAL 1+2) z",
            L"0 L2 COMMAND [T\"x\"] := [V\"a\" I{COMMAND builtin EVAL [T\"1+2\"]} T\" z\"]\n1 L2 EXIT\n" },
        { L"MSG $(x := $(EVAL $n*2))",
            L"0 L2 COMMAND builtin MSG [I{COMMAND [T\"x\"] := [I{COMMAND builtin EVAL [V\"n\" T\"*2\"]}]}]\n"
            L"1 L2 EXIT\n" },
        // The command word is resolved only when text follows it in the same operand.
        { L"MSG $x", L"0 L2 COMMAND builtin MSG [V\"x\"]\n1 L2 EXIT\n" },
        { L"MSG$x", L"0 L2 COMMAND [T\"MSG\" V\"x\"]\n1 L2 EXIT\n" },
        { L"MSG", L"0 L2 COMMAND [T\"MSG\"]\n1 L2 EXIT\n" },
        { L"msg  hello  ", L"0 L2 COMMAND builtin MSG [T\"hello\"]\n1 L2 EXIT\n" },
        { L"MSG a $", L"0 L2 COMMAND builtin MSG [T\"a\"]\n1 L2 EXIT\n" },
        { L"FOO 'it`'s' `[x`]", L"0 L2 COMMAND [T\"FOO'it`'s'`[x`]\"]\n1 L2 EXIT\n" },
        { L"GOTO lab$n", L"0 L2 GOTO_LABEL [T\"lab\" V\"n\"]\n1 L2 EXIT\n" },
        { L"exit 1 $r", L"0 L2 EXIT [T\"1 \" V\"r\"]\n1 L2 EXIT\n" },
        { L"EXIT", L"0 L2 EXIT\n1 L2 EXIT\n" },
        { L"MSG $ x", L"line 2: invalid empty variable name", false },
        { L"MSG $()", L"line 2: invalid empty inline-command", false },
        { L"MSG $(EVAL 1", L"[line 2] error: invalid end-of-line (inline-level=1)", false },
        { L"MSG $(EVAL $(x)", L"[line 2] error: invalid end-of-line (inline-level=1)", false },
        { L"MSG a`", L"[line 2] error: invalid end-of-line (inline-level=0)", false },
        { L"MSG 'abc", L"[line 2] error: invalid end-of-line (inline-level=0)", false },
        { L"a := b := c", L"line 2: invalid multiple assignments on one command level", false },
        { L":= c", L"line 2: invalid assignment - target is empty", false },
        { L"EXIT x := 1", L"line 2: control commands can not be used in an assignment", false },
        { L"GOTO x := 1", L"line 2: control commands can not be used in an assignment", false },
    });
}

// If the quoted ":=" were taken as an operator, the command would be cut into a target and a value
// instead of keeping one text operand.
TEST(MacroCompilerTest, QuotedAssignmentIsText)
{
    RunCases({
        { L"MSG 'a := b'", L"0 L2 COMMAND builtin MSG [T\"'a := b'\"]\n1 L2 EXIT\n" },
    });
}

TEST(MacroCompilerTest, TooManyWords)
{
    std::wstring line = L"MSG";
    // MSG counts as a word itself, so 255 more reach the limit of 256 and the one added below
    // makes 257.
    for (int i = 0; i < 255; ++i)
        line += L" w";
    EXPECT_TRUE(CompileSection(line).ok); // 256 words
    line += L" w";
    const SectionResult result = CompileSection(line);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.output, L"[line 2] error: too much arguments (max.=256)");
}

// A block is compiled to the opposite jump: IF becomes IFNOT_GOTO past its body, IFNOT becomes
// IF_GOTO. In the first case a false condition goes from 0 to 3, the ELSE body; a true one runs 1
// and then leaves through the GOTO at 2 to statement 4. In an ELSE IF chain the finished branches
// jump to one common end, and a single END closes the whole chain.
TEST(MacroCompilerTest, IfForms)
{
    // In a one-line IF, the operator needs a right operand and at least one command word after it,
    // hence the search from the third-last word. In "IF a == b x := EVAL c < d" that word is c, so
    // "<" is passed over and "==" is found. In "IF a == b MSG < x y" it is "<" itself, which
    // leaves y as the command. A missing END is reported for the innermost block still open.
    RunCases({
        { L"IF a == b THEN\n  MSG x\nELSE\n  MSG y\nEND",
            L"0 L2 IFNOT_GOTO 3 [T\"a == b\"]\n1 L3 COMMAND builtin MSG [T\"x\"]\n2 L4 GOTO 4\n"
            L"3 L5 COMMAND builtin MSG [T\"y\"]\n4 L6 EXIT\n" },
        { L"IFNOT a == b THEN\nMSG x\nEND\nMSG y",
            L"0 L2 IF_GOTO 2 [T\"a == b\"]\n1 L3 COMMAND builtin MSG [T\"x\"]\n2 L5 COMMAND builtin MSG "
            L"[T\"y\"]\n"
            L"3 L5 EXIT\n" },
        { L"IF a == 1 THEN\nMSG one\nELSE IF a == 2 THEN\nMSG two\nELSE IFNOT a == 3 THEN\nMSG notthree\n"
          L"ELSE\nMSG three\nEND",
            L"0 L2 IFNOT_GOTO 3 [T\"a == 1\"]\n1 L3 COMMAND builtin MSG [T\"one\"]\n2 L4 GOTO 10\n"
            L"3 L4 IFNOT_GOTO 6 [T\"a == 2\"]\n4 L5 COMMAND builtin MSG [T\"two\"]\n5 L6 GOTO 10\n"
            L"6 L6 IF_GOTO 9 [T\"a == 3\"]\n7 L7 COMMAND builtin MSG [T\"notthree\"]\n8 L8 GOTO 10\n"
            L"9 L9 COMMAND builtin MSG [T\"three\"]\n10 L10 EXIT\n" },
        { L"IF a == 1 THEN\nMSG one\nELSE IF a == 2 THEN\nMSG two\nEND",
            L"0 L2 IFNOT_GOTO 3 [T\"a == 1\"]\n1 L3 COMMAND builtin MSG [T\"one\"]\n2 L4 GOTO 5\n"
            L"3 L4 IFNOT_GOTO 5 [T\"a == 2\"]\n4 L5 COMMAND builtin MSG [T\"two\"]\n5 L6 EXIT\n" },
        // A one-line IF guards its command with a jump over it.
        { L"IF a == b EXIT", L"0 L2 IFNOT_GOTO 2 [T\"a == b\"]\n1 L2 EXIT\n2 L2 EXIT\n" },
        { L"IFNOT $a =si x* GOTO end$n",
            L"0 L2 IF_GOTO 2 [V\"a\" T\" =si x*\"]\n1 L2 GOTO_LABEL [T\"end\" V\"n\"]\n2 L2 EXIT\n" },
        // The compare operator is searched from the third-last word down.
        { L"IF a == b x := EVAL c < d",
            L"0 L2 IFNOT_GOTO 2 [T\"a == b\"]\n1 L2 COMMAND [T\"x\"] := builtin EVAL [T\"c < d\"]\n2 L2 "
            L"EXIT\n" },
        { L"IF a == b MSG < x y",
            L"[line 2] warning: invalid arg6 - logical operator expected in \"IF cond\"", false },
        { L"IF a == b MSG < x y",
            L"0 L2 IFNOT_GOTO 2 [T\"a == b MSG < x\"]\n1 L2 COMMAND [T\"y\"]\n2 L2 EXIT\n", true, true },
        { L"IF a == b", L"[line 2] error: missing compare operator", false },
        { L"IF", L"[line 2] error: missing compare operator", false },
        { L"IF a THEN\nEND", L"[line 2] error: too few condition arguments", false },
        { L"IF a b c THEN\nEND",
            L"[line 2] warning: invalid arg3 - compare operator expected in \"IF cond THEN\"", false },
        { L"IFNOT a == b AND c THEN\nEND",
            L"[line 2] warning: ill-formed conditional expressions in \"IFNOT cond THEN\"", false },
        { L"IF a == b OR c != d && e >= f THEN\nEND",
            L"0 L2 IFNOT_GOTO 1 [T\"a == b OR c != d && e >= f\"]\n1 L3 EXIT\n" },
        { L"IF a == b THEN\nELSE IF a b c THEN\nEND",
            L"[line 3] warning: invalid arg4 - compare operator expected in \"ELSE IF cond THEN\"", false },
        { L"IF a == b THEN\nELSE IFNOT a == b OR x THEN\nEND",
            L"[line 3] warning: ill-formed conditional expressions in \"ELSE IFNOT cond THEN\"", false },
        { L"ELSE", L"[line 2] error: invalid ELSE", false },
        { L"IF a == b THEN\nELSE\nELSE\nEND", L"[line 4] error: invalid ELSE", false },
        { L"IF a == b THEN\nELSE foo\nEND",
            L"[line 3] syntax error \"ELSE FOO\" - expected: \"ELSE IF|IFNOT cond THEN\"", false },
        { L"IF a == b THEN\nELSE IF a == c\nEND",
            L"[line 3] syntax error \"ELSE IF\" - expected: \"ELSE IF|IFNOT cond THEN\"", false },
        { L"IF a == b THEN\nMSG x", L"missing END statement (level 1 starting at line 2)", false },
        { L"WHILE a < b\nMSG x\nIF c == d THEN\nMSG y\nEND",
            L"missing END statement (level 1 starting at line 2)", false },
        { L"WHILE a < b\nIF c == d THEN\nMSG y", L"missing END statement (level 2 starting at line 3)",
            false },
        { L"END", L"[line 2] error: invalid END", false },
        { L"IF a == b THEN\nEND IF", L"[line 3] warning: END-statement does not accept arguments", false },
    });
}

// In warning mode the extra word is reported and ignored. If END did not close the block, the jump
// at statement 0 would have no target and MSG y would belong to the IF.
TEST(MacroCompilerTest, EndWithWordInWarningModeStillClosesItsBlock)
{
    const SectionResult result = CompileSection(L"IF a == b THEN\nMSG x\nEND IF\nMSG y", true);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.output,
        L"0 L2 IFNOT_GOTO 2 [T\"a == b\"]\n1 L3 COMMAND builtin MSG [T\"x\"]\n2 L5 COMMAND builtin MSG "
        L"[T\"y\"]\n"
        L"3 L5 EXIT\n");
    // ASSERT stops the test here on a wrong count, because the next check reads element 0.
    ASSERT_EQ(result.posted.size(), 1u);
    EXPECT_EQ(result.posted[0],
        std::wstring(kLogPrefix) + L"[line 4] warning: END-statement does not accept arguments");
}

// END of a loop becomes a GOTO back to its start, and the condition jumps past that GOTO. FOREVER
// produces no statement itself, so its loop starts at the first statement of the body.
TEST(MacroCompilerTest, LoopForms)
{
    // IF with BREAK or CONTINUE needs no jump over a jump: in the first case "IF i == 5 BREAK" is
    // a single IF_GOTO 4, and "IFNOT i == 3 CONTINUE" a single IFNOT_GOTO 0. Both words need an
    // enclosing loop; an IF block around them is not enough. The argument number in a warning
    // counts from the first word as 1, so b is arg3 after WHILE and arg4 after DO WHILE.
    RunCases({
        { L"WHILE i < 10\n  IF i == 5 BREAK\n  IFNOT i == 3 CONTINUE\nEND",
            L"0 L2 IFNOT_GOTO 4 [T\"i < 10\"]\n1 L3 IF_GOTO 4 [T\"i == 5\"]\n2 L4 IFNOT_GOTO 0 [T\"i == "
            L"3\"]\n"
            L"3 L5 GOTO 0\n4 L5 EXIT\n" },
        { L"MSG a\nDO WHILE i < 10\nMSG x\nEND",
            L"0 L2 COMMAND builtin MSG [T\"a\"]\n1 L3 IFNOT_GOTO 4 [T\"i < 10\"]\n"
            L"2 L4 COMMAND builtin MSG [T\"x\"]\n3 L5 GOTO 1\n4 L5 EXIT\n" },
        // An empty endless loop is a jump to itself.
        { L"DO FOREVER\nEND", L"0 L3 GOTO 0\n1 L3 EXIT\n" },
        { L"FOREVER\nMSG x\nBREAK\nCONTINUE\nEND",
            L"0 L3 COMMAND builtin MSG [T\"x\"]\n1 L4 GOTO 4\n2 L5 GOTO 0\n3 L6 GOTO 0\n4 L6 EXIT\n" },
        // The IF block closing a loop body lands, after threading, on the loop start.
        { L"FOREVER\n  IF a == b THEN\n    MSG x\n  END\nEND",
            L"0 L3 IFNOT_GOTO 0 [T\"a == b\"]\n1 L4 COMMAND builtin MSG [T\"x\"]\n2 L6 GOTO 0\n3 L6 EXIT\n" },
        { L"FOREVER 5\nMSG x\nEND", L"[line 2] warning: FOREVER-statement does not accept arguments", false },
        { L"FOREVER 5\nMSG x\nEND", L"0 L3 COMMAND builtin MSG [T\"x\"]\n1 L4 GOTO 0\n2 L4 EXIT\n", true,
            true },
        { L"DO FOREVER x\nEND", L"[line 2] warning: FOREVER-statement does not accept arguments", false },
        { L"DO", L"[line 2] error: missing keyword in DO-statement", false },
        { L"DO until x", L"[line 2] error: invalid keyword UNTIL in DO-statement", false },
        { L"WHILE a b c\nEND",
            L"[line 2] warning: invalid arg3 - compare operator expected in \"WHILE cond\"", false },
        { L"DO WHILE a b c\nEND",
            L"[line 2] warning: invalid arg4 - compare operator expected in \"WHILE cond\"", false },
        { L"WHILE\nEND", L"[line 2] error: too few condition arguments", false },
        { L"BREAK", L"[line 2] error: invalid BREAK", false },
        { L"IF a == b THEN\nCONTINUE\nEND", L"[line 3] error: invalid CONTINUE", false },
        { L"IF a == b BREAK", L"line 2: invalid BREAK", false },
        { L"IFNOT a == b CONTINUE", L"line 2: invalid CONTINUE", false },
        { L"FOREVER\nBREAK now\nEND", L"[line 3] warning: BREAK-statement does not accept arguments", false },
        { L"FOREVER\nBREAK now\nEND", L"0 L3 GOTO 2\n1 L4 GOTO 2\n2 L4 EXIT\n", true, true },
        { L"FOREVER\nIF x == 1 BREAK\nEND", L"0 L3 IF_GOTO 2 [T\"x == 1\"]\n1 L4 GOTO 0\n2 L4 EXIT\n" },
        { L"WHILE a < b\nIF x == 1 THEN\nBREAK\nEND\nEND",
            L"0 L2 IFNOT_GOTO 4 [T\"a < b\"]\n1 L3 IFNOT_GOTO 0 [T\"x == 1\"]\n2 L4 GOTO 4\n3 L6 GOTO 0\n"
            L"4 L6 EXIT\n" },
    });
}

// The step is placed before the condition, so that END and CONTINUE can jump back to it, and a
// GOTO skips it on the first pass. The first case runs 0, 1, 3, 4, 5 and then 2, 3, 4, 5 until i
// is 3, when statement 3 leaves for 6.
TEST(MacroCompilerTest, ForForms)
{
    // The GOTO after the init stays even when there is no step to skip, as "0 L2 GOTO 1" in the
    // second case shows; CONTINUE then goes straight to the condition. Without a condition that
    // first GOTO leads to the body. FOR and TO count in the argument number, so b in "TO a b c" is
    // arg7.
    RunCases({
        { L"FOR i := 0 TO i < 3 STEP i := EVAL i+1\n  MSG $i\nEND",
            L"0 L2 COMMAND [T\"i\"] := [T\"0\"]\n1 L2 GOTO 3\n2 L2 COMMAND [T\"i\"] := builtin EVAL "
            L"[T\"i+1\"]\n"
            L"3 L2 IFNOT_GOTO 6 [T\"i < 3\"]\n4 L3 COMMAND builtin MSG [V\"i\"]\n5 L4 GOTO 2\n6 L4 EXIT\n" },
        // No TO: no init; no STEP: no step statement.
        { L"FOR i < 3\nCONTINUE\nEND",
            L"0 L2 GOTO 1\n1 L2 IFNOT_GOTO 4 [T\"i < 3\"]\n2 L3 GOTO 1\n3 L4 GOTO 1\n4 L4 EXIT\n" },
        // No condition: an endless loop.
        { L"FOR i := 0 TO STEP i := EVAL i+1\nMSG x\nEND",
            L"0 L2 COMMAND [T\"i\"] := [T\"0\"]\n1 L2 GOTO 3\n2 L2 COMMAND [T\"i\"] := builtin EVAL "
            L"[T\"i+1\"]\n"
            L"3 L3 COMMAND builtin MSG [T\"x\"]\n4 L4 GOTO 2\n5 L4 EXIT\n" },
        { L"FOR i := 0 TO i < 3 TO x\nEND",
            L"[line 2] warning: multiple/misplaced TO in FOR-statement - ignored", false },
        { L"FOR STEP x TO i < 3\nEND", L"[line 2] warning: multiple/misplaced TO in FOR-statement - ignored",
            false },
        { L"FOR i := 0 TO i < 3 STEP a STEP b\nEND",
            L"[line 2] warning: multiple/misplaced STEP in FOR-statement - ignored", false },
        // In warning mode the misplaced word is an ordinary word of the condition or step.
        { L"FOR STEP x TO i < 3\nEND",
            L"0 L2 GOTO 1\n1 L2 COMMAND [T\"x TO i < 3\"]\n2 L3 GOTO 1\n3 L3 EXIT\n", true, true },
        { L"FOR i := 0 TO a b c\nEND",
            L"[line 2] warning: invalid arg7 - compare operator expected in FOR-statement", false },
        { L"FOR a TO b\nEND", L"[line 2] error: too few condition arguments", false },
    });
}

// COND is compiled like an IF with ELSE, and the assignment target is repeated in both branches.
// In the first case a true condition runs 0, 1, 2 and goes on at 4; a false one runs 0, 3 and goes
// on at 4.
TEST(MacroCompilerTest, CondForms)
{
    // Without a target the branches are complete commands, so a control command such as EXIT may
    // stand there. "?" and ":" are allowed once and in this order, and the condition and both
    // expressions must be present. Here the argument number counts from the start of the
    // condition: b in "a b c" is arg2.
    RunCases({
        { L"x := COND a == b ? 1 : 2",
            L"0 L2 IFNOT_GOTO 3 [T\"a == b\"]\n1 L2 COMMAND [T\"x\"] := [T\"1\"]\n2 L2 GOTO 4\n"
            L"3 L2 COMMAND [T\"x\"] := [T\"2\"]\n4 L2 EXIT\n" },
        { L"COND a == b ? MSG yes : EXIT no",
            L"0 L2 IFNOT_GOTO 3 [T\"a == b\"]\n1 L2 COMMAND builtin MSG [T\"yes\"]\n2 L2 GOTO 4\n"
            L"3 L2 EXIT [T\"no\"]\n4 L2 EXIT\n" },
        { L"t[1] := cond a == b ? $y : 'p q'",
            L"0 L2 IFNOT_GOTO 3 [T\"a == b\"]\n1 L2 COMMAND [T\"t[1]\"]* := [V\"y\"]\n2 L2 GOTO 4\n"
            L"3 L2 COMMAND [T\"t[1]\"]* := [T\"'p q'\"]\n4 L2 EXIT\n" },
        { L"x := COND a == b ? 1 ? 2 : 3", L"[line 2] error: multiple/misplaced \"?\" in COND-statement",
            false },
        { L"x := COND a == b ? 1 : 2 ? 3", L"[line 2] error: multiple/misplaced \"?\" in COND-statement",
            false },
        { L"x := COND a : b ? 1", L"[line 2] error: multiple/misplaced \":\" in COND-statement", false },
        { L"x := COND a == b ? 1 : 2 : 3", L"[line 2] error: multiple/misplaced \":\" in COND-statement",
            false },
        { L"x := COND a == b ? : 2",
            L"[line 2] error: missing condition, expr1 and/or expr2 in COND-statement", false },
        { L"x := COND ? 1 : 2", L"[line 2] error: missing condition, expr1 and/or expr2 in COND-statement",
            false },
        { L"x := COND a == b ? 1", L"[line 2] error: missing condition, expr1 and/or expr2 in COND-statement",
            false },
        { L"x := COND a == b ? 1 :",
            L"[line 2] error: missing condition, expr1 and/or expr2 in COND-statement", false },
        { L"x := COND a b c ? 1 : 2",
            L"[line 2] warning: invalid arg2 - compare operator expected in COND-statement", false },
    });
}

// A jump whose target is itself a GOTO is redirected to where that one leads. The inner THEN
// branch ends at statement 3, and its natural target is 5, the GOTO of the outer branch; it
// therefore jumps to 7 at once.
TEST(MacroCompilerTest, JumpThreadingFollowsChainsOfGotos)
{
    // Following a chain has to stop at a GOTO that targets itself, as the nested empty loops
    // produce, or it would not end.
    RunCases({
        { L"IF a == 1 THEN\nIF b == 1 THEN\nMSG x\nELSE\nMSG y\nEND\nELSE\nMSG z\nEND",
            L"0 L2 IFNOT_GOTO 6 [T\"a == 1\"]\n1 L3 IFNOT_GOTO 4 [T\"b == 1\"]\n2 L4 COMMAND builtin MSG "
            L"[T\"x\"]\n"
            L"3 L5 GOTO 7\n4 L6 COMMAND builtin MSG [T\"y\"]\n5 L8 GOTO 7\n6 L9 COMMAND builtin MSG "
            L"[T\"z\"]\n"
            L"7 L10 EXIT\n" },
        // Nested empty endless loops: both jumps end in the inner loop's jump to itself.
        { L"FOREVER\nFOREVER\nEND\nEND", L"0 L4 GOTO 0\n1 L5 GOTO 0\n2 L5 EXIT\n" },
    });
}

TEST(MacroCompilerTest, NestingLimit)
{
    auto nestedIfs = [](int depth) {
        std::wstring source;
        for (int i = 0; i < depth; ++i)
            source += L"IF a == b THEN\n";
        source += L"MSG deep";
        for (int i = 0; i < depth; ++i)
            source += L"\nEND";
        return source;
    };
    const SectionResult ok = CompileSection(nestedIfs(63));
    EXPECT_TRUE(ok.ok) << ok.output;
    const SectionResult tooDeep = CompileSection(nestedIfs(64));
    EXPECT_FALSE(tooDeep.ok);
    EXPECT_EQ(tooDeep.output, L"[line 65] error: blocks and loops nested too deeply (max.=63)");
}

// A warning does not stop the compile in this mode, and the second line starts again with the bare
// prefix, without the text of the first warning.
TEST(MacroCompilerTest, WarningModePostsEachWarningAsItsOwnLine)
{
    const SectionResult result = CompileSection(L"FOREVER 1\nFOR a TO b == c STEP x STEP y\nEND\nEND", true);
    ASSERT_TRUE(result.ok) << result.output;
    // The two checks below index the list, so a wrong count has to end the test first.
    ASSERT_EQ(result.posted.size(), 2u);
    EXPECT_EQ(result.posted[0],
        std::wstring(kLogPrefix) + L"[line 2] warning: FOREVER-statement does not accept arguments");
    EXPECT_EQ(result.posted[1],
        std::wstring(kLogPrefix) + L"[line 3] warning: multiple/misplaced STEP in FOR-statement - ignored");
}

// The lone IF below the second header would fail with a missing compare operator if it were
// compiled, so the successful result shows that reading stopped at that header.
TEST(MacroCompilerTest, SectionEndsAtTheNextHeader)
{
    RunCases({ { L"MSG a\n[MACRO OTHER]\nIF", L"0 L2 COMMAND builtin MSG [T\"a\"]\n1 L2 EXIT\n" } });
}

TEST(MacroCompilerTest, LabelsBeyondSixteenBitStatementNumbers)
{
    std::wstring source;
    // 70000 is above 65535, the largest 16-bit value. The MSG lines take statements 0 to 69999, so
    // far: gets 70000, the member 70001 and the final EXIT 70002, which makes a count of 70003.
    for (int i = 0; i < 70000; ++i)
        source += L"MSG x\n";
    source += L"far:\npublic_farmember:";
    CMacroCode code(false, nullptr);
    ASSERT_TRUE(CompileSection(source, false, L"[MACRO T]", &code).ok);
    EXPECT_EQ(code.FindPlainLabel(L"far"), 70000);
    int visibility = 0;
    EXPECT_EQ(code.FindLabel(L"FarMember", &visibility), 70001);
    EXPECT_EQ(visibility, kLabelPublic);
    EXPECT_EQ(code.GetCount(), 70003);
}

TEST(MacroCompilerTest, LabelQueries)
{
    // The five labels give one #ARGC statement apiece, numbered 0 to 4 in source order, and the
    // final EXIT is statement 5. The queries below rely on these numbers.
    CMacroCode code(true, nullptr);
    ASSERT_TRUE(
        CompileSection(L"plain:\npublic_a:\nprivate_b:\nprotected_c:\nPUBLIC_d:", false, L"[CLASS T]", &code)
            .ok);
    // The two lookups do not overlap: FindPlainLabel gives -1 for a member, and FindLabel gives -1
    // for a plain label. Both ignore case, and members are looked up without their prefix.
    EXPECT_EQ(code.FindPlainLabel(L"PLAIN"), 0);
    EXPECT_EQ(code.FindPlainLabel(L"a"), -1);
    int visibility = 0;
    EXPECT_EQ(code.FindLabel(L"b", &visibility), 2);
    EXPECT_EQ(visibility, kLabelPrivate);
    EXPECT_EQ(code.FindLabel(L"plain", &visibility), -1);
    EXPECT_STREQ(code.GetLabelVisibilityName(L"C"), L"protected_");
    EXPECT_STREQ(code.GetLabelVisibilityName(L"plain"), L"");

    // The old entry must be gone after the first call, which shows that ListLabels replaces the
    // contents instead of adding to them.
    std::vector<std::wstring> list = { L"stale" };
    // The second argument selects by visibility: 0 lists the public members, 2 the private one and
    // 3 the members of the three kinds together. The third puts the visibility prefix in front of
    // the name. The plain label appears in none of the lists.
    code.ListLabels(list, 0, false);
    EXPECT_EQ(list, (std::vector<std::wstring> { L"A", L"D" }));
    code.ListLabels(list, 3, true);
    EXPECT_EQ(list, (std::vector<std::wstring> { L"public_A", L"private_B", L"protected_C", L"public_D" }));
    code.ListLabels(list, 2, false);
    EXPECT_EQ(list, (std::vector<std::wstring> { L"B" }));

    // Valid statement numbers run from 0 to 5 here; the first number past the end and a negative
    // one are refused.
    const SMacroStatement* statement = nullptr;
    EXPECT_TRUE(code.GetStatement(&statement, 5));
    EXPECT_EQ(statement->Kind(), MST_EXIT);
    EXPECT_FALSE(code.GetStatement(&statement, 6));
    EXPECT_FALSE(code.GetStatement(&statement, -1));
}

TEST(MacroCompilerTest, TypeNameAndParentUse)
{
    // The first constructor argument makes the object a class or a macro, and the type name
    // follows from it. The parent is declared outside the inner scope because it has to outlive
    // the child that points to it.
    CMacroCode parent(true, nullptr);
    EXPECT_STREQ(parent.GetTypeName(), L"CLASS");
    {
        // Construction with a parent raises the parent's use count, and the end of this scope must
        // bring it back to 0.
        CMacroCode child(true, &parent);
        EXPECT_EQ(parent.GetUseCount(), 1);
        EXPECT_EQ(child.GetParent(), &parent);
        CMacroCode macro(false, nullptr);
        EXPECT_STREQ(macro.GetTypeName(), L"MACRO");
    }
    EXPECT_EQ(parent.GetUseCount(), 0);
}

TEST(MacroCompilerTest, HeaderLineBecomesFirstLine)
{
    CMacroCode code(false, nullptr);
    // -1 marks an object that has not been compiled yet. After the compile the value is 0, the
    // number CompileSection gives the header line.
    EXPECT_EQ(code.GetFirstLine(), -1);
    ASSERT_TRUE(CompileSection(L"MSG a", false, L"[MACRO T]", &code).ok);
    EXPECT_EQ(code.GetFirstLine(), 0);
}

TEST(MacroStatementTest, ParseStatementTextForInlineCode)
{
    EnsureBuiltins();
    SMacroStatement statement;
    // The parser appends its message to this text. The successful parse leaves it unchanged, so
    // the failing one at the end of the test still finds the bare prefix.
    std::wstring error = L"line 7: ";
    std::wstring text = L"x := $(EVAL $a) '$b' ~c";
    // The parser expects quotes and inline commands in marked form, so this has to come before the
    // parse.
    MarkQuotes(text, false);
    ASSERT_TRUE(ParseStatementText(statement, text, error));
    EXPECT_EQ(DumpMacroStatement(statement),
        L"COMMAND [T\"x\"] := [I{COMMAND builtin EVAL [V\"a\"]} T\" '\" V\"b\" T\"' ~c\"]*");

    // Copies are deep: the nested statement is a copy of its own.
    const SMacroStatement copy = statement.Copy();
    // The four operands are the inline EVAL, a text, the variable b and another text. The first
    // one owns a nested statement, and sharing it would let a change to one object show up in the
    // other.
    ASSERT_EQ(copy.command.size(), 4u);
    ASSERT_TRUE(copy.command[0].statement);
    EXPECT_NE(copy.command[0].statement.get(), statement.command[0].statement.get());
    EXPECT_EQ(DumpMacroStatement(copy), DumpMacroStatement(statement));

    // A cleared statement dumps as a COMMAND without operands, so nothing is left over from the
    // earlier parse.
    statement.Clear();
    EXPECT_EQ(DumpMacroStatement(statement), L"COMMAND");

    // The literal is split because E is a hexadecimal digit: written in one piece, \x11E would be
    // read as a single escape. The text is already in marked form, where \x11 opens an inline
    // command, and the closing \x12 is left out.
    std::wstring missing = L"MSG \x11"
                           L"EVAL 1";
    EXPECT_FALSE(ParseStatementText(statement, missing, error));
    EXPECT_EQ(error, L"line 7: missing ')'");
}

// A refused operand gives a message that names the reason, and an unknown type is named by its
// number. The error text is cleared between the calls so that a check sees the message of its own
// call.
TEST(MacroStatementTest, OperandSetRefusesEmptyTextsAndUnknownTypes)
{
    SMacroOperand operand;
    std::wstring error;
    EXPECT_FALSE(SMacroOperand::Set(operand, MOP_TEXT, L"", error));
    EXPECT_EQ(error, L"invalid empty sub-command");
    error.clear();
    EXPECT_FALSE(SMacroOperand::Set(operand, 7, L"x", error));
    EXPECT_EQ(error, L"invalid sub-command type 7");
    error.clear();
    EXPECT_TRUE(SMacroOperand::Set(operand, MOP_VARIABLE, L"abcdefgh", error));
    EXPECT_EQ(operand.type, MOP_VARIABLE);
    EXPECT_EQ(operand.text, L"abcdefgh");
}

TEST(StatementWordsTest, SplitAndJoin)
{
    std::vector<tARGV_EX> words;
    std::wstring error;
    // Quotes separate words even without blanks, so a'b c'd gives three. An inline command stays
    // one word together with its inner quotes and parentheses, an escaped quote does not begin a
    // quoted word, and an empty pair of quotes is a word with empty text.
    ASSERT_TRUE(SplitStatementWords(L"  a'b c'd $(x 'y' (z)) e`'f ''", words, 3, error));
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[0].text, L"a");
    EXPECT_EQ(words[1].text, L"b c");
    EXPECT_EQ(words[1].marker, kCompiledQuotedWord);
    EXPECT_EQ(words[2].text, L"d");
    EXPECT_EQ(words[3].text, L"$(x 'y' (z))");
    EXPECT_EQ(words[4].text, L"e`'f");
    EXPECT_EQ(words[5].text, L"");
    EXPECT_EQ(words[5].marker, kCompiledQuotedWord);
    // Joining writes the marked form: \1 stands for a quote, and \x11 and \x12 enclose the inline
    // command, while the inner (z) keeps its plain parentheses. The escape in front of the quote
    // is removed, so e`'f becomes e'f. Blanks are put between unquoted words but not next to a
    // quoted one, which is why the two \1 of the empty word follow directly.
    EXPECT_EQ(JoinStatementWords(words), L"a\1b c\1d \x11x \1y\1 (z)\x12 e'f\1\1");
}

} // namespace
} // namespace qor
