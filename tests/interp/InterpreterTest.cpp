// The statement interpreter on a real environment: statements compiled from script text and
// run by a shell, with the real command table. The shell's own statements run on the test
// thread (its worker is never resumed) unless a test needs a shell thread.
#include "interp/shell/StatementInterpreter.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <thread>

#include "base/codes/ErrorCodes.h"
#include "base/number/qorNumber.h"
#include "platform/WideFormat.h"
#include "runtime/display/GraphWindow.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/ShellTable.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using test::CPromptGuard;
using test::SInterpreterWorld;

// Expected messages come from the interpreter's own table, so checks that use this follow the code
// and not the wording.
std::wstring Text(int code)
{
    return GetErrorMessageText(code);
}

// ---------------------------------------------------------------------------------------
// Assignment, RC and EMSG

TEST(InterpreterTest, UnknownWordsAreIneffectiveButAssignTheirText)
{
    SInterpreterWorld w;
    // A line that starts with no known command or macro fails with 259. As the source of an
    // assignment the same kind of words is plain text, and the statement succeeds.
    EXPECT_EQ(w.Run(L"hello"), L"259");
    EXPECT_EQ(w.Var(L"EMSG"), L"ineffective statement (maybe a mis-spelled macro name or statement)");
    EXPECT_EQ(w.Run(L"x := hello world"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"hello world");
    EXPECT_EQ(w.Var(L"EMSG"), L"");
    // Quotes keep the two blanks inside, and next to a quoted word no blank is put between the
    // words: 'a  b' and c become a  bc.
    EXPECT_EQ(w.Run(L"y := 'a  b' c"), L"0");
    EXPECT_EQ(w.Var(L"y"), L"a  bc");
    EXPECT_EQ(w.Run(L"#z := $x"), L"0");
    EXPECT_EQ(w.Var(L"#z"), L"hello world");
    // The target is expanded first. $nothing is empty, so no name is left to assign to.
    EXPECT_EQ(w.Run(L"$nothing := SET a"), L"303");
    EXPECT_EQ(w.Var(L"EMSG"), L"empty assignment target");
}

// Successful statements set RC to 0 and clear EMSG; a script may write both in between, and
// the next success must still set them.
TEST(InterpreterTest, ReturnCodeVariablesAfterScriptsWriteThem)
{
    SInterpreterWorld w;
    struct Case {
        const wchar_t* line;
        const wchar_t* rc;
        const wchar_t* emsg;
    };
    // The rows run in order on one shell, and each builds on what the last one left. Run gives RC
    // after the statement, so RC := SET 5 shows 5: the value written by the script must not be
    // overwritten by the statement's own success. Lower-case rc and emsg reach the same variables.
    const Case cases[] = {
        { L"x := SET 1", L"0", L"" },
        { L"RC := SET 5", L"5", L"" },
        { L"x := SET 2", L"0", L"" },
        { L"EMSG := SET oops", L"0", L"oops" },
        { L"x := SET 3", L"0", L"" },
        { L"hello", L"259", L"ineffective statement (maybe a mis-spelled macro name or statement)" },
        { L"x := SET 4", L"0", L"" },
        { L"rc := SET 6", L"6", L"" },
        { L"emsg := SET again", L"0", L"again" },
        { L"x := INT 2+3", L"0", L"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Var(L"EMSG"), c.emsg) << c.line;
    }
    EXPECT_EQ(w.Var(L"x"), L"5");
}

// EXIT 2 in a macro called by a sub-command leaves the callee and the macro whose statement
// made the call, while that statement still runs: the statement ends safely, and every frame
// lets go of its code.
TEST(InterpreterTest, AStatementWhoseFrameIsPoppedFinishesAndReleasesItsCode)
{
    SInterpreterWorld w(LR"([MACRO A]
#r := B
@after := $#r
[MACRO B]
#v := SET $(C)
@afterC := wrong
[MACRO C]
EXIT 2 SET from-c
)");
    // B's assignment is still expanding $(C) when EXIT 2 takes away the frames of C and B. The
    // text from-c then counts as the result of B, so A receives it in #r and goes on.
    EXPECT_EQ(w.Run(L"A"), L"0");
    EXPECT_EQ(w.env->GetVariable(L"after"), L"from-c");
    // The rest of B must not run, as its frame has gone.
    EXPECT_EQ(w.env->GetVariable(L"afterC"), L"");
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
    EXPECT_EQ(w.shell->GetDepth(), 0);
    // A count of 0 means that no frame and no running statement holds the code any more, B
    // included, whose statement outlived its frame.
    for (const wchar_t* name : { L"A", L"B", L"C" })
        EXPECT_EQ(w.Code(name)->GetUseCount(), 0) << name;
}

TEST(InterpreterTest, SetFormsAndItemNames)
{
    SInterpreterWorld w(L"[CLASS K]\npublic_m:\nEXIT 1 SET m");
    CShell& s = *w.shell;
    auto* table = new CShellTable(&s, 1, 0, 50, 50);
    // Items store their object as void*, and readers cast it back to CShellItem* before going on
    // to the table. The pointer must therefore be converted to that base before it is stored.
    s.AddItem(L"T0", static_cast<CShellItem*>(table), MakeItemWord(ITEM_TABLE, 0));
    s.AddItem(L"I0", static_cast<CShellItem*>(new CShellInstance(&s, w.Code(L"K"))),
        MakeItemWord(ITEM_INSTANCE, 0));

    struct Case {
        const wchar_t* line;
        const wchar_t* x;
        const wchar_t* rc;
    };
    // x is the assigned text and rc the code after the statement. A lone item name is handed over
    // as text, while an item name with more words runs a command of the item. SET is recognized as
    // a whole word in either case, so SETX a stays plain text, and SET with nothing behind it
    // assigns the empty text.
    const Case cases[] = {
        { L"x := SET 'a b'", L"a b", L"0" },
        { L"x := SET a  b 'c'", L"a bc", L"0" },
        { L"x := SET T0", L"T0", L"0" },
        { L"x := SET I0", L"I0", L"0" },
        { L"x := I0", L"I0", L"0" },
        { L"x := T0", L"T0", L"0" },
        // An item command's result is its code: NROW is no TABLE verb, and the evaluator
        // that read it as an entry number gave 32.
        { L"x := T0 NROW", L"32", L"32" },
        { L"x := I0 NOSUCH", L"314", L"314" },
        { L"x := SET T0 NROW", L"32", L"32" },
        // Plain words after SET: their text, blanks and tabs between them made one blank.
        { L"x := SET a   b\tc ", L"a b c", L"0" },
        { L"x := set lower Case", L"lower Case", L"0" },
        { L"x := SET 12 T0", L"12 T0", L"0" },
        { L"x := SET a$nothing b", L"a b", L"0" },
        { L"x := SET $(SET  p   q )", L"p q", L"0" },
        { L"x := SET x[1] ~T0", L"TABLE", L"0" },
        { L"x := SETX a", L"SETX a", L"0" },
        { L"x := SET", L"", L"0" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Var(L"x"), c.x) << c.line;
    }
    // A line records at most 256 words, SET among them.
    std::wstring line = L"x := SET";
    std::wstring kept;
    // SET takes one of the 256 places, which leaves 255: w0 to w254 are kept and w255 to w299 are
    // dropped without an error.
    for (int i = 0; i < 300; ++i) {
        line += L" w" + std::to_wstring(i);
        if (i < 255)
            kept += (kept.empty() ? L"w" : L" w") + std::to_wstring(i);
    }
    EXPECT_EQ(w.Run(line), L"0");
    EXPECT_EQ(w.Var(L"x"), kept);
    EXPECT_EQ(w.Run(L"SET 'x y'"), L"0");
}

TEST(InterpreterTest, RunTextsAreCommandsWithQuotedWords)
{
    SInterpreterWorld w(L"[MACRO SETG]\n@n := $#QARGC\n@g := $#ARGV");
    CStatementInterpreter::Instance().ExecuteRunText(*w.shell, L"SETG a 'b c'");
    // ExecuteRunText only sets up the call of SETG. Its statements run in RunUntilReturn, so the
    // variable is still empty here.
    EXPECT_EQ(w.env->GetVariable(L"n"), L"");
    w.shell->RunUntilReturn();
    EXPECT_EQ(w.env->GetVariable(L"n"), L"2");
    // The quoted 'b c' counts as one argument, and #ARGV joins it to a without a blank.
    EXPECT_EQ(w.env->GetVariable(L"g"), L"ab c");
    // A RUN text is a command as it stands: no assignment, no expansion.
    CStatementInterpreter::Instance().ExecuteRunText(*w.shell, L"@x := $n");
    // Taken as a command, the line starts with the unknown word @x. As an ordinary statement it
    // would have assigned a value to x.
    EXPECT_EQ(w.Var(L"RC"), L"259");
    EXPECT_EQ(w.env->GetVariable(L"x"), L"");
}

// ---------------------------------------------------------------------------------------
// Control forms

TEST(InterpreterTest, ControlForms)
{
    // Results go to @ variables, which belong to the environment: the locals of T are gone with
    // its frame by the time the test reads them.
    SInterpreterWorld w(LR"([MACRO T]
#s := x
#a := a
#z := z
IF a == a THEN
  @r1 := yes
ELSE
  @r1 := no
END
IF a == b THEN
  @r2 := first
ELSE IF b == b THEN
  @r2 := second
ELSE
  @r2 := third
END
IFNOT 1 == 2 THEN
  @r3 := ok
END
IF a == a @r4 := one
IF a == b @r5 := never
WHILE '$w' != xxx
  w := $w$#s
END
@w := $w
DO WHILE '$d' != xx
  d := $d$#s
END
@d := $d
FOREVER
  f := $f$#z
  IF $f == zzzz BREAK
END
@f := $f
FOR i := a TO $i != aaaa STEP i := $i$#a
  l := $l$i,
END
@l := $l
FOR k := x TO $k != xxxx STEP k := $k$#s
  IF $k == xx CONTINUE
  m := $m$k,
END
@m := $m
@c := COND 3 < 10 ? small : big
COND abc > abd ? @c2 := gt : @c2 := le
)");
    EXPECT_EQ(w.Run(L"T"), L"0");
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    };
    // TO is tested before the body, so aaaa never enters l. CONTINUE skips the append for xx but
    // still takes the STEP, which gives x,xxx, for m. COND 3 < 10 compares numbers, as text 3
    // would be the greater. With abc > abd false, the second branch is run as a statement and sets
    // c2 to le.
    const Case expected[] = {
        { L"r1", L"yes" },
        { L"r2", L"second" },
        { L"r3", L"ok" },
        { L"r4", L"one" },
        { L"r5", L"" },
        { L"w", L"xxx" },
        { L"d", L"xx" },
        { L"f", L"zzzz" },
        { L"l", L"a,aa,aaa," },
        { L"m", L"x,xxx," },
        { L"c", L"small" },
        { L"c2", L"le" },
    };
    for (const Case& c : expected)
        EXPECT_EQ(w.env->GetVariable(c.name), c.value) << c.name;
}

TEST(InterpreterTest, ConditionErrorsLandInRcWithoutJumping)
{
    // The empty variable leaves two words: no whole group, so the IF does not jump.
    SInterpreterWorld w(L"[MACRO T]\nIF a == $e THEN\n@rc := SET $RC $EMSG\nEND");
    w.Run(L"T");
    // $RC and $EMSG are expanded before the assignment that holds them resets both. A statement in
    // between would have wiped the condition's error.
    EXPECT_EQ(w.env->GetVariable(L"rc"), L"2 too few arguments");
}

// ---------------------------------------------------------------------------------------
// Macro calls

TEST(InterpreterTest, MacroCallsWithArgumentsAndResults)
{
    SInterpreterWorld w(LR"([MACRO ECHO]
EXIT 1 SET $#QARGC:$#ARGV:$#MAC
[MACRO SETV]
#v := inner
[MACRO SHIFTER]
SHIFT
#a := $#ARGV
SHIFT 2 1
EXIT 1 SET $#a/$#ARGV/$#QARGC
)");
    EXPECT_EQ(w.Run(L"r := ECHO a 'b c' d"), L"0");
    // The parts are the argument count, the joined arguments and the macro's name. a, 'b c' and d
    // are three arguments, joined without blanks beside the quoted one.
    EXPECT_EQ(w.Var(L"r"), L"3:ab cd:ECHO");
    EXPECT_EQ(w.Run(L"r := MACRO ECHO x"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"1:x:ECHO");
    EXPECT_EQ(w.Run(L"r := SHIFTER 1 2 3 4 5"), L"0");
    // SHIFT drops the first of 1 2 3 4 5. SHIFT 2 1 then drops two arguments after skipping one:
    // from 2 3 4 5 it takes 3 and 4, which leaves 2 5 and a count of 2.
    EXPECT_EQ(w.Var(L"r"), L"2 3 4 5/2 5/2");

    // MACROX shares the caller's locals, MACRO does not.
    EXPECT_EQ(w.Run(L"MACROX SETV"), L"0");
    EXPECT_EQ(w.Var(L"#v"), L"inner");
    w.shell->SetVariable(L"#v", L"outer");
    EXPECT_EQ(w.Run(L"MACRO SETV"), L"0");
    // MACRO gave SETV a frame of its own, so inner was written there and vanished with it.
    EXPECT_EQ(w.Var(L"#v"), L"outer");
    EXPECT_EQ(w.shell->GetDepth(), 0);
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
}

TEST(InterpreterTest, HeaderAndLabelArgumentsWithDefaults)
{
    SInterpreterWorld w(LR"([MACRO ADD arg: #a #b=5]
EXIT 1 SET $#ARGC:$#a:$#b
[MACRO LAB]
r := GOSUB pair one
EXIT 1 SET $r
pair(arg: #x #y=dflt):
EXIT 1 SET $#ARGC:$#x:$#y
)");
    struct Case {
        const wchar_t* line;
        const wchar_t* r;
    };
    // #ARGC counts the words given, without the defaults: ADD 1 has count 1 although #b is 5. An
    // argument with neither a word nor a default is empty, so ADD alone gives 0::5. A label with a
    // list in parentheses follows the same rules.
    const Case cases[] = {
        { L"r := ADD 1", L"1:1:5" },
        { L"r := ADD 1 2", L"2:1:2" },
        { L"r := ADD", L"0::5" },
        { L"r := LAB", L"1:one:dflt" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), L"0") << c.line;
        EXPECT_EQ(w.Var(L"r"), c.r) << c.line;
    }
}

TEST(InterpreterTest, ArgumentVariablesOfANewFrame)
{
    SInterpreterWorld w(L"[MACRO M]\nEXIT");
    CMacroCode* code = w.Code(L"M");
    std::vector<tARGV_EX> words = { { kPlainWord, L"a" }, { kQuotedWord, L"b c" },
        { kQuotedWord, L"it\x01s" }, { kPlainWord, L"d" } };
    // Pushing the frame sets its argument variables. No statement of M has to run, so they can be
    // read until PopFrame.
    w.shell->PushMacroFrame(
        CMacroFrame::NewFrame(w.shell->GetCurrentFrame(), code, false), words, code, nullptr);
    EXPECT_EQ(w.Var(L"#QARGC"), L"4");
    // #QARGV puts \x01 around a quoted word and turns the \x01 inside it to an apostrophe, so that
    // the marks stay unambiguous; #ARGV keeps the inner \x01. The literal is cut after the first
    // \x01 because a hex escape swallows following hex digits: \x01b would be read as one
    // character.
    EXPECT_EQ(w.Var(L"#QARGV"),
        L"a \x01"
        L"b c\x01 \x01it's\x01 d");
    EXPECT_EQ(w.Var(L"#ARGV"), L"ab cit\x01sd");
    EXPECT_EQ(w.Var(L"#MAC"), L"M");
    w.shell->PopFrame();
}

TEST(InterpreterTest, InlineStatementRunsBeforeTheNextStatementOfItsFrame)
{
    SInterpreterWorld w(L"[MACRO M]\n@order := SET $@order,first\n@order := SET $@order,second");
    CMacroCode* code = w.Code(L"M");
    // The frame now waits before its first statement, which is where the inline statement must
    // come in.
    w.shell->PushMacroFrame(
        CMacroFrame::NewFrame(w.shell->GetCurrentFrame(), code, false), {}, code, nullptr);
    CMacroFrame* frame = w.shell->GetCurrentFrame();
    std::wstring error;
    std::wstring inlineText = L"@order := SET $@order,inline";
    MarkQuotes(inlineText, false);
    EXPECT_TRUE(frame->CompileInline(inlineText, error)) << error;
    // The inline statement replaces the pending one and runs once, before the code goes on.
    EXPECT_TRUE(frame->SetInlineCode(L"ORDERSET"));
    EXPECT_TRUE(frame->CompileInline(inlineText, error)) << error;
    // The empty text does not cancel the inline statement compiled just before, as the order below
    // shows.
    EXPECT_TRUE(frame->SetInlineCode(L""));
    w.shell->RunUntilReturn();
    // Compiled twice, inline still appears once. The leading comma comes from @order being empty
    // when the first text was appended.
    EXPECT_EQ(w.env->GetVariable(L"order"), L",inline,first,second");
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
}

TEST(InterpreterTest, KeywordAndCallFailures)
{
    SInterpreterWorld w(L"[shell:MACRO SH]\n@sh := ran\n[MACRO CALLSH]\nMACRO SH\n@rc := $RC");
    struct Case {
        const wchar_t* line;
        const wchar_t* rc;
    };
    // A missing name is 420 for both keywords, while an unknown macro gives 8 and an unknown label
    // 10.
    const Case cases[] = {
        { L"MACRO", L"420" },
        { L"GOSUB", L"420" },
        { L"MACRO NOSUCH", L"8" },
        { L"GOSUB nolabel", L"10" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Var(L"EMSG"), Text(std::stoi(c.rc))) << c.line;
    }
    // A control statement in a sub-command; the statement around it has RC of its own.
    const Case subCommands[] = {
        { L"r := SET $(GOTO somewhere)$RC", L"7" },
        { L"r := SET $(EXIT 1)$RC", L"7" },
        { L"r := SET $(exit)$RC", L"7" },
        { L"r := SET $(hello)$RC", L"hello259" },
        // Only a plain first word counts, as far as it is a name.
        { L"r := SET $('EXIT' 1)$RC", L"EXIT1259" },
        { L"r := SET $(EXITS 1)$RC", L"EXITS 1259" },
        { L"r := SET $(EXIT~x 1)$RC", L"EXIT* 1259" },
    };
    // The rc column holds the expected text of r here. $RC is expanded after the sub-command on
    // its left, so r is the sub-command's text followed by its code: hello gives hello259. The
    // refused control statements give no text and leave a bare 7. In EXIT~x the unknown item x
    // expands to *, and the word counts as text. The outer SET succeeds in all of them.
    for (const Case& c : subCommands) {
        EXPECT_EQ(w.Run(c.line), L"0") << c.line;
        EXPECT_EQ(w.Var(L"r"), c.rc) << c.line;
    }
    // A shell-style macro runs only from outside any macro.
    EXPECT_EQ(w.Run(L"MACRO SH"), L"0");
    EXPECT_EQ(w.env->GetVariable(L"sh"), L"ran");
    w.Run(L"CALLSH");
    // The same call from within CALLSH is refused, and the code shows in the caller's RC.
    EXPECT_EQ(w.env->GetVariable(L"rc"), L"465");
}

TEST(InterpreterTest, ExitLevelsAndCommands)
{
    SInterpreterWorld w(LR"([MACRO A]
B $#ARGV
@afterB := reached
[MACRO B]
C $#ARGV
@afterC := reached
[MACRO C]
EXIT $#ARGV
[MACRO R]
EXIT 1 SET 'a b'
[MACRO W]
EXIT 1 two words
[MACRO E1]
#OnExitAll := yes
E2
@e1 := continued
[MACRO E2]
E3
@e2 := continued
[MACRO E3]
EXIT -1
)");
    // A calls B and B calls C, each passing its arguments on. EXIT 2 leaves C and B: the line
    // after the call in B is skipped and A goes on.
    w.Run(L"A 2");
    EXPECT_EQ(w.env->GetVariable(L"afterC"), L"");
    EXPECT_EQ(w.env->GetVariable(L"afterB"), L"reached");

    // The environment keeps the value of the first run, so it must be cleared for the next check
    // to mean anything.
    w.env->SetVariable(L"afterB", L"");
    // 5 is more than the three macros on the stack. They are all left, but the shell's bottom
    // frame stays.
    w.Run(L"A 5");
    EXPECT_EQ(w.env->GetVariable(L"afterC"), L"");
    EXPECT_EQ(w.env->GetVariable(L"afterB"), L"");
    EXPECT_EQ(w.shell->GetFrameCount(), 1);

    w.Run(L"r := R");
    EXPECT_EQ(w.Var(L"r"), L"a b");
    // A result reaches the assigned variable and RESULT alike.
    EXPECT_EQ(w.Var(L"RESULT"), L"a b");
    // Without SET the words behind the level are still taken as the result's text.
    w.Run(L"r := W");
    EXPECT_EQ(w.Var(L"r"), L"two words");

    w.Run(L"E1");
    // EXIT -1 leaves frames until it comes to one that has set #OnExitAll. E3 and E2 are left, and
    // E1 goes on after its call.
    EXPECT_EQ(w.env->GetVariable(L"e1"), L"continued");
    EXPECT_EQ(w.env->GetVariable(L"e2"), L"");
    EXPECT_EQ(w.shell->GetDepth(), 0);
}

TEST(InterpreterTest, ExitInTheBottomFrameGoesOnAndExitZeroStopsTheShell)
{
    SInterpreterWorld w(L"[MACRO M]\n@a := 1\nEXIT 1 SET x\n@b := 2\n[MACRO Z]\nEXIT 0\n@after := yes");
    CMacroCode* code = w.Code(L"M");
    // Here M is the bottom frame of a second shell, with no caller to go back to. EXIT 1 therefore
    // leaves nothing and its text is dropped: the next statement sets b, and RESULT stays empty.
    // The frame goes at the end of the code, hence the count of 0.
    CShell* shell = w.env->CreateShell(CMacroFrame::NewRootFrame(code), nullptr);
    shell->PushMacroFrame(nullptr, {}, code, nullptr);
    EXPECT_TRUE(shell->RunUntilReturn());
    EXPECT_EQ(w.env->GetVariable(L"b"), L"2");
    EXPECT_EQ(shell->GetVariable(L"RESULT"), L"");
    EXPECT_EQ(shell->GetFrameCount(), 0);

    w.Run(L"Z");
    // EXIT 0 is no return to a caller: it puts the whole shell into the stopping state, and no
    // further statement of Z runs.
    EXPECT_EQ(w.shell->GetState(), SHELL_STOPPING);
    EXPECT_EQ(w.env->GetVariable(L"after"), L"");
}

// MSG DEBUG INIT has the shell run DEBUG between two statements of the script; the script
// goes on where it stood, its calls included, and an EXIT 0 of DEBUG still ends the shell.
TEST(InterpreterTest, DebugInitRunsDebugBetweenStatementsAndTheScriptGoesOn)
{
    // N checks that a call with a result still works after DEBUG has used the frame stack, and
    // OUTER that M still returns to its own caller.
    SInterpreterWorld w(LR"([MACRO DEBUG]
@debug := ran
IF '$@stop' == 'yes' THEN
  EXIT 0
END
[MACRO M]
MSG DEBUG INIT
@x := after init
#n := N
@n := $#n
@last := reached
[MACRO N]
EXIT 1 SET called
[MACRO OUTER]
M
@outer := reached
)");
    w.Run(L"OUTER");
    EXPECT_EQ(w.env->GetVariable(L"debug"), L"ran");
    EXPECT_EQ(w.env->GetVariable(L"x"), L"after init");
    EXPECT_EQ(w.env->GetVariable(L"n"), L"called");
    EXPECT_EQ(w.env->GetVariable(L"last"), L"reached");
    EXPECT_EQ(w.env->GetVariable(L"outer"), L"reached");
    EXPECT_EQ(w.shell->GetDepth(), 0);
    EXPECT_EQ(w.shell->GetState(), SHELL_RUNNING);

    // These variables outlive the first run and would hide that the second one stopped early. n is
    // left alone, as it is not checked again.
    for (const wchar_t* name : { L"debug", L"x", L"last", L"outer" })
        w.env->SetVariable(name, L"");
    w.env->SetVariable(L"stop", L"yes");
    w.Run(L"OUTER");
    EXPECT_EQ(w.env->GetVariable(L"debug"), L"ran");
    EXPECT_EQ(w.shell->GetState(), SHELL_STOPPING);
    // EXIT 0 in DEBUG stops the shell before M reaches the statement after MSG DEBUG INIT.
    EXPECT_EQ(w.env->GetVariable(L"x"), L"");
    EXPECT_EQ(w.env->GetVariable(L"outer"), L"");
}

TEST(InterpreterTest, GosubGotoAndLabels)
{
    SInterpreterWorld w(LR"([MACRO G]
r := GOSUB lab one 'two three'
#g := before
GOSUBX share
GOTO nowhere fallback
@skipped := yes
fallback:
EXIT 1 SET $r|$#g|$RC
lab:
EXIT 1 SET $#QARGC $#ARGV
share:
#g := after
EXIT
)");
    EXPECT_EQ(w.Run(L"r := G"), L"0");
    // The label is not an argument, so GOSUB lab passes two: one and 'two three'. GOSUBX shares
    // the locals, which is why #g reads after. GOTO finds no label nowhere and takes the second
    // name instead, which counts as success: RC is 0.
    EXPECT_EQ(w.Var(L"r"), L"2 onetwo three|after|0");
    EXPECT_EQ(w.env->GetVariable(L"skipped"), L"");
}

TEST(InterpreterTest, Dispatch)
{
    SInterpreterWorld w(LR"([MACRO D]
DISPATCH /P=do
EXIT 1 SET rc$RC
dox:
EXIT 1 SET x:$#CMD:$#ARGV
[MACRO DF]
DISPATCH /P=do /F=other
EXIT 1 SET rc$RC
dox:
EXIT 1 SET x
other:
EXIT 1 SET other:$#CMD
[MACRO DC]
DISPATCH /C /P=do
EXIT 1 SET after:$RESULT
dox:
EXIT 1 SET called:$#CMD:$#ARGV
[MACRO DRA]
DISPATCH /R /P=do
EXIT 1 SET none
doa:
EXIT 1 SET $#CMD:$#ARGV
[MACRO DE]
DISPATCH /R /V=#none /P=do
EXIT 1 SET rc$RC
[MACRO DR]
#list := a,b,c
DISPATCH /R /V=#list /D=, /P=do /T=#word /A=#rest
EXIT 1 SET none
doa:
EXIT 1 SET $#word:$#rest
)");
    struct Case {
        const wchar_t* line;
        const wchar_t* r;
    };
    // The prefix of /P and the first argument make the label: do and x give dox. That word moves
    // to #CMD and leaves the arguments. For y there is no doy, so DF jumps to its /F label and D
    // goes on after DISPATCH with 10. No word at all is 423, an empty /V variable 424. DR cuts its
    // list at the first comma: a goes to the /T variable and b,c to the /A one.
    const Case cases[] = {
        { L"r := D x rest", L"x:x:rest" },
        { L"r := DF y", L"other:y" },
        { L"r := D y", L"rc10" },
        { L"r := D", L"rc423" },
        // A called label runs in a frame of its own with the remaining arguments.
        { L"r := DC x y", L"after:called::y" },
        { L"r := DR", L"a:b,c" },
        { L"r := DRA a  b c", L"a:b c" },
        { L"r := DE", L"rc424" },
    };
    for (const Case& c : cases) {
        w.Run(c.line);
        EXPECT_EQ(w.Var(L"r"), c.r) << c.line;
    }
}

// ---------------------------------------------------------------------------------------
// Member functions of class instances

class MemberCallTest : public testing::Test {
protected:
    // The prefix of a label sets who may call it and is not part of the member's name. DERIVED has
    // BASE as its base class and replaces get, so BASE::get is the way to the older one. $&v reads
    // a member of the running instance. J0 and K0 hold the name I0 in peer, which lets their peer
    // member call into another instance.
    MemberCallTest()
        : w(LR"([CLASS BASE]
public_get:
EXIT 1 SET base:$&v
protected_prot:
EXIT 1 SET prot
private_priv:
EXIT 1 SET priv
public_callpriv:
r := priv
EXIT 1 SET $r
[CLASS DERIVED BASE]
public_get:
EXIT 1 SET derived:$&v:$#THIS:$#THISMF
public_callbase:
r := BASE::get
EXIT 1 SET $r
public_callprot:
r := prot
EXIT 1 SET $r
public_peer:
r := $&peer $#ARGV
EXIT 1 SET $r
[CLASS OTHER]
public_peer:
r := $&peer $#ARGV
EXIT 1 SET $r
)")
    {
        i0 = AddInstance(L"I0", L"DERIVED");
        j0 = AddInstance(L"J0", L"DERIVED");
        k0 = AddInstance(L"K0", L"OTHER");
        i0->GetMembers().Set(L"v", L"7");
        j0->GetMembers().Set(L"peer", L"I0");
        k0->GetMembers().Set(L"peer", L"I0");
    }

    CShellInstance* AddInstance(const wchar_t* name, const wchar_t* cls)
    {
        CMacroCode* code = w.Code(cls);
        // A class that did not compile gives no code, and the log then tells why. ASSERT cannot be
        // used here, because it returns without a value.
        EXPECT_NE(code, nullptr) << w.Log();
        auto* instance = new CShellInstance(w.shell, code);
        w.shell->AddItem(name, static_cast<CShellItem*>(instance), MakeItemWord(ITEM_INSTANCE, 0));
        return instance;
    }

    SInterpreterWorld w;
    CShellInstance* i0;
    CShellInstance* j0;
    CShellInstance* k0;
};

TEST_F(MemberCallTest, VisibilityAndScopes)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* r;
        const wchar_t* rc;
    };
    // callprot and callpriv reach from within the class what I0 prot and I0 priv refuse from
    // outside. callpriv stands in BASE, the class that holds priv. In the peer rows the 314 is the
    // text of the inner call, assigned inside peer; peer itself ends well, so RC is 0.
    const Case cases[] = {
        { L"r := I0 get", L"derived:7:I0:get", L"0" },
        { L"r := I0 callbase", L"base:7", L"0" },
        { L"r := I0 prot", L"314", L"314" },
        { L"r := I0 priv", L"314", L"314" },
        { L"r := I0 callprot", L"prot", L"0" },
        { L"r := I0 callpriv", L"priv", L"0" },
        // Another instance whose class chain holds the member's class sees protected members.
        { L"r := J0 peer prot", L"prot", L"0" },
        { L"r := J0 peer priv", L"314", L"0" },
        { L"r := K0 peer prot", L"314", L"0" },
        { L"r := SET I0 get", L"derived:7:I0:get", L"0" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), c.rc) << c.line;
        EXPECT_EQ(w.Var(L"r"), c.r) << c.line;
    }
    EXPECT_EQ(w.shell->GetDepth(), 0);
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
}

