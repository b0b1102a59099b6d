// The bodies of the tests' headless shell (ShellFixture.h).
#include "tests/support/ShellFixture.h"

#include <thread>

#include "tests/support/ItemKinds.h"

namespace qor::test {

namespace {

// The libraries' rows are in before main, as the program has them before its first use of a
// keyword table: the kind keywords of NEW are the rows'.
const bool kItemKindsInstalled = [] {
    InstallItemKinds();
    return true;
}();

} // namespace

// May be called from any thread that holds the window, so the whole record is made under m_lock.
// The payload is copied out of msg into an SPosted, which keeps the texts readable after the
// message itself is gone.
bool CRecordingMainWindow::PostMessage(Message&& msg)
{
    std::lock_guard<std::mutex> hold(m_lock);
    SPosted posted { msg.message, msg.wParam, msg.lParam, std::nullopt, std::nullopt };
    if (const std::wstring* text = msg.PayloadAs<std::wstring>())
        posted.text = *text;
    if (const auto* list = msg.PayloadAs<std::vector<std::wstring>>())
        posted.list = *list;
    // The two checks inside are independent: a message with wParam 1 counts as a clear, and if it
    // carries a text that text becomes a line as well. A log message without a text adds no line.
    if (msg.message == UWM_LOG_MESSAGE) {
        if (msg.wParam == 1)
            ++m_clears;
        if (posted.text)
            m_lines.push_back(*posted.text);
    } else if (msg.message == WM_CLOSE) {
        ++m_closes;
    }
    // Moved only now, because m_lines takes its copy from posted.text above.
    m_posted.push_back(std::move(posted));
    m_changed.notify_all();
    return true;
}

SMainWindowState CRecordingMainWindow::GetWindowState()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

// Changes the rectangle alone and keeps the title and the rest of the state. Each call counts,
// even one that sets the same rectangle again.
void CRecordingMainWindow::SetPlacement(int x, int y, int width, int height)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.x = x;
    m_state.y = y;
    m_state.width = width;
    m_state.height = height;
    ++m_placements;
}

void CRecordingMainWindow::SetTitle(const std::wstring& title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.title = title;
}

// Replaces the whole state, title included, without counting as a placement, so a test can prepare
// the window and still expect PlacementCount to be 0.
void CRecordingMainWindow::SetState(const SMainWindowState& state)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = state;
}

int CRecordingMainWindow::PlacementCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_placements;
}

std::vector<std::wstring> CRecordingMainWindow::Lines() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
}

int CRecordingMainWindow::CloseCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_closes;
}

int CRecordingMainWindow::ClearCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clears;
}

// count is a total since the window was made, not a number of further closes; when it is already
// reached the call returns at once. False means that kHangGuard ran out first.
bool CRecordingMainWindow::WaitForCloses(int count)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The wait gives m_lock up while it sleeps, otherwise PostMessage could not get in to raise
    // the count.
    return m_changed.wait_for(hold, kHangGuard, [&] { return m_closes >= count; });
}

// Unlike the closes, the lines start again from zero after Clear, so count then means the lines
// posted since that call.
bool CRecordingMainWindow::WaitForLines(std::size_t count)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, kHangGuard, [&] { return m_lines.size() >= count; });
}

std::vector<SPosted> CRecordingMainWindow::Posted(std::uint32_t message) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<SPosted> found;
    for (const SPosted& posted : m_posted)
        if (posted.message == message)
            found.push_back(posted);
    return found;
}

// Built from the messages rather than from m_lines, which has no trace of where a clear fell. It
// must not take m_lock itself: Posted locks it, and a std::mutex cannot be locked twice by one
// thread.
std::vector<std::wstring> CRecordingMainWindow::Log() const
{
    std::vector<std::wstring> lines;
    for (const SPosted& posted : Posted(UWM_LOG_MESSAGE))
        lines.push_back(posted.wParam == 1 ? L"<clear>" : posted.text.value_or(L"<none>"));
    return lines;
}

void CRecordingMainWindow::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_posted.clear();
    m_lines.clear();
}

// A visitor that returns false ends the walk early, but the result is still true; only
// failEnumeration gives false, and then no monitor is visited.
bool CRecordingDesktop::EnumerateMonitors(const std::function<bool(const SMonitorRect&)>& visit)
{
    if (failEnumeration)
        return false;
    for (const SMonitorRect& rect : monitors)
        if (!visit(rect))
            break;
    return true;
}

// The call is recorded even when accepted is false, so a test can check the attempt and the
// refusal together. Type 16 is recorded as "MessageBeep 16".
bool CRecordingDesktop::MessageBeep(unsigned type)
{
    calls.push_back(L"MessageBeep " + std::to_wstring(type));
    return accepted;
}

