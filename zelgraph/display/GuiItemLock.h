// CGuiItemLock: how the GUI thread takes a script item (a table, an XML file item) that a
// control or graph reads or writes: one bounded try-lock, so that the GUI thread never waits
// on a shell that holds the item. A failed lock takes the caller's failure path (for controls,
// error 350 "data transfer to/from GUI failed (item is locked by another shell)").
#pragma once

#include <cstdint>

namespace qor {

class CShellItem;

// How long the GUI thread tries for a script item unless a Part names another time.
inline constexpr std::uint32_t kGuiItemLockMs = 100;

class CGuiItemLock {
public:
    // Tries for the item's lock for at most timeoutMs; a null item is never locked.
    explicit CGuiItemLock(CShellItem* item, std::uint32_t timeoutMs = kGuiItemLockMs);
    ~CGuiItemLock();
    CGuiItemLock(const CGuiItemLock&) = delete;
    CGuiItemLock& operator=(const CGuiItemLock&) = delete;

    bool IsLocked() const { return m_locked; }
    explicit operator bool() const { return m_locked; }

private:
    CShellItem* m_item;
    bool m_locked;
};

} // namespace qor
