// The item list of a shell: naming, registering and finding items.
#include "base/qorNumber.h"
#include "interp/shell/Shell.h"
#include "interp/shell/ShellEnv.h"
#include "platform/WideFormat.h"
#include "runtime/display/DisplayServices.h"
#include "runtime/items/ShellValue.h"
#include "runtime/macro/MacroCode.h"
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

SIdNode* CShell::AddItem(std::wstring_view name, void* object, std::uint32_t word)
{
    SIdNode* node = m_items.Add(name, object, word);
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

void* CShell::FindItemObject(std::wstring_view name, int kind) const
{
    const SIdNode* node = FindItemNode(name, kind);
    return node ? node->data : nullptr;
}

CSPUnit* CShell::FindSpuItem(std::wstring_view name) const
{
    return static_cast<CSPUnit*>(FindItemObject(name, ITEM_SPU));
}

CCodeItem* CShell::FindSpuCode(std::wstring_view name)
{
    return m_env ? m_env->FindSpuCode(name) : nullptr;
}

SIdNode* CShell::NextItemOfKind(SIdNode* node, int kind) const
{
    for (node = node ? node->next : m_items.GetHead(); node; node = node->next) {
        if (kind == ITEM_ANY || ItemKindOf(node->value) == kind)
            return node;
    }
    return nullptr;
}

std::wstring CShell::GetItemName(const void* object) const
{
    const SIdNode* node = m_items.FindByData(object);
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
    while (SIdNode* node = NextItemOfKind(nullptr, ITEM_SPU))
        std::unique_ptr<CSPUnit> unit(static_cast<CSPUnit*>(m_items.Remove(node)));
    // Waves whose streams nobody else uses go first, so that slaves leave before their
    // masters; each round frees the masters of the one before.
    for (bool released = true; released;) {
        released = false;
        for (SIdNode* node = NextItemOfKind(nullptr, ITEM_WAVE); node;) {
            SIdNode* next = NextItemOfKind(node, ITEM_WAVE);
            auto* wave = static_cast<CShellItem*>(node->data);
            if (!wave || wave->PrepareRelease() == 0) {
                m_items.Remove(node);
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
        void* object = m_items.Remove(node);
        if (IsShellItemKind(kind) && object) {
            auto* item = static_cast<CShellItem*>(object);
            // An instance's use of its class ends with the shell's reference to it.
            if (kind == ITEM_INSTANCE)
                if (CMacroCode* cls = static_cast<CShellInstance*>(item)->GetClassCode())
                    cls->ChangeUseCount(-1);
            item->OnShellDeath(this);
            item->ReleaseShare();
        } else if (kind == ITEM_NUMBER) {
            // Number items belong to the item list alone.
            std::unique_ptr<qorNumber> number(static_cast<qorNumber*>(object));
        } else if (kind == ITEM_VALUE) {
            // So do values and units; the shell's thread, and with it a value's timer, is
            // gone already.
            std::unique_ptr<CShellValue> value(static_cast<CShellValue*>(object));
        } else if (kind == ITEM_SPU) {
            std::unique_ptr<CSPUnit> unit(static_cast<CSPUnit*>(object));
        } else if (kind == ITEM_DISPLAY && object) {
            // A display outlives its shell, and posts it nothing more.
            static_cast<CSPDisplay*>(object)->SetShell(nullptr);
        }
    }
}

} // namespace qor
