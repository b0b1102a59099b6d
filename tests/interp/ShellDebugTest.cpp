// The script debugger driven from a test front end: breakpoints hit and relocated, the three
// step kinds, watches, breaks on errors and macro starts, the trace and the settings file the
// debugger saves when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/shell/ShellMessages.h"
#include "base/text/TextUtils.h"
#include "interp/debug/DebugBreakpoints.h"
#include "interp/debug/DebugSettings.h"
#include "interp/debug/ShellDebug.h"
#include "platform/Paths.h"
#include "platform/WideFormat.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/SourceFile.h"
#include "sound/files/SoundFile.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

// What the test wants the debugger's window to do, and what it saw.
struct SDebugScript {
    // A command that does not resume the script, such as choosing a view, is followed by another
    // wait at the same place. The list therefore holds one command per wait, and breaks gets an
    // entry for each.
    std::vector<int> commands; // one per break, in order; continue when they run out
    std::vector<std::wstring> breaks; // "macro:line" (1-based) of each break
    std::vector<std::wstring> shown; // trace lines handed to the window
    bool openFails = false;
    // Called after the break has been added to breaks, so breaks.size() is 1 during the first.
    // Changes made here, such as a selected row, are in place when the command runs.
    std::function<void(CShellDebug&)> atBreak; // runs at each break before its command
    // Window 1 is the debugger window and 2 the trace window; entry 0 stays unused so that the
    // window number is the index.
    std::array<SDebugPlacement, 3> placements {}; // the windows' placements, by window
    std::vector<std::wstring> asked; // the window operations asked for, in order
    std::vector<std::wstring> titles; // window titles set
    std::vector<int> redrawn; // controls of the debugger window redrawn
    std::vector<std::wstring> texts; // "id text" of each control text set
    std::vector<std::pair<int, int>> controlStates; // (control id, state) in the order set
};

// The object the test front end answers as its debugger window.
int g_debugWindowObject = 0;

// Stands in for the windows: what the debugger asks for is written to the script record, and what
// a user would do is read from it. The debugger owns the front end, so the tests reach it through
// that record alone.
class CTestFrontEnd final : public CDebugFrontEnd {
public:
    explicit CTestFrontEnd(SDebugScript& script)
        : m_script(script)
    {
    }
    // A refusal here keeps the debugger off, which OpeningNeedsTheWindow relies on.
    bool Open(CShellDebug&) override { return !m_script.openFails; }
    void Close(CShellDebug&) override { }
    void ShowTrace(CShellDebug&, const std::vector<std::wstring>& lines) override
    {
        m_script.shown.insert(m_script.shown.end(), lines.begin(), lines.end());
    }
    // The address alone identifies the dialog. The answer 0 says that it is none of the debugger's
    // windows, and its events are then left to the script.
    int WindowOf(CShellDebug&, const void* dialog) override
    {
        return dialog == &g_debugWindowObject ? kDebugWindow : 0;
    }
    void RedrawControl(CShellDebug&, int window, int controlId) override
    {
        // Redraws of the trace window are not recorded, so a control id in the list belongs to the
        // debugger window.
        if (window == kDebugWindow)
            m_script.redrawn.push_back(controlId);
    }
    void SetControlText(CShellDebug&, int controlId, const std::wstring& text) override
    {
        m_script.texts.push_back(FormatW(L"%d %s", controlId, text.c_str()));
    }
    void SetWindowTitle(CShellDebug&, const std::wstring& title) override
    {
        m_script.titles.push_back(title);
    }
    void SetControlStates(CShellDebug&, const std::vector<std::pair<int, int>>& states) override
    {
        // Appended, not replaced: a control may occur several times, and its last entry is the
        // state in force.
        m_script.controlStates.insert(m_script.controlStates.end(), states.begin(), states.end());
    }
    // Called where a window would wait for the user. It notes the place, lets the test act through
    // atBreak and then gives one command. The script runs on the same thread, so everything a
    // break does is finished when the run returns.
    void WaitInBreak(CShellDebug& debug) override
    {
        const CMacroFrame* frame = debug.GetShell().GetCurrentFrame();
        CShellEnv& env = *debug.GetShell().GetEnv();
        std::wstring name;
        {
            // The lock covers just the lookup of the name. It is released before atBreak and the
            // command, which run other debugger code and may load or change things in the
            // environment.
            const CriticalSectionLock hold(env.GetLock());
            name = env.GetMacroName(frame->GetCode());
        }
        m_script.breaks.push_back(FormatW(L"%s:%d", name.c_str(), frame->GetCurrentLine() + 1));
        const std::size_t n = m_script.breaks.size() - 1;
        // Ends a run that keeps coming back to a break, which would otherwise loop without end or
        // message. The fiftieth break is still allowed.
        ASSERT_LT(n, 50u) << "the script does not get past its breaks";
        if (m_script.atBreak)
            m_script.atBreak(debug);
        // Continue is the answer once the list is used up, so a test without commands passes each
        // break once.
        debug.RunCommand(n < m_script.commands.size() ? m_script.commands[n] : CShellDebug::CMD_CONTINUE);
    }
    // One call serves both directions: with set the window takes over p, without it p is filled
    // from the window. Either way p holds the placement when the line for asked is written, as
    // "get 1 10,20,300,400".
    bool AccessPlacement(CShellDebug&, int window, SDebugPlacement& p, bool set) override
    {
        SDebugPlacement& own = m_script.placements.at(static_cast<std::size_t>(window));
        if (set)
            own = p;
        else
            p = own;
        m_script.asked.push_back(
            FormatW(L"%s %d %d,%d,%d,%d", set ? L"place" : L"get", window, p.left, p.top, p.width, p.height));
        return true;
    }
    void ShowWindow(CShellDebug&, int window, bool show) override
    {
        m_script.asked.push_back(FormatW(L"show %d %d", window, show ? 1 : 0));
    }
    // Recorded as one line for the whole call, such as "controls 1 2:1 3:1" for window 1 with
    // controls 2 and 3 in state 1.
    void SetWindowControlStates(
        CShellDebug&, int window, const std::vector<std::pair<int, int>>& states) override
    {
        std::wstring text = FormatW(L"controls %d", window);
        for (const auto& [id, state] : states)
            text += FormatW(L" %d:%d", id, state);
        m_script.asked.push_back(text);
    }
    void SendEditCommand(CShellDebug&, int window, int id, int command, int argument) override
    {
        m_script.asked.push_back(FormatW(L"edit %d %d %d %d", window, id, command, argument));
    }

private:
    SDebugScript& m_script;
};

// Line numbers (1-based) are in the comments.
constexpr const char* kSource = "[MACRO main]\n" // 1
                                "#a := 1\n" // 2
                                "// a comment\n" // 3
                                "#b := 2\n" // 4
                                "SUB\n" // 5
                                "#c := 3\n" // 6
                                "t LOCK\n" // 7
                                "t NOSUCHVERB\n" // 8
                                "t UNLOCK\n" // 9
                                "#d := 4\n" // 10
                                "[MACRO SUB]\n" // 11
                                "#x := 1\n" // 12
                                "\n" // 13
                                "#y := 2\n" // 14
                                "[CLASS DebugUI]\n" // 15
                                "public_DlgItem:\n" // 16
                                "@DLGITEM := SET 'arg $#ARGV $#MAC $#THIS'\n" // 17
                                "EXIT\n" // 18
                                "public_DlgVariable:\n" // 19
                                "@DLGVAR := SET '$#ARGV'\n" // 20
                                "iDebugObject[varCommand] := SET '$@ANSWER'\n" // 21
                                "iDebugObject[varValue] := SET 'fresh'\n" // 22
                                "EXIT\n" // 23
                                "public_DebuggerMessage:\n" // 24
                                "@MESSAGES := SET '$@MESSAGES$#ARGV|'\n" // 25
                                "EXIT\n" // 26
                                "public_DebuggerPlay:\n" // 27
                                "@PLAYED := SET '$#ARGV'\n" // 28
                                "EXIT\n" // 29
                                "public_DebuggerActivate:\n" // 30
                                "@ACTIVATED := SET '$#ARGV'\n" // 31
                                "EXIT\n" // 32
                                "public_DebuggerLoad:\n" // 33
                                "@LOADED := SET 'yes'\n" // 34
                                "EXIT\n" // 35
                                "public_Probe:\n" // 36
                                "#loc := 1\n" // 37
                                "#more := 2\n" // 38
                                "EXIT\n" // 39
                                "public_TakeEvent:\n" // 40
                                "MSG LOOP /N\n" // 41
                                "@TAKEN := SET '$#MSG'\n" // 42
                                "EXIT\n"; // 43

// Gives each test a loaded dbg.qor, a shell with a debugger that is still off, and a front end
// steered by script. A test sets breakpoints, opens the debugger with SetMode(1, ...), runs main
// and then compares what the record holds.
class ShellDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The breakpoints live in one instance shared by the whole process, so those of an earlier
        // test would stop this one's script. TearDown clears them again for the tests that follow.
        CDebugBreakpoints::Instance().RemoveAll();
        folder.Write("dbg.qor", kSource);
        path = folder.File("dbg.qor");
        // ROOT names the scratch folder, which is also where the settings tests write and read
        // QOr.DBg.
        world.env->SetVariable(L"ROOT", folder.Path());
        ASSERT_TRUE(world.env->LoadSourceFile(path, nullptr, false, nullptr));
        // The factory has to be in place before CreateDebugger asks for one. It captures the
        // fixture, so TearDown takes it out again before the fixture goes.
        InstallShellDebugger([this](CShell&) { return std::make_unique<CTestFrontEnd>(script); });
        ASSERT_TRUE(world.shell->CreateDebugger());
        debug = dynamic_cast<CShellDebug*>(world.shell->GetDebugger());
        ASSERT_NE(debug, nullptr);
    }
    void TearDown() override
    {
        SetShellDebuggerFactory(nullptr);
        CDebugBreakpoints::Instance().RemoveAll();
    }
    // A breakpoint at a 1-based line of the test source.
    void BreakAt(int line) { CDebugBreakpoints::Instance().Set(path, line - 1, kBreakpointActive); }
    void RunMain() { world.Run(L"main"); }
    // The items view listing the table t; main runs, and at the break on a 1-based line the
    // item is edited (DlgItem runs), then main continues.
    void EditItemAtBreak(int line)
    {
        // The tables must exist and hang on the debugger's object before the view is filled. vObj
        // selects row 0 of the items view, and that row is t because the debugger's own tables are
        // left out of it.
        for (const wchar_t* text :
            { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE objs 4 name watch kind text:String",
                L"iDebugObject[iObj] := objs", L"iDebugObject[vObj] := 0", L"NEW TABLE t" })
            world.Run(text);
        BreakAt(line);
        ASSERT_TRUE(debug->SetMode(1, L""));
        // Choosing the view fills the table, and the edit then finds the selected row in it.
        // Neither lets main go on, so one stop leaves three entries in breaks.
        script.commands
            = { CShellDebug::kFirstViewCommand + 4, CShellDebug::CMD_EDIT_ITEM, CShellDebug::CMD_CONTINUE };
        RunMain();
    }
    // Searches for a part of a line, because a log line may hold more than the text looked for.
    bool LogHas(const std::wstring& part)
    {
        for (const std::wstring& line : world.window.Lines())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    test::CPromptGuard prompts;
    test::CScratchFolder folder;
    test::SInterpreterWorld world;
    std::wstring path;
    SDebugScript script;
    // Borrowed from the shell, which keeps the debugger; set in SetUp.
    CShellDebug* debug = nullptr;
};

