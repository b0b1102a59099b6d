// Script items: the item word that a shell's item list keeps beside each item (the kinds are
// in base/shell/ItemObject.h), and CShellItem, the base of the items that several threads or objects
// use (tables, files, instances and the communication items). A CShellItem has a recursive
// mutex with a lock count and a share count; the release of the last share deletes the item.
//
// Like every object of an item list, a CShellItem is kept there as its CItemObject base
// (base/shell/ItemObject.h); code that does not know the subclass reaches the CShellItem through
// ShellItemCast to lock, share and describe it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/shell/IdList.h"
#include "base/shell/ItemObject.h"
#include "base/shell/ItemOwner.h"
#include "base/shell/ShellCallback.h"
#include "base/shell/ShellVar.h"
#include "platform/MessageQueue.h"
#include "platform/Sync.h"

namespace qor {

class CShell;
class CMacroCode;

// Bits of the item word.
inline constexpr std::uint32_t ITEM_KIND_MASK = 0x3F;
inline constexpr std::uint32_t ITEM_LOCAL = 0x40;
inline constexpr std::uint32_t ITEM_TEMPORARY = 0x80;
inline constexpr int ITEM_LEVEL_SHIFT = 8;
inline constexpr std::uint32_t ITEM_LEVEL_MASK = 0x0FFFFF00;
inline constexpr std::uint32_t ITEM_GUARDED = 0x10000000;
inline constexpr std::uint32_t ITEM_GUARDIAN = 0x20000000;
inline constexpr std::uint32_t ITEM_PROTECTED = 0x40000000;
// The word's top bit: carried along, and cleared with the guard and the protection bits.
inline constexpr std::uint32_t ITEM_HIGH_FLAG = 0x80000000;

// Masks of the item word.
// What a level end's release of guarded items clears.
inline constexpr std::uint32_t ITEM_GUARD_BITS = ITEM_GUARDED | ITEM_GUARDIAN | ITEM_HIGH_FLAG;
// What DELETE /U clears.
inline constexpr std::uint32_t ITEM_PROTECTION_BITS = ITEM_PROTECTED | ITEM_HIGH_FLAG;
// What a temporary item keeps of its word when EXIT hands it to the caller as a local item.
inline constexpr std::uint32_t ITEM_HANDOVER_MASK
    = ITEM_KIND_MASK | ITEM_TEMPORARY | ITEM_GUARDED | ITEM_GUARDIAN | ITEM_PROTECTED;

constexpr int ItemKindOf(std::uint32_t word)
{
    return static_cast<int>(word & ITEM_KIND_MASK);
}
constexpr int ItemLevelOf(std::uint32_t word)
{
    return static_cast<int>((word & ITEM_LEVEL_MASK) >> ITEM_LEVEL_SHIFT);
}
constexpr std::uint32_t MakeItemWord(int kind, int level, std::uint32_t flags = 0)
{
    return (static_cast<std::uint32_t>(kind) & ITEM_KIND_MASK)
        | ((static_cast<std::uint32_t>(level) << ITEM_LEVEL_SHIFT) & ITEM_LEVEL_MASK) | flags;
}

// True for the kinds whose objects are CShellItems (their rows say so: runtime/items/ItemKind.h).
bool IsShellItemKind(int kind);
// The prefix of automatic item names ("T", "F", ... "DDE", "IP", "DCOM", "N") from the kind's
// row; "" for a kind without a row.
const wchar_t* GetItemNamePrefix(int kind);
// The kind's keyword from its row ("TABLE" ... "DCOM"); "" for a kind without one.
std::wstring GetItemKindName(int kind);

class CShellItem : public CItemObject, public CShellCallback {
public:
    // Share count 1 (the owning shell's reference), lock count 0, a new mutex that nobody holds.
    explicit CShellItem(CItemOwner* shell);
    ~CShellItem() override;
    CShellItem(const CShellItem&) = delete;
    CShellItem& operator=(const CShellItem&) = delete;

    // The owning shell ended first: the item only forgets it.
    void OnShellDeath(CShell* shell) override;

    // Waits 10000 ms for the mutex; while that fails, tells the user in a box and waits again,
    // without limit. Returns the lock count after the lock.
    virtual int Lock();
    // Releases one level of the lock.
    virtual void Unlock();
    // One wait of timeoutMs; true (and one more lock level) on success.
    virtual bool TryLock(std::uint32_t timeoutMs);

    // The item's description for messages.
    std::wstring GetDescription() const { return Describe(); }
    virtual std::wstring Describe() const;

    // --- What each kind answers to its shell (the shell's thread) --------------------------
    // A message posted with this item as its sender arrives, before the shell makes its event
    // text: the item brings its own state up to date. The default does nothing.
    virtual void OnItemMessage(Message& msg);
    // The event text the item makes of such a message (name: its item name), or the empty
    // text for none; the shell asks only for the messages whose text the sender's kind makes.
    virtual std::wstring MakeEventText(std::wstring_view name, const Message& msg) const;
    // The shell is about to let go of the item (DELETE, the end of its level): 0 to go on,
    // or the code with which the item stays. The default lets it go.
    virtual int PrepareRelease();

