// CSPTreeCtrl: the TREEVIEW item of script dialogs. It shows the XML document of a FILE item
// as a tree, one tree item per element the document-type model lets the views show, labelled
// with the element's description, and exchanges its selection with the script as names of
// saved document positions: "P#n" in the bound variable (single selection), or one "T#n"
// entry per selected item in the table named like the variable (multiple selection, option
// X). n is the item's number, drawn from the file item's running counter; the document keeps
// the element's position under that name, so the script can go to the selected element.
//
// The file item is the definition's source (word 10 of the MENU definition); the item's text
// stays its label. Put rebuilds the tree only when the file item or its document text changed
// since the last build, else it renumbers the items in place (their expanded states stay);
// option E expands every item that has children, option V keeps the expanded state in each
// element's attribute "Expand" ("1" expanded, empty collapsed).
//
// Threads: everything runs on the GUI thread of the dialog's display. The file item (and the
// table) belong to a shell on another thread: every transfer takes them with a bounded
// try-lock (CGuiItemLock, 100 ms) and gives up with 350 when another shell holds them; the
// document's current position is saved before the tree walks it and put back afterwards. An
// "Expand" write whose lock cannot be had waits in a queue that a timer retries, in order,
// until the lock is free or the file item is gone; the GUI thread never waits longer.
#pragma once

#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"
#include "zelgraph/dialog/tree/TreeCtrlEx.h"
#include "zelgraph/display/GuiItemLock.h"

namespace qor {

class CShellFile;
class CShellTable;

// A tree item with its element's number.
class CTreeXmlItem final : public QTreeWidgetItem {
public:
    explicit CTreeXmlItem(int number)
        : QTreeWidgetItem(QTreeWidgetItem::UserType)
        , m_nNumber(number)
    {
    }
    int m_nNumber;
};

class CSPTreeCtrl final : public CSPCtrlWindow<CTreeCtrlEx, CSPCtrl> {
public:
    // The creation options of the definition (GetDialogItemFlags).
    static constexpr int kTableMode = 0x1;
    static constexpr int kExpandAll = 0x2;
    static constexpr int kKeepExpand = 0x4;
    // How often a queued "Expand" write is tried again.
    static constexpr int kExpandRetryMs = 50;

    CSPTreeCtrl(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring fileName, int options);
    ~CSPTreeCtrl() override;

    // Builds or refreshes the tree from the document and shows the bound selection: 0, or 350
    // when the items cannot be had. In single selection without a file item the tree is
    // emptied (0).
    int Put() override;
    // Writes the selection to the bound variable or table: 0, or 350 as Put. In single
    // selection without a file item the variable stays as it is.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_TREEVIEW; }

    // "P#n" or "T#n" with the item's number; empty for none.
    std::wstring GetItemName(const QTreeWidgetItem* item) const;
    // "T#n": the first item in document order numbered n; any other non-empty name: the first
    // item whose position names the same element (needs the file item held). Null for none.
    QTreeWidgetItem* FindItem(const std::wstring& name) const;
    QTreeWidgetItem* FindItemByPosition(const std::wstring& name) const;
    static int NumberOf(const QTreeWidgetItem* item);

    const std::wstring& GetFileName() const { return m_strFileName; }
    bool IsTableMode() const { return m_bTableMode; }
    // "Expand" writes waiting for the file item's lock.
    std::size_t GetPendingExpandWrites() const { return m_pendingExpand.size(); }
    // How many times the tree was rebuilt from a document (renumbering does not count).
    int GetBuildCount() const { return m_nBuildCount; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct SExpandWrite {
        std::wstring position;
        bool expanded = false;
    };
    // An item to be expanded once the built items are in the tree.
    using ExpandList = std::vector<QTreeWidgetItem*>;

    bool AcquireItems();
    void ReleaseItems();
    void XMLToTree();
    // The elements of the document's current level below parent (null: the top level).
    void AddXMLItems(QTreeWidgetItem* parent, std::vector<QTreeWidgetItem*>& topLevel, ExpandList& expand);
    // New numbers and positions for the items of parent (null: the top level).
    void RenumberItems(QTreeWidgetItem* parent);
    void DropItemPositions();
    // The selection names of the variable or table, each with the element it names now kept
    // under a temporary position, so that it survives the numbers' renewal.
    struct SKeptName {
        std::wstring name;
        std::wstring kept;
        // The entry of the table that held the name; -1 for the variable.
        int entry = -1;
        // The name was the tree's own (the new name is written back).
        bool own = false;
    };
    std::vector<SKeptName> KeepSelection();
    void ShowSelection(std::vector<SKeptName>& kept);
    QTreeWidgetItem* FindKept(const SKeptName& kept) const;

    void OnExpandChanged(QTreeWidgetItem* item, bool expanded);
    // Applies the queued "Expand" writes (the file item held); the built text follows.
    void ApplyExpandWrites(CShellFile& file);
    void RetryExpandWrites();

    std::wstring m_strFileName;
    bool m_bTableMode;
    bool m_bExpandAll;
    bool m_bKeepExpand;
    // Held for one transfer: the shares keep the items that the pointers name, and the locks
    // go before them.
    CItemRef m_tableRef;
    CItemRef m_fileRef;
    CShellTable* m_pTable = nullptr;
    CShellFile* m_pFile = nullptr;
    std::optional<CGuiItemLock> m_tableLock;
    std::optional<CGuiItemLock> m_fileLock;
    std::wstring m_strValue;
    // What the tree was built from last.
    const CShellFile* m_pBuiltFrom = nullptr;
    std::wstring m_strBuiltText;
    int m_nBuildCount = 0;
    std::deque<SExpandWrite> m_pendingExpand;
    QTimer m_retryTimer;
};

} // namespace qor