TEST_F(ShellDebugTest, BreakpointOnACommentMovesToTheNextStatement)
{
    BreakAt(3);
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 2), 0u);
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 3), kBreakpointActive);
    RunMain();
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:4" }));
    EXPECT_EQ(world.Var(L"#d"), L"") << "main's variables went with its frame";
    const std::wstring expected = FormatW(L"BREAK: Breakpoint %s (4)", path.c_str());
    EXPECT_NE(std::find(script.shown.begin(), script.shown.end(), expected), script.shown.end());
    EXPECT_TRUE(LogHas(expected)) << "the trace goes to the log";
}

TEST_F(ShellDebugTest, StepKinds)
{
    struct Case {
        const char* what;
        std::vector<int> commands;
        std::vector<std::wstring> breaks;
    };
    const Case cases[] = {
        { "step over runs the whole call", { CShellDebug::CMD_STEP_OVER, CShellDebug::CMD_STEP_OVER },
            { L"main:5", L"main:6", L"main:7" } },
        { "step into stops in the callee", { CShellDebug::CMD_STEP_INTO, CShellDebug::CMD_STEP_INTO },
            { L"main:5", L"SUB:12", L"SUB:14" } },
        { "step out stops after the return",
            { CShellDebug::CMD_STEP_INTO, CShellDebug::CMD_STEP_OUT, CShellDebug::CMD_CONTINUE },
            { L"main:5", L"SUB:12", L"main:6" } },
    };
    BreakAt(5);
    ASSERT_TRUE(debug->SetMode(1, L""));
    for (const Case& c : cases) {
        // The record is shared by the runs, so the breaks of the case before are dropped.
        script.breaks.clear();
        script.commands = c.commands;
        RunMain();
        EXPECT_EQ(script.breaks, c.breaks) << c.what;
    }
}

TEST_F(ShellDebugTest, BreakWhenAMacroStarts)
{
    // The second argument names a macro to stop in when it starts. It is matched without regard to
    // case but traced as it was given, so "sub" stops in SUB and shows up as "sub".
    ASSERT_TRUE(debug->SetMode(1, L"sub"));
    RunMain();
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"SUB:12" }));
    EXPECT_NE(std::find(script.shown.begin(), script.shown.end(), L"BREAK: Starting Macro sub"),
        script.shown.end());
    script.breaks.clear();
    RunMain();
    EXPECT_TRUE(script.breaks.empty()) << "the start macro is forgotten once reached";
}

TEST_F(ShellDebugTest, WatchMasks)
{
    world.Run(L"NEW TABLE w");
    // SetWatch toggles the bits it is given: the same bit twice clears it, and 15 set on an empty
    // mask and then given again leads back to 0. An item that does not exist takes no watch.
    debug->SetWatch(L"w", kWatchDelete);
    EXPECT_EQ(debug->GetWatchMask(L"w"), kWatchDelete);
    debug->SetWatch(L"w", kWatchDelete);
    EXPECT_EQ(debug->GetWatchMask(L"w"), 0) << "toggled twice: no watch";
    debug->SetWatch(L"w", 15);
    debug->SetWatch(L"w", 15);
    EXPECT_EQ(debug->GetWatchMask(L"w"), 0) << "15 on 15 removes the watch";
    debug->SetWatch(L"nosuch", 15);
    EXPECT_EQ(debug->GetWatchMask(L"nosuch"), 0);

    // Mask 8 on t: of the three commands on t only the failed one of line 8 stops, before
    // the statement after it.
    world.Run(L"NEW TABLE t");
    // The item has to exist first, as the watch on "nosuch" above came to nothing.
    debug->SetWatch(L"t", kWatchFailure);
    ASSERT_TRUE(debug->SetMode(1, L""));
    RunMain();
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:9" }));
    EXPECT_NE(
        std::find(script.shown.begin(), script.shown.end(), L"BREAK: Watch Item t"), script.shown.end());
}

TEST_F(ShellDebugTest, BreakOnErrorsAndWarnings)
{
    world.Run(L"NEW TABLE t");
    // Set while the debugger is off, and SetMode is not called: the error itself has to open it.
    debug->Settings().breakOnError = true;
    RunMain();
    ASSERT_EQ(debug->GetState(), CShellDebug::STATE_RUNNING) << "the first error opened the debugger";
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:9" }));
    const auto traced = [&](const std::wstring& prefix) {
        return std::any_of(script.shown.begin(), script.shown.end(),
            [&](const std::wstring& line) { return line.starts_with(prefix); });
    };
    EXPECT_TRUE(traced(L"Error in main(8) : RC="));
    EXPECT_TRUE(traced(L"BREAK: Program check interruption"));
}

TEST_F(ShellDebugTest, ThePromptOfTheProgramCheckIsLeftToAnExistingDebugger)
{
    // The debugger reports errors itself (break on error): once a shell has one, a failed
    // statement must not stop the script with the program check's box as well.
    world.Run(L"NEW TABLE t");
    world.env->SetProgramCheck(true);
    prompts.prompt.ForceAnswer(PromptAnswer::Ignore);
    RunMain();
    EXPECT_EQ(prompts.prompt.AskedCount(), 0);
    EXPECT_TRUE(world.env->GetProgramCheck());
}

TEST_F(ShellDebugTest, OpeningNeedsTheWindow)
{
    script.openFails = true;
    EXPECT_FALSE(debug->SetMode(1, L""));
    EXPECT_EQ(debug->GetState(), CShellDebug::STATE_OFF);
    BreakAt(4);
    RunMain();
    EXPECT_TRUE(script.breaks.empty()) << "a closed debugger never holds the script";
}

TEST_F(ShellDebugTest, TraceLinesWaitForTheNextFlushAndKeepTheLimit)
{
    ASSERT_TRUE(debug->SetMode(1, L""));
    debug->SetOutputLineLimit(3);
    // Opening may have shown lines of its own; they are cleared so that the check below sees the
    // five traced here.
    script.shown.clear();
    for (int i = 1; i <= 5; ++i)
        debug->Trace(FormatW(L"line %d", i));
    EXPECT_TRUE(script.shown.empty()) << "without live trace the lines wait";
    EXPECT_EQ(debug->GetPendingTrace().size(), 3u);
    debug->CheckBreakRequest();
    EXPECT_EQ(script.shown, (std::vector<std::wstring> { L"line 3", L"line 4", L"line 5" }));
}

// Assignments of main and of the called SUB both show up, and tracing them does not stop the
// script.
TEST_F(ShellDebugTest, LiveTraceShowsEveryAssignment)
{
    world.Run(L"NEW TABLE t");
    debug->Settings().liveTrace = true;
    ASSERT_TRUE(debug->SetMode(1, L""));
    RunMain();
    for (const wchar_t* line : { L"#a := 1", L"#b := 2", L"#d := 4", L"#y := 2" })
        EXPECT_NE(std::find(script.shown.begin(), script.shown.end(), line), script.shown.end())
            << std::string(line, line + std::wcslen(line));
    EXPECT_TRUE(script.breaks.empty());
}

TEST_F(ShellDebugTest, VariablesOfTheDebuggerObject)
{
    EXPECT_EQ(debug->GetDialogVariable(L"iLnLm"), L"") << "no object yet";
    world.Run(L"NEW INSTANCE iDebugObject DebugUI");
    // The limit is read when the debugger opens, so it has to be set before SetMode.
    world.Run(L"iDebugObject[iLnLm] := 7");
    debug->Settings().breakAtEnd = true;
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_EQ(debug->GetOutputLineLimit(), 7) << "the limit comes from iLnLm";
    // The settings go to the object as "1" and "0" when the debugger opens.
    EXPECT_EQ(world.Var(L"iDebugObject.bEnd"), L"1");
    EXPECT_EQ(world.Var(L"iDebugObject.bErr"), L"0");
    // Closed and opened again so that iLnLm is read anew. "many" is no integer: the limit of 7
    // stays and replaces it in the object.
    ASSERT_TRUE(debug->SetMode(0, L""));
    world.Run(L"iDebugObject[iLnLm] := many");
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_EQ(world.Var(L"iDebugObject.iLnLm"), L"7") << "no integer: the limit is written back";
}