    // Every holder beyond the owning shell adds a share and releases it when done.
    int AddShare();
    // One share less; the last one deletes the item and gives true.
    bool ReleaseShare();
    int GetShareCount() const { return m_nShare.load(); }
    int GetLockCount() const { return m_lockCount.load(); }
    CShell* GetShell() const { return m_shell.load(); }
    // The owning shell's services; null once the shell has ended.
    CItemOwner* GetOwner() const { return m_owner.load(); }

    // How long Lock waits before telling the user; tests shorten it.
    static void SetLockTimeout(std::uint32_t timeoutMs);

protected:
    // After the mutex was taken: the lock count is the mutex's.
    int TakeLockCount();

    std::unique_ptr<TimedMutex> m_mutex;
    std::atomic<int> m_lockCount { 0 };
    std::atomic<CItemOwner*> m_owner;
    std::atomic<CShell*> m_shell;
    std::atomic<int> m_nShare { 1 };
};

// The item's lock for a scope.
class CShellItemLock {
public:
    explicit CShellItemLock(CShellItem& item)
        : m_item(item)
    {
        m_item.Lock();
    }
    ~CShellItemLock() { m_item.Unlock(); }
    CShellItemLock(const CShellItemLock&) = delete;
    CShellItemLock& operator=(const CShellItemLock&) = delete;

private:
    CShellItem& m_item;
};

// One share of an item held by its holder: released when the holder lets go. An event's
// payload uses it to hand an item to a shell; when the post fails, the share is released
// with the sender's message.
class CItemShare {
public:
    CItemShare() = default;
    // Takes over one share that the caller holds (a new item's first share, or one it added).
    explicit CItemShare(CShellItem* item)
        : m_item(item)
    {
    }
    ~CItemShare() { Reset(); }
    CItemShare(CItemShare&& other) noexcept
        : m_item(std::exchange(other.m_item, nullptr))
    {
    }
    CItemShare& operator=(CItemShare&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_item = std::exchange(other.m_item, nullptr);
        }
        return *this;
    }
    CItemShare(const CItemShare&) = delete;
    CItemShare& operator=(const CItemShare&) = delete;

    CShellItem* Get() const { return m_item; }
    // Gives the share to the caller.
    CShellItem* Release() { return std::exchange(m_item, nullptr); }
    void Reset()
    {
        if (m_item)
            std::exchange(m_item, nullptr)->ReleaseShare();
    }

private:
    CShellItem* m_item = nullptr;
};

// A share of an item that can be copied: every copy holds a share of its own, and the last
// share to go deletes the item. Records that are copied between threads carry items so.
class CItemRef {
public:
    CItemRef() = default;
    // Adds a share of item (nothing for null).
    explicit CItemRef(CShellItem* item)
        : m_share(AddShareOf(item))
    {
    }
    CItemRef(const CItemRef& other)
        : m_share(AddShareOf(other.Get()))
    {
    }
    CItemRef& operator=(const CItemRef& other)
    {
        // The new share is added before the old one goes, so assigning the same item is safe.
        if (this != &other)
            m_share = CItemShare(AddShareOf(other.Get()));
        return *this;
    }
    CItemRef(CItemRef&&) noexcept = default;
    CItemRef& operator=(CItemRef&&) noexcept = default;

    CShellItem* Get() const { return m_share.Get(); }
    bool operator==(const CItemRef& other) const { return Get() == other.Get(); }

private:
    static CShellItem* AddShareOf(CShellItem* item)
    {
        if (item)
            item->AddShare();
        return item;
    }
    CItemShare m_share;
};

// The object of an item list node as its item class T (whose kind is T::kItemKind): null for a
// null node, a node without object and a node of another kind. With FindItem the one way from
// the item list's objects to their classes.
template <class T> T* ItemCast(const SIdNode* node)
{
    if (!node || !node->data || ItemKindOf(node->value) != T::kItemKind)
        return nullptr;
    return static_cast<T*>(ItemObjectOf(node));
}

// The owner's item of that name as its item class T, or null (no such item, or one of another
// kind). Owner's thread.
template <class T> T* FindItem(const CItemOwner& owner, std::wstring_view name)
{
    return static_cast<T*>(owner.FindItemObject(name, T::kItemKind));
}

// The object of a node of one of the CShellItem kinds (IsShellItemKind) as its CShellItem;
// null for a null node, a node without object and a node of another kind.
CShellItem* ShellItemCast(const SIdNode* node);
// The same for an item object of the kind (null when the kind is none of them).
CShellItem* ShellItemCast(CItemObject* object, int kind);

// An instance of a script CLASS: the class section and the member variables. The instance
// holds a use of its class (CCodeItem::ChangeUseCount) for as long as it lives, whichever item
// lets go of it last, so that the class is neither replaced nor unloaded under it.
class CShellInstance : public CShellItem {
public:
    // The item kind of these objects (ItemCast).
    static constexpr int kItemKind = ITEM_INSTANCE;

    // classCode may be null.
    CShellInstance(CItemOwner* shell, CMacroCode* classCode);
    ~CShellInstance() override;

    CMacroCode* GetClassCode() const { return m_classCode; }
    CShellVar& GetMembers() { return *m_members; }
    std::wstring Describe() const override;

private:
    CMacroCode* m_classCode; // not owned
    std::unique_ptr<CShellVar> m_members;
};

} // namespace qor
