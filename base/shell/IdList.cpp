/*
 * Keeps named nodes in a doubly linked list in the order they were added, and for CIdNameList also
 * in a vector sorted by name length and then folded text. Additions go through AppendNode and
 * removals through DropNode, which feeds a small chain of spare nodes that NewNode draws on first.
 * The index holds bare pointers to the list's nodes, so both structures must change together.
 * Look-ups in the index rely on the stored name lengths, which only owning lists fill in.
 */
#include "base/shell/IdList.h"

#include <cwchar>
#include <new>

#include "base/text/TextUtils.h"

namespace qor {

int SIdNode::Length() const
{
    if (!name)
        return 0;
    // A list that keeps the caller's pointers leaves length at 0, so the text is measured on each
    // call; an owned empty name also ends up there and gives 0.
    if (!m_ownedName.empty() || length > 0)
        return length;
    return static_cast<int>(std::wcslen(name));
}

int CompareIdNames(std::wstring_view a, std::wstring_view b)
{
    // Length decides before any text is read: "z" sorts before "ab".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return CompareFoldedChars(a.data(), b.data(), a.size());
}

bool EqualIdNames(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && CompareFoldedChars(a.data(), b.data(), a.size()) == 0;
}

namespace {

// Binary search of a name list's index for a name of exactly the key, with the stored length
// of the list's own names read directly (variable and item look-ups of every statement come
// through here, so it is inlined into both callers). The key's index, or -1 with lo the first
// node that sorts after the key.
inline int SearchIndex(const std::vector<SIdNode*>& index, std::wstring_view key, int& lo)
{
    lo = 0;
    int hi = static_cast<int>(index.size()) - 1;
    while (lo <= hi) {
        // With no match the range closes with lo on the first larger node: for lengths 1, 3, 5 and
        // a key of length 4, mid is 1, then 2, and lo ends at 2.
        const int mid = (lo + hi) / 2;
        const SIdNode* node = index[mid];
        const auto length = static_cast<std::size_t>(node->length);
        const int cmp = key.size() != length ? (key.size() < length ? -1 : 1)
                                             : CompareFoldedChars(key.data(), node->name, length);
        if (cmp == 0)
            return mid;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// number fills the room the alignment leaves after value (on 64-bit targets).
static_assert(sizeof(void*) != 8 || sizeof(SIdNode) == 6 * sizeof(void*) + sizeof(std::wstring));

// CIdList

CIdList::CIdList(bool ownsNames)
    : m_ownsNames(ownsNames)
{
}

CIdList::~CIdList()
{
    // FreeAll may move up to kSpareNodes nodes to the spare chain, so that chain is deleted after
    // it.
    FreeAll();
    while (SIdNode* node = m_spare) {
        m_spare = node->next;
        delete node;
    }
}

SIdNode* CIdList::NewNode()
{
    SIdNode* node = m_spare;
    if (!node)
        return new (std::nothrow) SIdNode;
    m_spare = node->next;
    --m_spareCount;
    // In the spare chain next pointed at another spare; the tail of the list must end in null.
    node->next = nullptr;
    return node;
}

void CIdList::DropNode(SIdNode* node)
{
    // Long names are not worth keeping.
    constexpr std::size_t kKeptNameChars = 64;
    if (m_spareCount >= kSpareNodes || node->m_ownedName.capacity() > kKeptNameChars) {
        delete node;
        return;
    }
    // Clearing keeps the string's storage, which the next name can reuse.
    node->m_ownedName.clear();
    node->name = nullptr;
    node->length = 0;
    node->data = nullptr;
    node->value = 0;
    node->number = 0;
    node->prev = nullptr;
    node->next = m_spare;
    m_spare = node;
    ++m_spareCount;
}

SIdNode* CIdList::AppendNode(const wchar_t* name, std::size_t length, void* data, std::uint32_t value)
{
    SIdNode* node = NewNode();
    if (!node)
        return nullptr;
    if (m_ownsNames) {
        node->m_ownedName.assign(name ? name : L"", length);
        node->name = node->m_ownedName.c_str();
        node->length = static_cast<int>(length);
    } else {
        // The length stays 0 here, which tells Length to measure the text.
        node->name = name;
    }
    node->data = data;
    node->value = value;
    node->number = 0;
    node->prev = m_tail;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    m_cursor = nullptr;
    return node;
}

void CIdList::UnlinkAndFree(SIdNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    --m_count;
    // The cursor may be this very node, which is about to be deleted or recycled.
    m_cursor = nullptr;
    DropNode(node);
}

void CIdList::FreeAll()
{
    SIdNode* node = m_head;
    while (node) {
        // DropNode deletes the node or points its next into the spare chain, so the successor is
        // read first.
        SIdNode* next = node->next;
        DropNode(node);
        node = next;
    }
    m_head = m_tail = m_cursor = nullptr;
    m_count = 0;
}

SIdNode* CIdList::Add(const wchar_t* name, void* data, std::uint32_t value)
{
    if (m_ownsNames && (!name || !*name))
        return nullptr;
    return AppendNode(name, name && m_ownsNames ? std::wcslen(name) : 0, data, value);
}

void* CIdList::Remove(SIdNode* node)
{
    if (!node)
        return nullptr;
    // Taken first, because DropNode clears the field or deletes the node.
    void* data = node->data;
    UnlinkAndFree(node);
    return data;
}

void CIdList::RemoveAll()
{
    FreeAll();
}

SIdNode* CIdList::FindByData(const void* data) const
{
    for (SIdNode* node = m_head; node; node = node->next) {
        if (node->data == data)
            return node;
    }
    return nullptr;
}

SIdNode* CIdList::GetAt(int i) const
{
    if (i < 0 || i >= m_count)
        return nullptr;
    SIdNode* node = m_head;
    while (i-- > 0)
        node = node->next;
    return node;
}

SIdNode* CIdList::Find(std::wstring_view name)
{
    if (!m_ownsNames || name.empty())
        return nullptr;
    // Each round tests one node, so a miss ends after one full circle. With nodes A, B, C and the
    // cursor at C, a search for A tests C, wraps to the head and finds A in the second round.
    for (int round = 0; round < m_count; ++round) {
        if (!m_cursor)
            m_cursor = m_head;
        if (EqualIdNames(m_cursor->Name(), name))
            return m_cursor;
        m_cursor = m_cursor->next;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// CIdNameList

CIdNameList::CIdNameList()
    : CIdList(true)
{
    m_index.reserve(kInitialCapacity);
}

CIdNameList::~CIdNameList() = default;

// Gives the index of an equal name if there is one, so a duplicate is inserted in front of the one
// found. Otherwise the last comparison picks the side of mid; hi may by then have dropped below
// lo, and mid still lands next to the right place.
int CIdNameList::InsertPosition(std::wstring_view name) const
{
    const int count = static_cast<int>(m_index.size());
    if (count == 0)
        return 0;
    int lo = 0;
    int hi = count - 1;
    for (;;) {
        const int mid = (lo + hi) / 2;
        const int cmp = CompareIdNames(name, m_index[mid]->Name());
        if (cmp == 0)
            return mid;
        if (lo >= hi)
            return cmp > 0 ? mid + 1 : mid;
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
}

SIdNode* CIdNameList::Add(const wchar_t* name, void* data, std::uint32_t value)
{
    return Add(std::wstring_view(name ? name : L""), data, value);
}

SIdNode* CIdNameList::Add(std::wstring_view name, void* data, std::uint32_t value)
{
    return AddAt(name, InsertPosition(name), data, value);
}

SIdNode* CIdNameList::FindOrPosition(std::wstring_view name, int& position) const
{
    int lo = 0;
    const int found = SearchIndex(m_index, name, lo);
    position = found >= 0 ? found : lo;
    return found >= 0 ? m_index[found] : nullptr;
}

SIdNode* CIdNameList::AddAt(std::wstring_view name, int position, void* data, std::uint32_t value)
{
    if (static_cast<int>(m_index.size()) >= m_capacity) {
        // Growing comes before the node is made, so a failure here leaves list and index
        // unchanged, and the insert below needs no allocation.
        try {
            m_index.reserve(static_cast<std::size_t>(m_capacity) * 2);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        m_capacity *= 2;
    }
    SIdNode* node = AppendNode(name.data(), name.size(), data, value);
    if (!node)
        return nullptr;
    m_index.insert(m_index.begin() + position, node);
    m_lengths |= LengthBit(name.size());
    return node;
}

void* CIdNameList::Remove(SIdNode* node)
{
    if (!node)
        return nullptr;
    // Searched by address, since several nodes may have equal names. The entry goes before the
    // node does, so that the index never points at a dropped node.
    for (auto it = m_index.begin(); it != m_index.end(); ++it) {
        if (*it == node) {
            m_index.erase(it);
            break;
        }
    }
    void* data = CIdList::Remove(node);
    // The bit cannot just be cleared, as another name may share the length.
    RecountLengths();
    // At capacity 64 a count of 31 halves it to 32; a count of 32 does not.
    if (GetCount() < m_capacity / 2 && m_capacity > kInitialCapacity) {
        m_capacity /= 2;
        std::vector<SIdNode*> smaller;
        smaller.reserve(static_cast<std::size_t>(m_capacity));
        smaller.assign(m_index.begin(), m_index.end());
        m_index.swap(smaller);
    }
    return data;
}

void CIdNameList::RecountLengths()
{
    m_lengths = 0;
    for (const SIdNode* node : m_index)
        m_lengths |= LengthBit(static_cast<std::size_t>(node->length));
}

void CIdNameList::RemoveAll()
{
    CIdList::RemoveAll();
    m_lengths = 0;
    // The initial storage is kept (a list emptied before it goes needs no new one); a grown
    // index gives its storage back.
    if (m_capacity > kInitialCapacity) {
        std::vector<SIdNode*> fresh;
        fresh.reserve(kInitialCapacity);
        m_index.swap(fresh);
        m_capacity = kInitialCapacity;
    } else {
        m_index.clear();
    }
}

SIdNode* CIdNameList::FindN(std::wstring_view text, int n) const
{
    std::wstring_view key = text;
    if (n > 0) {
        if (text.size() < static_cast<std::size_t>(n))
            return nullptr;
        key = text.substr(0, static_cast<std::size_t>(n));
    }
    // A clear bit proves that no name has this length. A set bit proves nothing, least of all the
    // last one, which lengths of 63 and more share.
    if (!(m_lengths & LengthBit(key.size())))
        return nullptr;
    int lo = 0;
    const int found = SearchIndex(m_index, key, lo);
    return found >= 0 ? m_index[found] : nullptr;
}

} // namespace qor
