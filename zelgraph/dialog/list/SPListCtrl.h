// CSPListCtrl: the LISTVIEW item of a script dialog. It shows a table item of the script in a
// multi-line list, one column per visible field and one row per addressable entry, and is
// bound to two names: the table and a shell variable. Put fills the list from the table;
// List2TableCol writes the user's work back: the selection as the entries' tags, the
// selected (single selection) or caret row into the variable, edited cells into the table and
// changed column widths into the field settings. Cells of EDITABLE fields are edited in
// place (a text box, or a combo box over the field's value list); clicks, keys, header
// clicks and column resizing become the dialog's events.
//
// The list holds the table's lock only inside Put and List2TableCol, taken with the GUI
// thread's bounded try-lock; a table another shell holds makes both return 350 and change
// nothing. Everything runs on the display's GUI thread.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zelgraph/dialog/controls/SPCtrl.h"
#include "zelgraph/dialog/list/ListColumns.h"
#include "zelgraph/dialog/list/ListEditors.h"
#include "zelgraph/dialog/list/MultilineList.h"

namespace qor {

class CShellTable;
class CToolTipWnd;

// The option bits of a table list.
inline constexpr int LISTOPT_GRID = 0x001;
inline constexpr int LISTOPT_AUTO_WIDTHS = 0x002;
inline constexpr int LISTOPT_KEEP_VISIBLE = 0x004;
inline constexpr int LISTOPT_EDITABLE = 0x008;

class CSPListCtrl : public CSPCtrlWindow<CMultilineList, CSPCtrl>, public CListEditHost {
public:
    // table: the bound table's name; options: LISTOPT_ bits and the editors' key-report bits
    // (0x010 to 0x100); style: the list's LVS_ bits.
    CSPListCtrl(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring table, int options,
        std::uint32_t style);
    ~CSPListCtrl() override;

    // CSPCtrl: fill from the table, write back; 0 or 350.
    int Put() override;
    int Get() override { return List2TableCol(); }
    int List2TableCol();
    int GetClassOrdinal() const override;

    // Column records (column = list column).
    bool IsColumnEditable(int column) const;
    bool AcceptsFreeText(int column) const;
    bool GetDefaultValue(int column, std::wstring& text) const;
    bool GetUserDefault(int column, std::wstring& text) const;
    // The column's field; outside the columns -1, or with strict an exception (wide text).
    int GetColumnField(int column, bool strict) const;
    const SColProperties* GetColumnRecord(int column) const;

    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool select, bool noRedraw);

    // In-place editing: StartEdit answers 183, 182, 185 or 0 (the script's request).
    int StartEdit(int column, int row);
    // Whether an editor (text or drop-down) is open.
    bool IsEditing() const { return m_pEdit || m_pCombo; }
    CInPlaceEdit* GetTextEditor() const { return m_pEdit; }
    CComboBoxExt* GetComboEditor() const { return m_pCombo; }

    // The tool tip shown for a cell too narrow for its text (null while none exists).
    CToolTipWnd* GetToolTip() const;
    const std::wstring& GetToolTipText() const { return m_strToolTip; }
    // Recomputes the tool tip for the mouse at point (data-area coordinates).
    void UpdateToolTip(QPoint point);

    // CListEditHost.
    void OnEndLabelEdit(const SListEditEnd& end) override;
    void OnEditorKey(int code) override;
    void FocusList() override;

protected:
    // CMultilineList.
    void OnRowClick(int row) override;
    void OnRowDoubleClick(int row) override;
    void OnColumnClick(int column) override;
    void OnColumnResized(int column) override;
    void OnSelectionCommand() override;
    bool IsWheelScrollAllowed() const override;
    void OnListKeyDown(QKeyEvent* event) override;

    // Qt.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class CListRelease;

    bool BindTable();
    void ReleaseTable();
    // Put with the table bound.
    void PutBound(bool single);
    void ApplyColumns(const std::vector<SListColumnLayout>& columns, double unitWidth);
    void FillRows(double unitWidth);
    void ApplySelection(bool single, bool refill, std::uint32_t flags);
    void WriteBack(double unitWidth);
    bool ReadRowVariable(int& row);
    int UnitWidth() const;
    CItemRef FindTable(const std::wstring& name);

    void NotifyDialog(std::uint32_t shellMessage);
    void PostCellEvent(std::uint32_t shellMessage, std::wstring text);

    void OnLeftPress(QMouseEvent* event);
    void OnRightPress(QMouseEvent* event);
    void SizeColumnsToText();

    CInPlaceEdit* CreateTextEditor(int row, int column);
    CComboBoxExt* CreateComboEditor(int row, int column);
    // Closes an open editor with its text accepted (its end record arrives first).
    void CloseEditors();
    void CancelEditors();
    // The cell's rectangle for an editor, scrolled into the data area across.
    QRect EditorRect(int row, int column);

    void HideToolTip(bool destroy);

    CShellTable* m_pTable = nullptr;
    // The share that keeps the bound table while the list holds its lock.
    CItemRef m_tableRef;
    std::wstring m_strTable;
    int m_nOptions;
    int m_nSortColumn = -1;
    int m_nLastSortColumn = -1;
    bool m_bTextEditing = false;
    bool m_bCellsChanged = false;
    // The cells edited since the last Put (row, column): the ones List2TableCol writes.
    std::set<std::pair<int, int>> m_editedCells;
    QPointer<CInPlaceEdit> m_pEdit;
    std::vector<SColProperties> m_colProperties;
    std::unique_ptr<CToolTipWnd> m_pToolTip;
    bool m_bToolTipShown = false;
    std::wstring m_strToolTip;
    int m_nToolTipColumn = -1;
    int m_nToolTipRow = -1;
    bool m_bToolTipHidden = false;
    QPointer<CComboBoxExt> m_pCombo;
    int m_nEditRow = 0;
    int m_nEditColumn = 0;
    int m_nEntryCount = -1;
};

} // namespace qor
