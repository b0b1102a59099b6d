// MSG and MESSAGE: the wait for event texts, EXIT and RUN for other shells, the main window's
// state, placement, title, menu and log file, the desktop's monitors, beeps, the event queue
// as a table and the debugger switches. Each sub-keyword has its own form below; the table
// at the end maps the keyword index to it.
#include <array>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "base/text/KeywordTables.h"
#include "base/text/OnOffValue.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/CommandWords.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/DesktopServices.h"
#include "platform/WideFormat.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr const wchar_t* kNoLetters = L"";

void PostToMainWindow(CShellEnv& env, Message&& msg)
{
    CriticalSectionLock hold(env.GetLock());
    if (CMainWindow* window = env.GetMainWindow())
        window->PostMessage(std::move(msg));
}

void PostMainWindowAction(CShellEnv& env, WPARAM action)
{
    PostToMainWindow(env, Message { UWM_MAIN_WINDOW_CONTROL, action, 0, nullptr });
}

// The shell hands out its queued event texts one at a time through #MSG, so the texts are
// taken in poll mode and the variable and the state are put back afterwards.
std::vector<std::wstring> TakeEventTexts(CShell& shell)
{
    std::vector<std::wstring> texts;
    const int state = shell.GetState();
    const std::wstring held = shell.GetVariable(L"#MSG");
    while (shell.GetQueuedEventCount() > 0) {
        shell.SetState(SHELL_MSG_POLL);
        shell.TakeQueuedMessage();
        texts.push_back(shell.GetVariable(L"#MSG"));
    }
    shell.SetState(state);
    shell.SetVariable(L"#MSG", held);
    return texts;
}

// ---------------------------------------------------------------------------------------

int MsgLoop(CShell& shell, SCommandCall& call)
{
    shell.SetState(HasOption(call.optv, L"nN") ? SHELL_MSG_POLL : SHELL_MSG_WAIT);
    return 0;
}

// An integer argument, when it is one.
bool IntegerWord(const SCommandCall& call, int index, int& value)
{
    return index < call.argc() && EvaluateInteger(Word(call, index), value);
}

int MsgMain(CShell& shell, SCommandCall& call)
{
    const CKeywordTable& windowStates = GetKeywordTable(KeywordTableId::WindowStates);
    const CKeywordTable& showStates = GetKeywordTable(KeywordTableId::ShowStates);
    // Without a state word the states are left, as with "*".
    const std::wstring_view stateWord = call.argc() > 1 ? Word(call, 1) : std::wstring_view(L"*");
    int windowState = -1;
    if (stateWord.empty() || stateWord.front() != L'*') {
        windowState = windowStates.Find(stateWord);
        if (windowState < 0)
            return kBadArgument2;
    }
    const int showState = call.argc() > 2 ? showStates.Find(Word(call, 2)) : -1;

    CShellEnv& env = *shell.GetEnv();
    SMainWindowState now;
    {
        CriticalSectionLock hold(env.GetLock());
        CMainWindow* window = env.GetMainWindow();
        if (window && (windowState >= 0 || showState >= 0)) {
            const auto packed = static_cast<LPARAM>((windowState + 1) | ((showState + 1) << 4));
            window->PostMessage(Message { UWM_MAIN_WINDOW_CONTROL, MAINWINDOW_SHOW, packed, nullptr });
        }
        if (window && call.argc() > 3) {
            SMainWindowState placement = window->GetWindowState();
            int value = 0;
            if (IntegerWord(call, 3, value))
                placement.x = value;
            if (IntegerWord(call, 4, value))
                placement.y = value;
            if (IntegerWord(call, 5, value) && value >= 1)
                placement.width = value;
            if (IntegerWord(call, 6, value) && value >= 1)
                placement.height = value;
            window->SetPlacement(placement.x, placement.y, placement.width, placement.height);
        }
        if (window && call.argc() >= 8)
            window->SetTitle(std::wstring(Word(call, 7)));
        if (window)
            now = window->GetWindowState();
    }

    const std::wstring windowWord(windowStates.GetKeyword(now.windowState));
    // A window without a show state reads as no window.
    const std::wstring showWord(
        now.showState >= 0 ? showStates.GetKeyword(now.showState) : windowStates.GetKeyword(0));
    shell.SetVariable(L"#MSG",
        FormatW(L"%s %s %d %d %d %d %s", windowWord.c_str(), showWord.c_str(), now.x, now.y, now.width,
            now.height, now.title.c_str()));
    return 0;
}

