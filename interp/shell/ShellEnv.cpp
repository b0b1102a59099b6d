/*
 * Keeps what shells share: the list of shells, the macro and SPU code lists, the log and the main
 * window. The shell list stores raw pointers but owns the shells: CreateShell releases a shell
 * into it, and the stopped-shell functions or the destructor take it out again. One lock guards
 * the list, the window and the log. Shells are deleted after they leave the list and outside the
 * lock taken here, since their threads may need it to end.
 */
#include "interp/shell/ShellEnv.h"

#include <algorithm>
#include <vector>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/shell/CodeItem.h"
#include "base/shell/CommandRegistry.h"
#include "interp/shell/MacroFrame.h"
#include "interp/shell/Shell.h"
#include "platform/WideFormat.h"
#include "runtime/macro/Library.h"
#include "runtime/macro/SourceFile.h"
#include "runtime/macro/SourceLoader.h"

namespace qor {

namespace {

// A null node gives a null shell, so callers pass a failed lookup or the list's end straight
// through.
CShell* ShellOf(const SIdNode* node)
{
    return node ? static_cast<CShell*>(node->data) : nullptr;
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
    std::vector<std::unique_ptr<CShell>> shells;
    {
        CriticalSectionLock hold(m_lock);
        // Stopped shells first; shells that still run are stopped as well rather than left
        // with a dangling environment. All are deleted below, outside the lock, because their
        // threads and the threads of their items take it as they end.
        shells = TakeStoppedShells(nullptr);
        // Remove hands back the node's data pointer, so each turn shortens the list and moves one
        // shell's ownership into the vector.
        while (SIdNode* node = m_shells.GetHead())
            shells.emplace_back(static_cast<CShell*>(m_shells.Remove(node)));
    }
    shells.clear();

    CriticalSectionLock hold(m_lock);
    // The shells and their items are gone: the libraries let go of what they kept for them.
    m_extensions.Clear();
    UnloadSourceFile(L"", false, 1);
}

// ---------------------------------------------------------------------------------------
// Main window and log

CMainWindow* CShellEnv::SetMainWindow(CMainWindow* window)
{
    // Window and log target change under one hold, so WriteLog cannot post between the two.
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
    // A view need not end in a null character, which the format below needs, hence the copy.
    const std::wstring line(text);
    CriticalSectionLock hold(m_lock);
    // The text goes in as an argument, so percent signs in it are not read as format directives.
    m_log.Format(L"%s", line.c_str());
    m_log.Post();
}

// ---------------------------------------------------------------------------------------
// Shells

std::uint32_t CShellEnv::NextShellId()
{
    // A 32-bit number that no live shell has; the shell list holds every live shell.
    for (;;) {
        // The counter wraps from 0xFFFFFFFF to 0, which is skipped. Id 26 is looked up as
        // X0000001A, and a name still in the list moves on to the next id.
        const std::uint32_t id = ++m_lastShellId;
        if (id == 0)
            continue;
        if (!m_shells.Find(FormatW(L"X%.08lX", static_cast<unsigned long>(id))))
            return id;
    }
}

CShell* CShellEnv::CreateShell(std::unique_ptr<CMacroFrame> frame, CShell* parent)
{
    // Held from choosing the id until the shell is listed, so two threads cannot choose the same
    // one.
    CriticalSectionLock hold(m_lock);
    // Noted before the move below, which leaves frame null.
    const bool hasFrame = frame != nullptr;
    auto shell = std::make_unique<CShell>(this, std::move(frame), NextShellId());
    if (!shell->HasThread())
        return nullptr;
    const std::wstring name = shell->GetName();
    // Until the list has accepted the pointer the unique_ptr owns the shell, so a failure here
    // deletes it.
    if (!m_shells.Add(name.c_str(), shell.get(), 0))
        return nullptr;
    CShell* created = shell.release();
    if (parent) {
        // The parent learns the child's name in #SHELL; the child's SHELL holds its own name, then
        // the parent's, as in "X0000001B X0000001A".
        parent->SetVariable(L"#SHELL", name);
        created->SetVariable(L"SHELL", name + L" " + parent->GetName());
    } else {
        created->SetVariable(L"SHELL", name);
    }
    // A shell without a frame is resumed only now, after its SHELL variable is set. One with a
    // frame is returned without being resumed here.
    if (!hasFrame)
        created->ResumeThread();
    return created;
}

CShell* CShellEnv::FindShell(std::wstring_view name)
{
    CriticalSectionLock hold(m_lock);
    // An empty name means the first shell of the list.
    if (name.empty())
        return ShellOf(m_shells.GetHead());
    return ShellOf(m_shells.Find(name));
}

// Walks the list: null starts at the head, and null comes back at the end. A shell no longer
// listed also gives null, which ends the walk early.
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

// Unlinks the stopped shells, or just the given one if it has stopped, and passes their ownership
// to the caller. It takes no lock itself, so the caller must hold it.
std::vector<std::unique_ptr<CShell>> CShellEnv::TakeStoppedShells(CShell* shell)
{
    std::vector<std::unique_ptr<CShell>> taken;
    for (SIdNode* node = m_shells.GetHead(); node;) {
        // Read before Remove takes the node out of the list.
        SIdNode* next = node->next;
        CShell* candidate = ShellOf(node);
        if ((!shell || candidate == shell) && candidate->GetState() == SHELL_STOPPED) {
            // The worker has finished (state 4 is set under the lock as its last use of it).
            m_shells.Remove(node);
            taken.emplace_back(candidate);
        }
        node = next;
    }
    return taken;
}

// For a given shell the result tells whether it was deleted; for null, whether no shell is left.
// With three shells of which one still runs, null deletes two and returns false.
bool CShellEnv::DeleteStoppedShells(CShell* shell, bool takeLock)
{
    std::vector<std::unique_ptr<CShell>> taken;
    bool empty = false;
    {
        std::unique_lock<CriticalSection> hold(m_lock, std::defer_lock);
        if (takeLock)
            hold.lock();
        taken = TakeStoppedShells(shell);
        empty = m_shells.IsEmpty();
    }
    // Deleting a shell ends its items, whose threads may need the lock to end (a unit that is
    // starting its atoms asks the environment for its devices): the lock is not held for it.
    const bool deleted = !taken.empty();
    // This empties the vector, so the result was read from it beforehand.
    taken.clear();
    return shell ? deleted : empty;
}

// Unlinks a stopped shell without deleting it, so the object stays the caller's concern. A null,
// unlisted or not yet stopped shell gives false and leaves the list alone.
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
    // The lock is released again before the error is reported.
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
    };
    // The built-in rows are searched first, so an extension list with the same number is not
    // reached.
    for (const CodeListRow& row : rows) {
        if (row.number == number) {
            if (name)
                *name = row.name;
            return row.list;
        }
    }
    if (CIdList* list = m_extensions.GetList(number, name))
        return list;
    // An unknown number still fills name with a printable placeholder, while the null result marks
    // the failure.
    if (name)
        *name = FormatW(L"<< list %d not defined >>", number);
    return nullptr;
}