TEST_F(MemberCallTest, ClassScopeErrors)
{
    struct Case {
        const wchar_t* member;
        const wchar_t* rc;
    };
    // 312 is a class that is not in the instance's chain, whether it exists, like OTHER, or not.
    // 313 is an empty name on either side of the colons. 314 is a member that is there but may not
    // be called from here.
    const Case cases[] = { { L"OTHER::peer", L"312" }, { L"NOSUCH::get", L"312" }, { L"::get", L"313" },
        { L"BASE::", L"313" }, { L"BASE::priv", L"314" } };
    for (const Case& c : cases) {
        std::vector<tARGV_EX> words = { { kPlainWord, c.member } };
        EXPECT_EQ(std::to_wstring(w.shell->CallMember(words, i0)), c.rc) << c.member;
    }
    // A refused call must not leave a frame behind.
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
}

TEST_F(MemberCallTest, InstanceLock)
{
    EXPECT_EQ(w.Run(L"I0 LOCK"), L"0");
    EXPECT_EQ(i0->GetLockCount(), 1);
    EXPECT_EQ(w.Run(L"I0 UNLOCK"), L"0");
    // With a time of 0 the lock is taken at once if it is free.
    EXPECT_EQ(w.Run(L"I0 LOCK 0"), L"0");
    EXPECT_EQ(w.Run(L"I0 UNLOCK"), L"0");
    EXPECT_EQ(i0->GetLockCount(), 0);

    // Held by another thread: the timed lock gives up.
    Event held(true), release(true);
    // Locks belong to a thread and the shell's statements run on the test thread, so a second
    // thread is needed to hold the lock against them.
    std::thread holder([&] {
        i0->Lock();
        held.Set();
        release.Wait();
        i0->Unlock();
    });
    // Without this wait the test thread could get the lock first, and the timed lock would
    // succeed.
    held.Wait();
    EXPECT_EQ(w.Run(L"I0 LOCK 20"), L"348");
    EXPECT_EQ(w.Var(L"EMSG"), L"item is locked by someone else");
    EXPECT_EQ(w.Run(L"x := I0 LOCK 20 /S"), L"348");
    // RC is the plain code in both cases. With /S the result carries the warning bit as well.
    EXPECT_EQ(w.Var(L"x"), std::to_wstring(348 | kWarningBit));
    // Must come before the join: the holder waits for this event and would not end otherwise.
    release.Set();
    holder.join();
}