// View 3 holds the global variables, 4 the items, 5 the macros and classes, 6 the breakpoints and
// 7 the sound files. MakeViewRows builds the rows, and FillView writes them to the table named by
// the matching variable of the object and returns their number.
TEST_F(ShellDebugTest, ViewsFillTheTablesOfTheDebuggerObject)
{
    // Each view writes to the table its variable names, so all of them are created and attached
    // before the first view is filled.
    for (const wchar_t* line : { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE vars 2 name value:String",
             L"NEW TABLE objs 4 name watch kind text:String", L"NEW TABLE progs 3 name kind path:String",
             L"NEW TABLE brks 3 line:Integer state path:String", L"iDebugObject[iVar] := vars",
             L"iDebugObject[iObj] := objs", L"iDebugObject[iPrg] := progs", L"iDebugObject[iBrk] := brks",
             L"NEW TABLE t", L"NEW VALUE v" })
        world.Run(line);
    debug->SetWatch(L"t", kWatchFailure | kWatchCommand);

    EXPECT_GT(debug->FillView(3), 0);
    const auto globals = debug->MakeViewRows(3);
    EXPECT_NE(
        std::find_if(globals.begin(), globals.end(), [](const auto& row) { return row[0] == L"@ROOT"; }),
        globals.end());

    const auto items = debug->MakeViewRows(4);
    ASSERT_EQ(items.size(), 2u) << "the debugger's own objects are left out";
    // The second cell shows the watch mask with a dash for a bit that is not set: S stands for the
    // watch on commands and E for the one on failures.
    EXPECT_EQ(items[0],
        (std::vector<std::wstring> { L"t", L"S--E", L"Table", L"type=simple, size=0, visible=all" }));
    EXPECT_EQ(items[1][0], L"v");
    EXPECT_EQ(items[1][1], L"") << "not watched";
    EXPECT_EQ(items[1][2], L"Value");
    EXPECT_EQ(debug->FillView(4), 2);

    const auto programs = debug->MakeViewRows(5);
    const auto program = [&](const wchar_t* name) {
        return *std::find_if(
            programs.begin(), programs.end(), [&](const auto& row) { return row[0] == name; });
    };
    EXPECT_EQ(program(L"DebugUI")[1], L"Class");
    EXPECT_EQ(program(L"SUB")[1], L"Macro");
    EXPECT_EQ(program(L"SUB")[2], path);

    BreakAt(12);
    BreakAt(4);
    CDebugBreakpoints::Instance().Switch(path, 11);
    EXPECT_EQ(debug->FillView(6), 2);
    // Rows are sorted by line: 4 comes before 12 though it was set later.
    EXPECT_EQ(debug->MakeViewRows(6),
        (std::vector<std::vector<std::wstring>> { { L"4", L"ON", path }, { L"12", L"off", path } }));
    EXPECT_STREQ(CShellDebug::GetViewTitle(6), L"Break Points");
    EXPECT_TRUE(debug->MakeViewRows(7).empty()) << "no sound file is open";

    // In the break: the breakpoint of the selected row switches, then the view shows it.
    world.Run(L"iDebugObject[vBrk] := 1");
    ASSERT_TRUE(debug->SetMode(1, L""));
    script.commands = { CShellDebug::CMD_SWITCH_BREAKPOINT, CShellDebug::kFirstViewCommand + 6,
        CShellDebug::CMD_REMOVE_ALL_BREAKPOINTS };
    RunMain();
    // Then the watch S on t stops after each of the three commands on t.
    EXPECT_EQ(script.breaks,
        (std::vector<std::wstring> {
            L"main:4", L"main:4", L"main:4", L"main:4", L"main:8", L"main:9", L"main:10" }));
    EXPECT_EQ(CDebugBreakpoints::Instance().Snapshot().size(), 0u) << "all removed in the break";
    EXPECT_EQ(debug->Settings().view, 6);
}

TEST_F(ShellDebugTest, TheDebuggersOwnMacroRunsUnobserved)
{
    BreakAt(17);
    EditItemAtBreak(4);
    // The text shows the call's surroundings: the selected item t as argument, Debug as #MAC and
    // the debugger's object as #THIS.
    EXPECT_EQ(world.Var(L"@DLGITEM"), L"arg t Debug iDebugObject") << "DlgItem ran with the selected item";
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:4", L"main:4", L"main:4" }))
        << "no break inside the debugger's own macro, and main ran on after its EXIT";
    EXPECT_EQ(world.Var(L"#d"), L"");
    EXPECT_FALSE(debug->RunDialogMacro(L"NoSuchMacro", nullptr));
}

TEST_F(ShellDebugTest, TheCodeTheDebuggersOwnMacroPutsBackIsReplacedByTheNextSuccess)
{
    // The break after "t NOSUCHVERB" failed: DlgItem runs there, succeeds, and RC and EMSG
    // get the failure's code and text back; "t UNLOCK" and "#d := 4" then succeed.
    EditItemAtBreak(9);
    ASSERT_EQ(script.breaks, (std::vector<std::wstring> { L"main:9", L"main:9", L"main:9" }));
    EXPECT_EQ(world.Var(L"@DLGITEM"), L"arg t Debug iDebugObject");
    EXPECT_EQ(world.Var(L"RC"), L"0");
    EXPECT_EQ(world.Var(L"EMSG"), L"");
}

TEST_F(ShellDebugTest, CallStackAndSourceAtTheBreak)
{
    for (const wchar_t* line : { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE stk 1 frame:String",
             L"NEW TABLE src 1 text:String", L"iDebugObject[iStk] := stk", L"iDebugObject[iSrc] := src" })
        world.Run(line);
    BreakAt(12);
    ASSERT_TRUE(debug->SetMode(1, L""));
    RunMain();
    ASSERT_EQ(script.breaks, (std::vector<std::wstring> { L"SUB:12" }));
    // Reads field 0 of an entry. The table stays locked for the length of the lambda, so the text
    // is copied out before others can change it.
    const auto cell = [&](const wchar_t* name, int entry) {
        auto& table = *static_cast<CShellTable*>(
            static_cast<CShellItem*>(world.shell->FindItemObject(name, ITEM_TABLE)));
        CShellTableLock hold(table);
        std::wstring text;
        table.GetText(entry, 0, text);
        return text;
    };
    EXPECT_EQ(cell(L"stk", 0), L"SUB (12)");
    EXPECT_EQ(cell(L"stk", 1), L"main (5)");
    EXPECT_EQ(cell(L"src", 11), L"#x := 1");
    EXPECT_EQ(world.Var(L"iDebugObject.vStk"), L"0");
    auto& src = *static_cast<CShellTable*>(
        static_cast<CShellItem*>(world.shell->FindItemObject(L"src", ITEM_TABLE)));
    CShellTableLock hold(src);
    EXPECT_EQ(src.CountEntries(true), 1) << "the breakpoint's line is tagged";
}

// Tab stops are four columns apart: after one character a tab fills three blanks, after four it
// fills four. A tab inside quotes stays and counts as one column, as replacing it would change the
// script's text.
TEST(ShellDebugSourceTest, TabsExpandOutsideQuotes)
{
    EXPECT_EQ(ExpandSourceTabs(L"a\tb"), L"a   b");
    EXPECT_EQ(ExpandSourceTabs(L"abcd\tb"), L"abcd    b");
    EXPECT_EQ(ExpandSourceTabs(L"'a\tb'\tc"), L"'a\tb'   c") << "five columns, then three blanks";
    EXPECT_EQ(ExpandSourceTabs(L"\t"), L"    ");
}

// The low part is the key code; 0x10000 adds Ctrl and 0x20000 Shift. A key matches with its
// modifiers: F5 gives 70, Shift+F5 nothing, and R needs Ctrl. The digits with Ctrl choose views,
// so 1 gives 50 and 8 gives 57.
TEST(ShellDebugKeyTest, KeysOfTheDebuggerWindow)
{
    struct Case {
        std::uint32_t key;
        int command;
    };
    const Case cases[] = {
        { 0x74, 70 }, // F5
        { 0x10000 | 'R', 70 },
        { 0x77, 72 }, // F8
        { 0x7A, 73 }, // F11
        { 0x10000 | 0x7A, 74 }, // Ctrl+F11
        { 0x10000 | 'O', 74 },
        { 0x10000 | '1', 50 },
        { 0x10000 | '8', 57 },
        { 0x10000 | 'A', 63 },
        { 0x20000 | 0x74, 0 }, // Shift+F5
        { 'R', 0 },
        { 0x10000 | 'B', 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CShellDebug::MapKeyToCommand(c.key), c.command) << std::hex << c.key;
}

TEST_F(ShellDebugTest, SettingsSavedOnCloseAndLoadedOnOpen)
{
    ASSERT_TRUE(debug->SetMode(1, L""));
    debug->Settings().breakOnWarning = true;
    ASSERT_TRUE(debug->SetMode(0, L""));
    // 60 bytes are fifteen words of four: six at the start, eight for the two placements and the
    // closing 0.
    EXPECT_EQ(folder.Read("QOr.DBg").size(), 60u) << "no breakpoints: header and the closing 0";

    ASSERT_TRUE(debug->SetMode(1, L""));
    BreakAt(10);
    ASSERT_TRUE(debug->SetMode(0, L""));
    // One breakpoint adds 8 bytes and its path at two bytes a character.
    EXPECT_EQ(folder.Read("QOr.DBg").size(), 60u + 8u + 2 * path.size());
    // Both the breakpoint and the setting are undone in memory, so finding them again after
    // opening proves that they came from the file.
    CDebugBreakpoints::Instance().RemoveAll();
    debug->Settings().breakOnWarning = false;
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_TRUE(debug->Settings().breakOnWarning);
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 9), kBreakpointActive);

    // A foreign file leaves the settings and the breakpoints as they are, with a log line.
    ASSERT_TRUE(debug->SetMode(0, L""));
    // Written while the debugger is closed, as closing saves the settings over whatever the file
    // holds.
    folder.Write("QOr.DBg", "not a settings file");
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 9), kBreakpointActive);
    EXPECT_TRUE(LogHas(L"not a debugger settings file"));
}

} // namespace
} // namespace qor

namespace qor {
namespace {

TEST_F(ShellDebugTest, TaggedSourceLinesBecomeBreakpointsOnTheWindowsUpdate)
{
    for (const wchar_t* text :
        { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE src", L"iDebugObject[iSrc] := src" })
        world.Run(text);
    BreakAt(2);
    ASSERT_TRUE(debug->SetMode(1, L""));
    SIdNode window;
    // The event's node carries the object that the front end knows as its debugger window. Without
    // it WindowOf answers 0.
    window.data = &g_debugWindowObject;
    // Starts as true, so that false afterwards shows that the call was made and declined.
    bool other = true;
    script.atBreak = [&](CShellDebug& d) {
        if (script.breaks.size() != 1)
            return;
        // The user tags line 6 in the source list (0-based row 5) and untags line 2.
        auto* table = FindItem<CShellTable>(*world.shell, L"src");
        ASSERT_NE(table, nullptr);
        {
            // The lock ends before the event is sent, since handling it means reading the same
            // table.
            const CShellTableLock lock(*table);
            ASSERT_GE(table->CountEntries(false), 10);
            EXPECT_TRUE(table->IsTagged(1)) << "the breakpoint's row is tagged";
            table->SetTag(1, 0);
            table->SetTag(5, 1);
        }
        SIdNode stranger;
        other = d.OnDialogCommand(stranger, UWM_SHELL_UPDATE, 1);
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_UPDATE, 1));
    };
    RunMain();
    EXPECT_FALSE(other) << "another dialog's event is the script's";
    // The breakpoint made during the first break already stops the same run.
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:2", L"main:6" }));
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 1), 0u);
    EXPECT_EQ(CDebugBreakpoints::Instance().Find(path, 5), kBreakpointActive);
}