bool CRecordingDesktop::Beep(int frequency, int durationMs)
{
    calls.push_back(L"Beep " + std::to_wstring(frequency) + L" " + std::to_wstring(durationMs));
    return accepted;
}

// A second definition of the same text replaces the first.
void CProcedureInterpreter::Define(const std::wstring& text, Procedure procedure)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_procedures[text] = std::move(procedure);
}

// The text must match a defined one exactly. A text that is not defined goes to the statement
// interpreter if there is one, and is noted in m_unknown otherwise.
void CProcedureInterpreter::ExecuteRunText(CShell& shell, const std::wstring& text)
{
    // The procedure is copied out under the lock and called after it is released; a procedure that
    // calls Define or RunOnShell would otherwise block on m_lock.
    Procedure procedure;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_procedures.find(text);
        if (it == m_procedures.end()) {
            if (!m_statements)
                m_unknown.push_back(text);
        } else {
            procedure = it->second;
        }
    }
    if (procedure)
        procedure(shell);
    else if (m_statements)
        m_statements->ExecuteRunText(shell, text);
}

// The entry is recorded before the statement interpreter is asked, a null message as an empty
// text. Without a statement interpreter the answer is false.
bool CProcedureInterpreter::EnterDebugMode(
    CShell& shell, bool breakFlag, const std::wstring* message, int code)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_debugEntries.push_back(DebugEntry { breakFlag, message ? *message : std::wstring(), code });
    }
    // Unlocked: the DEBUG macro may run texts of its own.
    return m_statements && m_statements->EnterDebugMode(shell, breakFlag, message, code);
}

std::vector<CProcedureInterpreter::DebugEntry> CProcedureInterpreter::DebugEntries()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_debugEntries;
}

std::vector<std::wstring> CProcedureInterpreter::UnknownTexts()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_unknown;
}

bool FinishesOnThread(std::function<void()> fn)
{
    // Shared between both threads, because after a timeout this function returns while the worker
    // may still have to set the promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([fn = std::move(fn), done] {
        fn();
        done->set_value();
    });
    if (finished.wait_for(kHangGuard) != std::future_status::ready) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

// Wraps fn in a procedure under a fresh text ("__proc0", then "__proc1") and posts that text to
// the shell. It must not be called on the shell's own thread, which would then wait for work only
// it can do. False after the wait means that fn had not finished in time, not that it will never
// run.
bool CProcedureInterpreter::RunOnShell(CShell& shell, const Procedure& fn)
{
    const std::wstring text = FormatW(L"__proc%d", m_next.fetch_add(1));
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Defined before the text is posted, since the shell's thread may look it up at once.
    Define(text, [fn, done](CShell& s) {
        fn(s);
        done->set_value();
    });
    if (shell.PostCommand(text, nullptr) != 0)
        return false;
    return finished.wait_for(kHangGuard) == std::future_status::ready;
}

void InstallRealCommands()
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

// Searches the table and not the registry, so the result does not depend on descriptors that were
// registered by other tests.
const tCOMMAND_EX* FindCommandRow(std::wstring_view name)
{
    for (const SShellCommandRow& row : GetShellCommandTable())
        if (EqualIdNames(row.name, name))
            return row.command;
    return nullptr;
}

std::vector<std::wstring> SourceLines(std::wstring_view text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // The comparison includes the end of the text so that a closing line break yields a last empty
    // line: "a\n" gives "a" and "", and an empty text gives one empty line.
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

SCommandLine ParseCommandLine(std::wstring text, bool parseOptions, bool simpleQuotes)
{
    SCommandLine line;
    // The order matters: quotes are marked in the text before it is split into words, and options
    // are taken from the finished words.
    MarkQuotes(text, simpleQuotes);
    SplitArguments(text, line.words);
    if (parseOptions)
        ParseOptions(line.words, line.options);
    return line;
}

std::wstring QuoteMarks(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\'')
            c = kMarkQuote;
    return text;
}

// Lets GoogleTest name the failing row by its command line. Characters from 128 up are printed as
// '?', as the stream is a narrow one.
std::ostream& operator<<(std::ostream& out, const STextCase& row)
{
    std::string line;
    for (const wchar_t* c = row.line; *c; ++c)
        line += *c < 128 ? static_cast<char>(*c) : '?';
    return out << line;
}