TEST_F(MemberCallTest, ReleasingAnInstanceMakesItsFramesForgetIt)
{
    SIdNode* node = w.shell->FindItemNode(L"J0", ITEM_INSTANCE);
    auto frame = std::make_unique<CMacroFrame>(w.Code(L"DERIVED"), j0, w.shell->GetCurrentFrame());
    // Taken before the move. The shell owns the frame from then on, so the pointer is good until
    // PopFrame.
    CMacroFrame* running = frame.get();
    w.shell->PushFrame(std::move(frame));
    // Counted after the push, so the frame's own use is in both numbers. The release then takes
    // off one, that of the instance.
    const int uses = w.Code(L"DERIVED")->GetUseCount();
    int code = 0;
    EXPECT_TRUE(w.shell->ReleaseLevelItems(&code, false, node, nullptr, false));
    // The frame is still on the stack after its instance is destroyed, so it must not keep the
    // pointer.
    EXPECT_EQ(running->GetInstance(), nullptr);
    EXPECT_EQ(w.Code(L"DERIVED")->GetUseCount(), uses - 1);
    w.shell->PopFrame();
}

// ---------------------------------------------------------------------------------------
// Built-in commands through their descriptors

TEST(InterpreterTest, BuiltinDescriptorChecks)
{
    SInterpreterWorld w;
    // A mark to show that the refused command did not start. LOOP waits for messages, and the
    // shell would not be in the running state afterwards.
    w.shell->SetVariable(L"#MSG", L"before");
    EXPECT_EQ(w.Run(L"r := MSG /z LOOP"), L"426");
    EXPECT_EQ(w.Var(L"EMSG"), L"this command does not support this option");
    // A refused option leaves an empty result, unlike the errors below, which give the row's
    // default.
    EXPECT_EQ(w.Var(L"r"), L"");
    EXPECT_EQ(w.Var(L"#MSG"), L"before");
    EXPECT_EQ(w.shell->GetState(), SHELL_RUNNING);

    // Too few words and an unknown sub-keyword give the row's default result.
    EXPECT_EQ(w.Run(L"r := MSG"), L"2");
    EXPECT_EQ(w.Var(L"r"), L"*");
    EXPECT_EQ(w.Run(L"r := MSG NOSUCH"), L"64");
    EXPECT_EQ(w.Var(L"r"), L"*");
    EXPECT_EQ(w.Run(L"r := MSG *"), L"64");
    EXPECT_EQ(w.Run(L"r := MESSAGE 4 /z"), L"426");
}