// The folder current for a test's length, as the folder a program is started in; the one
// before comes back at the end.
class CCurrentFolderGuard {
public:
    // The folder is taken by the member's initializer, so the guard must be created before the
    // test changes folders.
    CCurrentFolderGuard() = default;
    ~CCurrentFolderGuard() { ChangeCurrentFolder(m_before); }
    // A copy would put the folder back a second time, at a moment of its own.
    CCurrentFolderGuard(const CCurrentFolderGuard&) = delete;
    CCurrentFolderGuard& operator=(const CCurrentFolderGuard&) = delete;

private:
    std::wstring m_before = CurrentFolder();
};

// The UTF-16LE bytes of an ASCII text, as the settings file stores a path.
std::string Utf16Bytes(const std::wstring& text)
{
    std::string bytes;
    for (const wchar_t c : text) {
        // The low byte goes first: "A" becomes 0x41 0x00. Two bytes are enough for the ASCII paths
        // used here.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Two sources of one name in two folders, each loaded by that name from its own folder as a
// program started there loads it: a breakpoint set in one through the window is kept by that
// file's full path, also in the settings file, and stops that file only. A settings file that
// kept the name as it was given finds the file the name leads to from the current folder.
TEST_F(ShellDebugTest, BreakpointsNameTheirSourceByItsFullPath)
{
    constexpr const char* kTwin = "[MACRO twin]\n" // 1
                                  "#x := 1\n" // 2
                                  "#y := 2\n" // 3
                                  "#z := 3\n"; // 4
    folder.Write("a/t.qor", kTwin);
    folder.Write("b/t.qor", kTwin);
    // canonical needs an existing file, so it comes after the writes. It resolves links in the
    // scratch folder's path, which gives the one full path to compare with.
    const std::wstring pathA = std::filesystem::canonical(folder / "a/t.qor").wstring();
    const std::wstring pathB = std::filesystem::canonical(folder / "b/t.qor").wstring();
    // Created before the first change of folder, so the old one comes back even when an assertion
    // ends the test early.
    const CCurrentFolderGuard restore;
    // The name is the same for both sources; the folder made current just before decides which
    // file it means. Loading the other one replaces the macro twin.
    const auto loadFrom = [&](const char* sub) {
        ASSERT_TRUE(ChangeCurrentFolder((folder / sub).wstring()));
        ASSERT_TRUE(world.env->LoadSourceFile(L"t.qor", nullptr, false, nullptr)) << sub;
    };
    const auto runTwin = [&] {
        script.breaks.clear();
        world.Run(L"twin");
        return script.breaks;
    };
    // Read from the shared breakpoint list, not from the window, and with lines counted from 1.
    const auto breakpointPaths = [] {
        std::vector<std::wstring> paths;
        for (const SBreakpoint& b : CDebugBreakpoints::Instance().Snapshot())
            paths.push_back(FormatW(L"%s:%d", b.path.c_str(), b.Line() + 1));
        return paths;
    };
    using Lines = std::vector<std::wstring>;

    for (const wchar_t* text :
        { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE src", L"iDebugObject[iSrc] := src" })
        world.Run(text);
    loadFrom("a");
    ASSERT_TRUE(debug->SetMode(1, L"twin"));
    SIdNode window;
    window.data = &g_debugWindowObject;
    script.atBreak = [&](CShellDebug& d) {
        if (script.breaks.size() != 1)
            return;
        // The user tags line 3 of the listed source (row 2).
        auto* table = FindItem<CShellTable>(*world.shell, L"src");
        ASSERT_NE(table, nullptr);
        {
            const CShellTableLock lock(*table);
            ASSERT_EQ(table->CountEntries(false), 4);
            table->SetTag(2, 1);
        }
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_UPDATE, 1));
    };
    EXPECT_EQ(runTwin(), (Lines { L"twin:2", L"twin:3" }));
    // Taken out so that later runs change no tags.
    script.atBreak = nullptr;
    EXPECT_EQ(breakpointPaths(), (Lines { pathA + L":3" })) << "kept by the full path";
    const std::wstring trace = FormatW(L"BREAK: Breakpoint %s (3)", pathA.c_str());
    EXPECT_TRUE(std::find(script.shown.begin(), script.shown.end(), trace) != script.shown.end()) << trace;

    loadFrom("b");
    // The macro has the same name and lines, but its source is the other file.
    EXPECT_EQ(runTwin(), Lines {}) << "the t.qor of b has no breakpoint";
    loadFrom("a");
    EXPECT_EQ(runTwin(), (Lines { L"twin:3" })) << "the t.qor of a keeps its breakpoint";

    ASSERT_TRUE(debug->SetMode(0, L""));
    // Looked for as raw bytes, since the file stores the path as UTF-16LE.
    EXPECT_NE(folder.Read("QOr.DBg").find(Utf16Bytes(pathA)), std::string::npos)
        << "the settings file keeps the full path";

    // A settings file that kept the name as given, read by a program started in b.
    SDebugSettings old;
    old.breakpoints = { { L"t.qor", 2 | kBreakpointActive } };
    // Written after the debugger has closed, as its own save would have replaced it.
    ASSERT_TRUE(SaveDebugSettings(folder.File("QOr.DBg"), old));
    CDebugBreakpoints::Instance().RemoveAll();
    // Makes b the current folder before the debugger opens and turns the bare name into a full
    // path.
    loadFrom("b");
    ASSERT_TRUE(debug->SetMode(1, L""));
    EXPECT_EQ(breakpointPaths(), (Lines { pathB + L":3" })) << "the name taken from b";
    EXPECT_EQ(runTwin(), (Lines { L"twin:3" })) << "the t.qor of b";
    loadFrom("a");
    EXPECT_EQ(runTwin(), Lines {}) << "the t.qor of a";
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// The debugger window's control states by the table of the window's states: 2 shown and
// disabled, 3 enabled, 1 hidden.
TEST(ShellDebugControlsTest, ControlStatesFollowTheStateAndTheView)
{
    // The debugger gets no front end, as MakeControlStates just works the states out and returns
    // them.
    test::SInterpreterWorld world;
    CShellDebug debug(*world.shell, nullptr, L"");
    struct Case {
        int view;
        int state;
        std::vector<std::pair<int, int>> expected; // (control id, state)
    };
    // A case lists some of the controls, and those it leaves out are not compared. The state
    // decides what is enabled: 70 is disabled while the script runs and enabled in the break, 71
    // the other way round. The view decides what is hidden: 7 is shown in view 0 and gives way to
    // 8 in view 4.
    const Case cases[] = {
        { 0, CShellDebug::STATE_RUNNING,
            { { 1, 3 }, { 5, 2 }, { 7, 2 }, { 8, 1 }, { 11, 1 }, { 14, 2 }, { 50, 2 }, { 60, 1 }, { 70, 2 },
                { 71, 3 }, { 78, 2 }, { 80, 1 }, { 94, 1 } } },
        { 0, CShellDebug::STATE_IN_BREAK,
            { { 1, 3 }, { 5, 3 }, { 7, 3 }, { 8, 1 }, { 14, 2 }, { 58, 3 }, { 70, 3 }, { 71, 2 }, { 74, 3 },
                { 85, 1 } } },
        { 4, CShellDebug::STATE_IN_BREAK, { { 7, 1 }, { 8, 3 }, { 9, 1 }, { 80, 3 }, { 85, 3 }, { 90, 1 } } },
        { 7, CShellDebug::STATE_BREAK_NEXT, { { 7, 1 }, { 11, 2 }, { 80, 1 }, { 90, 2 }, { 94, 2 } } },
    };
    for (const Case& c : cases) {
        debug.Settings().view = c.view;
        const std::vector<std::pair<int, int>> states = debug.MakeControlStates(c.state);
        for (const auto& [id, expected] : c.expected) {
            const auto it
                = std::find_if(states.begin(), states.end(), [id](const auto& s) { return s.first == id; });
            ASSERT_NE(it, states.end()) << "control " << id;
            EXPECT_EQ(it->second, expected) << "view " << c.view << " state " << c.state << " control " << id;
        }
    }
    // A closed debugger and one that runs its own macro give no states at all, so the controls are
    // left as they are.
    EXPECT_TRUE(debug.MakeControlStates(CShellDebug::STATE_OFF).empty());
    EXPECT_TRUE(debug.MakeControlStates(CShellDebug::STATE_OWN_MACRO).empty());
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// The row of a table whose field 0 is text; -1 when none is.
int RowOf(CShell& shell, const wchar_t* tableName, const std::wstring& text)
{
    // A missing table and a missing text both give -1, so callers check the result before they use
    // it as a row.
    auto* table = FindItem<CShellTable>(shell, tableName);
    if (!table)
        return -1;
    const CShellTableLock lock(*table);
    for (int row = 0; row < table->CountEntries(false); ++row) {
        std::wstring cell;
        if (table->GetText(row, 0, cell) && cell == text)
            return row;
    }
    return -1;
}

// Copies one field of every row under the lock. A missing table gives an empty list, the same as a
// table without rows.
std::vector<std::wstring> Column(CShell& shell, const wchar_t* tableName, int field)
{
    std::vector<std::wstring> cells;
    auto* table = FindItem<CShellTable>(shell, tableName);
    if (!table)
        return cells;
    const CShellTableLock lock(*table);
    for (int row = 0; row < table->CountEntries(false); ++row) {
        std::wstring cell;
        table->GetText(row, field, cell);
        cells.push_back(cell);
    }
    return cells;
}

// The edit command hands name and value to DlgVariable, which leaves its answer in varCommand and
// the new value "fresh" in varValue. The debugger then stores the value where the chosen view's
// variables live: in the frame, the instance, the shell or the environment.
TEST_F(ShellDebugTest, EditedVariableIsStoredInTheScopeOfTheView)
{
    for (const wchar_t* text : { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE vars 2 name value:String",
             L"iDebugObject[iVar] := vars", L"iDebugObject[note] := old", L"sv := old", L"@G := old" })
        world.Run(text);
    ASSERT_EQ(world.shell->GetShellVariables().Get(L"sv"), L"old");
    CShellInstance* ui = FindItem<CShellInstance>(*world.shell, L"iDebugObject");
    ASSERT_NE(ui, nullptr);
    struct Case {
        int view;
        const wchar_t* answer; // varCommand as DlgVariable leaves it
        const wchar_t* shown; // the name in the view
        const wchar_t* argument; // DlgVariable's ARGV
        std::function<std::wstring(CShellDebug&)> read;
        const wchar_t* expected;
    };
    // These read the owning store directly, by the bare name: the view's prefix (#, & or @) is no
    // part of the stored one.
    const auto local = [](CShellDebug& d) { return d.GetShownFrame()->GetVariables().Get(L"loc"); };
    const auto member = [&](CShellDebug&) { return ui->GetMembers().Get(L"note"); };
    const auto shellVariable = [&](CShellDebug&) { return world.shell->GetShellVariables().Get(L"sv"); };
    const auto global = [&](CShellDebug&) {
        const CriticalSectionLock hold(world.env->GetLock());
        return world.env->GetVariables().Get(L"G");
    };
    // The cancelled edit of sv comes before the accepted one, whose argument still shows "old" and
    // so confirms that nothing was stored. The answer is matched without regard to case.
    const Case cases[] = {
        { 0, L"okay", L"#loc", L"#loc 1", local, L"fresh" },
        { 1, L"Okay", L"&note", L"&note old", member, L"fresh" },
        { 2, L"Cancel", L"sv", L"sv old", shellVariable, L"old" },
        { 2, L"OKAY", L"sv", L"sv old", shellVariable, L"fresh" },
        { 3, L"okay", L"@G", L"@G old", global, L"fresh" },
    };
    BreakAt(38);
    ASSERT_TRUE(debug->SetMode(1, L""));
    for (const Case& c : cases) {
        world.Run(FormatW(L"@ANSWER := %s", c.answer));
        // Reset for each case, so that an argument left from the case before cannot pass.
        world.Run(L"@DLGVAR := none");
        std::wstring stored;
        script.breaks.clear();
        script.atBreak = [&](CShellDebug& d) {
            // The view has to be filled before its row can be found and selected, and the edit
            // command works on the selected row.
            ASSERT_TRUE(d.RunCommand(CShellDebug::kFirstViewCommand + c.view));
            const int row = RowOf(*world.shell, L"vars", c.shown);
            ASSERT_GE(row, 0) << c.view;
            d.SetDialogVariableInt(L"vVar", row);
            EXPECT_TRUE(d.RunCommand(CShellDebug::CMD_EDIT_VARIABLE));
            // Read inside the break, because #loc disappears with its frame when Probe ends.
            stored = c.read(d);
        };
        world.Run(L"iDebugObject Probe");
        EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"DebugUI:38" })) << c.view;
        EXPECT_EQ(world.Var(L"@DLGVAR"), c.argument) << c.view;
        EXPECT_EQ(stored, c.expected)
            << c.view << " " << std::string(c.answer, c.answer + std::wcslen(c.answer));
    }
}

// Unloading, playing and activating need a selected row and report through DebuggerMessage when
// there is none. Loading needs no selection and runs its macro in each case.
TEST_F(ShellDebugTest, SoundFileCommandsWithoutASelectionSaySo)
{
    for (const wchar_t* text : { L"NEW INSTANCE iDebugObject DebugUI",
             L"NEW TABLE snd 6 rate channels access type kind path:String", L"iDebugObject[iSnd] := snd" })
        world.Run(text);
    struct Case {
        const char* what;
        int rows;
        int selection;
    };
    // Rows count from 0, so with one row 0 is the only valid selection; 1 lies just past it.
    const Case cases[]
        = { { "empty view", 0, 0 }, { "selection past the rows", 1, 1 }, { "negative", 1, -1 } };
    for (const Case& c : cases) {
        auto* table = FindItem<CShellTable>(*world.shell, L"snd");
        ASSERT_NE(table, nullptr);
        {
            const CShellTableLock lock(*table);
            // Deletes the first row until none is left, and stops as well if a deletion fails.
            while (table->CountEntries(false) > 0 && table->DeleteEntry(0)) { }
            int entry = 0;
            for (int i = 0; i < c.rows; ++i)
                ASSERT_TRUE(table->AppendEntries(&entry, 1) && table->SetCell(entry, 5, L"/x/a.wav"));
        }
        world.Run(FormatW(L"iDebugObject[vSnd] := %d", c.selection));
        // DebuggerMessage appends its argument and a bar to this variable, so it is reset for each
        // case. The ">" marks where the messages begin.
        world.env->SetVariable(L"MESSAGES", L">");
        world.env->SetVariable(L"LOADED", L"no");
        script.breaks.clear();
        script.commands = { CShellDebug::CMD_UNLOAD_SOUNDFILE, CShellDebug::CMD_PLAY_SOUNDFILE,
            CShellDebug::CMD_ACTIVATE_SOUNDFILE, CShellDebug::CMD_LOAD_SOUNDFILE };
        CDebugBreakpoints::Instance().RemoveAll();
        BreakAt(4);
        ASSERT_TRUE(debug->SetMode(1, L""));
        RunMain();
        EXPECT_EQ(world.Var(L"@MESSAGES"),
            L">No soundfile selected for unloading.|No soundfile selected for playing.|"
            L"No soundfile selected for activating.|")
            << c.what;
        EXPECT_EQ(world.Var(L"@PLAYED"), L"") << c.what;
        EXPECT_EQ(world.Var(L"@ACTIVATED"), L"") << c.what;
        EXPECT_EQ(world.Var(L"@LOADED"), L"yes") << "94 needs no selection";
    }
}

TEST_F(ShellDebugTest, SoundFileCommandsActOnTheSelectedFile)
{
    const std::wstring wav = folder.File("s.wav");
    ASSERT_EQ(world.Run(FormatW(L"LOAD SOUNDFILE /C '%s' 16000 1 FLOAT WAVE", wav.c_str())), L"0");
    for (const wchar_t* text :
        { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE snd 6 rate channels access type kind path:String",
            L"iDebugObject[iSnd] := snd", L"iDebugObject[vSnd] := 0" })
        world.Run(text);
    world.env->SetVariable(L"MESSAGES", L">");
    CSoundFile* file = nullptr;
    {
        const CriticalSectionLock hold(world.env->GetLock());
        const SIdNode* node = world.env->GetCodeList(CODELIST_SOUNDFILES)->GetHead();
        ASSERT_NE(node, nullptr);
        // Kept beyond the lock: the file stays open until the fifth break, and the pointer is not
        // used after that.
        file = static_cast<CSoundFile*>(node->data);
    }
    // A file with a user cannot be unloaded, so the first unload command must fail with a message
    // and leave the file in place.
    file->AddUser(); // a stream reads it
    BreakAt(4);
    ASSERT_TRUE(debug->SetMode(1, L""));
    // The sound-file view; the file in use does not close; play and activate it; once the
    // stream has gone it closes, and then nothing is selected.
    script.commands = { CShellDebug::kFirstViewCommand + 7, CShellDebug::CMD_UNLOAD_SOUNDFILE,
        CShellDebug::CMD_PLAY_SOUNDFILE, CShellDebug::CMD_ACTIVATE_SOUNDFILE,
        CShellDebug::CMD_UNLOAD_SOUNDFILE, CShellDebug::CMD_PLAY_SOUNDFILE };
    script.atBreak = [&](CShellDebug&) {
        // The fifth break comes before the fifth command, the second unload. Giving up the use
        // there lets that command close the file.
        if (script.breaks.size() == 5)
            file->ReleaseUser();
    };
    RunMain();
    EXPECT_EQ(world.Var(L"@PLAYED"), wav);
    EXPECT_EQ(world.Var(L"@ACTIVATED"), wav);
    {
        const CriticalSectionLock hold(world.env->GetLock());
        EXPECT_EQ(world.env->GetCodeList(CODELIST_SOUNDFILES)->GetCount(), 0) << "91 closed the file";
    }
    // One message comes from the unload refused while the file was in use and one from the last
    // play command, which finds the view empty. Play and activate in between said nothing.
    EXPECT_EQ(world.Var(L"@MESSAGES"),
        L">The soundfile could not be unloaded due to its being actively used.|"
        L"No soundfile selected for playing.|");
}

// The debugger reads iLnLm when one of its windows sends an event. A changed limit cuts the trace
// table, goes to the edit controls of both windows and is written to the settings table.
TEST_F(ShellDebugTest, LoweredOutputLimitCutsTheTraceAndIsRecorded)
{
    for (const wchar_t* text : { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE exe",
             L"iDebugObject[iExe] := exe", L"NEW TABLE exeset 2 parameter string:String",
             L"NEW TABLE other 2 parameter string:String", L"iDebugObject[iExeSettings] := exeset" })
        world.Run(text);
    auto* exe = FindItem<CShellTable>(*world.shell, L"exe");
    auto* exeset = FindItem<CShellTable>(*world.shell, L"exeset");
    ASSERT_TRUE(exe && exeset);
    {
        // Only a tagged row records the limit; its key is matched without regard to case.
        const CShellTableLock lock(*exeset);
        int entry = 0;
        ASSERT_TRUE(exeset->AppendEntries(&entry, 2));
        exeset->SetCell(0, 0, L"outputLineLimit");
        exeset->SetCell(0, 1, L"untouched");
        exeset->SetCell(1, 0, L"OUTPUTLINELIMIT");
        exeset->SetCell(1, 1, L"1000");
        exeset->SetTag(1, 1);
    }
    BreakAt(4);
    ASSERT_TRUE(debug->SetMode(1, L""));
    // iLnLm has not been set yet, so opening leaves the default in place.
    ASSERT_EQ(debug->GetOutputLineLimit(), CShellDebug::kDefaultOutputLineLimit);
    SIdNode window;
    window.data = &g_debugWindowObject;
    script.atBreak = [&](CShellDebug& d) {
        if (script.breaks.size() != 1)
            return;
        {
            // Twenty rows replace whatever the trace wrote, so the rows that remain after the cut
            // are known by name.
            const CShellTableLock lock(*exe);
            while (exe->CountEntries(false) > 0 && exe->DeleteEntry(0)) { }
            for (int i = 1; i <= 20; ++i) {
                int entry = 0;
                ASSERT_TRUE(exe->AppendEntries(&entry, 1));
                exe->SetCell(entry, 0, FormatW(L"r%d", i));
            }
        }
        d.SetDialogVariableInt(L"iLnLm", 10);
        // Ctrl+B maps to no command, yet the event counts as handled and makes the debugger read
        // the new limit.
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_KEY, 0x10000 | 'B')) << "Ctrl+B";
        EXPECT_EQ(d.GetOutputLineLimit(), 10);
        // With a limit of 10, the rows r1 to r10 go and r11 to r20 stay.
        std::vector<std::wstring> last10;
        for (int i = 11; i <= 20; ++i)
            last10.push_back(FormatW(L"r%d", i));
        EXPECT_EQ(Column(*world.shell, L"exe", 0), last10) << "the first rows go";

        // Anything but an integer is replaced by the limit, which stays.
        FindItem<CShellInstance>(*world.shell, L"iDebugObject")->GetMembers().Set(L"iLnLm", L"lots");
        // The command number is not one the test expects to act; the event is there to have iLnLm
        // read again.
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_COMMAND, 999));
        EXPECT_EQ(d.GetDialogVariable(L"iLnLm"), L"10");
        EXPECT_EQ(d.GetOutputLineLimit(), 10);

        // Without a recording row a new tagged one is made; a limit below 1 is 1.
        FindItem<CShellInstance>(*world.shell, L"iDebugObject")->GetMembers().Set(L"iExeSettings", L"other");
        d.SetDialogVariableInt(L"iLnLm", 0);
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_COMMAND, 999));
        EXPECT_EQ(d.GetOutputLineLimit(), 1);
    };
    RunMain();
    // The untagged row keeps its text though its key matches. The later limit of 1 is absent here
    // because iExeSettings named the other table by then.
    EXPECT_EQ(Column(*world.shell, L"exeset", 1), (std::vector<std::wstring> { L"untouched", L"10" }));
    EXPECT_EQ(Column(*world.shell, L"other", 0), (std::vector<std::wstring> { L"outputLineLimit" }));
    EXPECT_EQ(Column(*world.shell, L"other", 1), (std::vector<std::wstring> { L"1" }));
    auto* other = FindItem<CShellTable>(*world.shell, L"other");
    {
        const CShellTableLock lock(*other);
        EXPECT_TRUE(other->IsTagged(0));
    }
    // Window, control, command and limit. The event with "lots" adds no line, as the limit did not
    // change.
    const std::vector<std::wstring> edits
        = { L"edit 1 3 1 10", L"edit 2 3 1 10", L"edit 1 3 1 1", L"edit 2 3 1 1" };
    std::vector<std::wstring> asked;
    std::copy_if(script.asked.begin(), script.asked.end(), std::back_inserter(asked),
        [](const std::wstring& a) { return a.starts_with(L"edit"); });
    EXPECT_EQ(asked, edits) << "the trace lists of both windows get each new limit once";
}

