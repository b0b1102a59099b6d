// The headless shell of the tests: a shell environment without the application, its main
// window a recorder, its interpreter either C++ procedures run in place of RUN texts or the
// real statement interpreter, and the calls the tests make of it (statements, command lines,
// handlers, variables, items, loaded sources).
//
// CShellFixture is the one environment; the names below it only choose how it starts:
//   SShellWorld         the environment alone (procedure interpreter, no shell);
//   SInterpreterWorld   the real commands and statement interpreter, and a shell whose bottom
//                       frame is never resumed, so that the test thread uses it directly;
//   SCommandShell       the same, with s naming the shell;
//   CTextCommandFixture a shell on its own thread (procedure interpreter) that handlers run on;
//   CommandTest         the same as a GoogleTest fixture.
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

#include "base/CommandRegistry.h"
#include "base/MainWindow.h"
#include "base/MsgString.h"
#include "base/ShellMessages.h"
#include "base/TextUtils.h"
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
#include "tests/support/ItemKinds.h"
#include "tests/support/ScratchFolder.h"

namespace qor::test {

// A guard against hanging tests only; nothing is asserted about how long anything takes.
inline constexpr auto kHangGuard = std::chrono::seconds(30);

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
    bool PostMessage(Message&& msg) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        SPosted posted { msg.message, msg.wParam, msg.lParam, std::nullopt, std::nullopt };
        if (const std::wstring* text = msg.PayloadAs<std::wstring>())
            posted.text = *text;
        if (const auto* list = msg.PayloadAs<std::vector<std::wstring>>())
            posted.list = *list;
        if (msg.message == UWM_LOG_MESSAGE) {
            if (msg.wParam == 1)
                ++m_clears;
            if (posted.text)
                m_lines.push_back(*posted.text);
        } else if (msg.message == WM_CLOSE) {
            ++m_closes;
        }
        m_posted.push_back(std::move(posted));
        m_changed.notify_all();
        return true;
    }
    SMainWindowState GetWindowState() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_state;
    }
    void SetPlacement(int x, int y, int width, int height) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state.x = x;
        m_state.y = y;
        m_state.width = width;
        m_state.height = height;
        ++m_placements;
    }
    void SetTitle(const std::wstring& title) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state.title = title;
    }

    void SetState(const SMainWindowState& state)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_state = state;
    }
    int PlacementCount() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_placements;
    }
    // The texts of the log lines, in posting order.
    std::vector<std::wstring> Lines() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    int CloseCount() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_closes;
    }
    int ClearCount() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_clears;
    }
    bool WaitForCloses(int count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kHangGuard, [&] { return m_closes >= count; });
    }
    bool WaitForLines(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kHangGuard, [&] { return m_lines.size() >= count; });
    }
    // The messages of one number, in posting order.
    std::vector<SPosted> Posted(std::uint32_t message) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<SPosted> found;
        for (const SPosted& posted : m_posted)
            if (posted.message == message)
                found.push_back(posted);
        return found;
    }
    // The log: each line as posted, a clear as "<clear>".
    std::vector<std::wstring> Log() const
    {
        std::vector<std::wstring> lines;
        for (const SPosted& posted : Posted(UWM_LOG_MESSAGE))
            lines.push_back(posted.wParam == 1 ? L"<clear>" : posted.text.value_or(L"<none>"));
        return lines;
    }
    // Forgets the messages and log lines posted so far (the counts stay).
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_posted.clear();
        m_lines.clear();
    }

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
    bool EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit) override
    {
        if (failEnumeration)
            return false;
        for (const SMonitorRect& rect : monitors)
            if (!visit(rect))
                break;
        return true;
    }
    bool MessageBeep(unsigned type) override
    {
        calls.push_back(L"MessageBeep " + std::to_wstring(type));
        return accepted;
    }
    bool Beep(int frequency, int durationMs) override
    {
        calls.push_back(L"Beep " + std::to_wstring(frequency) + L" " + std::to_wstring(durationMs));
        return accepted;
    }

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
// EnterDebugMode. Frames are left alone: RunUntilReturn only reports the state.
class CProcedureInterpreter final : public CShellInterpreter {
public:
    using Procedure = std::function<void(CShell&)>;

