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

#include "base/shell/IdList.h"
#include "base/text/TextUtils.h"
#include "platform/SpinLock.h"

namespace qor {

// Makes the text of a variable a store holds deferred (CShellVar::SetDeferred), from the key
// it was deferred with, when the text is first needed.
class CDeferredValues {
public:
    virtual void MakeDeferredValue(std::uint32_t key, std::wstring& text) const = 0;

protected:
    ~CDeferredValues() = default;
};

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
    template <class Read> void ReadText(std::wstring_view name, Read&& read) const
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
    // Set for a name that comes with the same fixed index (below kFixedNames) and spelling
    // each time: the node found for it the first time is used again without a search while
    // it stays in the store (a macro frame's argument variables, set on every call).
    void SetFixed(std::size_t index, std::wstring_view name, std::wstring_view value);
    // SetFixed of a value that is not empty but made only when it is first needed: by
    // source's MakeDeferredValue with key (not 0), when the variable is read, listed with its
    // value or visited by ForEach, whichever comes first; the source must make a text that is
    // not empty. The key is not 0 and below 2^31. A later Set replaces it as any value. A store has one
    // source at a time (the last one given), which must outlive the deferred values (Clear forgets it).
    void SetDeferred(
        std::size_t index, std::wstring_view name, std::uint32_t key, const CDeferredValues* source);
    // Makes every deferred value now (before its source changes what it would make).
    void MakeDeferredValues()
    {
        const auto hold = Hold();
        if (m_deferredCount > 0)
            MakeAllDeferred();
    }
    static constexpr std::size_t kFixedNames = 8;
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
    // A value of the 32-bit range, once read, is kept in the node's number field beside the
    // text until the text or the node's state changes (every such change sets it to 0), so
    // that a loop's variable is read again without parsing.
    bool ReadShortInteger(std::wstring_view name, double& value) const;
    // Sets the variable to the decimal digits of number, as Set with that text would, and
    // keeps the number beside them; the digits are made only when the text is first needed,
    // so that a number written and read back as a number needs no text. Any thread.
    void SetWholeNumber(std::wstring_view name, std::int32_t number);

private:
    static const std::wstring& ValueOf(const SIdNode* node)
    {
        return *static_cast<const std::wstring*>(node->data);
    }
    // A node's value field: kDormant for a node Clear left, whose name is no variable (its
    // text is still the last value's, to be written over when the name is set again); else
    // the key of a deferred value not made yet (the text is then no value), or 0.
    // A node's number field: 0, or a whole number its text reads as (ReadShortInteger), as
    // the number's bits with the top bit flipped (so INT32_MIN is never kept). Only a node
    // whose value is 0 or kNumberKey keeps a number: every other path that changes a text or
    // a node's state (SetNode, Clear, SetDeferred, MakeDeferred of a key, Add, Delete) sets
    // it to 0. kNumberKey: the node's number is its value, its text stale until the digits
    // are made, as a deferred value's text is (and counted among those).
    static constexpr std::uint32_t kDormant = 0x80000000u;
    static constexpr std::uint32_t kNumberKey = 0x80000001u;
    static bool IsDormant(const SIdNode* node) { return node->value == kDormant; }
    static bool IsDeferred(const SIdNode* node) { return node->value != 0 && node->value != kDormant; }
    // The cache slot of a (non-empty) name: names alike without regard to case share it.
    static std::size_t SlotOf(std::wstring_view name)
    {
        if (name.empty())
            return 0;
        const auto first = static_cast<std::size_t>(LowerChar(name.front()));
        const auto last = static_cast<std::size_t>(LowerChar(name.back()));
        // (Factors that part the one-letter names and the usual short ones.)
        return (first * 8 + last * 35 + name.size()) % kCacheSlots;
    }
    // The node of a variable (never a dormant one), under the lock: the cache is tried
    // first, since a macro's statements read and write the same few variables over and over.
    // A deferred value is made now.
    SIdNode* Find(std::wstring_view name) const;
    // Set under the lock: the variable's node afterwards, or null when there is none.
    SIdNode* SetLocked(std::wstring_view name, std::wstring_view value);
    // Gives a node found for a name its value (revives a dormant one as the newest variable);
    // false when the node was removed (an empty value).
    bool SetNode(SIdNode* node, std::wstring_view name, std::wstring_view value);
    // A deferred value made into the node's text.
    void MakeDeferred(SIdNode* node) const;
    // Appends the digits of a kept number (the node's number field).
    static void AppendKeptNumber(std::uint32_t kept, std::wstring& text);
    void MakeAllDeferred() const;
    // A new variable (the caller holds the lock and found none of that name) at the index
    // position CIdNameList::FindOrPosition gave; it goes into the name's cache slot.
    // Returns the node, or null when it could not be added.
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
    static constexpr std::size_t kCacheSlots = 64;
    mutable std::array<SIdNode*, kCacheSlots> m_cache {};
    // The nodes of SetFixed's names by index; a node leaves when it is removed.
    std::array<SIdNode*, kFixedNames> m_fixed {};
    // Where the deferred values come from, and how many nodes wait for theirs.
    const CDeferredValues* m_deferredSource = nullptr;
    mutable int m_deferredCount = 0;
    CIdNameList m_list; // data: an owned std::wstring, empty for a dormant node
    int m_liveCount = 0; // nodes that are not dormant
    std::vector<std::unique_ptr<std::wstring>> m_spareTexts;
};

} // namespace qor