// A settings file as the format lays it out: the header with the two placements (debugger
// window, then trace window: left, top, width, height), no breakpoints, the closing 0.
std::string SettingsFile(bool floatingTrace, const std::array<std::int32_t, 8>& placements)
{
    // Six words precede the placements, the fourth of them telling whether the trace window
    // floats. With eight for the placements and the closing 0 they make 60 bytes.
    std::vector<std::uint32_t> words = { 0xDB0101BD, 0, 0, floatingTrace ? 1u : 0u, 0, 0 };
    for (const std::int32_t p : placements)
        words.push_back(static_cast<std::uint32_t>(p));
    words.push_back(0);
    std::string bytes;
    for (const std::uint32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((w >> shift) & 0xFF);
    return bytes;
}

std::array<std::int32_t, 8> PlacementsOf(const std::string& file)
{
    std::array<std::int32_t, 8> placements {};
    // The placements start at byte 24, after six words, and end at 56. A shorter file gives zeros
    // and no read past its end.
    for (std::size_t i = 0; i < placements.size() && file.size() >= 56; ++i) {
        std::uint32_t w = 0;
        // The step through unsigned char matters: 200 is the byte 0xC8, which as a signed char
        // would fill the upper bits of the word with ones.
        for (std::size_t b = 0; b < 4; ++b)
            w |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[24 + 4 * i + b])) << (8 * b);
        placements[i] = static_cast<std::int32_t>(w);
    }
    return placements;
}