// ---------------------------------------------------------------------------------------
// Items in expansions and assignments

TEST(InterpreterTest, TildeAndBracketForms)
{
    SInterpreterWorld w;
    CShell& s = *w.shell;
    auto* table = new CShellTable(&s, 1, 0, 50, 50);
    int first = 0;
    ASSERT_TRUE(table->AppendEntries(&first, 3));
    s.AddItem(L"T0", static_cast<CShellItem*>(table), MakeItemWord(ITEM_TABLE, 0));
    struct Case {
        const wchar_t* line;
        const wchar_t* x;
    };
    // ~ gives an item's kind, or * for none; with empty brackets it gives the number of entries,
    // or -1. Brackets without an item name before them are plain text. An index of nine parts is
    // read and gives empty text, so one and two stay. An index of ten parts, or one that is not
    // closed, ends the line there: two is lost, yet RC is 0.
    const Case cases[] = {
        { L"x := SET ~T0", L"TABLE" },
        { L"x := SET ~nothing", L"*" },
        { L"x := SET ~nothing[]", L"-1" },
        { L"x := SET ~T0[]", L"3" },
        { L"x := SET T0[]", L"3" },
        { L"x := SET <T0[?]>", L"<TABLE>" },
        { L"x := SET [a]", L"[a]" },
        { L"x := SET a]", L"a]" },
        { L"x := SET one T0[1,2,3,4,5,6,7,8,9,10] two", L"one" },
        { L"x := SET one T0[1,2,3,4,5,6,7,8,9] two", L"one two" },
        { L"x := SET one T0[1 two", L"one" },
        { L"x := SET ~T0.x", L"TABLE.x" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w.Run(c.line), L"0") << c.line;
        EXPECT_EQ(w.Var(L"x"), c.x) << c.line;
    }
}