std::vector<std::vector<std::wstring>> CShellEnv::GetListRows(int number)
{
    std::vector<std::vector<std::wstring>> rows;
    // Only the extensions are asked; the macro and SPU lists give no rows here.
    m_extensions.GetListRows(number, rows);
    return rows;
}

CCodeItem* CShellEnv::FindCode(CIdList* list, std::wstring_view name)
{
    // Accepts null, so the result of GetCodeList can be passed in unchecked.
    if (!list)
        return nullptr;
    SIdNode* node = list->Find(name);
    return node ? static_cast<CCodeItem*>(node->data) : nullptr;
}

std::wstring CShellEnv::GetMacroName(const CCodeItem* code) const
{
    // Searches backwards from the code object to its node; an unlisted object gives an empty name.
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
    // Serves this one call and is dropped on return; the environment's own code lists are not
    // passed.
    CIdList scratch(true);
    return AddSourceToLibrary(source, library, &scratch, log ? &m_log : nullptr);
}

bool CShellEnv::UnloadSourceFile(std::wstring_view name, bool log, int mode)
{
    const std::wstring text(name);
    // An empty name is passed on as null, and only mode 1 gives true; the destructor uses both.
    return UnloadSourceFiles(
        text.empty() ? nullptr : text.c_str(), mode == 1, m_macroCode, m_spuCode, log ? &m_log : nullptr);
}

bool IsAccessibleFrom(const CCodeItem& code, const CCodeItem* caller, CShellEnv& env)
{
    // Looks up the macro list for the overload that decides; without one, an empty name list takes
    // its place.
    const CIdList* macros = env.GetCodeList(CODELIST_MACROS);
    if (!macros) {
        const CIdNameList none;
        return IsAccessibleFrom(code, caller, none);
    }
    return IsAccessibleFrom(code, caller, *macros);
}

} // namespace qor