// Gives the placement as an array, which can be compared as a whole and is printed by the test
// when it differs.
std::array<std::int32_t, 4> Words(const SDebugPlacement& p)
{
    return { p.left, p.top, p.width, p.height };
}

TEST_F(ShellDebugTest, WindowPlacementsComeFromTheSettingsFileAndGoBackToIt)
{
    struct Case {
        bool floatingTrace;
        std::vector<std::wstring> placing; // what opening asks after restoring the placements
    };
    // A floating trace window is shown and placed, and controls 2 and 3 move to it: hidden (1) in
    // the debugger window, enabled (3) in the trace window. Otherwise the debugger window keeps
    // them and window 2 is hidden and not placed.
    const Case cases[] = {
        { true,
            { L"get 1 10,20,300,400", L"controls 1 2:1 3:1", L"controls 2 2:3 3:3", L"show 2 1",
                L"place 2 50,60,200,100", L"place 1 10,20,300,400" } },
        { false, { L"get 1 10,20,300,400", L"controls 1 2:3 3:3", L"show 2 0", L"place 1 10,20,300,400" } },
    };
    for (const Case& c : cases) {
        // Written anew for each case, because closing the debugger at the end of the one before
        // has replaced it.
        folder.Write("QOr.DBg", SettingsFile(c.floatingTrace, { 10, 20, 300, 400, 50, 60, 200, 100 }));
        // Both windows start elsewhere, so the file's numbers found in them afterwards were put
        // there by opening.
        script.placements[1] = { 1, 1, 100, 100 };
        script.placements[2] = { 2, 2, 100, 100 };
        script.asked.clear();
        ASSERT_TRUE(debug->SetMode(1, L""));
        EXPECT_EQ(Words(script.placements[1]), (std::array<std::int32_t, 4> { 10, 20, 300, 400 }));
        EXPECT_EQ(Words(script.placements[2]), (std::array<std::int32_t, 4> { 50, 60, 200, 100 }));
        // The first two requests restore the placements; the ones compared start after them. The
        // size is checked first because the iterators below reach that far.
        ASSERT_GE(script.asked.size(), 2 + c.placing.size());
        EXPECT_EQ(
            std::vector<std::wstring>(script.asked.begin() + 2, script.asked.begin() + 2 + c.placing.size()),
            c.placing)
            << c.floatingTrace;

        // The user moves both windows; closing saves where they are.
        script.placements[1] = { 15, 25, 310, 410 };
        script.placements[2] = { 55, 65, 210, 110 };
        // Closing asks the windows where they are, so the file gets the moved placements and not
        // those it was loaded with.
        ASSERT_TRUE(debug->SetMode(0, L""));
        const std::string saved = folder.Read("QOr.DBg");
        EXPECT_EQ(saved.size(), 60u);
        EXPECT_EQ(PlacementsOf(saved), (std::array<std::int32_t, 8> { 15, 25, 310, 410, 55, 65, 210, 110 }));
    }
}

// With no file to read, opening asks both windows for their placements first. They stay where they
// are, and closing writes the same numbers.
TEST_F(ShellDebugTest, WithoutASettingsFileThePlacementsComeFromTheWindows)
{
    script.placements[1] = { 5, 6, 700, 500 };
    script.placements[2] = { 7, 8, 300, 200 };
    ASSERT_TRUE(debug->SetMode(1, L""));
    ASSERT_GE(script.asked.size(), 2u);
    EXPECT_EQ(script.asked[0], L"get 1 5,6,700,500");
    EXPECT_EQ(script.asked[1], L"get 2 7,8,300,200");
    EXPECT_EQ(Words(script.placements[1]), (std::array<std::int32_t, 4> { 5, 6, 700, 500 })) << "kept";
    ASSERT_TRUE(debug->SetMode(0, L""));
    EXPECT_EQ(PlacementsOf(folder.Read("QOr.DBg")),
        (std::array<std::int32_t, 8> { 5, 6, 700, 500, 7, 8, 300, 200 }));
}

TEST_F(ShellDebugTest, ABreakpointStopsOncePerArrivalAtItsLine)
{
    // Line 10 is main's last: the macro's closing EXIT shares its line and must not stop again.
    // A COND assignment is several statements on one line.
    folder.Write("cond.qor",
        "[MACRO condmain]\n" // 1
        "#n := 2\n" // 2
        "#m := COND #n > 1 ? 5 : 6\n" // 3
        "#k := 1\n"); // 4
    const std::wstring condPath = folder.File("cond.qor");
    ASSERT_TRUE(world.env->LoadSourceFile(condPath, nullptr, false, nullptr));
    BreakAt(10);
    CDebugBreakpoints::Instance().Set(condPath, 2, kBreakpointActive);
    ASSERT_TRUE(debug->SetMode(1, L""));
    RunMain();
    world.Run(L"condmain");
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"main:10", L"condmain:3" }));
}

