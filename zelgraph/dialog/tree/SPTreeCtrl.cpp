// The tree item's transfers: binding the table and file item, Put and Get, and the events.
#include "zelgraph/dialog/tree/SPTreeCtrl.h"

#include <QMouseEvent>

#include "base/codes/ErrorCode.h"
#include "base/shell/ItemObject.h"
#include "base/shell/ShellMessages.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {
// The document's position the tree comes back to after a walk.
constexpr const wchar_t* kPutPosition = L"CSPTreeCtrl::Put";
} // namespace

// The options are independent bits: 5, for example, is kTableMode with kKeepExpand, and leaves
// m_bExpandAll false.
CSPTreeCtrl::CSPTreeCtrl(
    QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring fileName, int options)
    : CSPCtrlWindow(parent, host, std::move(variable))
    , m_strFileName(std::move(fileName))
    , m_bTableMode((options & kTableMode) != 0)
    , m_bExpandAll((options & kExpandAll) != 0)
    , m_bKeepExpand((options & kKeepExpand) != 0)
{
    // Several selected items need a table to take their names; the single variable holds one.
    SetMultipleSelection(m_bTableMode);
    connect(this, &QTreeWidget::itemExpanded, this,
        [this](QTreeWidgetItem* item) { OnExpandChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
        [this](QTreeWidgetItem* item) { OnExpandChanged(item, false); });
    // Only the interval is set here. RetryExpandWrites starts the timer when it cannot get the
    // file item's lock, and stops it once the queue is dealt with.
    m_retryTimer.setInterval(kExpandRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { RetryExpandWrites(); });
}

CSPTreeCtrl::~CSPTreeCtrl()
{
    ReleaseItems();
}

// ---- binding --------------------------------------------------------------------------------

bool CSPTreeCtrl::AcquireItems()
{
    // Drops whatever an earlier transfer held. A result of true does not promise a file item: in
    // single selection m_pFile may be null, and Put and Get test for it.
    ReleaseItems();
    // Without names there is nothing to bind: a table tree cannot exchange.
    if (!IsBound() || m_strFileName.empty())
        return !m_bTableMode;
    if (m_bTableMode) {
        // The table is locked before the file item. A failure at a later step gives both back
        // through ReleaseItems.
        m_tableRef = Host().FindShellItem(GetVariable(), ITEM_TABLE);
        m_pTable = static_cast<CShellTable*>(m_tableRef.Get());
        if (m_pTable) {
            // The table is written by Get while its shell may be running: it is taken as the
            // file item is.
            m_tableLock.emplace(m_pTable);
            if (!*m_tableLock) {
                ReleaseItems();
                return false;
            }
        }
    } else {
        // Emptied first, so that no value of an earlier transfer remains if ReadVariable stores
        // nothing.
        m_strValue.clear();
        ReadVariable(m_strValue);
    }
    m_fileRef = Host().FindShellItem(m_strFileName, ITEM_FILE);
    m_pFile = static_cast<CShellFile*>(m_fileRef.Get());
    // A FILE item of another kind has no document: it is no file item for the tree.
    if (m_pFile && !m_pFile->IsKind(CShellFile::KIND_XML)) {
        m_pFile = nullptr;
        m_fileRef = CItemRef();
    }
    if (m_pFile) {
        m_fileLock.emplace(m_pFile);
        if (!*m_fileLock) {
            ReleaseItems();
            return false;
        }
    }
    // A table tree needs both items. A missing table is noticed only here, as the lock above is
    // skipped for a null pointer.
    if (m_bTableMode && (!m_pTable || !m_pFile)) {
        ReleaseItems();
        return false;
    }
    return true;
}

void CSPTreeCtrl::ReleaseItems()
{
    m_fileLock.reset();
    m_tableLock.reset();
    // OnExpandChanged takes a set m_pFile as the sign of a running transfer and ignores the
    // change. Changes the tree makes itself must therefore come before this call, and the user's
    // are queued again after it.
    m_pFile = nullptr;
    m_pTable = nullptr;
    // The shares go after the locks, so that no lock outlives its item.
    m_fileRef = CItemRef();
    m_tableRef = CItemRef();
}

// ---- Put and Get ----------------------------------------------------------------------------

int CSPTreeCtrl::Put()
{
    if (!AcquireItems())
        return kGuiTransferFailed;
    if (!m_pFile) {
        // Nothing to show: the tree is emptied, and built anew once the document is there.
        DeleteAllItems();
        // Null here forces a build at the next Put that finds a document, even if it is the same
        // file item.
        m_pBuiltFrom = nullptr;
        m_strBuiltText.clear();
        ReleaseItems();
        return 0;
    }
    CShellFile& file = *m_pFile;
    // Must precede reading the document text: the queued writes change that text, and
    // ApplyExpandWrites brings m_strBuiltText along, so they cause no rebuild.
    ApplyExpandWrites(file);
    // Must precede DropItemPositions, since the names are resolved through the positions that it
    // drops.
    std::vector<SKeptName> kept = KeepSelection();
    // The position names are formed from the items' numbers, so they are dropped while the items
    // still carry the old ones.
    DropItemPositions();
    std::wstring text = file.XMLGetDocText();
    // The pointer is compared as well as the text, because another file item with equal text has
    // its own saved positions.
    if (m_pBuiltFrom != &file || text != m_strBuiltText) {
        m_pBuiltFrom = &file;
        m_strBuiltText = std::move(text);
        DeleteAllItems();
        XMLToTree();
        if (m_bExpandAll && topLevelItemCount() > 0)
            topLevelItem(0)->setExpanded(true);
    } else {
        file.XMLSavePosition(kPutPosition);
        // RenumberItems pairs the top-level items with the elements of the current level, so the
        // walk has to start at the outermost one.
        while (file.XMLOut()) { }
        RenumberItems(nullptr);
        file.XMLGotoAndDropPosition(kPutPosition);
    }
    ShowSelection(kept);
    ReleaseItems();
    return 0;
}

int CSPTreeCtrl::Get()
{
    if (!AcquireItems())
        return kGuiTransferFailed;
    if (m_pFile) {
        ApplyExpandWrites(*m_pFile);
        if (m_bTableMode) {
            CShellTable& table = *m_pTable;
            table.TagEntries(-1);
            // Goes through the visible items from top to bottom, so the entries get that order:
            // selected items numbered 4 and 7 give "T#4" and "T#7".
            for (QTreeWidgetItem* item = GetFirstSelected(); item; item = GetNextSelected(item)) {
                int entry = -1;
                int code = 0;
                if (table.AppendEntries(&entry, 1))
                    table.SetEntryFromText(entry, GetItemName(item), code);
            }
        } else {
            // Without a caret the name is empty, and the variable is emptied with it.
            m_strValue = GetItemName(GetCaret());
            WriteVariable(m_strValue);
        }
    }
    ReleaseItems();
    return 0;
}

// ---- the selection --------------------------------------------------------------------------

std::vector<CSPTreeCtrl::SKeptName> CSPTreeCtrl::KeepSelection()
{
    std::vector<SKeptName> names;
    if (m_bTableMode) {
        std::wstring text;
        // Starting at -1 makes NextEntry begin with the first entry it has to give.
        for (int entry = -1; m_pTable->NextEntry(entry);) {
            m_pTable->GetEntryText(entry, text);
            names.push_back({ .name = text, .kept = {}, .entry = entry, .own = false });
        }
    } else if (!m_strValue.empty()) {
        names.push_back({ .name = m_strValue, .kept = {}, .entry = -1, .own = false });
    }
    // With an empty tree no item can be looked up yet. The names go back without a kept position,
    // and FindKept resolves them by name after the build.
    if (names.empty() || topLevelItemCount() == 0)
        return names;
    // The positions the names give will be dropped or renumbered with the items: the elements
    // they name now are kept under temporary positions.
    CShellFile& file = *m_pFile;
    // Put and ShowSelection use the same position name. That works because each use is closed
    // before the next one begins.
    file.XMLSavePosition(kPutPosition);
    int next = 0;
    for (SKeptName& n : names) {
        QTreeWidgetItem* item = FindItem(n.name);
        if (!item)
            continue;
        const std::wstring own = GetItemName(item);
        if (!file.XMLGotoPosition(own))
            continue;
        // A script may name the element by a position of its own. If "Here" and "P#5" mean the
        // same element, the item is found, but own is false; for "P#5" itself it is true.
        n.own = own == n.name;
        n.kept = L"CSPTreeCtrl::Keep#" + std::to_wstring(next++);
        file.XMLSavePosition(n.kept);
    }
    file.XMLGotoAndDropPosition(kPutPosition);
    return names;
}

QTreeWidgetItem* CSPTreeCtrl::FindKept(const SKeptName& kept) const
{
    // An empty kept position means that KeepSelection found no item for the name, or had no tree
    // to search.
    return kept.kept.empty() ? FindItem(kept.name) : FindItemByPosition(kept.kept);
}

void CSPTreeCtrl::ShowSelection(std::vector<SKeptName>& kept)
{
    CShellFile& file = *m_pFile;
    if (m_bTableMode) {
        ClearSelectedItems();
        for (const SKeptName& n : kept) {
            QTreeWidgetItem* item = FindKept(n);
            // With keep set, a second entry that names the current item does not deselect it.
            SelectAdditional(item, true);
            // Only the tree's own names have to follow the new numbers; a position name chosen by
            // the script stays in its entry.
            if (item && n.own) {
                int code = 0;
                m_pTable->SetEntryFromText(n.entry, GetItemName(item), code);
            }
        }
    } else if (!kept.empty()) {
        QTreeWidgetItem* item = FindKept(kept.front());
        // If the element is gone the item is null: the caret is cleared, and the empty name is
        // written to the variable below.
        SelectCaret(item);
        if (IsBound()) {
            m_strValue = GetItemName(item);
            WriteVariable(m_strValue);
        }
    } else {
        // Without a name the item of the document's current element is selected. The search takes
        // a position name, so the place is saved briefly under one. The variable is not written
        // here.
        const std::wstring here = kPutPosition;
        file.XMLSavePosition(here);
        SelectCaret(FindItemByPosition(here));
        file.XMLDropPosition(&here, false);
    }
    // Runs after the last lookup; otherwise the temporary positions would stay in the document.
    for (const SKeptName& n : kept)
        if (!n.kept.empty())
            file.XMLDropPosition(&n.kept, false);
}

// ---- events ---------------------------------------------------------------------------------

void CSPTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    // Get runs before the base class sees the press, also for a press beside the items, so the
    // bound variable or table is brought up to date first.
    if (event->button() == Qt::RightButton) {
        if (QTreeWidgetItem* item = HitTestItem(event->position().toPoint()))
            SelectCaret(item);
        Get();
    }
    CTreeCtrlEx::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

void CSPTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CTreeCtrlEx::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Host().OnControlEvent(UWM_SHELL_COMMAND, GetControlId(), nullptr);
}

void CSPTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    // The base class moves the selection first, so the dialog is told when the new one is in
    // place.
    CTreeCtrlEx::keyPressEvent(event);
    Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

void CSPTreeCtrl::focusInEvent(QFocusEvent* event)
{
    CTreeCtrlEx::focusInEvent(event);
    Host().OnControlEvent(UWM_SHELL_UPDATE, GetControlId(), nullptr);
}

} // namespace qor