    void Define(const std::wstring& text, Procedure procedure)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_procedures[text] = std::move(procedure);
    }

    bool RunUntilReturn(CShell& shell) override { return shell.GetState() == SHELL_RUNNING; }

    void ExecuteRunText(CShell& shell, const std::wstring& text) override
    {
        Procedure procedure;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = m_procedures.find(text);
            if (it == m_procedures.end()) {
                m_unknown.push_back(text);
                return;
            }
            procedure = it->second;
        }
        procedure(shell);
    }

    bool EnterDebugMode(CShell&, bool breakFlag, const std::wstring* message, int code) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_debugEntries.push_back(DebugEntry { breakFlag, message ? *message : std::wstring(), code });
        return false;
    }

    struct DebugEntry {
        bool breakFlag;
        std::wstring message;
        int code;
    };
    std::vector<DebugEntry> DebugEntries()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_debugEntries;
    }
    std::vector<std::wstring> UnknownTexts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_unknown;
    }

    // Runs fn on the shell's thread (as a RUN text of an idle shell) and waits for it.
    bool RunOnShell(CShell& shell, const Procedure& fn)
    {
        const std::wstring text = FormatW(L"__proc%d", m_next.fetch_add(1));
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        Define(text, [fn, done](CShell& s) {
            fn(s);
            done->set_value();
        });
        if (shell.PostCommand(text, nullptr) != 0)
            return false;
        return finished.wait_for(kHangGuard) == std::future_status::ready;
    }

private:
    std::mutex m_lock;
    std::map<std::wstring, Procedure> m_procedures;
    std::vector<DebugEntry> m_debugEntries;
    std::vector<std::wstring> m_unknown;
    std::atomic<int> m_next { 0 };
};

// Installs the real command table, and its descriptors in the process-wide registry.
// Another test of this program may have put stand-in descriptors there; they are replaced.
inline void InstallRealCommands()
{
    InstallItemKinds();
    InstallShellCommandTable();
    RegisterShellCommands();
    for (const SShellCommandRow& row : GetShellCommandTable()) {
        if (FindShellCommand(row.name) != row.command) {
            GetShellCommandRegistry().RemoveAll();
            RegisterShellCommands();
            break;
        }
    }
}

// The row of a command word in the real table; null when there is none.
inline const tCOMMAND_EX* FindCommandRow(std::wstring_view name)
{
    for (const SShellCommandRow& row : GetShellCommandTable())
        if (EqualIdNames(row.name, name))
            return row.command;
    return nullptr;
}

// Lines of a source text, as a table item's entries hold them.
inline std::vector<std::wstring> SourceLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(L'\n', start);
        lines.emplace_back(
            text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The words and parsed options of a command line after the command word, as the interpreter
// hands them to a handler. Simple marking quotes with apostrophes only.
struct SCommandLine {
    std::vector<tARGV_EX> words;
    std::vector<tARGV_EX> options;
};

inline SCommandLine ParseCommandLine(std::wstring text, bool parseOptions = true, bool simpleQuotes = false)
{
    SCommandLine line;
    MarkQuotes(text, simpleQuotes);
    SplitArguments(text, line.words);
    if (parseOptions)
        ParseOptions(line.words, line.options);
    return line;
}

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
inline std::wstring QuoteMarks(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\'')
            c = kMarkQuote;
    return text;
}

inline std::ostream& operator<<(std::ostream& out, const STextCase& row)
{
    std::string line;
    for (const wchar_t* c = row.line; *c; ++c)
        line += *c < 128 ? static_cast<char>(*c) : '?';
    return out << line;
}

// --- The environment ----------------------------------------------------------------------

enum class EShellStart {
    none, // the environment alone; the procedure interpreter
    worker, // a shell on its own thread; the procedure interpreter runs what the test hands it
    owned, // the real commands and statement interpreter; a shell whose bottom frame is never
           // resumed, so that its statements and handlers run on the test thread
};

class CShellFixture {
public:
    // With source (owned only), the macros and classes of the text are loaded first.
    explicit CShellFixture(EShellStart start, std::wstring_view source = {})
        : m_start(start)
    {
        InstallItemKinds();
        if (start == EShellStart::owned)
            InstallRealCommands();
        else
            InstallShellCommandTable();
        env = std::make_unique<CShellEnv>(&window);
        if (start == EShellStart::owned)
            env->SetInterpreter(&CStatementInterpreter::Instance());
        else
            env->SetInterpreter(&interpreter);
        if (!source.empty()) {
            EXPECT_TRUE(Load(source)) << Log();
        }
        if (start == EShellStart::worker)
            shell = env->CreateShell(nullptr, nullptr);
        else if (start == EShellStart::owned)
            // The bottom frame runs no code: statements run by Run are those of a frame that
            // stays, and macros they call are ordinary callees above it.
            shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
        if (start != EShellStart::none) {
            EXPECT_NE(shell, nullptr);
        }
    }
    virtual ~CShellFixture() { env.reset(); }
    CShellFixture(const CShellFixture&) = delete;
    CShellFixture& operator=(const CShellFixture&) = delete;