// The source view's tables: the listing, the source settings naming the breakpoint and
// line-number tables, the sections and the labels.
class ShellDebugSourceViewTest : public ShellDebugTest {
protected:
    void SetUp() override
    {
        // The base builds the world and the debugger, which the tables below need.
        ShellDebugTest::SetUp();
        for (const wchar_t* text : { L"NEW INSTANCE iDebugObject DebugUI", L"NEW TABLE src 1 text:String",
                 L"NEW TABLE cfg 2 parameter string:String", L"NEW TABLE bps 1 mark:String",
                 L"NEW TABLE nums 1 number:String", L"NEW TABLE secs 1 section:String",
                 L"NEW TABLE labs 1 label:String", L"iDebugObject[iSrc] := src",
                 L"iDebugObject[iSrcSettings] := cfg", L"iDebugObject[iSec] := secs",
                 L"iDebugObject[iLab] := labs", L"iDebugObject[strHelp] := help" })
            world.Run(text);
        // Keys are matched without regard to case.
        const std::pair<const wchar_t*, const wchar_t*> rows[] = { { L"BreakpointTable", L"bps" },
            { L"LINENUMBERTABLE", L"nums" }, { L"showline", L"" }, { L"currentLine", L"" } };
        CShellTable& cfg = Table(L"cfg");
        const CShellTableLock lock(cfg);
        // The order of the rows matters: kShowLineRow and kCurrentLineRow are positions in this
        // table. The last two start empty and untagged, so a tag on them shows that the debugger
        // wrote the row.
        for (const auto& [key, value] : rows) {
            int entry = 0;
            ASSERT_TRUE(cfg.AppendEntries(&entry, 1));
            cfg.SetCell(entry, 0, key);
            cfg.SetCell(entry, 1, value);
        }
    }
    CShellTable& Table(const wchar_t* name)
    {
        auto* table = FindItem<CShellTable>(*world.shell, name);
        EXPECT_NE(table, nullptr) << "no table";
        return *table;
    }
    // Hides the free function of that name and reads field 0, as the tables listed here need no
    // other.
    std::vector<std::wstring> Column(const wchar_t* name)
    {
        CShellTable& table = Table(name);
        const CShellTableLock lock(table);
        std::vector<std::wstring> texts;
        for (int entry = 0; entry < table.CountEntries(false); ++entry) {
            std::wstring text;
            table.GetText(entry, 0, text);
            texts.push_back(text);
        }
        return texts;
    }
    bool Tagged(const wchar_t* name, int entry)
    {
        CShellTable& table = Table(name);
        const CShellTableLock lock(table);
        return table.IsTagged(entry);
    }
    // The "string" field of the settings row (0 breakpointTable, ... 3 currentLine) and its tag.
    std::pair<std::wstring, bool> Setting(int row)
    {
        CShellTable& table = Table(L"cfg");
        const CShellTableLock lock(table);
        std::wstring text;
        table.GetText(row, 1, text);
        return { text, table.IsTagged(row) };
    }
    // Answers -1 when the text is missing. Used to select a section by its name, so that the tests
    // do not depend on the order of the sections.
    int RowOf(const wchar_t* name, std::wstring_view text)
    {
        const std::vector<std::wstring> column = Column(name);
        const auto at
            = std::find_if(column.begin(), column.end(), [&](const std::wstring& t) { return t == text; });
        return at == column.end() ? -1 : static_cast<int>(at - column.begin());
    }
    // The state last given to a control of the debugger window; 0 for none.
    int LastState(int controlId)
    {
        // Searched from the end, because states are recorded in the order they were set and the
        // last one counts.
        for (auto it = script.controlStates.rbegin(); it != script.controlStates.rend(); ++it)
            if (it->first == controlId)
                return it->second;
        return 0;
    }
    // The path is quoted in the command, so it may hold blanks. The result "0" means that the
    // source was loaded.
    void Load(const std::wstring& file) { EXPECT_EQ(world.Run(L"LOAD SOURCECODE '" + file + L"'"), L"0"); }
};

constexpr int kShowLineRow = 2;
constexpr int kCurrentLineRow = 3;

TEST_F(ShellDebugSourceViewTest, TheBreakListsTheSourceWithItsTablesAndLines)
{
    BreakAt(12);
    CDebugBreakpoints::Instance().Set(path, 13, kBreakpointInactive); // "#y := 2"
    ASSERT_TRUE(debug->SetMode(1, L""));
    RunMain();
    ASSERT_EQ(script.breaks, (std::vector<std::wstring> { L"SUB:12" }));

    const std::vector<std::wstring> listing = Column(L"src");
    // Comments and blank lines have rows too, which keeps row and line number in step.
    ASSERT_EQ(listing.size(), 43u) << "one row per line of the source";
    EXPECT_EQ(listing[0], L"[MACRO main]");
    EXPECT_EQ(listing[11], L"#x := 1");
    EXPECT_TRUE(Tagged(L"src", 11)) << "active breakpoint";
    EXPECT_FALSE(Tagged(L"src", 13)) << "inactive breakpoint";
    EXPECT_FALSE(Tagged(L"src", 12));

    // The breakpoint table holds each line's state, the line-number table its 1-based number.
    const std::vector<std::wstring> marks = Column(L"bps");
    ASSERT_EQ(marks.size(), 43u);
    EXPECT_EQ(marks[11], L"196608");
    EXPECT_EQ(marks[13], L"131072");
    EXPECT_EQ(marks[0], L"0");
    EXPECT_EQ(marks[42], L"0");
    const std::vector<std::wstring> numbers = Column(L"nums");
    ASSERT_EQ(numbers.size(), 43u);
    EXPECT_EQ(numbers[0], L"1");
    EXPECT_EQ(numbers[11], L"12");
    EXPECT_EQ(numbers[42], L"43");

    // The editor's rows: the shown line and the current statement's line, 0-based and tagged.
    EXPECT_EQ(Setting(kShowLineRow), (std::pair<std::wstring, bool> { L"11", true }));
    // Both rows agree here because the break has just moved the view to the current statement.
    EXPECT_EQ(Setting(kCurrentLineRow), (std::pair<std::wstring, bool> { L"11", true }));
    EXPECT_FALSE(Setting(0).second) << "only the written rows are tagged";
    ASSERT_FALSE(script.titles.empty());
    EXPECT_EQ(script.titles.back(), FormatW(L"Debug %s  (help)", path.c_str()));
    EXPECT_NE(std::find(script.redrawn.begin(), script.redrawn.end(), 1), script.redrawn.end());

    // The sections of the source, with the break's macro selected.
    const std::vector<std::wstring> sections = Column(L"secs");
    for (const wchar_t* section : { L"Macro main", L"Macro SUB", L"Class DebugUI" })
        EXPECT_GE(RowOf(L"secs", section), 0);
    EXPECT_EQ(sections.size(), 3u);
    // The selection is a row number, compared through the name so that the order of the sections
    // does not matter.
    EXPECT_EQ(world.Var(L"iDebugObject.vSec"), FormatW(L"%d", RowOf(L"secs", L"Macro SUB")));
    EXPECT_TRUE(Column(L"labs").empty()) << "SUB has no labels";
}

// An update of control 13 means that a section was selected, one of control 14 that a label was.
// Either moves the shown line; a new section also refills the labels and sets their selection back
// to 0.
TEST_F(ShellDebugSourceViewTest, SectionsAndLabelsFollowTheWindowsSelection)
{
    BreakAt(12);
    ASSERT_TRUE(debug->SetMode(1, L""));
    SIdNode window;
    window.data = &g_debugWindowObject;
    std::vector<std::wstring> labels;
    std::vector<std::wstring> shown; // showLine after each selection
    std::vector<int> labelStates;
    script.atBreak = [&](CShellDebug& d) {
        // The variable is set first, as the event carries just the control and the debugger reads
        // the selection from vSec.
        d.SetDialogVariableInt(L"vSec", RowOf(L"secs", L"Class DebugUI"));
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_UPDATE, 13));
        shown.push_back(Setting(kShowLineRow).first);
        labels = Column(L"labs");
        labelStates.push_back(LastState(14));
        EXPECT_EQ(world.Var(L"iDebugObject.vLab"), L"0");
        d.SetDialogVariableInt(L"vLab", 4); // public_DlgItem, 0-based line 15
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_UPDATE, 14));
        shown.push_back(Setting(kShowLineRow).first);
        d.SetDialogVariableInt(L"vSec", RowOf(L"secs", L"Macro main"));
        EXPECT_TRUE(d.OnDialogCommand(window, UWM_SHELL_UPDATE, 13));
        shown.push_back(Setting(kShowLineRow).first);
        labelStates.push_back(LastState(14));
    };
    RunMain();
    ASSERT_EQ(script.breaks, (std::vector<std::wstring> { L"SUB:12" }));
    // The class's header is line 15, its member labels follow (sorted, any case).
    const wchar_t* const memberLabels[] = { L"public_DebuggerActivate", L"public_DebuggerLoad",
        L"public_DebuggerMessage", L"public_DebuggerPlay", L"public_DlgItem", L"public_DlgVariable",
        L"public_Probe", L"public_TakeEvent" };
    ASSERT_EQ(labels.size(), std::size(memberLabels));
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_TRUE(EqualNoCase(labels[i], memberLabels[i])) << i;
    EXPECT_EQ(shown, (std::vector<std::wstring> { L"14", L"15", L"0" }));
    // The class has labels, so the list is enabled (3); main has none and it is just shown (2).
    EXPECT_EQ(labelStates, (std::vector<int> { 3, 2 })) << "labels enabled in the break only with rows";
    EXPECT_EQ(Setting(kCurrentLineRow).first, L"11") << "the current line stays";
}

// Line numbers (0-based) are in the comments.
constexpr const char* kToolSource = "[MACRO Tool]\n" // 0
                                    "#a := 1\n" // 1
                                    "// a comment\n" // 2
                                    "AGAIN:\n" // 3
                                    "#b := 'x\ty'\n" // 4
                                    "#c :=\t3\n" // 5
                                    "[CLASS Box]\n" // 6
                                    "public_OPEN:\n" // 7
                                    "EXIT\n" // 8
                                    "protected_SIZE:\n" // 9
                                    "EXIT\n" // 10
                                    "private_HIDE:\n" // 11
                                    "EXIT\n"; // 12

