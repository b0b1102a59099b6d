// The headless shell of the tests: a shell environment without the application, its main
// window a recorder, its interpreter either C++ procedures run in place of RUN texts or the
// real statement interpreter, and the calls the tests make of it (statements, command lines,
// handlers, variables, items, loaded sources). The bodies are in ShellFixture.cpp, compiled
// once into the test-support library qor_test_shell.
//
// CShellFixture is the one environment; the names below it only choose how it starts:
//   SShellWorld         the environment alone (procedure interpreter, no shell);
//   SInterpreterWorld   the real commands and statement interpreter, and a shell whose bottom
//                       frame is never resumed, so that the test thread uses it directly;
//   SCommandShell       the same, with s naming the shell;
//   CTextCommandFixture a shell on its own thread (procedure interpreter) that handlers run on;
//   CommandTest         the same as a GoogleTest fixture;
//   threaded            the real commands and statement interpreter and a shell on its own
//                       thread, whose bottom frame stays between the texts it is handed (the
//                       GUI world of tests/zelgraph/DisplayWorld.h starts it so).
// The parts of other layers stay out of it: the evaluator's in EvalFixture.h, the Qt
// application's in AppFixture.h, scratch folders in ScratchFolder.h (included here).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shell/CommandRegistry.h"
#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "base/text/MsgString.h"
#include "base/text/TextUtils.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/CommandTable.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/ShellInterpreter.h"
#include "interp/shell/StatementInterpreter.h"
#include "platform/DesktopServices.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/MacroStatement.h"
#include "runtime/macro/SourceLoader.h"
#include "tests/support/ScratchFolder.h"

namespace qor::test {

// A guard against hanging tests only; nothing is asserted about how long anything takes.
inline constexpr auto kHangGuard = std::chrono::seconds(30);

// Runs fn on a thread and reports whether it finished within kHangGuard; a thread that hangs
// is left behind with what it uses, so that the test fails instead of hanging.
bool FinishesOnThread(std::function<void()> fn);

// --- Recorders ----------------------------------------------------------------------------

// One message the main window received.
struct SPosted {
    std::uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::optional<std::wstring> text; // a text payload
    std::optional<std::vector<std::wstring>> list; // a list payload
};

// A headless main window: records every posted message (log lines, clears and closes counted
// as well) and plays a window with states, placement and title.
class CRecordingMainWindow : public CMainWindow {
public:
    bool PostMessage(Message&& msg) override;
    SMainWindowState GetWindowState() override;
    void SetPlacement(int x, int y, int width, int height) override;
    void SetTitle(const std::wstring& title) override;

    void SetState(const SMainWindowState& state);
    int PlacementCount() const;
    // The texts of the log lines, in posting order.
    std::vector<std::wstring> Lines() const;
    int CloseCount() const;
    int ClearCount() const;
    bool WaitForCloses(int count);
    bool WaitForLines(std::size_t count);
    // The messages of one number, in posting order.
    std::vector<SPosted> Posted(std::uint32_t message) const;
    // The log: each line as posted, a clear as "<clear>".
    std::vector<std::wstring> Log() const;
    // Forgets the messages and log lines posted so far (the counts stay).
    void Clear();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SPosted> m_posted;
    std::vector<std::wstring> m_lines;
    int m_closes = 0;
    int m_clears = 0;
    SMainWindowState m_state;
    int m_placements = 0;
};

// A log poster (as the source loader and preprocessor take one) whose lines are recorded.
class CLogRecorder final : public CRecordingMainWindow {
public:
    CLogRecorder() { log.SetTarget(this); }

    CMsgString log;
};

// A desktop that reports given monitors and records beeps.
class CRecordingDesktop final : public CDesktopServices {
public:
    int GetMonitorCount() override { return countOverride.value_or(static_cast<int>(monitors.size())); }
    SVirtualScreen GetVirtualScreen() override { return screen; }
    bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit) override;
    bool MessageBeep(unsigned type) override;
    bool Beep(int frequency, int durationMs) override;

    std::vector<SMonitorRect> monitors;
    SVirtualScreen screen;
    std::optional<int> countOverride;
    bool failEnumeration = false;
    bool accepted = true;
    std::vector<std::wstring> calls;
};

// Answers every box the code under test shows, and counts them.
class CPromptGuard {
public:
    CPromptGuard() { m_previous = UserPrompt::Install(&prompt); }
    ~CPromptGuard() { UserPrompt::Install(m_previous); }
    CPromptGuard(const CPromptGuard&) = delete;
    CPromptGuard& operator=(const CPromptGuard&) = delete;

