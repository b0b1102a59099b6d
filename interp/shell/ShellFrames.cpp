// Macro frames of a shell: the running loop, pushing frames for calls (MACRO, MACROX, SHELL,
// GOSUB, GOSUBX, DISPATCH, member calls), jumps, EXIT and the argument variables.
#include <algorithm>
#include <iterator>
#include <utility>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/shell/MarkedNames.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "interp/shell/ShellJumps.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/macro/MacroCode.h"
#include "runtime/macro/SourceFile.h"

namespace qor {

namespace {

// What is kept free of a shell thread's stack: room for one statement, whatever its command
// does, after the check that lets a call go ahead.
constexpr std::size_t kStackReserve = std::size_t(2) << 20;

bool InClassChain(const CMacroCode* cls, const CMacroCode* chain)
{
    for (; chain; chain = chain->GetParent())
        if (chain == cls)
            return true;
    return false;
}

bool IsBlankOrTab(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

std::wstring_view TrimBlanksAndTabs(std::wstring_view text)
{
    while (!text.empty() && IsBlankOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrTab(text.back()))
        text.remove_suffix(1);
    return text;
}

// A frame's own argument variables, as their store spells them (no "#").
constexpr std::wstring_view kQargcName = L"QARGC";
constexpr std::wstring_view kQargvName = L"QARGV";
constexpr std::wstring_view kArgvName = L"ARGV";
constexpr std::wstring_view kMacName = L"MAC";
constexpr std::wstring_view kArgcName = L"ARGC";
// The target of a macro header's argument binding.
constexpr std::wstring_view kArgcTarget = L"#ARGC";

// The first position of c in text, or npos: names are short, and a plain loop beats the
// library search.
std::size_t FindChar(std::wstring_view text, wchar_t c)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == c)
            return i;
    return std::wstring_view::npos;
}

bool SameText(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// An option's value, or fallback when the option is not given.
std::wstring_view OptionValue(
    std::span<const tARGV_EX> options, std::wstring_view letters, std::wstring_view fallback)
{
    const tARGV_EX* option = FindOption(options, letters);
    return option ? std::wstring_view(option->text) : fallback;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The running loop

// One statement of a frame while it runs. The frame, and with it its use of the code the
// statement belongs to, lives at least until the statement ends, even when the statement
// pops it; this costs nothing for the many statements that do not.
class CShell::CRunningStatement {
public:
    CRunningStatement(CShell& shell, CMacroFrame* frame)
        : m_shell(shell)
    {
        m_shell.m_runningFrames.push_back({ frame, nullptr });
        frame->BeginStatement();
    }
    ~CRunningStatement()
    {
        SRunningFrame& running = m_shell.m_runningFrames.back();
        running.frame->EndStatement();
        // A popped frame goes now; moved out first, so that the list is consistent while it
        // is destroyed.
        std::unique_ptr<CMacroFrame> popped = std::move(running.popped);
        m_shell.m_runningFrames.pop_back();
        // An outer statement of the same frame, should one still run, keeps it in turn.
        if (popped && popped->HasRunningStatement())
            m_shell.KeepRunningFrame(std::move(popped));
    }
    CRunningStatement(const CRunningStatement&) = delete;
    CRunningStatement& operator=(const CRunningStatement&) = delete;

private:
    CShell& m_shell;
};

void CShell::KeepRunningFrame(std::unique_ptr<CMacroFrame> frame)
{
    for (auto running = m_runningFrames.rbegin(); running != m_runningFrames.rend(); ++running) {
        if (running->frame == frame.get() && !running->popped) {
            running->popped = std::move(frame);
            return;
        }
    }
}

bool CShell::RunFrameStack()
{
    // The loop ends when the frame that is current now has been popped, or when a pop below
    // it (EXIT with a count) lowered the depth under the entry depth.
    const std::size_t stopCount = m_frames.empty() ? 0 : m_frames.size() - 1;
    const int depth = m_depth;
    // Holds an inline statement taken from a frame while it runs.
    SMacroStatement inlineStatement;
    while (m_frames.size() > stopCount && m_depth >= depth) {
        const int state = m_state.load();
        if (state == SHELL_RUNNING) {
            CMacroFrame* frame = m_frames.back().get();
            const SMacroStatement* statement = nullptr;
            if (frame->NextStatement(statement, inlineStatement)) {
                if (m_debug) {
                    m_debug->OnStatement();
                    // The debugger may have ended the shell or changed its frames while it
                    // held the break; the statement runs only in the frame it came from.
                    if (m_state.load() != SHELL_RUNNING || m_frames.empty() || m_frames.back().get() != frame)
                        continue;
                }
                // Jumps run nothing that could pop the frame: it needs no keeping.
                if (m_debug || !m_plans || !(statement->Kind() == MST_GOTO || statement->condition)
                    || !RunJumpStatement(*statement, *frame)) {
                    CRunningStatement running(*this, frame);
                    ExecuteStatements(*statement, nullptr);
                }
            } else {
                PopFrame();
            }
        } else if (state == SHELL_MSG_WAIT || state == SHELL_MSG_POLL) {
            TakeQueuedMessage();
        } else {
            break;
        }
        // Polling an empty queue would find nothing: the quick look saves the poll.
        if (m_thread->Queue().MayHavePending())
            WaitMessageCommand(false);
    }
    return m_state.load() == SHELL_RUNNING;
}

bool CShell::HasCallRoom(bool pushesFrame) const
{
    if (pushesFrame && m_frames.size() >= static_cast<std::size_t>(kMaxMacroFrames))
        return false;
    return GetRemainingStackSize() >= kStackReserve;
}

int CShell::ReportStackOverflow()
{
    AskUser(L"Stack overflow - probably infinite or too deep macro recursion", L"QOr", PromptButtons::Ok,
        PromptIcon::Error, 0, true);
    SetReturnCode(kStackOverflow);
    m_stackOverflow = true;
    if (!m_frames.empty())
        PopFrame();
    return kStackOverflow;
}

std::wstring CShell::MacroNameOf(const CCodeItem* code)
{
    if (!code)
        return {};
    CriticalSectionLock hold(m_env->GetLock());
    return m_env->GetMacroName(code);
}

// ---------------------------------------------------------------------------------------
// Frames and their argument variables

void CShell::PushMacroFrame(std::unique_ptr<CMacroFrame> frame, std::span<const tARGV_EX> words,
    CMacroCode* code, CShellInstance* instance, const std::wstring_view* macroName)
{
    PushFrame(std::move(frame));
    SetArgumentVariables(words);
    // The frame's own "#" names, set in its store directly.
    if (CMacroFrame* current = GetCurrentFrame())
        SetFrameVariable(current->GetVariables(), CMacroFrame::kVarMac, kMacName,
            macroName ? *macroName : std::wstring_view(MacroNameOf(code)));
    if (instance)
        SetVariable(L"#THIS", GetItemName(instance));
}

void CShell::SetArgumentVariables(std::span<const tARGV_EX> words)
{
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return;
    frame->AssignArguments(words);
    SetArgumentVariables();
}

void CShell::SetArgumentVariables()
{
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return;
    const std::span<const tARGV_EX> arguments = frame->GetArguments();
    // #QARGC, #QARGV and #ARGV: the frame's own "#" names, set in its store directly.
    CShellVar& store = frame->GetVariables();
    wchar_t digits[24];
    std::size_t length = 0;
    for (std::size_t count = arguments.size(); length == 0 || count > 0; count /= 10)
        digits[length++] = static_cast<wchar_t>(L'0' + count % 10);
    std::reverse(digits, digits + length);
    SetFrameVariable(store, CMacroFrame::kVarQargc, kQargcName, std::wstring_view(digits, length));
    // Plain words without quote markers, none empty, and no blank or tab at either end:
    // #QARGV and #ARGV are the same text, made once (the full path makes each of its own).
    bool alike = m_plans;
    std::size_t size = 0;
    for (const tARGV_EX& word : arguments) {
        size += word.text.size() + 3;
        if (alike
            && (!word.IsPlain() || word.text.empty()
                || FindChar(word.text, kMarkQuote) != std::wstring_view::npos))
            alike = false;
    }
    if (alike && !arguments.empty()
        && (IsBlankOrTab(arguments.front().text.front()) || IsBlankOrTab(arguments.back().text.back())))
        alike = false;
    if (alike && !arguments.empty() && frame->OwnsVariables()) {
        // Made when first needed, from the words as they are now (the frame makes the values
        // before its words can change).
        store.SetDeferred(CMacroFrame::kVarQargv, kQargvName, CMacroFrame::kJoinedPlainWords, frame);
        store.SetDeferred(CMacroFrame::kVarArgv, kArgvName, CMacroFrame::kJoinedPlainWords, frame);
        return;
    }
    std::wstring quoted;
    quoted.reserve(size);
    if (alike) {
        for (const tARGV_EX& word : arguments) {
            if (!quoted.empty())
                quoted += L' ';
            quoted += word.text;
        }
        SetFrameVariable(store, CMacroFrame::kVarQargv, kQargvName, quoted);
        SetFrameVariable(store, CMacroFrame::kVarArgv, kArgvName, quoted);
        return;
    }
    // #QARGV splits into the same words again: quoted words keep their quote markers, and a
    // quote marker inside a word could not survive that, so it becomes an apostrophe.
    for (const tARGV_EX& word : arguments) {
        if (!quoted.empty())
            quoted += L' ';
        const bool isQuoted = !word.IsPlain();
        if (isQuoted)
            quoted += kMarkQuote;
        for (wchar_t c : word.text)
            quoted += c == kMarkQuote ? L'\'' : c;
        if (isQuoted)
            quoted += kMarkQuote;
    }
    SetFrameVariable(store, CMacroFrame::kVarQargv, kQargvName, TrimBlanksAndTabs(quoted));
    quoted.clear();
    JoinArguments(arguments, true, quoted);
    SetFrameVariable(store, CMacroFrame::kVarArgv, kArgvName, quoted);
}

void CShell::SetFrameVariable(
    CShellVar& store, std::size_t slot, std::wstring_view name, std::wstring_view value)
{
    if (m_plans) {
        store.SetFixed(slot, name, value);
        return;
    }
    std::wstring full(L"#");
    full += name;
    SetVariable(full, value);
}

void CShell::ShiftArguments(int n, int index)
{
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return;
    const int count = frame->GetArgumentCount();
    if (index >= 0 && index < count && n > 0) {
        const int removed = std::min(n, count - index);
        std::vector<tARGV_EX>& arguments = frame->GetArgumentArray();
        arguments.erase(arguments.begin() + index, arguments.begin() + index + removed);
        frame->SetArgumentCount(static_cast<std::size_t>(count - removed));
    }
    SetArgumentVariables();
}

// ---------------------------------------------------------------------------------------
// Calls

int CShell::StartMacro(std::span<const tARGV_EX> words, int variant)
{
    if (words.empty())
        return kUnknownMacro;
    CMacroFrame* current = GetCurrentFrame();
    const bool newShell = variant == MACRO_SHELL;
    if (!newShell && !HasCallRoom(true))
        return ReportStackOverflow();
    std::unique_ptr<CMacroFrame> frame;
    CMacroCode* code = nullptr;
    // The name the code is registered under, for #MAC: the looked-up node's, copied while
    // the lock is held (into the buffer when it fits).
    wchar_t nameBuffer[64];
    std::wstring longName;
    std::wstring_view macroName;
    {
        // The frame takes its use of the section before the lock is let go, so that nobody
        // unloads it in between.
        CriticalSectionLock hold(m_env->GetLock());
        const SIdNode* node = m_env->FindMacroNode(words[0].text);
        code = node ? dynamic_cast<CMacroCode*>(static_cast<CCodeItem*>(node->data)) : nullptr;
        if (!code)
            return kUnknownMacro;
        const std::wstring_view found = node->Name();
        if (found.size() <= std::size(nameBuffer)) {
            std::copy(found.begin(), found.end(), nameBuffer);
            macroName = std::wstring_view(nameBuffer, found.size());
        } else {
            longName.assign(found);
            macroName = longName;
        }
        const CCodeItem* caller = newShell || !current ? nullptr : current->GetCode();
        if (code->GetStyle() != CodeStyle::Global && !IsAccessibleFrom(*code, caller, *m_env))
            return kInaccessible;
        if (newShell || !current)
            frame = CMacroFrame::NewRootFrame(code);
        else
            frame = CMacroFrame::NewFrame(current, code, variant == MACRO_CALL_SHARED, FramePool());
    }
    if (newShell) {
        CShell* shell = m_env->CreateShell(std::move(frame), this);
        if (!shell)
            return kOutOfMemory;
        // The new shell's thread has not run yet: its first frame is set up from here.
        shell->PushMacroFrame(nullptr, words.subspan(1), code, nullptr, &macroName);
        shell->ResumeThread();
        return 0;
    }
    PushMacroFrame(std::move(frame), words.subspan(1), code, nullptr, &macroName);
    return 0;
}

int CShell::CallLocalLabel(std::span<const tARGV_EX> words, bool share)
{
    CMacroFrame* current = GetCurrentFrame();
    if (!current)
        return kUnknownMacro;
    if (words.empty())
        return kUnknownLabel;
    if (!HasCallRoom(true))
        return ReportStackOverflow();
    std::unique_ptr<CMacroFrame> frame
        = CMacroFrame::NewFrameAtLabel(current, words[0].text, share, FramePool());
    if (!frame)
        return kUnknownLabel;
    PushMacroFrame(std::move(frame), words.subspan(1), current->GetCode(), nullptr);
    return 0;
}

int CShell::GotoLabel(std::span<const tARGV_EX> words)
{
    if (words.empty())
        return kUnknownLabel;
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return kUnknownMacro;
    if (frame->GotoLabel(words[0].text))
        return 0;
    if (words.size() > 1 && frame->GotoLabel(words[1].text))
        return 0;
    return kUnknownLabel;
}

int CShell::Dispatch(std::vector<tARGV_EX>& words)
{
    std::vector<tARGV_EX> arguments(words.size() > 1 ? words.begin() + 1 : words.end(), words.end());
    std::vector<tARGV_EX> options;
    ParseOptions(arguments, options);
    const int soft = HasOption(options, L"sS") ? kWarningBit : 0;
    const bool fromVariable = HasOption(options, L"rR");
    const bool call = HasOption(options, L"cC");
    if (call)
        SetVariable(L"RESULT", L"");
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return kUnknownMacro | soft;

    const std::wstring_view readName = OptionValue(options, L"vV", L"#ARGV");
    std::wstring word;
    if (fromVariable) {
        const std::wstring text = GetVariable(readName);
        const tARGV_EX* delimiterOption = FindOption(options, L"dD");
        const std::wstring_view delimiters
            = delimiterOption ? std::wstring_view(delimiterOption->text) : L" ";
        const std::size_t begin = std::min(text.find_first_not_of(delimiters), text.size());
        const std::size_t end = std::min(text.find_first_of(delimiters, begin), text.size());
        const std::wstring_view token = std::wstring_view(text).substr(begin, end - begin);
        word = TrimBlanksAndTabs(token);
        // The rest is the text after the token and one delimiter, counted from the end.
        const std::size_t length = text.size();
        const std::size_t rest = length > token.size() + 1 ? length - token.size() - 1 : 0;
        std::wstring_view remainder = std::wstring_view(text).substr(length - rest);
        if (EqualIdNames(readName, L"#ARGV")) {
            std::wstring_view argv = remainder;
            if (!delimiterOption) {
                while (!argv.empty() && IsBlankOrTab(argv.front()))
                    argv.remove_prefix(1);
            }
            SetVariable(L"#ARGV", argv);
        }
        if (const tARGV_EX* restName = FindOption(options, L"aA"))
            SetVariable(restName->text, remainder);
    } else {
        if (frame->GetArguments().empty())
            return kMissingArgument | soft;
        word = frame->GetArguments().front().text;
        ShiftArguments(1, 0);
    }
    if (word.empty())
        return kEmptyLabel | soft;
    SetVariable(OptionValue(options, L"tT", L"#CMD"), word);
    const std::wstring label = std::wstring(OptionValue(options, L"pP", L"cmd")) + word;
    const tARGV_EX* fallback = FindOption(options, L"fF");

    if (!call) {
        if (frame->GotoLabel(label) || (fallback && frame->GotoLabel(fallback->text)))
            return 0;
        return kUnknownLabel | soft;
    }
    if (!HasCallRoom(true))
        return ReportStackOverflow();
    std::unique_ptr<CMacroFrame> called = CMacroFrame::NewFrameAtLabel(frame, label, false, FramePool());
    if (!called && fallback)
        called = CMacroFrame::NewFrameAtLabel(frame, fallback->text, false, FramePool());
    if (!called)
        return kUnknownLabel | soft;
    std::vector<tARGV_EX> callWords;
    SplitArguments(GetVariable(fromVariable ? L"#ARGV" : L"#QARGV"), callWords);
    PushMacroFrame(std::move(called), callWords, frame->GetCode(), nullptr);
    return 0;
}

int CShell::CallMember(std::span<const tARGV_EX> words, CShellInstance* instance)
{
    CMacroFrame* current = GetCurrentFrame();
    CShellInstance* const callerInstance = current ? current->GetInstance() : nullptr;
    if (!instance)
        instance = callerInstance;
    if (!instance)
        return kNotExecuted;
    if (words.empty())
        return kTooFewArguments;
    std::wstring_view member = words[0].text;
    CMacroCode* start = instance->GetClassCode();
    if (const std::size_t scope = member.find(L"::"); scope != std::wstring_view::npos) {
        const std::wstring_view className = member.substr(0, scope);
        member = member.substr(scope + 2);
        if (className.empty() || member.empty())
            return kBadClassName;
        CriticalSectionLock hold(m_env->GetLock());
        auto* cls = dynamic_cast<CMacroCode*>(m_env->FindMacroCode(className));
        if (!cls || !InClassChain(cls, instance->GetClassCode()))
            return kNoSuchClass;
        start = cls;
    }
    const int access = instance == callerInstance ? kLabelPrivate : kLabelPublic;
    const CMacroCode* callerChain = callerInstance ? callerInstance->GetClassCode() : nullptr;
    for (CMacroCode* cls = start; cls; cls = cls->GetParent()) {
        int visibility = 0;
        const int statement = cls->FindLabel(member, &visibility);
        if (statement < 0)
            continue;
        const int level = std::max(access, InClassChain(cls, callerChain) ? kLabelProtected : kLabelPublic);
        if (level < visibility)
            continue;
        if (!HasCallRoom(true))
            return ReportStackOverflow();
        // The instance is locked while its member function is entered. The class code is
        // constant, so the search above needs no lock, and a word that names no member (the
        // INSTANCE item's LOCK with a time-out) does not wait for the lock.
        instance->Lock();
        auto frame = std::make_unique<CMacroFrame>(cls, instance, current, FramePool());
        frame->SetStatementIndex(statement);
        PushMacroFrame(std::move(frame), words.subspan(1), cls, instance);
        SetVariable(L"#THISMF", member);
        instance->Unlock();
        return 0;
    }
    return kNoSuchMember;
}

// ---------------------------------------------------------------------------------------
// The argument names of a macro header

bool CShell::BindArguments(const SMacroStatement& statement)
{
    CMacroFrame* frame = GetCurrentFrame();
    if (!frame)
        return false;
    // What "ARG /V /- names" does: the names receive the arguments in order while there are
    // any, and the command's result, the number of names that received one, is assigned to
    // the target as any command's result is.
    const std::span<const tARGV_EX> arguments = frame->GetArguments();
    std::wstring_view names = ArgumentBindingNames(statement);
    std::size_t received = 0;
    while (!names.empty() && received < arguments.size()) {
        const std::size_t blank = FindChar(names, L' ');
        const std::wstring_view name = names.substr(0, blank);
        names = blank == std::wstring_view::npos ? std::wstring_view() : names.substr(blank + 1);
        // A frame's own "#" name goes to its store directly.
        if (name.size() > 1 && name.front() == L'#' && FindChar(name, L'.') == std::wstring_view::npos)
            frame->GetVariables().Set(name.substr(1), arguments[received].text);
        else
            SetVariable(name, arguments[received].text);
        ++received;
    }
    SetReturnCode(0);
    wchar_t digits[24];
    std::size_t length = 0;
    do {
        digits[length++] = static_cast<wchar_t>(L'0' + received % 10);
        received /= 10;
    } while (received > 0);
    std::reverse(digits, digits + length);
    const std::wstring_view count(digits, length);
    const std::wstring_view target = statement.assign.front().text;
    // A count that names no item, to a target that is a plain name of no item, is a variable
    // set to the count; anything else is assigned as any command's result.
    if (FindDelimiter(target) == std::wstring_view::npos && !FindItemNode(count, ITEM_ANY)
        && !FindItemNode(target, ITEM_ANY)) {
        // The count of a macro header's own binding goes to the frame's store directly.
        if (SameText(target, kArgcTarget))
            frame->GetVariables().SetFixed(CMacroFrame::kVarArgc, kArgcName, count);
        else
            SetVariable(target, count);
    } else
        AssignResult(target, count);
    ReleaseStatementItems(true);
    return true;
}

// ---------------------------------------------------------------------------------------
// EXIT

void CShell::ExitMacro(const std::wstring* countWord)
{
    int count = 1;
    if (m_plans && countWord && countWord->size() == 1 && (*countWord)[0] >= L'0'
        && (*countWord)[0] <= L'9') {
        // The usual "EXIT 1": a single digit is its own value.
        count = (*countWord)[0] - L'0';
    } else if (countWord) {
        int value = 0;
        if (EvaluateInteger(*countWord, value))
            count = value;
    }
    if (count == 0) {
        SetState(SHELL_STOPPING);
        return;
    }
    if (count < 0) {
        while (m_frames.size() > 1) {
            PopFrame();
            if (GetCurrentFrame()->GetVariables().Exists(L"OnExitAll"))
                break;
        }
        return;
    }
    // The shell's bottom frame ends only when its statements are used up.
    for (int i = 0; i < count && m_frames.size() > 1; ++i)
        PopFrame();
}

// ---------------------------------------------------------------------------------------
// The INSTANCE item command

int CShell::InstanceCommand(
    std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, CShellInstance* instance)
{
    if (words.size() < 2)
        return kTooFewArguments;
    const std::wstring& keyword = words[1].text;
    if (EqualIdNames(keyword, L"LOCK")) {
        if (words.size() < 3) {
            instance->Lock();
            return 0;
        }
        int timeout = 0;
        if (!EvaluateInteger(words[2].text, timeout) || timeout < 1)
            timeout = 10;
        if (!instance->TryLock(static_cast<std::uint32_t>(timeout)))
            return Soft(kItemLockedElsewhere, HasOption(options, L"sS"));
        return 0;
    }
    if (EqualIdNames(keyword, L"UNLOCK")) {
        instance->Unlock();
        return 0;
    }
    return kNoSuchMember;
}

} // namespace qor