int MsgMenu(CShell& shell, SCommandCall& call)
{
    CShellEnv& env = *shell.GetEnv();
    if (!HasOption(call.optv, L"aAsSdD"))
        return 6;
    if (!HasOption(call.optv, L"aA")) {
        if (!AreOptionsAllowed(call.optv, L"aAsSdD"))
            return kOptionNotAllowed;
        const tARGV_EX* option = FindOption(call.optv, L"sSdD");
        const bool build = option->marker == L's' || option->marker == L'S';
        PostMainWindowAction(env, build ? MAINWINDOW_BUILD_MENU : MAINWINDOW_CLEAR_MENU);
        return 0;
    }
    if (!AreOptionsAllowed(call.optv, L"aAtT"))
        return kOptionNotAllowed;
    if (call.argc() < 3)
        return 2;
    std::vector<std::wstring> texts { std::wstring(Word(call, 1)) };
    if (HasOption(call.optv, L"tT")) {
        CShellTable* table = FindTable(shell, Word(call, 2));
        if (!table)
            return kBadArgument3;
        CShellTableLock hold(*table);
        // Every addressable entry gives one item, so that item numbers follow the entries.
        for (int entry = -1; table->NextEntry(entry);) {
            std::wstring text;
            table->GetText(entry, 0, text);
            texts.push_back(std::move(text));
        }
    } else {
        for (int i = 2; i < call.argc(); ++i)
            texts.emplace_back(Word(call, i));
    }
    PostToMainWindow(env, MakeMessage(UWM_MAIN_WINDOW_CONTROL, MAINWINDOW_ADD_POPUP, 0, std::move(texts)));
    return 0;
}

