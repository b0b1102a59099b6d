// The item list of a shell: naming, registering and finding items.
#include <mutex>

#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

bool CShell::MakeItemName(const wchar_t* requested, std::wstring& name, int kind)
{
    if (!requested || std::wstring_view(requested) == L"*") {
        if (kind < kFirstItemKind || kind > kLastItemKind)
            return false;
        int& counter = m_itemNameCounters[static_cast<std::size_t>(kind)];
        const wchar_t* prefix = GetItemNamePrefix(kind);
        do {
            // prefix#counter in upper-case hex ("%s#%X"), made without a format.
            name = prefix;
            name += L'#';
            unsigned value = static_cast<unsigned>(counter++);
            wchar_t digits[8];
            int count = 0;
            do {
                digits[count++] = L"0123456789ABCDEF"[value & 15u];
                value >>= 4;
            } while (value != 0);
            while (count > 0)
                name += digits[--count];
        } while (m_items.Find(name));
        return true;
    }
    if (m_items.Find(requested))
        return false;
    name = requested;
    return true;
}

void CShell::PassItemName(int kind)
{
    // Without items no name is taken: the counter alone moves on.
    if (m_items.IsEmpty() && kind >= kFirstItemKind && kind <= kLastItemKind) {
        ++m_itemNameCounters[static_cast<std::size_t>(kind)];
        return;
    }
    std::wstring name;
    MakeItemName(nullptr, name, kind);
}

SIdNode* CShell::AddItem(std::wstring_view name, CItemObject* object, std::uint32_t word)
{
    SIdNode* node = nullptr;
    {
        const CriticalSectionLock hold(m_itemsLock);
        node = m_items.Add(name, object, word);
    }
    if (node)
        NoteItemWordChanged(word);
    return node;
}

SIdNode* CShell::FindListedItem(std::wstring_view name, int kind) const
{
    SIdNode* node = m_items.FindN(name, 0);
    if (!node || (kind != ITEM_ANY && ItemKindOf(node->value) != kind))
        return nullptr;
    return node;
}

CItemObject* CShell::FindItemObject(std::wstring_view name, int kind) const
{
    const SIdNode* node = FindItemNode(name, kind);
    return node ? ItemObjectOf(node) : nullptr;
}

CItemRef CShell::FindItemShared(std::wstring_view name, int kind) const
{
    // The share is added before the lock goes: a release on the worker thread unlinks the
    // node under the lock first and lets go of the shell's share only after it.
    const CriticalSectionLock hold(m_itemsLock);
    return CItemRef(ShellItemCast(FindItemNode(name, kind)));
}

void CShell::SetItemWord(SIdNode& node, std::uint32_t word)
{
    const CriticalSectionLock hold(m_itemsLock);
    node.value = word;
}

void CShell::ReplaceItemObject(SIdNode& node, CItemObject* object)
{
    const CriticalSectionLock hold(m_itemsLock);
    node.data = object;
}

void CShell::UnlinkItem(SIdNode* node)
{
    const CriticalSectionLock hold(m_itemsLock);
    m_items.Remove(node);
}

CSPUnit* CShell::FindSpuItem(std::wstring_view name) const
{
    return FindItem<CSPUnit>(*this, name);
}

CCodeItem* CShell::FindSpuCode(std::wstring_view name)
{
    return m_env ? m_env->FindSpuCode(name) : nullptr;
}

CriticalSection* CShell::GetEnvironmentLock() const
{
    return m_env ? &m_env->GetLock() : nullptr;
}

CCodeItem* CShell::FindMacroCode(std::wstring_view name) const
{
    return m_env ? m_env->FindMacroCode(name) : nullptr;
}

std::wstring CShell::GetMacroName(const CCodeItem* code) const
{
    return m_env ? m_env->GetMacroName(code) : std::wstring();
}

std::wstring CShell::GetSpuName(const CCodeItem* code) const
{
    return m_env ? m_env->GetSpuName(code) : std::wstring();
}

std::unique_ptr<CSPUnit> CShell::MakeSpuUnit(std::wstring_view definition, std::wstring_view itemName,
    std::span<const tARGV_EX> connections, bool noThread, int& code)
{
    // The definitions are read under the environment's lock.
    std::unique_lock<CriticalSection> hold;
    if (m_env)
        hold = std::unique_lock<CriticalSection>(m_env->GetLock());
    const CMacroFrame* frame = GetCurrentFrame();
    return CSPUnit::Create(
        definition, itemName, connections, frame ? frame->GetCode() : nullptr, this, noThread, code);
}

SIdNode* CShell::NextItemOfKind(SIdNode* node, int kind) const
{
    for (node = node ? node->next : m_items.GetHead(); node; node = node->next) {
        if (kind == ITEM_ANY || ItemKindOf(node->value) == kind)
            return node;
    }
    return nullptr;
}

std::wstring CShell::GetItemName(const CItemObject* object) const
{
    const SIdNode* node = FindItemNodeOf(object);
    return node ? std::wstring(node->Name()) : std::wstring();
}

void CShell::ReleaseRemainingItems()
{
    if (m_items.IsEmpty())
        return;
    WriteLog(FormatW(
        L"Shell %.08X Destruct - Warning: %d shell items are still active!", m_id, m_items.GetCount()));
    // Units go first, since their threads may still read and write the other items. A value's
    // input first lets go of a unit's synchronised output, so that a unit whose write waits
    // for the value (which this shell no longer pumps) can end.
    for (SIdNode* node = NextItemOfKind(nullptr, ITEM_VALUE); node; node = NextItemOfKind(node, ITEM_VALUE))
        if (node->data)
            ItemCast<CShellValue>(node)->GetInput().Detach();
    while (SIdNode* node = NextItemOfKind(nullptr, ITEM_SPU)) {
        const std::unique_ptr<CItemObject> unit(ItemObjectOf(node));
        UnlinkItem(node);
    }
    // Waves whose streams nobody else uses go first, so that slaves leave before their
    // masters; each round frees the masters of the one before.
    for (bool released = true; released;) {
        released = false;
        for (SIdNode* node = NextItemOfKind(nullptr, ITEM_WAVE); node;) {
            SIdNode* next = NextItemOfKind(node, ITEM_WAVE);
            CShellItem* wave = ShellItemCast(node);
            if (!wave || wave->PrepareRelease() == 0) {
                UnlinkItem(node);
                if (wave) {
                    wave->OnShellDeath(this);
                    wave->ReleaseShare();
                }
                released = true;
            }
            node = next;
        }
    }
    // The shell's own share of every shared item goes with it; other holders keep theirs and
    // only learn that the shell is gone.
    while (SIdNode* node = m_items.GetHead()) {
        const int kind = ItemKindOf(node->value);
        CShellItem* item = ShellItemCast(node);
        CSPDisplay* display = ItemCast<CSPDisplay>(node);
        CItemObject* object = ItemObjectOf(node);
        UnlinkItem(node);
        if (item) {
            item->OnShellDeath(this);
            item->ReleaseShare();
        } else if (ItemKindHas(kind, kItemOwned)) {
            // Numbers, values and units belong to the item list alone; the shell's thread, and
            // with it a value's timer, is gone already.
            const std::unique_ptr<CItemObject> owned(object);
        } else if (display) {
            // A display outlives its shell, and posts it nothing more.
            display->SetShell(nullptr);
        }
    }
}

} // namespace qor
