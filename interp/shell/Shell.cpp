/*
 * Carries a shell through its life on a worker thread and gives its variables one way in. The
 * constructor makes the thread suspended; once ResumeThread lets it go, ThreadProc alternates
 * between running the frame stack and blocking for a posted message. When the state reaches
 * SHELL_STOPPING it drops the frames, stores SHELL_STOPPED and sets the end event on which the
 * destructor waits. Posts from other threads are gated by that state and by m_shellLock. Variable
 * reads and writes here go through WithVariableStore, which picks the store from the name.
 */
#include "interp/shell/Shell.h"

#include <system_error>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/ShellInterpreter.h"
#include "platform/WideFormat.h"

namespace qor {

CShell::CShell(CShellEnv* env, std::unique_ptr<CMacroFrame> frame, std::uint32_t id)
    : m_env(env)
    , m_extensions(*this, env ? &env->GetExtensions() : nullptr)
    , m_timerStamp(GetTickCount())
    , m_id(id)
{
    CriticalSectionLock hold(m_shellLock);
    if (frame)
        m_frames.push_back(std::move(frame));
    // Started last, suspended: the environment registers the shell before it runs.
    try {
        m_thread = std::make_unique<Thread>([this](Thread&) { return ThreadProc(); }, true, kShellStackSize);
    } catch (const std::system_error&) {
        // The shell is still constructed when the system gives no thread: HasThread then reads
        // false, PostShellMessage returns 0 and ResumeThread does nothing.
        m_thread.reset();
    }
}

CShell::~CShell()
{
    if (m_thread) {
        if (m_resumed.load()) {
            if (m_state.load() < SHELL_STOPPING) {
                // Posted before the state changes, because PostShellMessage refuses anything above
                // SHELL_MSG_POLL; the message wakes a worker that blocks in PumpMessage.
                PostShellMessage(GetKey(), UWM_SHELL_EXIT, 0);
                m_state.store(SHELL_STOPPING);
            }
            // Waits without m_shellLock: a worker that posts to its own shell on the way out needs
            // that lock and would otherwise block for good.
            m_endEvent.Wait();
        }
        // A thread that was never resumed ends here without running.
        CriticalSectionLock hold(m_shellLock);
        // Under the lock, so that a poster which has already tested m_thread finishes its post
        // before the thread object goes.
        m_thread.reset();
    }
    // Comes after the worker is gone, as the item list belongs to that thread while it runs.
    ReleaseRemainingItems();
}

std::wstring CShell::GetName() const
{
    // Eight hexadecimal digits, padded with zeros: identity 0x1A gives "X0000001A".
    return FormatW(L"X%.08lX", static_cast<unsigned long>(m_id));
}

CShellInterpreter* CShell::Interpreter() const
{
    return m_env ? m_env->GetInterpreter() : nullptr;
}

void CShell::ResumeThread()
{
    // The exchange lets just the first caller resume the thread, and the flag tells the destructor
    // whether there is a run to wait for.
    if (m_thread && !m_resumed.exchange(true))
        m_thread->Resume();
}

// ---------------------------------------------------------------------------------------
// Posting

int CShell::PostShellMessage(Message&& msg)
{
    CriticalSectionLock hold(m_shellLock);
    // Tested under the lock, so m_thread cannot be reset between test and post. The early return
    // comes before msg is moved from, which leaves the payload with the sender.
    if (m_state.load() > SHELL_MSG_POLL || !m_thread)
        return 0;
    return m_thread->PostThreadMessage(std::move(msg)) ? 1 : 0;
}

int CShell::PostShellMessage(LPARAM senderKey, std::uint32_t message, WPARAM data)
{
    return PostShellMessage(Message { message, data, senderKey, nullptr });
}

int CShell::PostCommand(std::wstring_view text, const CShell* sender)
{
    // Tested before the text, so an empty text to a stopping shell gives kShellCancelled. A shell
    // that begins to stop after this test makes the post fail instead, which gives kShellBusy.
    if (m_state.load() > SHELL_MSG_POLL)
        return kShellCancelled;
    if (text.empty())
        return kShellBusy;
    const LPARAM key = sender ? sender->GetKey() : GetKey();
    return PostShellMessage(MakeMessage(UWM_SHELL_RUN, 0, key, std::wstring(text))) ? 0 : kShellBusy;
}

std::function<void(Message&& msg)> CShell::MakeLatePoster() const
{
    // Captures the environment and the name by value rather than this, so the function may be
    // called after the shell is gone.
    return [env = m_env, name = GetName()](Message&& msg) {
        if (!env)
            return;
        // The environment lock keeps the shell from being deleted between finding and posting.
        CriticalSectionLock hold(env->GetLock());
        if (CShell* target = env->FindShell(name))
            target->PostShellMessage(std::move(msg));
    };
}

// ---------------------------------------------------------------------------------------
// The worker thread

int CShell::ThreadProc()
{
    for (;;) {
        const int state = m_state.load();
        if (state == SHELL_STOPPING) {
            if (m_debug)
                m_debug->OnShellStopping();
            // Frames go one by one through PopFrame, so that the debugger hears of each return.
            while (!m_frames.empty())
                PopFrame();
            break;
        }
        if (state >= SHELL_STOPPED)
            break;
        // False means the state is no longer SHELL_RUNNING, so the loop goes round to read it
        // again instead of waiting for a message.
        if (!RunUntilReturn()) {
            // A MSG LOOP outside any frame leaves the wait or poll state with nobody to hand
            // the event out; it is handed out here, or the loop would spin.
            const int now = m_state.load();
            if (now == SHELL_MSG_WAIT || now == SHELL_MSG_POLL)
                TakeQueuedMessage();
            continue;
        }
        Message msg;
        const std::uint32_t message = PumpMessage(msg, true);
        if (message == UWM_SHELL_EXIT) {
            m_state.store(SHELL_STOPPING);
        } else if (message == UWM_SHELL_RUN) {
            if (std::wstring* text = msg.PayloadAs<std::wstring>(); text && !text->empty()) {
                const std::wstring command = std::move(*text);
                msg.payload.reset();
                // A frame that the command leaves on the stack is run by RunUntilReturn in the
                // next round.
                ExecuteRunText(command);
            }
        }
        // Other events find no script waiting for them while the shell is idle.
    }
    {
        // State 4 and the WM_CLOSE are set and posted under the environment lock, so that the
        // GUI thread, which deletes stopped shells under that lock, never waits for a shell
        // that still needs it.
        CriticalSectionLock hold(m_env->GetLock());
        m_state.store(SHELL_STOPPED);
        if (CMainWindow* window = m_env->GetMainWindow())
            window->PostMessage(Message { WM_CLOSE, 0, 0, nullptr });
    }
    // The worker's last use of the shell's members: from here on the destructor may go on.
    m_endEvent.Set();
    return 0;
}

void CShell::ExecuteRunText(const std::wstring& text)
{
    if (CShellInterpreter* interpreter = Interpreter()) {
        interpreter->ExecuteRunText(*this, text);
        return;
    }
    WriteLog(FormatW(
        L"Shell %s: no statement interpreter - cannot execute \"%s\"", GetName().c_str(), text.c_str()));
}

bool CShell::RunUntilReturn()
{
    if (CShellInterpreter* interpreter = Interpreter())
        return interpreter->RunUntilReturn(*this);
    // Without an interpreter no frame can run; true in the running state sends ThreadProc on to
    // wait for messages.
    return m_state.load() == SHELL_RUNNING;
}

void CShell::PushFrame(std::unique_ptr<CMacroFrame> frame)
{
    if (!frame)
        return;
    m_frames.push_back(std::move(frame));
    if (m_debug)
        m_debug->OnMacroStart(m_frames.back().get());
}

bool CShell::PopFrame()
{
    if (!m_frames.empty()) {
        if (m_debug)
            m_debug->OnMacroReturn(m_frames.back().get());
        // The frame is moved out to outlive its statement, and pop_back then removes the emptied
        // slot.
        if (m_frames.back()->HasRunningStatement())
            KeepRunningFrame(std::move(m_frames.back()));
        m_frames.pop_back();
    }
    // Lowered even when there was no frame to pop, but not below 0.
    if (m_depth > 0)
        --m_depth;
    return !m_frames.empty();
}

bool CShell::EnterDebugMode(bool breakFlag, const std::wstring* message, int code)
{
    if (!m_debuggingEnabled || !GetCurrentFrame())
        return false;
    CShellInterpreter* interpreter = Interpreter();
    return interpreter && interpreter->EnterDebugMode(*this, breakFlag, message, code);
}

bool CShell::CreateDebugger()
{
    if (!m_debug)
        m_debug = MakeShellDebugger(*this);
    return m_debug != nullptr;
}

void CShell::OnDialogDeath(CSPDialog* dialog)
{
    ReportRuntimeError(
        FormatW(L"Internal error in shell %p: dialog %p is dying while still being referred to by a "
                L"shell item%s",
            static_cast<void*>(this), static_cast<void*>(dialog), kRuntimeErrorSuppressSentence));
}

// ---------------------------------------------------------------------------------------
// Variables

namespace {

// The first dot of a variable name (an instance member), or npos. Names are short: a plain
// loop beats the library search, and every variable access asks.
std::size_t FindDot(std::wstring_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == L'.')
            return i;
    return std::wstring_view::npos;
}

} // namespace

