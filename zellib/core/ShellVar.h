// A store of script variables (name -> text) guarded by its own critical section: the global
// variables of the environment, the variables of a shell, the locals of a macro frame and the
// members of a class instance. A variable set to the empty text does not exist. A macro
// frame's own locals belong to its shell's thread alone; their store goes without the lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SpinLock.h"
#include "zellib/base/TextUtils.h"
#include "zellib/core/IdList.h"

namespace qor {

class CShellVar {
public:
    // Without synchronised the store is used by one thread only and takes no lock; "Any
    // thread" below then does not hold.
    explicit CShellVar(bool synchronised = true)
        : m_synchronised(synchronised)
    {
    }
    ~CShellVar();
    CShellVar(const CShellVar&) = delete;
    CShellVar& operator=(const CShellVar&) = delete;

    // A copy of the variable's text taken under the lock; empty for an empty name or a
    // variable that does not exist. Any thread.
    std::wstring Get(std::wstring_view name) const;
    // Appends the variable's text to out, taken under the lock (nothing for an empty name
    // or a variable that does not exist): Get without the copy. Any thread.
    void AppendTo(std::wstring_view name, std::wstring& out) const;
    // True when the variable exists (has a non-empty value).
    bool Exists(std::wstring_view name) const;
    // Calls read with the variable's text, under the lock, without copying it (nothing for an
    // empty name or a variable that does not exist); read must not use the store. Any thread.
    template <class Read>
    void ReadText(std::wstring_view name, Read&& read) const
    {
        if (name.empty())
            return;
        const auto hold = Hold();
        if (const SIdNode* node = Find(name))
            read(ValueOf(node));
    }
    // Nothing for an empty name. A non-empty value replaces or adds the variable; an empty
    // one removes it. Any thread.
    void Set(std::wstring_view name, std::wstring_view value);
    // Removes every variable. The nodes of their names stay in the list, empty (a node with
    // an empty text is no variable), and come back to life when a name of theirs is set
    // again: a store emptied and filled again with much the same names (a macro frame's)
    // then neither allocates nor re-indexes. A store with many names is emptied for real.
    void Clear();
    // Appends every name in creation order, separated by single blanks (none before the
    // first when text was empty), each preceded by prefix when prefix is not 0.
    void ListNames(std::wstring& text, wchar_t prefix) const;
    int GetCount() const;
    // Calls visit(name, value) for every variable in creation order, under the lock (visit
    // must not use this store).
    void ForEach(const std::function<void(std::wstring_view, const std::wstring&)>& visit) const;
    // The variable's text read as a whole number (IsShortInteger): true with its value; false
    // for an empty name, a variable that does not exist or a text of another form. Any thread.
    // A value of the 32-bit range, once read, is kept in the node's value beside the text
    // until the text changes (every change of a text sets the node's value to 0), so that a
    // loop's variable is read again without parsing.
    bool ReadShortInteger(std::wstring_view name, double& value) const;
    // Sets the variable to the decimal digits of number, as Set with that text would, and
    // keeps the number beside them. Any thread.
    void SetWholeNumber(std::wstring_view name, std::int32_t number);

private:
    static const std::wstring& ValueOf(const SIdNode* node)
    {
        return *static_cast<const std::wstring*>(node->data);
    }
    // A node Clear left without a value: its name is no variable.
    static bool IsDormant(const SIdNode* node) { return ValueOf(node).empty(); }
    // The cache slot of a (non-empty) name: names alike without regard to case share it.
    static std::size_t SlotOf(std::wstring_view name)
    {
        if (name.empty())
            return 0;
        const auto first = static_cast<std::size_t>(LowerChar(name.front()));
        const auto last = static_cast<std::size_t>(LowerChar(name.back()));
        return (name.size() * 5 + first * 3 + last) % kCacheSlots;
    }
    // The node of a variable (never a dormant one), under the lock: the cache is tried
    // first, since a macro's statements read and write the same few variables over and over.
    SIdNode* Find(std::wstring_view name) const;
    // Set under the lock the caller holds: the variable's node, or null when there is none.
    SIdNode* SetHeld(std::wstring_view name, std::wstring_view value);
    // A new variable (the caller holds the lock and found none of that name) at the index
    // position CIdNameList::FindOrPosition gave; it goes into the name's cache slot.
    SIdNode* Add(std::wstring_view name, std::wstring_view value, int position, std::size_t slot);
    // Unlinks a node and keeps or frees its text.
    void Delete(SIdNode* node);
    // A text holding value, made from a kept one when there is one.
    std::unique_ptr<std::wstring> NewText(std::wstring_view value);
    // Keeps a text no longer used for a later NewText, or frees it.
    void DropText(std::wstring* text);

    // The store's lock, held while it is read or changed; not taken when unsynchronised.
    std::unique_lock<SpinLock> Hold() const
    {
        return m_synchronised ? std::unique_lock<SpinLock>(m_lock) : std::unique_lock<SpinLock>();
    }

    // Held for a look-up and a copy at a time, and never while the store calls out (but
    // for ForEach's visitor, which must not use the store).
    mutable SpinLock m_lock;
    const bool m_synchronised;
    // Nodes found or added, each in the slot of its name (dormant ones too); a node leaves
    // when it is removed.
    static constexpr std::size_t kCacheSlots = 32;
    mutable std::array<SIdNode*, kCacheSlots> m_cache {};
    CIdNameList m_list; // data: an owned std::wstring, empty for a dormant node
    int m_liveCount = 0; // nodes that are not dormant
    std::vector<std::unique_ptr<std::wstring>> m_spareTexts;
};

} // namespace qor
