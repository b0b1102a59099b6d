#include "runtime/items/ShellItem.h"

#include <new>
#include <stdexcept>

#include "base/codes/ErrorCodes.h"
#include "platform/UserPrompt.h"
#include "platform/WideFormat.h"
#include "runtime/items/ItemKind.h"
#include "runtime/macro/MacroCode.h"

namespace qor {

namespace {

// The wait of Lock before the user is asked to close what may hold the item.
std::atomic<std::uint32_t> g_lockTimeoutMs { 10000 };
// The wait of the destructor for a mutex that someone may still hold.
constexpr std::uint32_t kDestructLockMs = 1000;

// Allocation failures throw a narrow text that names where it happened.
[[noreturn]] void ThrowShortOnStorage(const char* what, const char* file, int line)
{
    throw std::runtime_error(FormatA("%s (%s, line %d)", what, file, line));
}

std::unique_ptr<TimedMutex> NewItemMutex(const char* what, const char* file, int line)
{
    auto* mutex = new (std::nothrow) TimedMutex;
    if (!mutex)
        ThrowShortOnStorage(what, file, line);
    return std::unique_ptr<TimedMutex>(mutex);
}

void ShowMutexBox(const std::wstring& text)
{
    AskUser(text, L"QOr", PromptButtons::Ok, PromptIcon::Error, 0, true);
}

} // namespace

bool IsShellItemKind(int kind)
{
    return ItemKindHas(kind, kItemShared);
}

CShellItem* ShellItemCast(CItemObject* object, int kind)
{
    return object && IsShellItemKind(kind) ? static_cast<CShellItem*>(object) : nullptr;
}

CShellItem* ShellItemCast(const SIdNode* node)
{
    return node ? ShellItemCast(ItemObjectOf(node), ItemKindOf(node->value)) : nullptr;
}

const wchar_t* GetItemNamePrefix(int kind)
{
    const SItemKind* row = FindItemKind(kind);
    return row ? row->namePrefix : L"";
}

std::wstring GetItemKindName(int kind)
{
    const SItemKind* row = FindItemKind(kind);
    return row && row->keyword ? std::wstring(row->keyword) : std::wstring();
}

// ---------------------------------------------------------------------------------------
// CShellItem

CShellItem::CShellItem(CItemOwner* shell)
    : m_mutex(NewItemMutex("short on storage when allocating CShellItem mutex", __FILE__, __LINE__))
    , m_owner(shell)
    , m_shell(shell ? shell->GetOwnerShell() : nullptr)
{
}

CShellItem::~CShellItem()
{
    const bool locked = m_mutex->Lock(kDestructLockMs);
    if (!locked) {
        ShowRuntimeErrorBox(FormatW(L"Internal error: CShellItem %s decomposing while locked. %s",
            Describe().c_str(), kRuntimeErrorSuppressSentence));
    }
    const int share = m_nShare.load();
    if (share != 0) {
        ReportRuntimeError(
            FormatW(L"Internal error: CShellItem %s decomposing with m_nShare=%d (should be 0). %s",
                Describe().c_str(), share, kRuntimeErrorSuppressSentence));
    }
    if (locked)
        m_mutex->Unlock();
}

void CShellItem::SetLockTimeout(std::uint32_t timeoutMs)
{
    g_lockTimeoutMs.store(timeoutMs);
}

void CShellItem::OnItemMessage(Message&)
{
}

std::wstring CShellItem::MakeEventText(std::wstring_view, const Message&) const
{
    return {};
}

int CShellItem::PrepareRelease()
{
    return 0;
}

void CShellItem::OnShellDeath(CShell*)
{
    m_owner.store(nullptr);
    m_shell.store(nullptr);
}

int CShellItem::Lock()
{
    // A deadlock becomes visible and recoverable: the user closes what holds the item.
    while (!m_mutex->Lock(g_lockTimeoutMs.load())) {
        ShowMutexBox(
            FormatW(L"Help, I am unable to acquire mutex for shell-item \"%s\" of shell \"%p\" even after "
                    L"multiple tries. Please report this bug. Close all open dialogs and than press OK to "
                    L"retry to acquire the mutex.",
                Describe().c_str(), static_cast<void*>(m_shell.load())));
    }
    return TakeLockCount();
}

bool CShellItem::TryLock(std::uint32_t timeoutMs)
{
    if (!m_mutex->Lock(timeoutMs))
        return false;
    TakeLockCount();
    return true;
}

int CShellItem::TakeLockCount()
{
    // The mutex's count, not one more than before: a holder whose thread ended abandoned its
    // levels with the mutex.
    const int count = m_mutex->LockCount();
    m_lockCount.store(count);
    return count;
}

void CShellItem::Unlock()
{
    // The count is lowered while the mutex is still held, so that the next holder sees it
    // right; a failed release lowers it too.
    const int count = --m_lockCount;
    if (!m_mutex->Unlock()) {
        ShowMutexBox(
            FormatW(L"Help, I am unable to release mutex for shell item \"%s\" even after multiple tries. "
                    L"Please report this bug.",
                Describe().c_str()));
    }
    if (count < 0) {
        ReportRuntimeError(
            FormatW(L"Internal error: lock count for CShellItem \"%s\" is dropping to %d, i.e. below "
                    L"zero. Please report this bug.\n%s",
                Describe().c_str(), count, kRuntimeErrorSuppressSentence));
    }
}

std::wstring CShellItem::Describe() const
{
    return FormatW(L"unknown item at %p, usage count %d", static_cast<const void*>(this), m_nShare.load());
}

int CShellItem::AddShare()
{
    return ++m_nShare;
}

bool CShellItem::ReleaseShare()
{
    const int count = --m_nShare;
    if (count > 0)
        return false;
    if (count < 0) {
        // Released once too often: the item is already gone for the one who let it reach 0,
        // so it is not deleted a second time.
        ReportRuntimeError(
            FormatW(L"Internal error: share count for CShellItem %s is dropping to %d, i.e. below "
                    L"zero. Please report this bug.\n%s",
                Describe().c_str(), count, kRuntimeErrorSuppressSentence));
        return false;
    }
    delete this;
    return true;
}

// ---------------------------------------------------------------------------------------
// CShellInstance

CShellInstance::CShellInstance(CItemOwner* shell, CMacroCode* classCode)
    : CShellItem(shell)
    , m_classCode(classCode)
    , m_members(std::make_unique<CShellVar>())
{
    if (m_classCode)
        m_classCode->ChangeUseCount(1);
}

CShellInstance::~CShellInstance()
{
    m_members.reset();
    if (m_classCode)
        m_classCode->ChangeUseCount(-1);
}

std::wstring CShellInstance::Describe() const
{
    return FormatW(L"CShellInstance %p for shell %p, class %p, table %p, usage count %d",
        static_cast<const void*>(this), static_cast<void*>(GetShell()), static_cast<void*>(m_classCode),
        static_cast<void*>(m_members.get()), GetShareCount());
}

} // namespace qor