TEST(InterpreterTest, AssignmentsToTablesAndInstances)
{
    SInterpreterWorld w(L"[CLASS K]\npublic_m:\nEXIT");
    CShell& s = *w.shell;
    // The temporary flag is there to check below that a replaced table hands it on.
    s.AddItem(L"T0", static_cast<CShellItem*>(new CShellTable(&s, 1, 0, 50, 50)),
        MakeItemWord(ITEM_TABLE, 0, ITEM_TEMPORARY));
    auto* instance = new CShellInstance(&s, w.Code(L"K"));
    s.AddItem(L"I0", static_cast<CShellItem*>(instance), MakeItemWord(ITEM_INSTANCE, 0));
    // Looks the table up afresh each time. Assigning to the whole item puts a new table in place
    // of the old one, so a pointer kept across such a statement would be stale.
    auto tableOf = [&](const wchar_t* name) {
        SIdNode* node = s.FindItemNode(name, ITEM_TABLE);
        return node ? static_cast<CShellTable*>(static_cast<CShellItem*>(node->data)) : nullptr;
    };

    // A whole table from text: a plain table with one entry.
    EXPECT_EQ(w.Run(L"T0 := hello world"), L"0");
    ASSERT_NE(tableOf(L"T0"), nullptr);
    std::wstring text;
    EXPECT_EQ(tableOf(L"T0")->GetNumEntries(), 1);
    EXPECT_TRUE(tableOf(L"T0")->GetText(0, 0, text));
    EXPECT_EQ(text, L"hello world");
    // The new table keeps the old one's flags.
    EXPECT_EQ(s.FindItemNode(L"T0", ITEM_TABLE)->value & (ITEM_LOCAL | ITEM_TEMPORARY), ITEM_TEMPORARY);

    // A number makes a 1 x 1 numeric table.
    EXPECT_EQ(w.Run(L"T0[*] := 2.5"), L"0");
    double number = 0;
    EXPECT_TRUE(tableOf(L"T0")->IsParameter());
    EXPECT_TRUE(tableOf(L"T0")->GetNumber(0, 0, number));
    EXPECT_EQ(number, 2.5);

    // A cell.
    EXPECT_EQ(w.Run(L"T0 := a"), L"0");
    // Needs the text table made one line above; the item held a numeric one until then.
    EXPECT_EQ(w.Run(L"T0[0,0] := changed"), L"0");
    EXPECT_TRUE(tableOf(L"T0")->GetText(0, 0, text));
    EXPECT_EQ(text, L"changed");

    // A table cannot be assigned to itself; it would be replaced while it is being read.
    EXPECT_EQ(w.Run(L"T0 := T0"), L"179");

    // Instance members, by the dot and by the bracket form.
    EXPECT_EQ(w.Run(L"I0.a := one"), L"0");
    EXPECT_EQ(w.Run(L"I0[&b] := two"), L"0");
    EXPECT_EQ(instance->GetMembers().Get(L"a"), L"one");
    EXPECT_EQ(instance->GetMembers().Get(L"b"), L"two");
    // Both ways of writing a member lead to the same store, so each name can be read in the other
    // form.
    EXPECT_EQ(w.Var(L"I0.b"), L"two");
    EXPECT_EQ(w.Var(L"I0.&a"), L"one");
}