CShellFixture::CShellFixture(EShellStart start, std::wstring_view source)
    : m_start(start)
{
    // This also runs before main and again within InstallRealCommands, so InstallItemKinds has to
    // bear repeated calls.
    InstallItemKinds();
    const bool realCommands = start == EShellStart::owned || start == EShellStart::threaded;
    if (realCommands)
        InstallRealCommands();
    else
        InstallShellCommandTable();
    env = std::make_unique<CShellEnv>(&window);
    // An owned shell talks to the statement interpreter directly. A threaded one keeps the
    // procedure interpreter in front, because OnShell hands it work through RunOnShell, and lets
    // all other texts fall through.
    if (start == EShellStart::owned) {
        env->SetInterpreter(&CStatementInterpreter::Instance());
    } else {
        if (start == EShellStart::threaded)
            interpreter.SetStatements(&CStatementInterpreter::Instance());
        env->SetInterpreter(&interpreter);
    }
    // Loading comes after the interpreter is set and before a shell exists. A failed load marks
    // the test as failed, with the loader's lines as the message, but construction goes on.
    if (!source.empty()) {
        EXPECT_TRUE(Load(source)) << Log();
    }
    if (start == EShellStart::worker)
        shell = env->CreateShell(nullptr, nullptr);
    else if (start == EShellStart::owned || start == EShellStart::threaded)
        // The bottom frame runs no code: statements run by Run are those of a frame that
        // stays, and macros they call are ordinary callees above it.
        shell = env->CreateShell(std::make_unique<CMacroFrame>(nullptr, false), nullptr);
    if (start == EShellStart::threaded && shell)
        shell->ResumeThread();
    // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    if (start != EShellStart::none) {
        EXPECT_NE(shell, nullptr);
    }
}

// Callers pass lambdas that write to their locals, which relies on this call waiting for fn. For
// shells other than owned ones it must not be nested inside another fn, as the shell's thread
// would wait for itself. The ASSERT leaves only this function, so a caller goes on with its
// starting values, such as code -1 in Invoke.
void CShellFixture::OnShell(CShell& target, const CProcedureInterpreter::Procedure& fn)
{
    if (m_start == EShellStart::owned) {
        fn(target);
        return;
    }
    ASSERT_TRUE(interpreter.RunOnShell(target, fn));
}

SCommandOutcome CShellFixture::Invoke(ShellCommandHandler handler, int variant, SCommandLine parsed,
    CShell* target, const std::wstring& initial)
{
    SCommandOutcome outcome;
    OnShell(target ? *target : *shell, [&](CShell& s) {
        // Set before the handler runs, so a handler that leaves the result alone gives initial
        // back.
        outcome.result = initial;
        SCommandCall call { parsed.words, parsed.options, variant, outcome.result };
        outcome.code = handler(s, call);
    });
    return outcome;
}

SCommandOutcome CShellFixture::Call(
    ShellCommandHandler handler, int variant, const std::wstring& line, bool parseOptions)
{
    return Invoke(handler, variant, ParseCommandLine(line, parseOptions));
}

int CShellFixture::Call(ShellCommandHandler handler, const std::wstring& line, int variant, CShell* target)
{
    // The starting text "keep" lets a test tell a result that was left untouched from one that was
    // set to empty.
    SCommandOutcome outcome = Invoke(handler, variant, ParseCommandLine(line), target, L"keep");
    result = std::move(outcome.result);
    return outcome.code;
}

int CShellFixture::Command(const std::wstring& name, const std::wstring& line, CShell* target)
{
    const tCOMMAND_EX* command = FindCommandRow(name);
    if (!command) {
        ADD_FAILURE() << "no command row";
        return -1;
    }
    int variant = command->variant;
    // This parse serves only to read the sub-keyword. Call parses line afresh, so the handler
    // still finds the keyword as its first word; a line without words gives variant -1.
    if (command->hasSubKeywords) {
        const SCommandLine parsed = ParseCommandLine(line, command->parseOptions);
        variant = parsed.words.empty() ? -1 : SelectCommandKeyword(*command, parsed.words.front().text);
    }
    return Call(command->handler, line, variant, target);
}