    HeadlessPrompt prompt;

private:
    UserPrompt* m_previous = nullptr;
};

// A payload that counts how many of its kind have been destroyed.
struct SCountedPayload {
    explicit SCountedPayload(std::atomic<int>* counter)
        : m_counter(counter)
    {
    }
    SCountedPayload(SCountedPayload&& other) noexcept
        : m_counter(std::exchange(other.m_counter, nullptr))
    {
    }
    SCountedPayload(const SCountedPayload&) = delete;
    ~SCountedPayload()
    {
        if (m_counter)
            ++*m_counter;
    }

private:
    std::atomic<int>* m_counter;
};

// --- Interpreters and commands ------------------------------------------------------------

// Runs the procedure registered under a RUN text on the shell's thread; records the calls of
// EnterDebugMode. Frames are left alone: RunUntilReturn only reports the state. With a
// statement interpreter behind it, other RUN texts, the frames above the bottom frame and
// debug mode (the script's DEBUG macro and the debugger) go through that one.
class CProcedureInterpreter final : public CShellInterpreter {
public:
    using Procedure = std::function<void(CShell&)>;

    void Define(const std::wstring& text, Procedure procedure);
    void SetStatements(CShellInterpreter* statements) { m_statements = statements; }

    bool RunUntilReturn(CShell& shell) override
    {
        if (m_statements && shell.GetFrameCount() > 1)
            return m_statements->RunUntilReturn(shell);
        return shell.GetState() == SHELL_RUNNING;
    }

    void ExecuteRunText(CShell& shell, const std::wstring& text) override;

    bool EnterDebugMode(CShell&, bool breakFlag, const std::wstring* message, int code) override;

    struct DebugEntry {
        bool breakFlag;
        std::wstring message;
        int code;
    };
    std::vector<DebugEntry> DebugEntries();
    std::vector<std::wstring> UnknownTexts();

    // Runs fn on the shell's thread (as a RUN text of an idle shell) and waits for it.
    bool RunOnShell(CShell& shell, const Procedure& fn);

private:
    std::mutex m_lock;
    std::map<std::wstring, Procedure> m_procedures;
    std::vector<DebugEntry> m_debugEntries;
    std::vector<std::wstring> m_unknown;
    std::atomic<int> m_next { 0 };
    CShellInterpreter* m_statements = nullptr;
};

// Installs the real command table, and its descriptors in the process-wide registry.
// Another test of this program may have put stand-in descriptors there; they are replaced.
void InstallRealCommands();

// The row of a command word in the real table; null when there is none.
const tCOMMAND_EX* FindCommandRow(std::wstring_view name);

// Lines of a source text, as a table item's entries hold them.
std::vector<std::wstring> SourceLines(std::wstring_view text);

// The words and parsed options of a command line after the command word, as the interpreter
// hands them to a handler. Simple marking quotes with apostrophes only.
struct SCommandLine {
    std::vector<tARGV_EX> words;
    std::vector<tARGV_EX> options;
};

SCommandLine ParseCommandLine(std::wstring text, bool parseOptions = true, bool simpleQuotes = false);

// What a command handler gave: its code and result text.
struct SCommandOutcome {
    std::wstring result;
    int code = -1;
};

// One table row: a command line (apostrophes quote, a backquote makes the next character
// literal) and what the handler must give.
struct STextCase {
    const wchar_t* line;
    std::wstring result;
    int code;
};

// The text with every apostrophe replaced by the quote mark (character 1).
std::wstring QuoteMarks(std::wstring text);

std::ostream& operator<<(std::ostream& out, const STextCase& row);

// --- The environment ----------------------------------------------------------------------

enum class EShellStart {
    none, // the environment alone; the procedure interpreter
    worker, // a shell on its own thread; the procedure interpreter runs what the test hands it
    owned, // the real commands and statement interpreter; a shell whose bottom frame is never
           // resumed, so that its statements and handlers run on the test thread
    threaded, // the real commands and statement interpreter; a shell on its own thread that runs
              // the statements and handlers the test hands it (Run, OnShell) on its bottom frame
};

class CShellFixture {
public:
    // With source (owned only), the macros and classes of the text are loaded first.
    explicit CShellFixture(EShellStart start, std::wstring_view source = {});
    virtual ~CShellFixture() { env.reset(); }
    CShellFixture(const CShellFixture&) = delete;
    CShellFixture& operator=(const CShellFixture&) = delete;

    CShell& Shell() { return *shell; }