    CShell& Shell() { return *shell; }

    // Runs fn with the target shell (default: the fixture's) on the thread that owns it, and
    // waits for it.
    void OnShell(CShell& target, const CProcedureInterpreter::Procedure& fn)
    {
        if (m_start == EShellStart::owned) {
            fn(target);
            return;
        }
        ASSERT_TRUE(interpreter.RunOnShell(target, fn));
    }
    void OnShell(const CProcedureInterpreter::Procedure& fn) { OnShell(*shell, fn); }

    // --- Handlers and command lines -------------------------------------------------------

    // Calls handler with the words and options of a command line, as the interpreter calls a
    // built-in command; the result text starts as initial.
    SCommandOutcome Invoke(ShellCommandHandler handler, int variant, SCommandLine parsed,
        CShell* target = nullptr, const std::wstring& initial = {})
    {
        SCommandOutcome outcome;
        OnShell(target ? *target : *shell, [&](CShell& s) {
            outcome.result = initial;
            SCommandCall call { parsed.words, parsed.options, variant, outcome.result };
            outcome.code = handler(s, call);
        });
        return outcome;
    }

    // Calls handler with the words of line (quotes and brackets marked, options taken out when
    // parseOptions is set); the result text starts empty.
    SCommandOutcome Call(
        ShellCommandHandler handler, int variant, const std::wstring& line, bool parseOptions = true)
    {
        return Invoke(handler, variant, ParseCommandLine(line, parseOptions));
    }

    // Calls handler with the words and options of line on the target shell (default: the
    // fixture's), the result text left in result (which starts as "keep"); returns the code.
    int Call(ShellCommandHandler handler, const std::wstring& line, int variant = 0, CShell* target = nullptr)
    {
        SCommandOutcome outcome = Invoke(handler, variant, ParseCommandLine(line), target, L"keep");
        result = std::move(outcome.result);
        return outcome.code;
    }

    // A command of the table, its sub-keyword chosen by the first word as the interpreter
    // chooses it; result as Call.
    int Command(const std::wstring& name, const std::wstring& line, CShell* target = nullptr)
    {
        const tCOMMAND_EX* command = FindCommandRow(name);
        if (!command) {
            ADD_FAILURE() << "no command row";
            return -1;
        }
        int variant = command->variant;
        if (command->hasSubKeywords) {
            const SCommandLine parsed = ParseCommandLine(line, command->parseOptions);
            variant = parsed.words.empty() ? -1 : SelectCommandKeyword(*command, parsed.words.front().text);
        }
        return Call(command->handler, line, variant, target);
    }

    // Runs line ("NEW TABLE t /u") through the row of its command word and the built-in
    // dispatch (options, minimum words, sub-keyword, default result), so that the full code,
    // warning bit included, and the result text can be checked.
    SCommandOutcome Command(const std::wstring& line)
    {
        SCommandLine parsed = ParseCommandLine(line, false);
        SCommandOutcome outcome;
        const tCOMMAND_EX* row = parsed.words.empty() ? nullptr : FindCommandRow(parsed.words.front().text);
        if (!row) {
            ADD_FAILURE() << "no command row";
            return outcome;
        }
        parsed.words.erase(parsed.words.begin());
        OnShell([&](CShell& s) {
            bool handled = false;
            outcome.code = s.CallBuiltinCommand(*row, parsed.words, outcome.result, handled);
        });
        return outcome;
    }

    // Runs a text command line ("SUBSTR abcdef 1 3", apostrophes quoting) through its row's
    // handler, variant and option parsing; the result text starts empty.
    SCommandOutcome Call(const std::wstring& line)
    {
        SCommandLine parsed = ParseCommandLine(line, false, true);
        const tCOMMAND_EX* row = parsed.words.empty() ? nullptr : FindCommandRow(parsed.words.front().text);
        if (!row) {
            ADD_FAILURE() << "not a command line";
            return {};
        }
        parsed.words.erase(parsed.words.begin());
        if (row->parseOptions)
            ParseOptions(parsed.words, parsed.options);
        return Invoke(row->handler, row->variant, parsed);
    }

