// The tree item's expanded states kept in the elements' attribute "Expand": a write waits in
// order for the file item's lock without ever blocking the GUI thread longer than one
// bounded try.
#include "base/shell/ItemObject.h"
#include "runtime/items/ShellFile.h"
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

namespace qor {

namespace {
constexpr const wchar_t* kExpandPosition = L"CSPTreeCtrl::OnItemExpanded";
constexpr const wchar_t* kExpandAttribute = L"Expand";
} // namespace

void CSPTreeCtrl::OnExpandChanged(QTreeWidgetItem* item, bool expanded)
{
    // A transfer's own expanding is no change of the user's.
    if (!m_bKeepExpand || m_pFile || !IsWindowAlive())
        return;
    m_pendingExpand.push_back({ .position = GetItemName(item), .expanded = expanded });
    RetryExpandWrites();
}

void CSPTreeCtrl::RetryExpandWrites()
{
    if (m_pendingExpand.empty()) {
        m_retryTimer.stop();
        return;
    }
    const CItemRef ref = Host().FindShellItem(m_strFileName, ITEM_FILE);
    auto* file = static_cast<CShellFile*>(ref.Get());
    if (!file || !file->IsKind(CShellFile::KIND_XML)) {
        // The document is gone, and with it the elements the writes were for.
        m_pendingExpand.clear();
        m_retryTimer.stop();
        return;
    }
    const CGuiItemLock lock(file);
    if (!lock) {
        if (!m_retryTimer.isActive())
            m_retryTimer.start();
        return;
    }
    ApplyExpandWrites(*file);
    m_retryTimer.stop();
}

void CSPTreeCtrl::ApplyExpandWrites(CShellFile& file)
{
    if (m_pendingExpand.empty())
        return;
    file.XMLSavePosition(kExpandPosition);
    for (const SExpandWrite& write : m_pendingExpand)
        if (file.XMLGotoPosition(write.position))
            file.XMLSetAttribute(kExpandAttribute, write.expanded ? L"1" : L"");
    file.XMLGotoAndDropPosition(kExpandPosition);
    m_pendingExpand.clear();
    // The tree shows these changes already: the next Put need not rebuild for them.
    if (&file == m_pBuiltFrom)
        m_strBuiltText = file.XMLGetDocText();
}

} // namespace qor