// Every variable access asks: defined here, where its only users are, and inlined in them.
template <class Use> void CShell::WithVariableStore(std::wstring_view name, Use&& use) const
{
    // The dot is looked for before the prefix, so "#A.B" means member B of an instance named "#A",
    // not a local. "T.X" and "T.&X" reach the same member X. Without such an instance use is not
    // called: a read leaves its output as it was and a write is dropped.
    if (const std::size_t dot = FindDot(name); dot != std::wstring_view::npos) {
        auto* instance = FindItem<CShellInstance>(*this, name.substr(0, dot));
        if (!instance)
            return;
        std::wstring_view member = name.substr(dot + 1);
        if (!member.empty() && member.front() == L'&')
            member.remove_prefix(1);
        use(instance->GetMembers(), member);
        return;
    }
    const wchar_t prefix = name.empty() ? L'\0' : name.front();
    if (prefix == L'@') {
        // Held while use runs, so what a caller passes in must stay short and must not wait for
        // another thread that needs this lock.
        CriticalSectionLock hold(m_env->GetLock());
        use(m_env->GetVariables(), name.substr(1));
        return;
    }
    CMacroFrame* frame = GetCurrentFrame();
    if (prefix == L'#' && frame) {
        use(frame->GetVariables(), name.substr(1));
        return;
    }
    if (prefix == L'&' && frame && frame->GetInstance()) {
        use(frame->GetInstance()->GetMembers(), name.substr(1));
        return;
    }
    // Also reached by "#" without a frame and "&" without an instance; the name then keeps its
    // prefix, so "#A" is stored as "#A" among the shell's variables. The cast lets one const
    // method serve readers and writers.
    use(const_cast<CShellVar&>(m_vars), name);
}

