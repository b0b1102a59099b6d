// MSG: the wait for event texts, the main window's control messages and report, the menu and
// log-file requests, EXIT and RUN for other shells, the desktop report, beeps, the debugger
// switches and the event queue as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/shell/MacroFrame.h"
#include "platform/WideFormat.h"
#include "tests/support/ShellFixture.h"

namespace qor {
namespace {

using Lines = std::vector<std::wstring>;

class CmdMsgTest : public test::CommandTest {
protected:
    int Msg(const std::wstring& line, CShell* target = nullptr) { return Command(L"MSG", line, target); }

    std::vector<test::SPosted> Controls() { return window.Posted(UWM_MAIN_WINDOW_CONTROL); }

    void TearDown() override
    {
        CDesktopServices::Install(nullptr);
        test::CommandTest::TearDown();
    }
};

TEST_F(CmdMsgTest, LoopWaitsForTheNextEventText)
{
    int state = -1;
    OnShell([&](CShell& s) {
        test::SCommandLine line = test::ParseCommandLine(L"LOOP");
        SCommandCall call { line.words, line.options, 0, result };
        EXPECT_EQ(CmdMsg(s, call), 0);
        state = s.GetState();
    });
    EXPECT_EQ(state, SHELL_MSG_WAIT);
    // The waiting shell takes the event into #MSG and runs again.
    EXPECT_NE(shell->PostShellMessage(0, UWM_SHELL_TIMER, 7), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"MAIN MAIN TIMER 7");
    EXPECT_EQ(shell->GetState(), SHELL_RUNNING);
}

TEST_F(CmdMsgTest, LoopWithNOnlyPolls)
{
    int state = -1;
    OnShell([&](CShell& s) {
        s.SetVariable(L"#MSG", L"old");
        test::SCommandLine line = test::ParseCommandLine(L"LOOP /N");
        SCommandCall call { line.words, line.options, 0, result };
        EXPECT_EQ(CmdMsg(s, call), 0);
        state = s.GetState();
    });
    EXPECT_EQ(state, SHELL_MSG_POLL);
    // Nothing was queued: the poll hands out the empty text.
    EXPECT_EQ(Variable(L"#MSG"), L"");
    EXPECT_EQ(shell->GetState(), SHELL_RUNNING);
    EXPECT_EQ(Msg(L"LOOP /A"), 426);
}

TEST_F(CmdMsgTest, MainReportsTheWindowAndLeavesItsStates)
{
    window.SetState({ 2, 1, 10, 20, 300, 200, L"QOR main" });
    EXPECT_EQ(Msg(L"MAIN *"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"VISIBLE RESTORED 10 20 300 200 QOR main");
    // Without the state word MAIN reads nothing past its words and only reports.
    EXPECT_EQ(Msg(L"MAIN"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"VISIBLE RESTORED 10 20 300 200 QOR main");
    EXPECT_TRUE(Controls().empty());
    EXPECT_EQ(window.PlacementCount(), 0);
}

TEST_F(CmdMsgTest, MainPostsThePackedStates)
{
    struct SCase {
        const wchar_t* line;
        LPARAM packed;
    };
    const SCase cases[] = {
        { L"MAIN vis max", (2 + 1) | ((2 + 1) << 4) },
        { L"MAIN * MIN", 0 | ((0 + 1) << 4) },
        { L"MAIN hidden", 1 + 1 },
        { L"MAIN E nonsense", 3 + 1 }, // an unknown show state leaves it
        { L"MAIN N S", (0 + 1) | ((3 + 1) << 4) },
    };
    for (const SCase& c : cases) {
        window.Clear();
        EXPECT_EQ(Msg(c.line), 0) << std::wstring(c.line);
        const auto posted = Controls();
        ASSERT_EQ(posted.size(), 1u) << std::wstring(c.line);
        EXPECT_EQ(posted[0].wParam, MAINWINDOW_SHOW);
        EXPECT_EQ(posted[0].lParam, c.packed) << std::wstring(c.line);
    }
    window.Clear();
    EXPECT_EQ(Msg(L"MAIN bogus"), 65);
    EXPECT_EQ(Msg(L"MAIN * /A"), 426);
    EXPECT_TRUE(Controls().empty());
}

TEST_F(CmdMsgTest, MainSetsPlacementAndTitle)
{
    window.SetState({ 3, 2, 10, 20, 300, 200, L"old" });
    // x and y replace; a width below 1 and a height that is no integer leave theirs.
    EXPECT_EQ(Msg(L"MAIN * * 5 6 0 x 'New title'"), 0);
    EXPECT_EQ(window.PlacementCount(), 1);
    EXPECT_EQ(Variable(L"#MSG"), L"ENABLED MAXIMIZED 5 6 300 200 New title");
    EXPECT_EQ(Msg(L"MAIN * * * * 640 480"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"ENABLED MAXIMIZED 5 6 640 480 New title");
    EXPECT_TRUE(Controls().empty());
}

TEST_F(CmdMsgTest, MainWithoutAWindowReportsNoWindow)
{
    env->SetMainWindow(nullptr);
    EXPECT_EQ(Msg(L"MAIN visible"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"NOWINDOW NOWINDOW -1 -1 -1 -1 ");
    env->SetMainWindow(&window);
}

TEST_F(CmdMsgTest, MenuAddsPopupsFromWordsOrATable)
{
    EXPECT_EQ(Msg(L"MENU /A File Open * Quit"), 0);
    AddPlainTable(L"items", { L"Cut", L"Copy" });
    EXPECT_EQ(Msg(L"MENU /A /T Edit items"), 0);
    const auto posted = Controls();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, MAINWINDOW_ADD_POPUP);
    EXPECT_EQ(posted[0].list, (Lines { L"File", L"Open", L"*", L"Quit" }));
    EXPECT_EQ(posted[1].wParam, MAINWINDOW_ADD_POPUP);
    EXPECT_EQ(posted[1].list, (Lines { L"Edit", L"Cut", L"Copy" }));
}

TEST_F(CmdMsgTest, MenuBuildsAndClears)
{
    EXPECT_EQ(Msg(L"MENU /S"), 0);
    EXPECT_EQ(Msg(L"MENU /d"), 0);
    EXPECT_EQ(Msg(L"MENU /D /S"), 0); // the option given first decides
    const auto posted = Controls();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].wParam, MAINWINDOW_BUILD_MENU);
    EXPECT_EQ(posted[1].wParam, MAINWINDOW_CLEAR_MENU);
    EXPECT_EQ(posted[2].wParam, MAINWINDOW_CLEAR_MENU);
}

TEST_F(CmdMsgTest, MenuFailures)
{
    const struct {
        const wchar_t* line;
        int code;
    } cases[] = {
        { L"MENU File Open", 6 }, // none of A, S, D
        { L"MENU /A File", 2 }, // title without items
        { L"MENU /A /T File missing", 66 },
        { L"MENU /S /T", 426 },
        { L"MENU /A /S File Open", 426 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Msg(c.line), c.code) << std::wstring(c.line);
    EXPECT_TRUE(Controls().empty());
}

TEST_F(CmdMsgTest, LogFileAndNoMain)
{
    // A and T are accepted and change nothing; other letters are refused before any post.
    EXPECT_EQ(Msg(L"LOGFILE /A run.log"), 0);
    EXPECT_EQ(Msg(L"LOGFILE /T /A other.log"), 0);
    EXPECT_EQ(Msg(L"LOGFILE /X run.log"), 426);
    EXPECT_EQ(Msg(L"LOGFILE *"), 0);
    EXPECT_EQ(Msg(L"LOGFILE"), 0);
    EXPECT_EQ(Msg(L"NOMAIN"), 0);
    EXPECT_EQ(Msg(L"NOMAIN /S"), 426);
    const auto posted = Controls();
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0].wParam, MAINWINDOW_LOG_FILE);
    EXPECT_EQ(posted[0].text, std::optional<std::wstring>(L"run.log"));
    EXPECT_EQ(posted[1].text, std::optional<std::wstring>(L"other.log"));
    EXPECT_EQ(posted[2].wParam, MAINWINDOW_LOG_FILE);
    EXPECT_FALSE(posted[2].text.has_value());
    EXPECT_FALSE(posted[3].text.has_value());
    EXPECT_EQ(posted[4].wParam, MAINWINDOW_HIDE);
}

TEST_F(CmdMsgTest, RunPostsTheCommandToEveryOtherShell)
{
    CShell* first = env->CreateShell(nullptr, nullptr);
    CShell* second = env->CreateShell(nullptr, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Msg(L"RUN * WRITELOG 'a b' c"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"2");
    // Each receiver has run the text once it runs the next procedure.
    OnShell(*first, [](CShell&) {});
    OnShell(*second, [](CShell&) {});
    const std::wstring text = std::wstring(L"WRITELOG") + kMarkQuote + L"a b" + kMarkQuote + L"c";
    EXPECT_EQ(interpreter.UnknownTexts(), (Lines { text, text }));
}

TEST_F(CmdMsgTest, ExitEndsTheNamedShell)
{
    CShell* other = env->CreateShell(nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Msg(L"EXIT " + other->GetName()), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"1");
    EXPECT_TRUE(other->WaitForEnd(30000));
    EXPECT_EQ(shell->GetState(), SHELL_RUNNING);
}

TEST_F(CmdMsgTest, ExitAndRunFailures)
{
    EXPECT_EQ(Msg(L"EXIT XDEADBEEF"), 15);
    EXPECT_EQ(Variable(L"#MSG"), L"0");
    EXPECT_EQ(Msg(L"RUN XDEADBEEF cmd"), 15);
    EXPECT_EQ(Msg(L"EXIT"), 2);
    EXPECT_EQ(Msg(L"RUN ="), 2);
    EXPECT_EQ(Msg(L"EXIT = /N"), 426);
    EXPECT_EQ(shell->GetState(), SHELL_RUNNING);
}

TEST_F(CmdMsgTest, DesktopReportsTheMonitors)
{
    test::CRecordingDesktop desktop;
    CDesktopServices::Install(&desktop);
    desktop.monitors = { { 0, 0, 1920, 1080 }, { 1920, 0, 3200, 1024 }, { 0, 1080, 1920, 2160 } };
    desktop.screen = { 0, 0, 3200, 2160 };
    EXPECT_EQ(Msg(L"DESKTOP"), 0);
    // Width: the monitors at top 0 (1920 + 1280); height: those at left 0 (1080 + 1080).
    EXPECT_EQ(Variable(L"#MSG"), L"3200 2160 0 0 3 0 0 1920 1080 1920 0 3200 1024 0 1080 1920 2160");

    // A monitor attached after counting is left out.
    desktop.countOverride = 1;
    EXPECT_EQ(Msg(L"DESKTOP"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"1920 1080 0 0 1 0 0 1920 1080");

    // Without the rectangles, the virtual screen.
    desktop.countOverride.reset();
    desktop.failEnumeration = true;
    desktop.screen = { -1280, 0, 3200, 1080 };
    EXPECT_EQ(Msg(L"DESKTOP"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"3200 1080 -1280 0 3");
}

TEST_F(CmdMsgTest, DesktopWithoutAScreen)
{
    EXPECT_EQ(Msg(L"DESKTOP"), 0);
    EXPECT_EQ(Variable(L"#MSG"), L"0 0 0 0 0");
    // Without a GUI no beep is accepted, and none is reported as made.
    EXPECT_EQ(Msg(L"BEEP"), 9);
    EXPECT_EQ(Msg(L"BEEP /E"), 9);
    EXPECT_EQ(Msg(L"BEEP 440 200"), 9);
    EXPECT_EQ(Msg(L"BEEP 10 200"), 0); // no tone asked for
}

TEST_F(CmdMsgTest, BeepsThePlatformRefusesFail)
{
    test::CRecordingDesktop desktop;
    desktop.accepted = false;
    CDesktopServices::Install(&desktop);
    EXPECT_EQ(Msg(L"BEEP"), 9);
    EXPECT_EQ(Msg(L"BEEP /H"), 9);
    EXPECT_EQ(Msg(L"BEEP 440 200"), 9);
    EXPECT_EQ(desktop.calls, (Lines { L"MessageBeep 4294967295", L"MessageBeep 16", L"Beep 440 200" }));
}

TEST_F(CmdMsgTest, BeepForms)
{
    test::CRecordingDesktop desktop;
    CDesktopServices::Install(&desktop);
    EXPECT_EQ(Msg(L"BEEP"), 0);
    EXPECT_EQ(Msg(L"BEEP 440"), 0); // two arguments: the simple beep
    EXPECT_EQ(Msg(L"BEEP 440 200"), 0);
    EXPECT_EQ(Msg(L"BEEP x y"), 0); // defaults 1000 Hz, 500 ms
    EXPECT_EQ(Msg(L"BEEP /E"), 0);
    EXPECT_EQ(Msg(L"BEEP /Q /A"), 0); // the first such option decides
    EXPECT_EQ(Msg(L"BEEP 440 -5"), 0); // no tone for a negative duration
    EXPECT_EQ(Msg(L"BEEP 10 200"), 0); // nor below what a speaker sounds
    EXPECT_EQ(Msg(L"BEEP /a"), 426); // upper case only
    EXPECT_EQ(desktop.calls,
        (Lines { L"MessageBeep 4294967295", L"MessageBeep 4294967295", L"Beep 440 200", L"Beep 1000 500",
            L"MessageBeep 48", L"MessageBeep 32" }));
}

TEST_F(CmdMsgTest, DebugRtErrorSetsTheProgramCheckSwitch)
{
    EXPECT_EQ(Msg(L"DEBUG RTERROR on"), 0);
    EXPECT_TRUE(env->GetProgramCheck());
    EXPECT_EQ(Msg(L"DEBUG rterror 0"), 0);
    EXPECT_FALSE(env->GetProgramCheck());
    EXPECT_EQ(Msg(L"DEBUG RTERROR O"), 0); // "O" is On
    EXPECT_TRUE(env->GetProgramCheck());
    EXPECT_EQ(Msg(L"DEBUG RTERROR maybe"), 66);
    EXPECT_EQ(Msg(L"DEBUG RTERROR 2"), 66);
    EXPECT_TRUE(env->GetProgramCheck());
    EXPECT_EQ(Msg(L"DEBUG RTERROR"), 2);
    EXPECT_EQ(Msg(L"DEBUG RTERROR off /S"), 426);
    EXPECT_EQ(Msg(L"DEBUG"), 2);
}

TEST_F(CmdMsgTest, DebugInitSendsTheTraceMessage)
{
    CShell* other = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    ASSERT_NE(other, nullptr);
    other->ResumeThread();
    // The other shell waits in MSG LOOP, where the trace message becomes its event.
    ASSERT_EQ(Call(CmdMsg, L"LOOP", 0, other), 0);
    EXPECT_EQ(Msg(L"DEBUG INIT XDEADBEEF"), 66);
    EXPECT_EQ(Msg(L"DEBUG INIT /N"), 426);
    EXPECT_EQ(Msg(L"DEBUG INIT " + other->GetName() + L" /S"), 0);
    EXPECT_EQ(Variable(L"#MSG", other), L"SHELL " + shell->GetName() + L" DEBUG");
    const auto entries = interpreter.DebugEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].breakFlag);
    EXPECT_EQ(entries[0].message,
        L"Trace-Message \"SHELL " + shell->GetName() + L" DEBUG\" received -> enter debug mode");
}

TEST_F(CmdMsgTest, DebugNoForbidsDebugging)
{
    EXPECT_EQ(Msg(L"DEBUG bogus"), 65);
    // A shell whose debugger has not started ignores ON, OFF and STEP and starts none.
    EXPECT_EQ(Msg(L"DEBUG ON main"), 0);
    EXPECT_EQ(Msg(L"DEBUG OFF"), 0);
    EXPECT_EQ(Msg(L"DEBUG STEP text"), 0);
    EXPECT_EQ(shell->GetDebugger(), nullptr);
    EXPECT_EQ(Msg(L"DEBUG ON /S"), 426);
    EXPECT_TRUE(shell->IsDebuggingEnabled());
    EXPECT_EQ(Msg(L"DEBUG NO"), 0);
    EXPECT_FALSE(shell->IsDebuggingEnabled());
    // From now on every word only ends debug mode.
    EXPECT_EQ(Msg(L"DEBUG ON"), 0);
    EXPECT_EQ(Msg(L"DEBUG bogus"), 0);
    EXPECT_EQ(Msg(L"DEBUG STEP /S"), 426);
    EXPECT_FALSE(shell->IsDebuggingEnabled());
}

TEST_F(CmdMsgTest, QueueCopiesTheEventTextsAndEmptiesTheQueue)
{
    CShellTable* table = AddPlainTable(L"events", { L"first" });
    int state = -1;
    int left = -1;
    OnShell([&](CShell& s) {
        s.SetVariable(L"#MSG", L"kept");
        s.QueueEventText(L"MAIN MAIN TIMER 1");
        s.QueueEventText(L"SHELL X00000001 RUN go");
        test::SCommandLine line = test::ParseCommandLine(L"QUEUE events /x");
        SCommandCall call { line.words, line.options, 10, result };
        EXPECT_EQ(CmdMsg(s, call), 0);
        state = s.GetState();
        left = s.GetQueuedEventCount();
    });
    EXPECT_EQ(state, SHELL_RUNNING);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(Variable(L"#MSG"), L"kept");
    EXPECT_EQ(TableTexts(*table), (Lines { L"first", L"MAIN MAIN TIMER 1", L"SHELL X00000001 RUN go" }));
}

TEST_F(CmdMsgTest, QueueWithoutATableStillEmptiesTheQueue)
{
    int left = -1;
    OnShell([&](CShell& s) {
        s.QueueEventText(L"MAIN MAIN TIMER 1");
        test::SCommandLine line = test::ParseCommandLine(L"QUEUE nosuchtable");
        SCommandCall call { line.words, line.options, 10, result };
        EXPECT_EQ(CmdMsg(s, call), 0);
        left = s.GetQueuedEventCount();
    });
    EXPECT_EQ(left, 0);
}

} // namespace
} // namespace qor