TEST(InterpreterTest, NumberItemsBecomeTheirText)
{
    SInterpreterWorld w;
    CShell& s = *w.shell;
    std::wstring scalar, vector, empty;
    ASSERT_TRUE(s.AddNumberItem(scalar, [] {
        qorNumber n(1, 1);
        n.SetAll(0.1);
        return n;
    }()));
    // An empty number makes no item and uses up no name: the next item below is N#1.
    EXPECT_FALSE(s.AddNumberItem(empty, qorNumber()));
    EXPECT_EQ(scalar, L"N#0");
    EXPECT_EQ(s.FindItemNode(L"N#0", ITEM_NUMBER)->value, 0x8Eu);
    EXPECT_EQ(w.Run(L"x := N#0"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"0.10000000000000000555");
    // Using the item as a value consumed it; the text has taken its place.
    EXPECT_EQ(s.FindItemNode(L"N#0", ITEM_ANY), nullptr);

    // Number items live until the end of the statement after which they were made.
    const double values[] = { 1, 2, 3 };
    ASSERT_TRUE(s.AddNumberItem(vector, [&] {
        qorNumber n;
        n.SetVector(values, 3);
        return n;
    }()));
    EXPECT_EQ(vector, L"N#1");
    EXPECT_EQ(w.Run(L"y := N#1"), L"0");
    // Three values have no single text. They become a table with a generated name, and y receives
    // that name.
    EXPECT_EQ(w.Var(L"y"), L"T#0");
    EXPECT_EQ(s.FindItemNode(L"N#1", ITEM_ANY), nullptr);
    SIdNode* table = s.FindItemNode(L"T#0", ITEM_TABLE);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(static_cast<CShellTable*>(static_cast<CShellItem*>(table->data))->GetNumEntries(), 3);

    // The result of a sub-command.
    ASSERT_TRUE(s.AddNumberItem(scalar, [] {
        qorNumber n(1, 1);
        n.SetAll(-2);
        return n;
    }()));
    EXPECT_EQ(w.Run(L"x := SET <$(" + scalar + L")>"), L"0");
    EXPECT_EQ(w.Var(L"x"), L"<-2>");
    EXPECT_EQ(s.FindItemNode(scalar, ITEM_ANY), nullptr);
}

TEST(InterpreterTest, LevelItemRelease)
{
    SInterpreterWorld w;
    CShell& s = *w.shell;
    // Graph windows belong to their subsystem: the release only unlinks them.
    CGraphWindow objects[6];
    struct Case {
        const wchar_t* name;
        std::uint32_t word;
        bool staysAfterSubCommand; // a level end at depth 2 after a sub-command
        bool stays; // and then after a statement that is not one
    };
    // At a level end at depth 2, a temporary item goes if its level is above 2: 3 goes, 2 stays. A
    // local one goes from level 2 on, but not after a sub-command; level 1 stays in any case.
    // Protected and guarded items stay, even from level 3.
    const Case cases[] = {
        { L"deepTemp", MakeItemWord(ITEM_GRAPH, 3, ITEM_TEMPORARY), false, false },
        { L"levelTemp", MakeItemWord(ITEM_GRAPH, 2, ITEM_TEMPORARY), true, true },
        { L"levelLocal", MakeItemWord(ITEM_GRAPH, 2, ITEM_LOCAL), true, false },
        { L"lowLocal", MakeItemWord(ITEM_GRAPH, 1, ITEM_LOCAL), true, true },
        { L"protected", MakeItemWord(ITEM_GRAPH, 3, ITEM_TEMPORARY | ITEM_PROTECTED), true, true },
        { L"guarded", MakeItemWord(ITEM_GRAPH, 3, ITEM_LOCAL | ITEM_GUARDED), true, true },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        s.AddItem(cases[i].name, &objects[i], cases[i].word);
    s.SetDepth(2);
    // After a sub-command local items stay.
    EXPECT_TRUE(s.ReleaseLevelItems(nullptr, false, nullptr, nullptr, false));
    for (const Case& c : cases)
        EXPECT_EQ(s.FindItemNode(c.name, ITEM_ANY) != nullptr, c.staysAfterSubCommand) << c.name;
    EXPECT_TRUE(s.ReleaseLevelItems(nullptr, false, nullptr, nullptr, true));
    for (const Case& c : cases)
        EXPECT_EQ(s.FindItemNode(c.name, ITEM_ANY) != nullptr, c.stays) << c.name;
    // Nothing is left that may go, and the return value says so.
    EXPECT_FALSE(s.ReleaseLevelItems(nullptr, false, nullptr, nullptr, true));

    int code = 0;
    SIdNode* node = s.FindItemNode(L"protected", ITEM_ANY);
    // Naming the node asks for this one item. Protection still holds, and the code tells the
    // caller, with the warning bit set.
    EXPECT_FALSE(s.ReleaseLevelItems(&code, true, node, nullptr, false));
    EXPECT_EQ(code, 343 | kWarningBit);
    s.SetDepth(0);
    // The four items that stayed point into objects, which is destroyed before w. They have to be
    // unlinked first.
    for (const wchar_t* name : { L"levelTemp", L"lowLocal", L"protected", L"guarded" })
        s.GetItems().Remove(s.FindItemNode(name, ITEM_ANY));
}

TEST(InterpreterTest, ExitHandsATemporaryItemToTheCaller)
{
    SInterpreterWorld w(L"[MACRO HAND]\nEXIT 1 T9");
    CShell& s = *w.shell;
    auto addTemporary = [&] {
        // Level 1 is the level HAND runs at. Unless the item is handed over, the return to level 0
        // would release it as a temporary one from below.
        s.AddItem(L"T9", static_cast<CShellItem*>(new CShellTable(&s, 1, 0, 50, 50)),
            MakeItemWord(ITEM_TABLE, 1, ITEM_TEMPORARY));
    };
    addTemporary();
    EXPECT_EQ(w.Run(L"r := HAND"), L"0");
    EXPECT_EQ(w.Var(L"r"), L"T9");
    // Assigned to a variable: it stays, at the caller's level.
    SIdNode* node = s.FindItemNode(L"T9", ITEM_TABLE);
    ASSERT_NE(node, nullptr);
    // The item was moved up from level 1 to 0 and is not local, so it lasts beyond the statement.
    EXPECT_EQ(node->value, MakeItemWord(ITEM_TABLE, 0, ITEM_TEMPORARY));
    int code = 0;
    // Frees the name T9 for the second half of the test.
    ASSERT_TRUE(s.ReleaseLevelItems(&code, false, node, nullptr, false));

    // Not assigned: a local item of the caller, gone after its next top-level statement.
    addTemporary();
    w.Run(L"HAND");
    node = s.FindItemNode(L"T9", ITEM_TABLE);
    ASSERT_NE(node, nullptr);
    // The added local flag bounds its life: it is to go with the caller's next statement unless
    // someone keeps it.
    EXPECT_EQ(node->value, MakeItemWord(ITEM_TABLE, 0, ITEM_TEMPORARY | ITEM_LOCAL));
    // The end of the sub-command leaves local items alone; the end of the statement around it
    // takes T9 away.
    w.Run(L"x := SET $(SET y)");
    EXPECT_EQ(s.FindItemNode(L"T9", ITEM_TABLE), nullptr);
}

// ---------------------------------------------------------------------------------------
// Interpret flag and program check

TEST(InterpreterTest, InterpretFlagQueuesTheOutcome)
{
    SInterpreterWorld w;
    CShell& s = *w.shell;
    // No message loop runs here, so the report is taken from the queue by hand.
    auto take = [&] {
        s.SetState(SHELL_MSG_POLL);
        s.TakeQueuedMessage();
        return s.GetVariable(L"#MSG");
    };
    s.SetInterpretFlag(true);
    w.Run(L"x := hello");
    // The texts follow each other without separators, and the three numbers before them are their
    // lengths: 1 for the target x, 5 for hello, 0 for the empty error text.
    EXPECT_EQ(take(), FormatW(L"SHELL %s INTERPRET 0 1 5 0 xhello", s.GetName().c_str()));
    // Set again, because the flag covers one statement and is cleared with its report.
    s.SetInterpretFlag(true);
    w.Run(L"hello");
    EXPECT_EQ(take(),
        FormatW(L"SHELL %s INTERPRET 0 0 5 %d hello%s", s.GetName().c_str(),
            static_cast<int>(Text(259).size()), Text(259).c_str()));
    EXPECT_EQ(w.Var(L"RC"), L"259");
    EXPECT_FALSE(s.GetInterpretFlag());
}

TEST(InterpreterTest, ProgramCheckBox)
{
    SInterpreterWorld w(L"[MACRO T]\n// a comment\nGOTO nowhere\nhello\nDISPATCH /S\nGOTO nowhere");
    CPromptGuard guard;
    w.Run(L"T");
    // With the check switched off, errors end in RC alone.
    EXPECT_EQ(guard.prompt.AskedCount(), 0);

    w.env->SetProgramCheck(true);
    guard.prompt.ForceAnswer(PromptAnswer::Ignore);
    w.Run(L"T");
    EXPECT_EQ(guard.prompt.AskedCount(), 3);
    const PromptRequest request = guard.prompt.LastRequest();
    EXPECT_EQ(request.text,
        L"Program check interruption #10 in macro T, line 6:\n\n unknown label.\n\nChoose \"Retry\" to debug "
        L"your "
        L"application, choose \"Ignore\" to ignore this error once, or choose \"Abort\" to ignore any "
        L"further "
        L"errors.");
    EXPECT_EQ(request.buttons, PromptButtons::AbortRetryIgnore);
    EXPECT_EQ(DefaultAnswer(request), PromptAnswer::Ignore);
    // Ignore passes over one error and leaves the check on.
    EXPECT_TRUE(w.env->GetProgramCheck());

    guard.prompt.ForceAnswer(PromptAnswer::Abort);
    w.Run(L"T");
    // Abort on the first box switches the check off for the rest of the run, so one box is added
    // to the three.
    EXPECT_EQ(guard.prompt.AskedCount(), 4);
    EXPECT_FALSE(w.env->GetProgramCheck());
}

// ---------------------------------------------------------------------------------------
// Storage that runs out

int RunsOutOfStorage(CItemHost&, SCommandCall&)
{
    // Thrown from inside a command, the exception has to pass through the interpreter's own
    // frames, as a failed allocation in any command would.
    throw std::bad_alloc();
}

// The process's REST hook throws for the guard's lifetime.
class CStorageLessRest {
public:
    // The registry is copied before the body clears it. Clearing first leaves the place of the
    // hook free, so the Add is not up against one that is already there.
    CStorageLessRest()
        : m_saved(CommandHookRegistry())
    {
        CommandHookRegistry().Clear();
        m_added = CommandHookRegistry().Add(CommandHook::Rest, &RunsOutOfStorage);
    }
    ~CStorageLessRest() { CommandHookRegistry() = m_saved; }
    CStorageLessRest(const CStorageLessRest&) = delete;
    CStorageLessRest& operator=(const CStorageLessRest&) = delete;
    bool m_added = false;

private:
    CCommandHookRegistry m_saved;
};

// A statement whose command runs out of storage answers 1 after the exception's box, and its
// target keeps what it held, at the top level, in a macro and with the plans off alike.
TEST(InterpreterTest, AStatementOutOfStorageAnswersOne)
{
    SInterpreterWorld w(L"[MACRO M]\n#v := SET before\n#v := REST tag GET x\n@rc := SET $RC $#v");
    CPromptGuard guard;
    CStorageLessRest rest;
    // Without the hook the REST lines would test something else, so there is no point in going on.
    ASSERT_TRUE(rest.m_added);
    EXPECT_EQ(w.Run(L"v := SET before"), L"0");
    EXPECT_EQ(w.Run(L"v := REST tag GET x"), L"1");
    EXPECT_EQ(w.Var(L"EMSG"), Text(1));
    EXPECT_EQ(w.Var(L"v"), L"before");
    // One failed statement, one box. The assignment around the command does not raise a second
    // one.
    EXPECT_EQ(guard.prompt.AskedCount(), 1);
    EXPECT_NE(
        guard.prompt.LastRequest().text.find(L"crippled by the following exception"), std::wstring::npos);
    EXPECT_EQ(w.Run(L"REST tag GET x"), L"1");
    EXPECT_EQ(w.Run(L"M"), L"0");
    // The macro went on after its failed line: it read the code 1 and found its local unchanged.
    EXPECT_EQ(w.env->GetVariable(L"rc"), L"1 before");
    // The interpreter is fit for use afterwards, and the same target can be assigned again.
    EXPECT_EQ(w.Run(L"v := SET after"), L"0");
    EXPECT_EQ(w.Var(L"v"), L"after");
}

// ---------------------------------------------------------------------------------------
// Recursion

TEST(InterpreterTest, EndlessFrameRecursionReports211)
{
    // REC calls itself before it can reach EXIT, so the frames pile up until the limit stops them.
    // The EXIT lines run while the stack unwinds.
    SInterpreterWorld w(L"[MACRO REC]\nREC\nEXIT 1 SET done");
    CPromptGuard guard;
    EXPECT_EQ(w.Run(L"REC"), L"211");
    EXPECT_EQ(w.Var(L"EMSG"), L"stack overflow - probably too deep or infinite recursion");
    // The overflow is reported once, not again for the frames that return after it.
    EXPECT_EQ(guard.prompt.AskedCount(), 1);
    EXPECT_EQ(
        guard.prompt.LastRequest().text, L"Stack overflow - probably infinite or too deep macro recursion");
    // The frame that overflowed was dropped; every other one finished.
    EXPECT_EQ(w.Var(L"RESULT"), L"done");
    EXPECT_EQ(w.shell->GetFrameCount(), 1);
    EXPECT_EQ(w.shell->GetDepth(), 0);
    EXPECT_EQ(w.Code(L"REC")->GetUseCount(), 0);
}

TEST(InterpreterTest, EndlessRecursionOfCallsWithResultsReports211OnAShellThread)
{
    // Here the recursive call stands inside an assignment or a $( ), so each level keeps a
    // statement open that waits for its result. In RECN the level whose call failed still goes on
    // and notes the message.
    SInterpreterWorld w(LR"([MACRO RECMAIN]
r := RECN
s := RECS
@done := yes
EXIT 0
[MACRO RECN]
x := RECN
IF $RC == 211 THEN
  @seen := $EMSG
END
[MACRO RECS]
y := $(RECS)
)");
    CPromptGuard guard;
    CMacroCode* code = w.Code(L"RECMAIN");
    CShell* shell = w.env->CreateShell(CMacroFrame::NewRootFrame(code), nullptr);
    shell->PushMacroFrame(nullptr, {}, code, nullptr);
    // This one runs on the shell's own thread and not on the test thread, so the recursion uses
    // that thread's stack.
    shell->ResumeThread();
    ASSERT_TRUE(shell->WaitForEnd(120000));
    // Set after both recursions, so the shell survived the first overflow and the second.
    EXPECT_EQ(w.env->GetVariable(L"done"), L"yes");
    EXPECT_EQ(w.env->GetVariable(L"seen"), L"stack overflow - probably too deep or infinite recursion");
    // One box for RECN and one for RECS.
    EXPECT_EQ(guard.prompt.AskedCount(), 2);
    EXPECT_EQ(w.Code(L"RECN")->GetUseCount(), 0);
    EXPECT_EQ(w.Code(L"RECS")->GetUseCount(), 0);
}

// ---------------------------------------------------------------------------------------
// A second shell

TEST(InterpreterTest, ShellStartsASecondShellThatExchangesRunTexts)
{
    // Both sides use MSG LOOP to wait for the other. The child sits in its loop until the text
    // from the parent comes, stores it and answers to *, which reaches the parent. A side that
    // skipped its loop would read #MSG before there is a message.
    SInterpreterWorld w(LR"([MACRO PARENT]
SHELL CHILD a 'b c'
@child := $#SHELL
MSG RUN $#SHELL hello there
MSG LOOP
@got := SET $#MSG
[MACRO CHILD]
@args := $#ARGV
@mac := SET $#MAC
MSG LOOP
@childgot := SET $#MSG
MSG RUN * back to parent
EXIT 0
)");
    w.Run(L"PARENT");
    const std::wstring child = w.env->GetVariable(L"child");
    ASSERT_EQ(child.size(), 9u);
    CShell* childShell = w.env->FindShell(child);
    ASSERT_NE(childShell, nullptr);
    // The child ends by its EXIT 0 on a thread of its own. The wait is bounded, so a lost message
    // fails the test instead of hanging it.
    ASSERT_TRUE(childShell->WaitForEnd(30000));
    EXPECT_EQ(w.env->GetVariable(L"args"), L"ab c");
    EXPECT_EQ(w.env->GetVariable(L"mac"), L"CHILD");
    // A RUN event names its sender: the child sees the parent's name, and the parent sees the
    // child's.
    EXPECT_EQ(
        w.env->GetVariable(L"childgot"), FormatW(L"SHELL %s RUN hello there", w.shell->GetName().c_str()));
    EXPECT_EQ(w.env->GetVariable(L"got"), FormatW(L"SHELL %s RUN back to parent", child.c_str()));
    EXPECT_EQ(w.shell->GetDepth(), 0);
}

TEST(InterpreterTest, IdleShellRunsTheRunTextsItReceives)
{
    SInterpreterWorld w(L"[MACRO SETG]\n@g := $#QARGC:$#ARGV");
    // A shell without a frame has no script to run and lives on the messages it gets.
    CShell* idle = w.env->CreateShell(nullptr, nullptr);
    ASSERT_EQ(idle->PostCommand(L"SETG a 'b c'", nullptr), 0);
    // Posted behind the command, so SETG runs before the shell ends. The two calls report success
    // differently: PostCommand with 0, PostShellMessage with a value other than 0.
    ASSERT_NE(idle->PostShellMessage(idle->GetKey(), UWM_SHELL_EXIT, 0), 0);
    ASSERT_TRUE(idle->WaitForEnd(30000));
    EXPECT_EQ(w.env->GetVariable(L"g"), L"2:ab c");
}

} // namespace
} // namespace qor