    void ExpectCase(const STextCase& row)
    {
        const SCommandOutcome outcome = Call(row.line);
        EXPECT_EQ(outcome.result, row.result) << row;
        EXPECT_EQ(outcome.code, row.code) << row;
    }

    void ExpectCases(std::initializer_list<STextCase> rows)
    {
        for (const STextCase& row : rows)
            ExpectCase(row);
    }

    // The current frame's arguments := the words of a command line.
    void SetArguments(const std::wstring& line)
    {
        SCommandLine parsed = ParseCommandLine(line, false);
        OnShell([&](CShell& s) { s.SetArgumentVariables(parsed.words); });
    }

    std::vector<std::wstring> ArgumentTexts()
    {
        std::vector<std::wstring> texts;
        OnShell([&](CShell& s) {
            for (const tARGV_EX& word : s.GetCurrentFrame()->GetArguments())
                texts.push_back(word.text);
        });
        return texts;
    }

    CMacroFrame& Frame() { return *shell->GetCurrentFrame(); }

    // --- Statements and variables ---------------------------------------------------------

    // Runs a script line as a statement of the bottom frame on the test thread, then the
    // frames it pushed (owned shells). Returns RC.
    std::wstring Run(std::wstring_view line)
    {
        std::wstring marked(line);
        MarkQuotes(marked, false);
        SMacroStatement statement;
        std::wstring error;
        EXPECT_TRUE(ParseStatementText(statement, marked, error)) << error;
        const int frames = shell->GetFrameCount();
        shell->ExecuteStatements(statement, nullptr);
        if (shell->GetFrameCount() > frames)
            shell->RunUntilReturn();
        return shell->GetVariable(L"RC");
    }

    std::wstring Variable(const std::wstring& name, CShell* target = nullptr)
    {
        std::wstring value;
        OnShell(target ? *target : *shell, [&](CShell& s) { value = s.GetVariable(name); });
        return value;
    }
    std::wstring Var(std::wstring_view name) { return Variable(std::wstring(name)); }

    void SetVariable(const std::wstring& name, const std::wstring& value)
    {
        OnShell([&](CShell& s) { s.SetVariable(name, value); });
    }

    // --- Sources --------------------------------------------------------------------------

    // Loads the macros and classes of a source text; the loader's lines go to Log.
    bool Load(std::wstring_view source)
    {
        CriticalSectionLock hold(env->GetLock());
        return LoadSourceCodeFromTable(SourceLines(source), *env->GetCodeList(CODELIST_MACROS),
            *env->GetCodeList(CODELIST_SPUS), nullptr, &loadLog.log, nullptr);
    }
    std::wstring Log()
    {
        std::wstring text;
        for (const std::wstring& line : loadLog.Lines())
            text += line + L"\n";
        return text;
    }

    CMacroCode* Code(std::wstring_view name)
    {
        CriticalSectionLock hold(env->GetLock());
        return dynamic_cast<CMacroCode*>(env->FindMacroCode(name));
    }

    // --- Items ----------------------------------------------------------------------------

    SIdNode* Item(std::wstring_view name) const { return shell->FindItemNode(name, ITEM_ANY); }

    CShellTable* Table(std::wstring_view name) const
    {
        return static_cast<CShellTable*>(static_cast<CShellItem*>(shell->FindItemObject(name, ITEM_TABLE)));
    }

    // A plain table item of the shell holding the texts, one entry each.
    CShellTable* AddPlainTable(
        const std::wstring& name, const std::vector<std::wstring>& texts, CShell* target = nullptr)
    {
        CShellTable* added = nullptr;
        OnShell(target ? *target : *shell, [&](CShell& s) {
            CShellTablePtr table(new CShellTable(&s, 1, 0, 0, 0));
            {
                CShellTableLock hold(*table);
                int first = 0;
                if (!texts.empty() && table->AppendEntries(&first, static_cast<int>(texts.size())))
                    for (std::size_t i = 0; i < texts.size(); ++i)
                        table->SetCell(first + static_cast<int>(i), 0, texts[i]);
            }
            added = table.get();
            // The shell's item list takes over the table's first share.
            s.AddItem(name, static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));
        });
        return added;
    }

    // The texts of field 0 of a table's entries.
    std::vector<std::wstring> TableTexts(CShellTable& table)
    {
        std::vector<std::wstring> texts;
        OnShell([&](CShell&) {
            CShellTableLock hold(table);
            for (int entry = -1; table.NextEntry(entry);) {
                std::wstring text;
                table.GetText(entry, 0, text);
                texts.push_back(text);
            }
        });
        return texts;
    }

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
