// LOAD and UNLOAD: the sound files and the script sources that belong to the environment
// rather than to one shell. Both work under the environment lock, so that other shells see
// either the old or the new set of loaded resources; the sound files are the sound library's
// (sound/files/SoundFileCommands.h).
#include <array>
#include <string>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "interp/commands/CommandHandlers.h"
#include "interp/commands/CommandWords.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellDebugHooks.h"
#include "interp/shell/ShellEnv.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/ShellTable.h"
#include "runtime/macro/Preprocessor.h"
#include "runtime/macro/SourceFile.h"
#include "runtime/macro/SourceLoader.h"

namespace qor {

namespace {

// ---------------------------------------------------------------------------------------
// Sound files: the sound library's forms, without which the kind is unknown

int RunSoundFileHook(CommandHook form, CShell& shell, SCommandCall& call)
{
    const CommandHookHandler hook = FindCommandHook(form);
    return hook ? hook(shell, call) : kBadArgument1;
}

int LoadSoundFile(CShell& shell, SCommandCall& call)
{
    return RunSoundFileHook(CommandHook::LoadSoundFile, shell, call);
}

int UnloadSoundFile(CShell& shell, SCommandCall& call)
{
    return RunSoundFileHook(CommandHook::UnloadSoundFile, shell, call);
}

// ---------------------------------------------------------------------------------------
// Script sources

// The texts of field 0 of the table's addressable entries, in entry order.
std::vector<std::wstring> TableSourceTexts(CShellTable& table)
{
    std::vector<std::wstring> texts;
    CShellTableLock hold(table);
    for (int entry = -1; table.NextEntry(entry);) {
        std::wstring text;
        if (table.GetText(entry, 0, text))
            texts.push_back(std::move(text));
    }
    return texts;
}

// The symbols of the D=name options; false for a missing or ill-formed name.
bool CollectSymbols(std::span<const tARGV_EX> options, CIdList& symbols)
{
    for (const tARGV_EX& option : options) {
        if (option.marker != L'd' && option.marker != L'D')
            continue;
        if (!IsIdentifier(option.text))
            return false;
        if (!symbols.Find(option.text))
            symbols.Add(option.text.c_str(), nullptr, 0);
    }
    return true;
}

// What the shell's debugger hears of loaded and unloaded sources: it moves breakpoints off
// lines without code in the sources of a name (all sources without one) and lets its source
// view follow. It takes its own lock and then the environment's, so it is told only once the
// command has released the environment's lock: declared before that lock, it speaks last.
class CDebuggerNews {
public:
    explicit CDebuggerNews(CShell& shell)
        : m_shell(shell)
    {
    }
    ~CDebuggerNews()
    {
        CShellDebugHooks* debug = m_shell.GetDebugger();
        if (!debug)
            return;
        for (const SNews& news : m_news)
            debug->UpdateBreakpointTable(news.unloading, news.all ? nullptr : &news.name);
    }
    CDebuggerNews(const CDebuggerNews&) = delete;
    CDebuggerNews& operator=(const CDebuggerNews&) = delete;
    void Add(bool unloading, const std::wstring* name)
    {
        if (m_shell.GetDebugger())
            m_news.push_back({ unloading, name == nullptr, name ? *name : std::wstring() });
    }

private:
    struct SNews {
        bool unloading;
        bool all;
        std::wstring name;
    };
    CShell& m_shell;
    std::vector<SNews> m_news;
};

int LoadSourceCode(CShell& shell, SCommandCall& call)
{
    const bool soft = HasOption(call.optv, L"sS?");
    const bool log = !HasOption(call.optv, L"nN");
    CShell* owner = HasOption(call.optv, L"zZ") ? nullptr : &shell;
    CShellEnv& env = *shell.GetEnv();
    CDebuggerNews news(shell);
    CriticalSectionLock hold(env.GetLock());

    if (HasOption(call.optv, L"mM")) {
        if (call.argc() < 3)
            return Soft(2, soft);
        return env.AddFileToLibrary(Word(call, 1), Word(call, 2), log) ? 0 : Soft(kLoadFailed, soft);
    }

    CIdList symbols(true);
    if (!CollectSymbols(call.optv, symbols))
        return Soft(kBadPreprocessorConstant, soft);
    const bool skipLoaded = HasOption(call.optv, L"cC");
    CIdList& macros = *env.GetCodeList(CODELIST_MACROS);
    CIdList& spus = *env.GetCodeList(CODELIST_SPUS);
    CMsgString* poster = log ? &env.GetLogString() : nullptr;

    for (int i = 1; i < call.argc(); ++i) {
        const std::wstring name(Word(call, i));
        bool loaded = false;
        if (CShellTable* table = FindTable(shell, name)) {
            loaded = LoadSourceCodeFromTable(TableSourceTexts(*table), macros, spus, &symbols, poster, owner);
            // Code from a table item is loaded under this name.
            const std::wstring record = L"*";
            news.Add(false, &record);
        } else if (skipLoaded && SourceFileList().Find(name)) {
            loaded = true;
        } else {
            // Also a failed load may have replaced or kept part of the source.
            loaded = env.LoadSourceFile(name, &symbols, log, owner);
            news.Add(false, &name);
        }
        // What loaded before the failing source stays loaded.
        if (!loaded)
            return Soft(kLoadFailed, soft);
    }
    return 0;
}

// Unloads every unused source outside the system library (with ownOnly, only the shell's
// own), pass after pass: unloading one file can leave another unused.
void UnloadUnusedSources(CShell& shell, CShellEnv& env, bool ownOnly, bool log)
{
    CIdList& macros = *env.GetCodeList(CODELIST_MACROS);
    CIdList& spus = *env.GetCodeList(CODELIST_SPUS);
    CMsgString quiet;
    CMsgString& poster = log ? env.GetLogString() : quiet;
    CSourceFileList& files = SourceFileList();
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<CSourceFile*> snapshot;
        for (const SIdNode* node = files.GetFiles().GetHead(); node; node = node->next)
            snapshot.push_back(static_cast<CSourceFile*>(node->data));
        for (CSourceFile* file : snapshot) {
            if (!files.Contains(file) || file->IsSystemLibrary() || !file->IsUnused())
                continue;
            if (ownOnly && file->GetShell() != &shell)
                continue;
            if (UnloadSource(file, macros, spus, poster))
                progress = true;
        }
    }
}

int UnloadSourceCode(CShell& shell, SCommandCall& call)
{
    const bool log = !HasOption(call.optv, L"nN");
    CShellEnv& env = *shell.GetEnv();
    CDebuggerNews news(shell);
    CriticalSectionLock hold(env.GetLock());
    if (HasOption(call.optv, L"uU")) {
        UnloadUnusedSources(shell, env, HasOption(call.optv, L"oO"), log);
        news.Add(true, nullptr);
        return 0;
    }
    const int mode = HasOption(call.optv, L"fF") ? 1 : 0;
    bool failed = false;
    for (int i = 1; i < call.argc(); ++i) {
        // An empty name would stand for every loaded source.
        const std::wstring name(Word(call, i));
        if (name.empty() || !env.UnloadSourceFile(name, log, mode))
            failed = true;
        // A failed unload may still have taken some of the source's sections.
        if (!name.empty())
            news.Add(true, &name);
    }
    return failed ? Soft(kCannotUnloadSource, HasOption(call.optv, L"sS?")) : 0;
}

using KindHandler = int (*)(CShell&, SCommandCall&);

// Indexed by the kind: SOUNDFILE, SOURCECODE.
constexpr std::array<KindHandler, 2> kLoadForms = { LoadSoundFile, LoadSourceCode };
constexpr std::array<KindHandler, 2> kUnloadForms = { UnloadSoundFile, UnloadSourceCode };

int RunKindForm(const std::array<KindHandler, 2>& forms, CShell& shell, SCommandCall& call)
{
    if (call.variant < 0 || call.variant >= static_cast<int>(forms.size()))
        return kBadArgument1;
    if (call.argc() < 2)
        return 2;
    return forms[static_cast<std::size_t>(call.variant)](shell, call);
}

} // namespace

int CmdLoad(CShell& shell, SCommandCall& call)
{
    return RunKindForm(kLoadForms, shell, call);
}

int CmdUnload(CShell& shell, SCommandCall& call)
{
    return RunKindForm(kUnloadForms, shell, call);
}

} // namespace qor
