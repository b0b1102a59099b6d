// Named lists of the shell's bookkeeping: CIdList, a doubly linked list of named nodes with
// an untyped data pointer and a 32-bit value each, and CIdNameList, which always owns its
// names and keeps a sorted index for binary search. Names compare without regard to case.
// Neither list is synchronised: each is used by one thread or under its owner's lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// One node of a CIdList. The list owns the node; data is the caller's and is never freed
// by the list.
struct SIdNode {
    const wchar_t* name = nullptr; // the list's copy when it owns names, else the caller's text
    int length = 0; // characters of the name (set only when the list owns names)
    void* data = nullptr;
    std::uint32_t value = 0;
    // A number its owner keeps beside the data, 0 for none; the list only clears it (a new or
    // recycled node has 0). (It fills the room after value, so the node does not grow.)
    std::uint32_t number = 0;
    SIdNode* prev = nullptr;
    SIdNode* next = nullptr;

    std::wstring_view Name() const { return name ? std::wstring_view(name, Length()) : std::wstring_view(); }

private:
    friend class CIdList;
    int Length() const;
    std::wstring m_ownedName; // storage behind name for owning lists
};

// Case-insensitive comparison of two names: shorter names sort first, then the texts.
int CompareIdNames(std::wstring_view a, std::wstring_view b);
bool EqualIdNames(std::wstring_view a, std::wstring_view b);

class CIdList {
public:
    // With ownsNames the list copies names when adding, frees them when removing, and Find
    // works; without it the caller's name pointers are kept and Find never finds anything.
    explicit CIdList(bool ownsNames);
    virtual ~CIdList();
    CIdList(const CIdList&) = delete;
    CIdList& operator=(const CIdList&) = delete;

    // Appends a node and returns it, or null: an owning list refuses a null or empty name.
    virtual SIdNode* Add(const wchar_t* name, void* data, std::uint32_t value);
    // Unlinks and frees the node; returns its data (null for a null node).
    virtual void* Remove(SIdNode* node);
    virtual void RemoveAll();
    // The first node in list order whose data is the argument, or null.
    virtual SIdNode* FindByData(const void* data) const;
    // The i-th node in list order, or null when i is out of range.
    virtual SIdNode* GetAt(int i) const;
    // Linear, resumable search from the node of the last successful search, wrapping around
    // the list once; null for a list that does not own names and for an empty name.
    virtual SIdNode* Find(std::wstring_view name);
    // Relinks a node of this list as its last one (no-op for the tail).
    void MoveToTail(SIdNode* node)
    {
        if (!node || node == m_tail)
            return;
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        node->next->prev = node->prev;
        node->prev = m_tail;
        node->next = nullptr;
        m_tail->next = node;
        m_tail = node;
        m_cursor = nullptr;
    }
    // Gives a node of an owning list the spelling of name, which must equal its name without
    // regard to case (so the node's place in any index stays).
    void Respell(SIdNode* node, std::wstring_view name)
    {
        if (!node || !m_ownsNames || static_cast<std::size_t>(node->length) != name.size())
            return;
        // Mostly spelled alike: nothing to write then (names are short: a plain loop).
        wchar_t* text = node->m_ownedName.data();
        for (std::size_t i = 0; i < name.size(); ++i)
            if (text[i] != name[i])
                text[i] = name[i];
    }

    SIdNode* GetHead() const { return m_head; }
    SIdNode* GetTail() const { return m_tail; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    bool OwnsNames() const { return m_ownsNames; }

protected:
    // Creates and links a node at the tail; names are copied when the list owns them.
    SIdNode* AppendNode(const wchar_t* name, std::size_t length, void* data, std::uint32_t value);
    void UnlinkAndFree(SIdNode* node);
    void FreeAll();

private:
    // Nodes taken out of the list are kept, up to kSpareNodes, for the next ones added: a
    // list that is emptied and filled again (the variables of macro frames) then allocates
    // neither nodes nor the storage of their names.
    static constexpr int kSpareNodes = 32;
    SIdNode* NewNode();
    void DropNode(SIdNode* node);

    SIdNode* m_head = nullptr;
    SIdNode* m_tail = nullptr;
    int m_count = 0;
    const bool m_ownsNames;
    SIdNode* m_cursor = nullptr;
    SIdNode* m_spare = nullptr; // chained by next
    int m_spareCount = 0;
};

class CIdNameList : public CIdList {
public:
    static constexpr int kInitialCapacity = 32;

    CIdNameList();
    ~CIdNameList() override;

    // Accepts any name, the empty one included; null only when the index cannot grow.
    SIdNode* Add(const wchar_t* name, void* data, std::uint32_t value) override;
    SIdNode* Add(std::wstring_view name, void* data, std::uint32_t value);
    void* Remove(SIdNode* node) override;
    void RemoveAll() override;
    SIdNode* Find(std::wstring_view name) override { return FindN(name, 0); }
    // With n <= 0 the whole text is the key, otherwise its first n characters (a shorter
    // text finds nothing). Binary search over the index for a name of exactly the key.
    SIdNode* FindN(std::wstring_view text, int n) const;
    // FindN of the whole name that, when there is no such node, tells where a node of that
    // name goes in the index, for AddAt.
    SIdNode* FindOrPosition(std::wstring_view name, int& position) const;
    // Add for a name FindOrPosition did not find, at the position it gave; the list must not
    // have changed in between.
    SIdNode* AddAt(std::wstring_view name, int position, void* data, std::uint32_t value);

    // Allocated entries of the index: starts at 32, doubles when full, halves when the
    // count falls below half of it, never below 32.
    int GetIndexCapacity() const { return m_capacity; }

private:
    int InsertPosition(std::wstring_view name) const;
    // The bit of a name length in m_lengths (lengths of 63 and more share the last bit).
    static std::uint64_t LengthBit(std::size_t length)
    {
        return std::uint64_t(1) << (length < 63 ? length : 63);
    }
    // Sets the bits of the lengths of the names the index holds.
    void RecountLengths();

    // A bit for every length of a name in the list: a look-up of a name of another length
    // (most look-ups of item names with words that name no item) ends without a search.
    std::uint64_t m_lengths = 0;
    std::vector<SIdNode*> m_index; // every node, by length and then case-insensitive text
    int m_capacity = kInitialCapacity;
};

} // namespace qor