std::wstring CShell::GetVariable(std::wstring_view name) const
{
    std::wstring value;
    AppendVariable(name, value);
    return value;
}

void CShell::AppendVariable(std::wstring_view name, std::wstring& out) const
{
    WithVariableStore(
        name, [&out](const CShellVar& store, std::wstring_view inner) { store.AppendTo(inner, out); });
}

bool CShell::ReadShortInteger(std::wstring_view name, double& value) const
{
    bool read = false;
    WithVariableStore(name, [&](const CShellVar& store, std::wstring_view inner) {
        read = store.ReadShortInteger(inner, value);
    });
    return read;
}

bool CShell::ReadVariableNumber(
    std::wstring_view name, bool (*read)(const std::wstring&, double&), double& value) const
{
    bool found = false;
    WithVariableStore(name, [&](const CShellVar& store, std::wstring_view inner) {
        // The text is handed over by reference inside the store; for an "@" name, read runs under
        // the environment lock.
        store.ReadText(inner, [&](const std::wstring& text) { found = read(text, value); });
    });
    return found;
}

inline void CShell::NoteVariableWritten(const CShellVar& store, std::wstring_view inner)
{
    // RC and EMSG are shell variables: a write of either may have changed them.
    if (&store == &m_vars && (inner.size() == 2 || inner.size() == 4)
        && (EqualIdNames(inner, L"RC") || EqualIdNames(inner, L"EMSG")))
        m_returnCodeZeroStored = false;
}

void CShell::SetVariable(std::wstring_view name, std::wstring_view value)
{
    WithVariableStore(name, [this, value](CShellVar& store, std::wstring_view inner) {
        store.Set(inner, value);
        // Compares the resolved store and inner name, so "@RC" or "#RC" leaves the flag alone,
        // while a script's write to RC clears it and makes the next SetReturnCode(0) write again.
        NoteVariableWritten(store, inner);
    });
}

void CShell::SetWholeVariable(std::wstring_view name, std::int32_t number)
{
    WithVariableStore(name, [this, number](CShellVar& store, std::wstring_view inner) {
        store.SetWholeNumber(inner, number);
        NoteVariableWritten(store, inner);
    });
}

void CShell::StoreReturnCode(int code)
{
    if (code == 0) {
        SetVariable(L"RC", L"0");
        SetVariable(L"EMSG", L"");
        // Must follow the two writes, since each of them clears the flag through
        // NoteVariableWritten.
        m_returnCodeZeroStored = m_plans;
        return;
    }
    SetVariable(L"RC", DecimalW(code & kCodeMask));
    // A command's own text counts just for the code it was given with; another code gets the
    // general message, looked up with the unmasked code.
    if (code == m_codeTextCode && !m_codeText.empty())
        SetVariable(L"EMSG", m_codeText);
    else
        SetVariable(L"EMSG", GetErrorMessageText(code));
}

void CShell::WriteLog(std::wstring_view text)
{
    m_env->WriteLog(text);
}

} // namespace qor