SCommandOutcome CShellFixture::Command(const std::wstring& line)
{
    // Options stay among the words here because the built-in dispatch sorts them out itself. For
    // "NEW TABLE t /u" the word NEW picks the row and is dropped, and the rest is handed on.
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

// Goes straight to the handler, past the checks of CallBuiltinCommand. Options can be parsed only
// after the row is found, since the row decides whether the command has them.
SCommandOutcome CShellFixture::Call(const std::wstring& line)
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

void CShellFixture::ExpectCase(const STextCase& row)
{
    const SCommandOutcome outcome = Call(row.line);
    EXPECT_EQ(outcome.result, row.result) << row;
    EXPECT_EQ(outcome.code, row.code) << row;
}

void CShellFixture::ExpectCases(std::initializer_list<STextCase> rows)
{
    for (const STextCase& row : rows)
        ExpectCase(row);
}

void CShellFixture::SetArguments(const std::wstring& line)
{
    // With option parsing off, a word such as "/u" stays an ordinary argument.
    SCommandLine parsed = ParseCommandLine(line, false);
    OnShell([&](CShell& s) { s.SetArgumentVariables(parsed.words); });
}

std::vector<std::wstring> CShellFixture::ArgumentTexts()
{
    std::vector<std::wstring> texts;
    OnShell([&](CShell& s) {
        for (const tARGV_EX& word : s.GetCurrentFrame()->GetArguments())
            texts.push_back(word.text);
    });
    return texts;
}

std::wstring CShellFixture::Run(std::wstring_view line)
{
    std::wstring rc;
    OnShell([&](CShell& s) { rc = RunStatement(s, line); });
    return rc;
}

// Being static and bound to the calling thread, it can be used inside an OnShell procedure, where
// Run on a threaded shell would block.
std::wstring CShellFixture::RunStatement(CShell& shell, std::wstring_view line)
{
    std::wstring marked(line);
    MarkQuotes(marked, false);
    SMacroStatement statement;
    std::wstring error;
    EXPECT_TRUE(ParseStatementText(statement, marked, error)) << error;
    // Only a statement that pushes a frame, such as a macro call, needs running on: from 1 frame
    // to 2 means run until it returns. If the count stays at 1 the statement is already complete
    // and RC can be read.
    const int frames = shell.GetFrameCount();
    shell.ExecuteStatements(statement, nullptr);
    if (shell.GetFrameCount() > frames)
        shell.RunUntilReturn();
    return shell.GetVariable(L"RC");
}

std::wstring CShellFixture::Variable(const std::wstring& name, CShell* target)
{
    std::wstring value;
    OnShell(target ? *target : *shell, [&](CShell& s) { value = s.GetVariable(name); });
    return value;
}

void CShellFixture::SetVariable(const std::wstring& name, const std::wstring& value)
{
    OnShell([&](CShell& s) { s.SetVariable(name, value); });
}

bool CShellFixture::Load(std::wstring_view source)
{
    // Held for the whole load, as the loader is given both code lists of the environment.
    CriticalSectionLock hold(env->GetLock());
    return LoadSourceCodeFromTable(SourceLines(source), *env->GetCodeList(CODELIST_MACROS),
        *env->GetCodeList(CODELIST_SPUS), nullptr, &loadLog.log, nullptr);
}

// Collects the lines of all loads so far, because nothing here clears loadLog between them.
std::wstring CShellFixture::Log()
{
    std::wstring text;
    for (const std::wstring& line : loadLog.Lines())
        text += line + L"\n";
    return text;
}

// Null when the code found under the name is of another kind. The lock covers the lookup only, not
// the later use of the pointer.
CMacroCode* CShellFixture::Code(std::wstring_view name)
{
    CriticalSectionLock hold(env->GetLock());
    return dynamic_cast<CMacroCode*>(env->FindMacroCode(name));
}

// The pointer goes back through CShellItem, the type under which AddPlainTable hands a table to
// AddItem, so that any base offset is undone correctly. The lookup runs on the calling thread, not
// through OnShell.
CShellTable* CShellFixture::Table(std::wstring_view name) const
{
    return static_cast<CShellTable*>(static_cast<CShellItem*>(shell->FindItemObject(name, ITEM_TABLE)));
}

// The pointer returned is not an owner; the table belongs to the shell's item list. With no texts
// the table is still added, without entries.
CShellTable* CShellFixture::AddPlainTable(
    const std::wstring& name, const std::vector<std::wstring>& texts, CShell* target)
{
    CShellTable* added = nullptr;
    OnShell(target ? *target : *shell, [&](CShell& s) {
        CShellTablePtr table(new CShellTable(&s, 1, 0, 0, 0));
        {
            CShellTableLock hold(*table);
            // AppendEntries reports where the new block begins, and text i goes to entry first +
            // i: with first 0, three texts fill entries 0, 1 and 2.
            int first = 0;
            if (!texts.empty() && table->AppendEntries(&first, static_cast<int>(texts.size())))
                for (std::size_t i = 0; i < texts.size(); ++i)
                    table->SetCell(first + static_cast<int>(i), 0, texts[i]);
        }
        // Taken before release empties the smart pointer in the AddItem call.
        added = table.get();
        // The shell's item list takes over the table's first share.
        s.AddItem(name, static_cast<CShellItem*>(table.release()), MakeItemWord(ITEM_TABLE, 0));
    });
    return added;
}

std::vector<std::wstring> CShellFixture::TableTexts(CShellTable& table)
{
    std::vector<std::wstring> texts;
    OnShell([&](CShell&) {
        CShellTableLock hold(table);
        // Starts at -1, before the first entry, and lets NextEntry move entry on until it returns
        // false; the table stays locked throughout the walk.
        for (int entry = -1; table.NextEntry(entry);) {
            std::wstring text;
            table.GetText(entry, 0, text);
            texts.push_back(text);
        }
    });
    return texts;
}

} // namespace qor::test
