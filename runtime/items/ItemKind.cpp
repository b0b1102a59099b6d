/*
 * Keeps one row per item kind, indexed by the kind's number, and finds rows by number or by
 * keyword. Each change of the rows rebuilds the keyword table from a word list held beside it. The
 * free functions look kinds up in one process-wide registry, created on first use, and offer rows
 * common ways to release items, read numbers and match attribute words. The registry takes no
 * lock, so registration has to be over before shells read it.
 */
#include "runtime/items/ItemKind.h"

#include <memory>

#include "base/codes/ErrorCodes.h"
#include "base/number/SimpleEval.h"
#include "base/number/qorNumber.h"
#include "base/number/qorNumberSources.h"
#include "base/shell/IdList.h"
#include "base/text/KeywordTable.h"
#include "base/text/TextUtils.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/NumberItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/spu/SPData.h"

namespace qor {

std::wstring_view SItemNewCall::Arg(int k) const
{
    // Arg(3) reads argv[2]; 0, negative and too large positions give the empty view. The result
    // refers to the argument's text and must not outlive it.
    return k >= 1 && k <= argc() ? std::wstring_view(argv[static_cast<std::size_t>(k - 1)].text)
                                 : std::wstring_view();
}

bool SItemNewCall::Has(std::wstring_view letters) const
{
    return HasOption(optv, letters);
}

int SItemNewCall::Soft(int code) const
{
    // The qualification is needed: inside the class, plain Soft would find this one-argument
    // member instead of the free function.
    return qor::Soft(code, soft);
}

CItemKindRegistry::CItemKindRegistry()
{
    MakeKeywords();
}

CItemKindRegistry::~CItemKindRegistry() = default;

// Only the rows are copied. The keyword table is built anew over this object's own word list, so
// the copy does not depend on the life of other.
CItemKindRegistry::CItemKindRegistry(const CItemKindRegistry& other)
    : m_rows(other.m_rows)
{
    MakeKeywords();
}

CItemKindRegistry& CItemKindRegistry::operator=(const CItemKindRegistry& other)
{
    if (this != &other) {
        m_rows = other.m_rows;
        MakeKeywords();
    }
    return *this;
}

void CItemKindRegistry::MakeKeywords()
{
    m_keywordList.clear();
    for (const SItemKind& row : m_rows)
        if (row.kind != ITEM_ANY && row.keyword)
            m_keywordList.push_back(row.keyword);
    // A second pass puts the aliases behind all keywords. Rows with keywords K1 and K2, where the
    // first has alias A1, give K1, K2, A1, so a position in this list is not a kind number.
    for (const SItemKind& row : m_rows)
        if (row.kind != ITEM_ANY && row.alias)
            m_keywordList.push_back(row.alias);
    // The table is given no count, so the null marks the end; with no rows the list is just this
    // null.
    m_keywordList.push_back(nullptr);
    // The former table is destroyed here, so a reference obtained from Keywords() does not survive
    // Add or Clear.
    m_keywords = std::make_unique<CKeywordTable>(m_keywordList.data());
}

bool CItemKindRegistry::Add(const SItemKind& row)
{
    if (row.kind < kFirstItemKind || row.kind > kLastItemKind)
        return false;
    SItemKind& slot = m_rows[static_cast<std::size_t>(row.kind)];
    // ITEM_ANY marks a free slot. The first row of a kind stays, and a later one is refused
    // without touching the keywords.
    if (slot.kind != ITEM_ANY)
        return false;
    slot = row;
    MakeKeywords();
    return true;
}

const SItemKind* CItemKindRegistry::Find(int kind) const
{
    if (kind < kFirstItemKind || kind > kLastItemKind)
        return nullptr;
    const SItemKind& row = m_rows[static_cast<std::size_t>(kind)];
    return row.kind == ITEM_ANY ? nullptr : &row;
}

const SItemKind* CItemKindRegistry::FindByKeyword(std::wstring_view word) const
{
    for (const SItemKind& row : m_rows) {
        if (row.kind == ITEM_ANY)
            continue;
        if ((row.keyword && EqualNoCase(word, row.keyword)) || (row.alias && EqualNoCase(word, row.alias)))
            return &row;
    }
    return nullptr;
}

void CItemKindRegistry::Clear()
{
    m_rows = {};
    MakeKeywords();
}

CItemKindRegistry& ItemKindRegistry()
{
    static CItemKindRegistry registry;
    // Runs once, on the first call. The inner function calls ItemKindRegistry again, so it must
    // not be invoked before this initialization has finished.
    static const bool source = [] {
        SetKindKeywordSource([]() -> const CKeywordTable& { return ItemKindRegistry().Keywords(); });
        return true;
    }();
    (void)source;
    return registry;
}

const SItemKind* FindItemKind(int kind)
{
    return ItemKindRegistry().Find(kind);
}

bool ItemKindHas(int kind, unsigned flags)
{
    const SItemKind* row = FindItemKind(kind);
    // All the bits asked for must be present: flags 5 (kItemShared and kItemOwned) fails for a row
    // that has only 1. With flags 0 the answer is just whether the kind has a row.
    return row && (row->flags & flags) == flags;
}

bool ReadsNumbers(int kind)
{
    const SItemKind* row = FindItemKind(kind);
    return row && row->readNumbers;
}

int ReadItemNumbers(const SIdNode& node, qorNumber& number)
{
    const SItemKind* row = FindItemKind(ItemKindOf(node.value));
    return row && row->readNumbers ? row->readNumbers(node, number) : kAssignmentFailed;
}

bool ReadSourceNumbers(const SAssignSource& source, qorNumber& number)
{
    // A port takes precedence over an item. A source with neither falls through to false, as its
    // text is not parsed here.
    if (source.port)
        return number.FromTaggedValue(*source.port, -1, -1);
    const int kind = source.item ? ItemKindOf(source.item->value) : 0;
    if (kind == ITEM_NUMBER)
        return number.Copy(*ItemNumberOf(source.item));
    if (kind == ITEM_TABLE) {
        CShellTable& table = *ItemCast<CShellTable>(source.item);
        // Held until the return, so the table stays locked while FromTable reads through cells.
        CShellTableLock hold(table);
        CShellTableNumbers cells(table);
        return number.FromTable(cells, -1, -1);
    }
    return false;
}

int ReleaseSharedItem(CItemHost& host, SIdNode* node)
{
    CShellItem* item = ShellItemCast(node);
    // Asked before anything changes, so a refusal leaves the node in the list and the share
    // untouched.
    if (const int code = item ? item->PrepareRelease() : 0)
        return code;
    host.RemoveItemNode(node);
    if (item) {
        // The empty lock and unlock pair waits for a current holder to finish. It must stay ahead
        // of ReleaseShare, which may end the object together with its lock.
        item->Lock();
        item->Unlock();
        item->ReleaseShare();
    }
    return 0;
}

void DeleteItemObject(CItemObject* object)
{
    const std::unique_ptr<CItemObject> owned(object);
}

int ReleaseOwnedItem(CItemHost& host, SIdNode* node)
{
    // Takes the object over before the node is deleted; it is destroyed on return, when the list
    // no longer refers to it. A node without an object is simply removed.
    const std::unique_ptr<CItemObject> object(ItemObjectOf(node));
    host.RemoveItemNode(node);
    return 0;
}

int FindAttributeKeyword(std::wstring_view word, const CKeywordTable& table, bool acceptNumber)
{
    // "!CLA" is looked up as "CLA". Without the "!", a word like "CLASS" gives -1 when
    // acceptNumber is false.
    if (!word.empty() && word.front() == L'!')
        return table.Find(word.substr(1));
    return acceptNumber ? KeywordIndexFromNumber(word, table.GetCount()) : -1;
}

} // namespace qor