int MsgDesktop(CShell& shell, SCommandCall&)
{
    CDesktopServices& desktop = CDesktopServices::Instance();
    const int count = desktop.GetMonitorCount();
    const SVirtualScreen screen = desktop.GetVirtualScreen();
    SMonitorCollector collector;
    bool collected = false;
    if (count > 0) {
        collector.rects.resize(static_cast<std::size_t>(count));
        collected = desktop.EnumerateMonitors(
            [&collector](const SMonitorRect& rect) { return CollectMonitorRect(rect, &collector); });
    }
    std::wstring text;
    if (collected) {
        long width = 0;
        long height = 0;
        for (int i = 0; i < collector.count; ++i) {
            const SMonitorRect& rect = collector.rects[static_cast<std::size_t>(i)];
            if (rect.top == 0)
                width += rect.right - rect.left;
            if (rect.left == 0)
                height += rect.bottom - rect.top;
        }
        text = FormatW(
            L"%d %d %d %d %d", static_cast<int>(width), static_cast<int>(height), screen.x, screen.y, count);
        for (int i = 0; i < collector.count; ++i) {
            const SMonitorRect& rect = collector.rects[static_cast<std::size_t>(i)];
            text += FormatW(L" %ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
        }
    } else {
        text = FormatW(L"%d %d %d %d %d", screen.width, screen.height, screen.x, screen.y, count);
    }
    shell.SetVariable(L"#MSG", text);
    return 0;
}

// EXIT (variant 4) and RUN (variant 5).
int MsgExitOrRun(CShell& shell, SCommandCall& call)
{
    const bool run = call.variant == 5;
    if (call.argc() < (run ? 3 : 2))
        return 2;
    const std::wstring command = run ? JoinArgumentArray(call.argv.subspan(2)) : std::wstring();
    const std::wstring_view target = Word(call, 1);

    CShellEnv& env = *shell.GetEnv();
    int code = 0;
    int targets = 0;
    {
        CriticalSectionLock hold(env.GetLock());
        std::vector<CShell*> chosen;
        if (target == L"*") {
            for (CShell* other = env.GetNextShell(nullptr); other; other = env.GetNextShell(other))
                if (other != &shell)
                    chosen.push_back(other);
        } else if (target == L"=") {
            chosen.push_back(&shell);
        } else if (CShell* named = target.empty() ? nullptr : env.FindShell(target)) {
            chosen.push_back(named);
        } else {
            code = kShellCancelled;
        }
        // Failed posts (a shell that is stopping) are not reported.
        for (CShell* other : chosen) {
            if (run)
                other->PostCommand(command, &shell);
            else
                other->PostShellMessage(shell.GetKey(), UWM_SHELL_EXIT, 0);
        }
        targets = static_cast<int>(chosen.size());
    }
    shell.SetVariable(L"#MSG", FormatW(L"%d", targets));
    return code;
}

int MsgLogFile(CShell& shell, SCommandCall& call)
{
    const std::wstring_view name = Word(call, 1);
    CShellEnv& env = *shell.GetEnv();
    if (!name.empty() && name != L"*")
        PostToMainWindow(
            env, MakeMessage(UWM_MAIN_WINDOW_CONTROL, MAINWINDOW_LOG_FILE, 0, std::wstring(name)));
    else
        PostMainWindowAction(env, MAINWINDOW_LOG_FILE);
    return 0;
}

// A beep the platform did not accept (no GUI, no sound) fails with 9 "system call failed".
int MsgBeep(CShell&, SCommandCall& call)
{
    static constexpr unsigned kTypes[]
        = { kBeepAsterisk, kBeepExclamation, kBeepHand, kBeepQuestion, kBeepOk };
    CDesktopServices& desktop = CDesktopServices::Instance();
    int type = -1;
    if (FindOptionIndex(call.optv, L"AEHQO", &type))
        return desktop.MessageBeep(kTypes[type]) ? 0 : kSystemCallError;
    if (call.argc() < 3)
        return desktop.MessageBeep(kBeepSimple) ? 0 : kSystemCallError;
    int frequency = 1000;
    int duration = 500;
    if (!EvaluateInteger(Word(call, 1), frequency))
        frequency = 1000;
    if (!EvaluateInteger(Word(call, 2), duration))
        duration = 500;
    // A tone outside what a speaker can sound is not played, and a negative duration would
    // stand for weeks of waiting.
    if (frequency >= 37 && frequency <= 32767 && duration > 0 && !desktop.Beep(frequency, duration))
        return kSystemCallError;
    return 0;
}

int MsgDebug(CShell& shell, SCommandCall& call)
{
    enum { kRtError, kInit, kNo, kOff, kOn, kStep };
    if (call.argc() < 2)
        return 2;
    const int word = FindWordIndex(Word(call, 1), { L"RTERROR", L"INIT", L"NO", L"OFF", L"ON", L"STEP" }, 0);
    CShellEnv& env = *shell.GetEnv();

    if (word == kRtError) {
        if (!AreOptionsAllowed(call.optv, kNoLetters))
            return kOptionNotAllowed;
        if (call.argc() < 3)
            return 2;
        int value = -1;
        ParseOnOffValue(Word(call, 2), value);
        if (value < 0)
            return kBadArgument3;
        env.SetProgramCheck(value != 0);
        return 0;
    }
    if (word == kInit) {
        if (!AreOptionsAllowed(call.optv, L"sS"))
            return kOptionNotAllowed;
        const WPARAM breakNow = HasOption(call.optv, L"sS") ? 1 : 0;
        CriticalSectionLock hold(env.GetLock());
        CShell* target = &shell;
        if (call.argc() > 2) {
            const std::wstring_view name = Word(call, 2);
            target = name.empty() ? nullptr : env.FindShell(name);
            if (!target)
                return kBadArgument3;
        }
        target->PostShellMessage(shell.GetKey(), UWM_SHELL_TRACE, breakNow);
        return 0;
    }

    if (!AreOptionsAllowed(call.optv, kNoLetters))
        return kOptionNotAllowed;
    // Once debugging is forbidden every other word only ends debug mode. A shell whose
    // debugger has not been started has no debug mode to switch: only the permission changes.
    CShellDebugHooks* debugger = shell.GetDebugger();
    if (!shell.IsDebuggingEnabled()) {
        if (debugger)
            debugger->SetMode(0, {});
        return 0;
    }
    const std::wstring third = call.argc() > 2 ? std::wstring(Word(call, 2)) : std::wstring();
    switch (word) { // NOLINT: four words, each its own debugger call
    case kNo:
        shell.SetDebuggingEnabled(false);
        [[fallthrough]];
    case kOff:
        if (debugger)
            debugger->SetMode(0, {});
        return 0;
    case kOn:
        if (debugger)
            debugger->SetMode(1, third);
        return 0;
    case kStep:
        if (debugger) {
            debugger->CheckBreakRequest();
            if (call.argc() > 2)
                debugger->Trace(third);
        }
        return 0;
    default:
        return kBadArgument2;
    }
}

int MsgNoMain(CShell& shell, SCommandCall&)
{
    PostMainWindowAction(*shell.GetEnv(), MAINWINDOW_HIDE);
    return 0;
}

int MsgQueue(CShell& shell, SCommandCall& call)
{
    CShellTable* table = call.argc() > 1 ? FindTable(shell, Word(call, 1)) : nullptr;
    const std::vector<std::wstring> texts = TakeEventTexts(shell);
    if (table && table->IsPlain()) {
        CShellTableLock hold(*table);
        for (const std::wstring& text : texts) {
            int entry = 0;
            if (table->AppendEntries(&entry, 1))
                table->SetCell(entry, 0, text);
        }
    }
    return 0;
}

struct SMsgForm {
    int (*handler)(CShell&, SCommandCall&);
    // The option letters of the form ("?" always passes); null where the form decides by its
    // arguments (MENU, DEBUG) or takes any option (QUEUE).
    const wchar_t* letters;
};

// Indexed by the sub-keyword.
constexpr std::array<SMsgForm, 11> kMsgForms = { {
    { MsgLoop, L"nN" }, // LOOP
    { MsgMain, kNoLetters }, // MAIN
    { MsgMenu, nullptr }, // MENU
    { MsgDesktop, kNoLetters }, // DESKTOP
    { MsgExitOrRun, kNoLetters }, // EXIT
    { MsgExitOrRun, kNoLetters }, // RUN
    { MsgLogFile, L"aAtT" }, // LOGFILE: accepted, without effect
    { MsgBeep, L"AEHQO" }, // BEEP
    { MsgDebug, nullptr }, // DEBUG
    { MsgNoMain, kNoLetters }, // NOMAIN
    { MsgQueue, nullptr }, // QUEUE
} };

} // namespace

int CmdMsg(CShell& shell, SCommandCall& call)
{
    if (call.variant < 0 || call.variant >= static_cast<int>(kMsgForms.size()))
        return kBadArgument1;
    const SMsgForm& form = kMsgForms[static_cast<std::size_t>(call.variant)];
    if (form.letters && !AreOptionsAllowed(call.optv, form.letters))
        return kOptionNotAllowed;
    return form.handler(shell, call);
}

} // namespace qor