TEST_F(ShellDebugSourceViewTest, LabelsAndMembersOfASourceWithAClassAndAMacro)
{
    folder.Write("tool.qor", kToolSource);
    const std::wstring tool = folder.File("tool.qor");
    Load(tool);
    ASSERT_TRUE(debug->SetMode(1, L""));
    const CCodeItem* box = world.env->FindMacroCode(L"Box");
    ASSERT_NE(box, nullptr);
    debug->ShowCodeItem(box, 6);
    // The first argument tells what changed: 0 fills sections and labels for the given code, 1
    // follows a newly selected section and 2 a newly selected label.
    debug->FillSourceView(0, box);
    ASSERT_NE(debug->GetShownSource(), nullptr);
    EXPECT_EQ(debug->GetShownSource()->GetName(), tool);

    const std::vector<std::wstring> listing = Column(L"src");
    ASSERT_EQ(listing.size(), 13u);
    EXPECT_EQ(listing[4], L"#b := 'x\ty'") << "a tab inside quotes stays";
    EXPECT_EQ(listing[5], L"#c :=   3") << "five columns, then three blanks";

    // Sorted in a copy, as the order of the sections is not what is tested. The labels below are
    // compared in the order the table gives them.
    std::vector<std::wstring> sections = Column(L"secs");
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, (std::vector<std::wstring> { L"Class Box", L"Macro Tool" }));
    EXPECT_EQ(world.Var(L"iDebugObject.vSec"), FormatW(L"%d", RowOf(L"secs", L"Class Box")));
    const std::vector<std::wstring> members = Column(L"labs");
    ASSERT_EQ(members.size(), 3u);
    const wchar_t* const expected[] = { L"private_HIDE", L"protected_SIZE", L"public_OPEN" };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(EqualNoCase(members[i], expected[i])) << i;
    EXPECT_EQ(LastState(14), 2) << "outside the break the labels are only shown";

    // The member protected_SIZE is on line 9; the macro's section starts at line 0 and its
    // label AGAIN is on line 3.
    debug->SetDialogVariableInt(L"vLab", 1);
    debug->FillSourceView(2, nullptr);
    EXPECT_EQ(debug->GetShownLine(), 9);
    debug->SetDialogVariableInt(L"vSec", RowOf(L"secs", L"Macro Tool"));
    debug->FillSourceView(1, nullptr);
    EXPECT_EQ(debug->GetShownLine(), 0);
    ASSERT_EQ(Column(L"labs").size(), 1u);
    EXPECT_TRUE(EqualNoCase(Column(L"labs")[0], L"AGAIN"));
    debug->FillSourceView(2, nullptr);
    EXPECT_EQ(debug->GetShownLine(), 3);
    EXPECT_EQ(Setting(kShowLineRow).first, L"3");
}

TEST_F(ShellDebugSourceViewTest, LoadingASourceAgainMovesItsBreakpointsOffLinesWithoutCode)
{
    folder.Write("tool.qor", kToolSource);
    folder.Write("other.qor", "[MACRO Other]\n// c\n#z := 1\n");
    const std::wstring tool = folder.File("tool.qor");
    Load(tool);
    ASSERT_TRUE(debug->SetMode(1, L""));
    // Lists tool.qor, so that loading it again replaces a source the window is showing.
    debug->ShowCodeItem(world.env->FindMacroCode(L"Tool"), 0);
    CDebugBreakpoints& breakpoints = CDebugBreakpoints::Instance();
    breakpoints.Set(tool, 2, kBreakpointActive); // the comment, then "AGAIN:" alone
    breakpoints.Set(tool, 4, kBreakpointInactive); // a statement
    breakpoints.Set(tool, 7, kBreakpointActive); // "public_OPEN:" alone
    breakpoints.Set(path, 2, kBreakpointActive); // a comment of a source not loaded again

    Load(tool);
    EXPECT_EQ(breakpoints.Find(tool, 2), 0u);
    EXPECT_EQ(breakpoints.Find(tool, 3), 0u) << "past the line that holds only a label";
    EXPECT_EQ(breakpoints.Find(tool, 4), kBreakpointActive) << "the two met and merged";
    EXPECT_EQ(breakpoints.Find(tool, 7), 0u);
    EXPECT_EQ(breakpoints.Find(tool, 8), kBreakpointActive);
    EXPECT_EQ(breakpoints.Find(path, 2), kBreakpointActive) << "only the loaded source's breakpoints move";
    EXPECT_EQ(breakpoints.Snapshot().size(), 3u);
    // The breakpoint table of the listed path reaches the last breakpoint's line.
    EXPECT_EQ(Column(L"bps"),
        (std::vector<std::wstring> { L"", L"", L"", L"", L"196608", L"", L"", L"", L"196608" }));
    EXPECT_EQ(debug->GetShownSource(), nullptr) << "the listed source was replaced";

    const std::wstring other = folder.File("other.qor");
    breakpoints.Set(other, 1, kBreakpointActive);
    Load(other);
    EXPECT_EQ(breakpoints.Find(other, 2), kBreakpointActive);
    // The table still has the nine rows made for tool.qor; the move in other.qor did not add to
    // them.
    EXPECT_EQ(Column(L"bps").size(), 9u) << "another source's marks stay out of the table";
}

// Two files whose names differ only in case are two files: a breakpoint of one is neither
// replaced, found nor moved through the other's path, and stops only its own file.
TEST_F(ShellDebugSourceViewTest, SourcesWhoseNamesDifferOnlyInCaseKeepTheirOwnBreakpoints)
{
    // Needs a file system that tells the two names apart; elsewhere the second write would replace
    // the first file.
    folder.Write("t.qor", "[MACRO small]\n// c\n#x := 1\n#y := 2\n");
    folder.Write("T.qor", "[MACRO large]\n// c\n#x := 1\n#y := 2\n");
    const std::wstring lower = folder.File("t.qor");
    const std::wstring upper = folder.File("T.qor");
    CDebugBreakpoints& breakpoints = CDebugBreakpoints::Instance();
    breakpoints.Set(lower, 3, kBreakpointActive); // "#y := 2" of t.qor
    breakpoints.Set(upper, 3, kBreakpointInactive); // "#y := 2" of T.qor
    breakpoints.Set(upper, 1, kBreakpointActive); // the comment of T.qor
    EXPECT_EQ(breakpoints.Find(lower, 3), kBreakpointActive) << "not replaced through T.qor";
    EXPECT_EQ(breakpoints.Find(lower, 1), 0u) << "not found through T.qor";
    EXPECT_EQ(breakpoints.Snapshot().size(), 3u);

    ASSERT_TRUE(debug->SetMode(1, L""));
    Load(lower);
    EXPECT_EQ(breakpoints.Find(upper, 1), kBreakpointActive) << "loading t.qor moves none of T.qor's";
    world.Run(L"small");
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"small:4" }));

    Load(upper);
    EXPECT_EQ(breakpoints.Find(upper, 2), kBreakpointActive) << "T.qor's own comment breakpoint moved on";
    EXPECT_EQ(breakpoints.Find(lower, 3), kBreakpointActive);
    script.breaks.clear();
    world.Run(L"large");
    EXPECT_EQ(script.breaks, (std::vector<std::wstring> { L"large:3" })) << "its inactive one does not stop";
}

// The debugger holds on to the source it shows, so unloading it must clear that. Later requests to
// show something then change neither the settings row nor the window.
TEST_F(ShellDebugSourceViewTest, UnloadingTheShownSourceLeavesNothingShown)
{
    folder.Write("tool.qor", kToolSource);
    const std::wstring tool = folder.File("tool.qor");
    Load(tool);
    ASSERT_TRUE(debug->SetMode(1, L""));
    debug->ShowCodeItem(world.env->FindMacroCode(L"Tool"), 1);
    ASSERT_NE(debug->GetShownSource(), nullptr);
    EXPECT_EQ(Setting(kShowLineRow).first, L"1");
    EXPECT_EQ(world.Run(L"UNLOAD SOURCECODE '" + tool + L"'"), L"0");
    EXPECT_EQ(debug->GetShownSource(), nullptr);
    // Emptied here, so that a control found in it later would come from the calls below.
    script.redrawn.clear();
    debug->ShowCodeItem(world.env->FindMacroCode(L"Tool"), 3);
    debug->ShowSource(false);
    EXPECT_EQ(Setting(kShowLineRow).first, L"1") << "nothing shown: the row stays";
    EXPECT_TRUE(script.redrawn.empty());
}

TEST_F(ShellDebugSourceViewTest, ShowingTheSelectedBreakpointsSource)
{
    world.Run(L"NEW TABLE brks 3 line:Integer state path:String");
    world.Run(L"iDebugObject[iBrk] := brks");
    BreakAt(4);
    CDebugBreakpoints::Instance().Set(L"/nonexistent/gone.qor", 0, kBreakpointActive);
    ASSERT_TRUE(debug->SetMode(1, L""));
    std::vector<int> lines;
    script.atBreak = [&](CShellDebug& d) {
        d.RunCommand(CShellDebug::kFirstViewCommand + 6);
        // Rows sorted by line: "1" the missing file, "4" this source.
        d.SetDialogVariableInt(L"vBrk", 1);
        d.ShowCodeItem(world.env->FindMacroCode(L"DebugUI"), 16);
        EXPECT_TRUE(d.RunCommand(64));
        lines.push_back(d.GetShownLine());
        // The missing file cannot be shown: the command reports it through DebuggerMessage, and
        // the shown line stays at 3.
        d.SetDialogVariableInt(L"vBrk", 0);
        EXPECT_TRUE(d.RunCommand(64));
        lines.push_back(d.GetShownLine());
    };
    RunMain();
    EXPECT_EQ(lines, (std::vector<int> { 3, 3 }));
    // One message for two uses of the command, the second one.
    EXPECT_EQ(world.Var(L"@MESSAGES"), L"The selected breakpoint resides in a file that cannot be loaded.|");
}

TEST_F(ShellDebugTest, TheScriptsQueuedEventsWaitForTheDialogMacro)
{
    // Events that reached the script while it was held stay queued for it; a dialog macro
    // sees only what arrives while it runs.
    world.Run(L"NEW INSTANCE iDebugObject DebugUI");
    // Both events are queued before TakeEvent runs its MSG LOOP. @TAKEN must stay empty, and the
    // queue must give both back afterwards in the same order.
    world.shell->QueueEventText(L"VALUE v TIMER 1");
    world.shell->QueueEventText(L"VALUE v TIMER 2");
    ASSERT_TRUE(debug->RunDialogMacro(L"TakeEvent", nullptr));
    EXPECT_EQ(world.Var(L"@TAKEN"), L"");
    EXPECT_EQ(world.shell->TakeQueuedEventTexts(),
        (std::vector<std::wstring> { L"VALUE v TIMER 1", L"VALUE v TIMER 2" }));
}

} // namespace
} // namespace qor