    // Runs fn with the target shell (default: the fixture's) on the thread that owns it, and
    // waits for it.
    void OnShell(CShell& target, const CProcedureInterpreter::Procedure& fn);
    void OnShell(const CProcedureInterpreter::Procedure& fn) { OnShell(*shell, fn); }

    // --- Handlers and command lines -------------------------------------------------------

    // Calls handler with the words and options of a command line, as the interpreter calls a
    // built-in command; the result text starts as initial.
    SCommandOutcome Invoke(ShellCommandHandler handler, int variant, SCommandLine parsed,
        CShell* target = nullptr, const std::wstring& initial = {});

    // Calls handler with the words of line (quotes and brackets marked, options taken out when
    // parseOptions is set); the result text starts empty.
    SCommandOutcome Call(
        ShellCommandHandler handler, int variant, const std::wstring& line, bool parseOptions = true);

    // Calls handler with the words and options of line on the target shell (default: the
    // fixture's), the result text left in result (which starts as "keep"); returns the code.
    int Call(
        ShellCommandHandler handler, const std::wstring& line, int variant = 0, CShell* target = nullptr);

    // A command of the table, its sub-keyword chosen by the first word as the interpreter
    // chooses it; result as Call.
    int Command(const std::wstring& name, const std::wstring& line, CShell* target = nullptr);

    // Runs line ("NEW TABLE t /u") through the row of its command word and the built-in
    // dispatch (options, minimum words, sub-keyword, default result), so that the full code,
    // warning bit included, and the result text can be checked.
    SCommandOutcome Command(const std::wstring& line);

    // Runs a text command line ("SUBSTR abcdef 1 3", apostrophes quoting) through its row's
    // handler, variant and option parsing; the result text starts empty.
    SCommandOutcome Call(const std::wstring& line);

    void ExpectCase(const STextCase& row);

    void ExpectCases(std::initializer_list<STextCase> rows);

    // The current frame's arguments := the words of a command line.
    void SetArguments(const std::wstring& line);

    std::vector<std::wstring> ArgumentTexts();

    CMacroFrame& Frame() { return *shell->GetCurrentFrame(); }

    // --- Statements and variables ---------------------------------------------------------

    // Runs a script line as a statement of the bottom frame, then the frames it pushed (on the
    // test thread for owned shells, on the shell's thread for threaded ones). Returns RC.
    std::wstring Run(std::wstring_view line);
    // The same on the calling thread, which must be the shell's.
    static std::wstring RunStatement(CShell& shell, std::wstring_view line);

    std::wstring Variable(const std::wstring& name, CShell* target = nullptr);
    std::wstring Var(std::wstring_view name) { return Variable(std::wstring(name)); }

    void SetVariable(const std::wstring& name, const std::wstring& value);

    // --- Sources --------------------------------------------------------------------------

    // Loads the macros and classes of a source text; the loader's lines go to Log.
    bool Load(std::wstring_view source);
    std::wstring Log();

    CMacroCode* Code(std::wstring_view name);

    // --- Items ----------------------------------------------------------------------------

    SIdNode* Item(std::wstring_view name) const { return shell->FindItemNode(name, ITEM_ANY); }

    CShellTable* Table(std::wstring_view name) const;

    // A plain table item of the shell holding the texts, one entry each.
    CShellTable* AddPlainTable(
        const std::wstring& name, const std::vector<std::wstring>& texts, CShell* target = nullptr);

    // The texts of field 0 of a table's entries.
    std::vector<std::wstring> TableTexts(CShellTable& table);

    CRecordingMainWindow window;
    CProcedureInterpreter interpreter;
    CLogRecorder loadLog;
    std::unique_ptr<CShellEnv> env;
    CShell* shell = nullptr;
    std::wstring result; // the result text of the last Call or Command that returned a code

private:
    EShellStart m_start;
};

// --- How the tests start it ---------------------------------------------------------------

struct SShellWorld : CShellFixture {
    SShellWorld()
        : CShellFixture(EShellStart::none)
    {
    }
};

struct SInterpreterWorld : CShellFixture {
    explicit SInterpreterWorld(std::wstring_view source = {})
        : CShellFixture(EShellStart::owned, source)
    {
    }
};

struct SCommandShell : SInterpreterWorld {
    CShell& s = *shell;
};

class CTextCommandFixture : public CShellFixture {
public:
    CTextCommandFixture()
        : CShellFixture(EShellStart::worker)
    {
    }
};

class CommandTest : public testing::Test, public CTextCommandFixture { };

} // namespace qor::test
