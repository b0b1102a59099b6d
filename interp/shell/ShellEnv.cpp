#include "interp/shell/ShellEnv.h"

#include <algorithm>
#include <vector>

#include "base/CodeItem.h"
#include "base/CommandRegistry.h"
#include "base/ErrorCodes.h"
#include "base/SimpleEval.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/macro/Library.h"
#include "runtime/macro/SourceFile.h"
#include "runtime/macro/SourceLoader.h"
#include "sound/SampleKinds.h"
#include "sound/SoundFile.h"
#include "sound/WaveDeviceList.h"
#include "sound/WaveEngine.h"

namespace qor {

namespace {

constexpr int kSoundFileInUse = -200;

CShell* ShellOf(const SIdNode* node)
{
    return node ? static_cast<CShell*>(node->data) : nullptr;
}

bool HasOptionLetter(std::span<const tARGV_EX> options, wchar_t upper)
{
    const wchar_t letters[] = { upper, static_cast<wchar_t>(upper - L'A' + L'a'), 0 };
    return HasOption(options, letters);
}

} // namespace

CShellEnv::CShellEnv(CMainWindow* mainWindow)
{
    SetMainWindow(mainWindow);
    // There is no COM apartment to enter on this platform.
    RegisterShellCommands();
}

CShellEnv::~CShellEnv()
{
    std::vector<CShell*> running;
    {
        CriticalSectionLock hold(m_lock);
        DeleteStoppedShells(nullptr, false);
        // Shells that still run are stopped as well rather than left with a dangling
        // environment; they are deleted below, outside the lock, because their threads take it
        // as they end.
        while (SIdNode* node = m_shells.GetHead())
            running.push_back(static_cast<CShell*>(m_shells.Remove(node)));
    }
    for (CShell* shell : running) {
        std::unique_ptr<CShell> owned(shell);
    }

    CriticalSectionLock hold(m_lock);
    if (m_engines) {
        // The shells and their items are gone; an engine still held elsewhere ends its run
        // here and lives on idle until its last holder lets go.
        for (SEngineSlot& slot : *m_engines)
            slot.engine->Stop();
        m_engines->clear();
        m_outputDevices.reset();
        m_inputDevices.reset();
        m_engines.reset();
    }
    UnloadSourceFile(L"", false, 1);
    std::vector<std::wstring> files;
    for (SIdNode* node = m_soundFiles.GetHead(); node; node = node->next)
        files.emplace_back(node->Name());
    for (const std::wstring& name : files)
        CloseSoundFile(name);
    // Files that refused to close are still in use by streams that are gone with the
    // engines and shells; they are released with the list.
    while (SIdNode* node = m_soundFiles.GetHead()) {
        std::unique_ptr<CSoundFile> owned(static_cast<CSoundFile*>(m_soundFiles.Remove(node)));
    }
}

// ---------------------------------------------------------------------------------------
// Main window and log

CMainWindow* CShellEnv::SetMainWindow(CMainWindow* window)
{
    CriticalSectionLock hold(m_lock);
    m_mainWindow = window;
    m_log.SetTarget(window);
    return window;
}

CMainWindow* CShellEnv::GetMainWindow()
{
    CriticalSectionLock hold(m_lock);
    return m_mainWindow;
}

void CShellEnv::WriteLog(std::wstring_view text)
{
    const std::wstring line(text);
    CriticalSectionLock hold(m_lock);
    m_log.Format(L"%s", line.c_str());
    m_log.Post();
}

// ---------------------------------------------------------------------------------------
// Shells

std::uint32_t CShellEnv::NextShellId()
{
    // A 32-bit number that no live shell has; the shell list holds every live shell.
    for (;;) {
        const std::uint32_t id = ++m_lastShellId;
        if (id == 0)
            continue;
        if (!m_shells.Find(FormatW(L"X%.08lX", static_cast<unsigned long>(id))))
            return id;
    }
}

CShell* CShellEnv::CreateShell(std::unique_ptr<CMacroFrame> frame, CShell* parent)
{
    CriticalSectionLock hold(m_lock);
    const bool hasFrame = frame != nullptr;
    auto shell = std::make_unique<CShell>(this, std::move(frame), NextShellId());
    if (!shell->HasThread())
        return nullptr;
    const std::wstring name = shell->GetName();
    if (!m_shells.Add(name.c_str(), shell.get(), 0))
        return nullptr;
    CShell* created = shell.release();
    if (parent) {
        parent->SetVariable(L"#SHELL", name);
        created->SetVariable(L"SHELL", name + L" " + parent->GetName());
    } else {
        created->SetVariable(L"SHELL", name);
    }
    if (!hasFrame)
        created->ResumeThread();
    return created;
}

CShell* CShellEnv::FindShell(std::wstring_view name)
{
    CriticalSectionLock hold(m_lock);
    if (name.empty())
        return ShellOf(m_shells.GetHead());
    return ShellOf(m_shells.Find(name));
}

CShell* CShellEnv::GetNextShell(CShell* shell)
{
    CriticalSectionLock hold(m_lock);
    if (!shell)
        return ShellOf(m_shells.GetHead());
    SIdNode* node = m_shells.FindByData(shell);
    return node ? ShellOf(node->next) : nullptr;
}

int CShellEnv::GetShellCount()
{
    CriticalSectionLock hold(m_lock);
    return m_shells.GetCount();
}

bool CShellEnv::DeleteStoppedShell(CShell* shell)
{
    SIdNode* node = m_shells.FindByData(shell);
    if (!node || shell->GetState() != SHELL_STOPPED)
        return false;
    m_shells.Remove(node);
    // The worker has finished (state 4 is set under this lock as its last use of it), so the
    // destructor's wait for its end does not need the lock.
    std::unique_ptr<CShell> owned(shell);
    return true;
}

bool CShellEnv::DeleteStoppedShells(CShell* shell, bool takeLock)
{
    std::unique_lock<CriticalSection> hold(m_lock, std::defer_lock);
    if (takeLock)
        hold.lock();
    if (shell)
        return DeleteStoppedShell(shell);
    SIdNode* node = m_shells.GetHead();
    while (node) {
        SIdNode* next = node->next;
        DeleteStoppedShell(ShellOf(node));
        node = next;
    }
    return m_shells.IsEmpty();
}

bool CShellEnv::RemoveStoppedShell(CShell* shell, bool takeLock)
{
    std::unique_lock<CriticalSection> hold(m_lock, std::defer_lock);
    if (takeLock)
        hold.lock();
    SIdNode* node = m_shells.FindByData(shell);
    if (!node || !shell || shell->GetState() != SHELL_STOPPED)
        return false;
    m_shells.Remove(node);
    return true;
}

void CShellEnv::OnShellDeath(CShell* shell)
{
    const bool removed = RemoveStoppedShell(shell, true);
    ReportRuntimeError(
        FormatW(L"Help, one of my shells is dying. I am CShellEnv %p, and the dying shell is %p. "
                L"This shell %s. %s",
            static_cast<void*>(this), static_cast<void*>(shell),
            removed ? L"was registered with me, and has been removed successfully"
                    : L"is unknown to me, or could not be removed for whatever reasons",
            kRuntimeErrorSuppressSentence));
}

// ---------------------------------------------------------------------------------------
// Code lists

CIdList* CShellEnv::GetCodeList(int number, std::wstring* name)
{
    struct CodeListRow {
        int number;
        CIdList* list;
        const wchar_t* name;
    };
    const CodeListRow rows[] = {
        { CODELIST_MACROS, &m_macroCode, L"Shell Macros" },
        { CODELIST_SPUS, &m_spuCode, L"Signal Processing Units" },
        { CODELIST_SOUNDFILES, &m_soundFiles, L"Soundfiles" },
    };
    for (const CodeListRow& row : rows) {
        if (row.number == number) {
            if (name)
                *name = row.name;
            return row.list;
        }
    }
    if (name)
        *name = FormatW(L"<< list %d not defined >>", number);
    return nullptr;
}

CCodeItem* CShellEnv::FindCode(CIdList* list, std::wstring_view name)
{
    if (!list)
        return nullptr;
    SIdNode* node = list->Find(name);
    return node ? static_cast<CCodeItem*>(node->data) : nullptr;
}

std::wstring CShellEnv::GetMacroName(const CCodeItem* code) const
{
    const SIdNode* node = m_macroCode.FindByData(code);
    return node ? std::wstring(node->Name()) : std::wstring();
}

std::wstring CShellEnv::GetSpuName(const CCodeItem* code) const
{
    const SIdNode* node = m_spuCode.FindByData(code);
    return node ? std::wstring(node->Name()) : std::wstring();
}

// ---------------------------------------------------------------------------------------
// Loading code

bool CShellEnv::LoadSourceFile(std::wstring_view path, CIdList* symbols, bool log, CShell* shell)
{
    return LoadSourceCode(path, m_macroCode, m_spuCode, symbols, log ? &m_log : nullptr, shell);
}

bool CShellEnv::AddFileToLibrary(std::wstring_view source, std::wstring_view library, bool log)
{
    CIdList scratch(true);
    return AddSourceToLibrary(source, library, &scratch, log ? &m_log : nullptr);
}

bool CShellEnv::UnloadSourceFile(std::wstring_view name, bool log, int mode)
{
    const std::wstring text(name);
    return UnloadSourceFiles(
        text.empty() ? nullptr : text.c_str(), mode == 1, m_macroCode, m_spuCode, log ? &m_log : nullptr);
}

// ---------------------------------------------------------------------------------------
// Sound files

namespace {

// A file that is no sound file of ours says so ("cannot attach soundfile") rather than
// passing for a failed system call.
int SoundFileOpenCode(int result, std::uint32_t win32Error, int defaultCode)
{
    if (result == SOUNDFILE_BAD_ARGUMENTS)
        return kInvalidArgument;
    if (result == SOUNDFILE_UNKNOWN_FORMAT)
        return kNotASoundFile;
    return MapWin32Error(win32Error, false, defaultCode);
}

} // namespace

SIdNode* CShellEnv::FindSoundFile(std::wstring_view name)
{
    return m_soundFiles.Find(name);
}

int CShellEnv::OpenSoundFile(
    std::span<const tARGV_EX> words, std::span<const tARGV_EX> options, SIdNode** node)
{
    if (node)
        *node = nullptr;
    if (words.empty())
        return 2;
    const std::wstring& path = words[0].text;
    if (SIdNode* open = FindSoundFile(path)) {
        if (node)
            *node = open;
        return 0;
    }

    int channels = -1;
    double rate = -1;
    int kind = 0;
    if (words.size() >= 5) {
        int code = 0;
        if (!EvaluateDouble(words[1].text, rate, &code) || rate < 1)
            return kBadArgument2;
        double value = 0;
        code = 0;
        if (!EvaluateDouble(words[2].text, value, &code) || value < 1)
            return code ? code : kBadArgument3;
        channels = static_cast<int>(value);
        kind = ParseSampleKindName(words[3].text);
        if (kind == 0)
            return kBadArgument4;
    }

    auto file = std::make_unique<CSoundFile>();
    std::uint32_t win32Error = 0;
    if (HasOptionLetter(options, L'C')) {
        if (words.size() < 5)
            return 2;
        int type = 0;
        if (EqualNoCase(words[4].text, L"WAVE"))
            type = SOUNDFILE_WAVE;
        else if (EqualNoCase(words[4].text, L"QO5"))
            type = SOUNDFILE_QO5;
        else
            return kBadArgument5;
        const int result = file->Create(path, kind | type, channels, rate, 0, &win32Error);
        if (result != 0)
            return SoundFileOpenCode(result, win32Error, kCannotCreateFileNoReason);
    } else {
        int mode = HasOptionLetter(options, L'R') ? SOUNDFILE_READ : SOUNDFILE_READWRITE;
        int headerSize = 0;
        if (words.size() >= 5) {
            double value = 0;
            int code = 0;
            if (!EvaluateDouble(words[4].text, value, &code) || value < 0 || value > 2147483647.0)
                return code ? code : kBadArgument5;
            headerSize = static_cast<int>(value);
            // A raw file has no header to name its kind: it travels in the low byte.
            mode |= SOUNDFILE_BINARY | kind;
        }
        const int result = file->Open(path, mode, channels, rate, headerSize, &win32Error);
        if (result != 0)
            return SoundFileOpenCode(result, win32Error, kSystemCallFailed);
    }

    std::wstring fullPath;
    if (!file->GetPathName(fullPath))
        fullPath = path;
    SIdNode* added = m_soundFiles.Add(fullPath.c_str(), file.get(), 0);
    if (!added)
        return 1;
    file.release();
    if (node)
        *node = added;
    return 0;
}

bool CShellEnv::CloseSoundFile(std::wstring_view name, int* code)
{
    SIdNode* node = FindSoundFile(name);
    if (!node)
        return false;
    auto* file = static_cast<CSoundFile*>(node->data);
    if (file->Close() == kSoundFileInUse) {
        if (code)
            *code = kSoundFileActive;
        return false;
    }
    m_soundFiles.Remove(node);
    std::unique_ptr<CSoundFile> owned(file);
    return true;
}

// ---------------------------------------------------------------------------------------
// Audio engines

namespace {

bool IsRunning(CQORWaveEngine& engine)
{
    std::uint32_t flags = 0;
    std::int64_t position = 0;
    std::int64_t total = 0;
    int percent = 0;
    return engine.GetProgress(flags, position, total, percent) && flags != 0;
}

template <class Slot> bool IsTaken(const Slot& slot)
{
    return slot.starting || IsRunning(*slot.engine);
}

} // namespace

void CShellEnv::InitWaveEngines(bool probe)
{
    CriticalSectionLock hold(m_lock);
    if (m_engines)
        return;
    m_engines.emplace();
    m_outputDevices = std::make_unique<CWaveDeviceList>(0, probe);
    m_inputDevices = std::make_unique<CWaveDeviceList>(1, probe);
}

CWaveDeviceList* CShellEnv::GetDeviceList(bool input)
{
    CriticalSectionLock hold(m_lock);
    return input ? m_inputDevices.get() : m_outputDevices.get();
}

std::shared_ptr<CQORWaveEngine> CShellEnv::CreateWaveEngine(int direction, bool* taken)
{
    CriticalSectionLock hold(m_lock);
    if (taken)
        *taken = false;
    if (!m_engines)
        return nullptr;
    // One output engine at a time: an ended one makes way; one being started or running is
    // not cut off by another item's start. Items that still name the ended engine keep it
    // alive. The check and the hand-out are one step under the lock, so that of two shells
    // starting at once only one gets the output.
    if (direction == 0) {
        const auto output = std::ranges::find(*m_engines, 0, &SEngineSlot::direction);
        if (output != m_engines->end()) {
            if (IsTaken(*output)) {
                if (taken)
                    *taken = true;
                return nullptr;
            }
            output->engine->Stop();
            m_engines->erase(output);
        }
    }
    CWaveDeviceList* devices = direction == 0 ? m_outputDevices.get() : m_inputDevices.get();
    std::shared_ptr<CQORWaveEngine> engine
        = m_engineMaker ? m_engineMaker(direction) : devices->CreateEngine();
    if (engine)
        m_engines->push_back(SEngineSlot { engine, direction });
    return engine;
}

void CShellEnv::EndWaveEngineStart(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    if (!m_engines)
        return;
    for (SEngineSlot& slot : *m_engines)
        if (slot.engine.get() == engine)
            slot.starting = false;
}

void CShellEnv::ReleaseWaveEngine(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    if (m_engines)
        std::erase_if(*m_engines, [engine](const SEngineSlot& slot) { return slot.engine.get() == engine; });
}

bool CShellEnv::IsWaveEngineBusy(int direction)
{
    CriticalSectionLock hold(m_lock);
    return m_engines && std::ranges::any_of(*m_engines, [direction](const SEngineSlot& slot) {
        return slot.direction == direction && IsTaken(slot);
    });
}

bool CShellEnv::IsWaveEngineRunning(const CQORWaveEngine* engine)
{
    CriticalSectionLock hold(m_lock);
    return m_engines && engine && std::ranges::any_of(*m_engines, [engine](const SEngineSlot& slot) {
        return slot.engine.get() == engine && IsTaken(slot);
    });
}

void CShellEnv::SetWaveEngineMaker(WaveEngineMaker maker)
{
    CriticalSectionLock hold(m_lock);
    m_engineMaker = std::move(maker);
}

int CShellEnv::GetEngineCount(int direction)
{
    CriticalSectionLock hold(m_lock);
    return m_engines ? static_cast<int>(std::ranges::count(*m_engines, direction, &SEngineSlot::direction))
                     : 0;
}

bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller, CShellEnv& env)
{
    const CIdList* macros = env.GetCodeList(CODELIST_MACROS);
    if (!macros) {
        const CIdNameList none;
        return IsAccessibleFrom(code, caller, none);
    }
    return IsAccessibleFrom(code, caller, *macros);
}

} // namespace qor
