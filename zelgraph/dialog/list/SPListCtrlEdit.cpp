// The table list's in-place editing: opening the text and drop-down editors over a cell and
// taking their end records back.
#include <QScrollBar>

#include <algorithm>

#include "base/codes/ErrorCode.h"
#include "base/shell/ShellMessages.h"
#include "zelgraph/dialog/list/SPListCtrl.h"

namespace qor {

namespace {

std::wstring TrimBoth(std::wstring text)
{
    // A text of blanks only comes out empty.
    text = TrimTrailingBlanks(std::move(text));
    const std::size_t start = text.find_first_not_of(L" \t");
    return start == std::wstring::npos ? std::wstring() : text.substr(start);
}

} // namespace

// Checks column, row and editability in that order and reports the first that fails. A 0 does not
// promise an open editor: the list may lack the edit style, or the column may be too narrow for
// one.
int CSPListCtrl::StartEdit(int column, int row)
{
    if (column < 0 || column >= GetColumnCount())
        return kTableColumnOutOfBounds;
    if (row < 0 || row >= GetRowCount())
        return kTableRowOutOfBounds;
    if (!IsColumnEditable(column))
        return kFieldNotEditable;
    // An edit still open is given up, not accepted; CloseEditors is the accepting way.
    CancelEditors();
    setFocus(Qt::OtherFocusReason);
    if (!(GetListStyle() & LVS_EDITLABELS))
        return 0;
    // The index is in range because IsColumnEditable has found a record for this column.
    if (!m_colProperties[static_cast<std::size_t>(column)].strValues.empty())
        CreateComboEditor(row, column);
    else
        CreateTextEditor(row, column);
    m_nEditRow = row;
    m_nEditColumn = column;
    return 0;
}

void CSPListCtrl::CancelEditors()
{
    if (m_pEdit) {
        m_pEdit->CancelEdit();
        m_bTextEditing = false;
    }
    if (m_pCombo)
        m_pCombo->CancelEdit();
}

void CSPListCtrl::CloseEditors()
{
    if (!m_pEdit && !m_pCombo)
        return;
    setFocus(Qt::OtherFocusReason);
    // An editor that did not see its focus go (the window was inactive) ends now.
    if (m_pEdit)
        m_pEdit->Finish();
    if (m_pCombo)
        m_pCombo->Finish();
}

QRect CSPListCtrl::EditorRect(int row, int column)
{
    const int x = GetColumnX(column);
    QRect r = GetRowRect(row);
    const int clientRight = viewport()->width();
    // A cell starting outside the visible width is scrolled to the left edge. The row rectangle
    // has to be read again, as scrolling moves it.
    if (r.left() + x < 0 || r.left() + x > clientRight) {
        Scroll(r.left() + x, 0);
        UpdateScrollBars(false);
        r = GetRowRect(row);
    }
    const int left = r.left() + x;
    const int right = std::min(left + GetColumnWidth(column), clientRight);
    // QRect's corners are inclusive, hence the - 1: left 40 and width 100 cover pixels 40 to 139.
    return QRect(QPoint(left, r.top()), QPoint(right - 1, r.bottom()));
}

CInPlaceEdit* CSPListCtrl::CreateTextEditor(int row, int column)
{
    EnsureColumnVisible(column, false);
    EnsureRowVisible(row, false);
    if (column >= GetColumnCount() || GetColumnWidth(column) < 5)
        return nullptr;
    // The old editor must end before the new one is set up: its end record enables the scroll bars
    // and clears m_pEdit and m_pCombo, which would undo the steps below.
    CloseEditors();
    const QRect rect = EditorRect(row, column);
    const std::wstring cell = GetItemText(column, row);
    const std::wstring shown = TrimTrailingBlanks(cell);
    const std::wstring text = ApplyCellDefaults(m_colProperties[static_cast<std::size_t>(column)], shown);
    if (text != cell)
        SetItemText(column, row, text, true);
    // A default put into the cell is an edit; the trimmed text is not.
    if (text != shown)
        m_editedCells.emplace(row, column);
    // The viewport owns the editor as its Qt parent; m_pEdit only watches it and turns null when
    // it is deleted.
    auto* editor = new CInPlaceEdit(viewport(), *this, row, column, text, m_nOptions);
    editor->setFont(GetCellFont());
    editor->setGeometry(rect);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    editor->ensureCursorVisible();
    // The cell stays under its editor: the bars rest until the edit ends.
    verticalScrollBar()->setEnabled(false);
    horizontalScrollBar()->setEnabled(false);
    m_bTextEditing = true;
    // This only makes List2TableCol look at m_editedCells. A cell opened and left unchanged is not
    // in that set and is not written.
    m_bCellsChanged = true;
    m_pEdit = editor;
    m_nEditRow = row;
    m_nEditColumn = column;
    HideToolTip(true);
    Host().OnControlStateChanged();
    return editor;
}

CComboBoxExt* CSPListCtrl::CreateComboEditor(int row, int column)
{
    EnsureColumnVisible(column, false);
    EnsureRowVisible(row, false);
    const SColProperties* record = GetColumnRecord(column);
    if (!record || record->strValues.empty() || GetColumnWidth(column) < 5)
        return nullptr;
    CloseEditors();
    verticalScrollBar()->setEnabled(false);
    horizontalScrollBar()->setEnabled(false);
    const QRect area = EditorRect(row, column);
    auto* combo = new CComboBoxExt(viewport(), *this, row, column, record->bFreeText, m_nOptions);
    m_pCombo = combo;
    m_nEditRow = row;
    m_nEditColumn = column;
    combo->setFont(GetCellFont());
    const int right = std::min(area.left() + GetColumnWidth(column) - 3, viewport()->width());
    // The box ends 3 pixels short of the column and inside the viewport, but is at least 1 pixel
    // wide. It may be taller than the row if the combo box needs the height.
    combo->setGeometry(area.left(), area.top(), std::max(right - area.left(), 1),
        std::max(area.height(), combo->sizeHint().height()));
    for (const std::wstring& value : SplitValueList(record->strValues))
        combo->addItem(QString::fromStdWString(value));
    const std::wstring cell = GetItemText(column, row);
    // Leading blanks go too, unlike in the text editor, because they would spoil the match by
    // beginning below.
    const std::wstring shown = TrimBoth(cell);
    const std::wstring text = ApplyCellDefaults(*record, shown);
    if (text != cell)
        SetItemText(column, row, text, false);
    if (text != shown)
        m_editedCells.emplace(row, column);
    // The first item that begins with the text; a free text that is no item becomes one.
    int index = -1;
    // Case does not matter: with the items Red, Green and Greenish, the text "gre" selects Green.
    // An empty text is left out because every item begins with it.
    if (!text.empty())
        for (int i = 0; i < combo->count() && index < 0; ++i)
            if (combo->itemText(i).startsWith(QString::fromStdWString(text), Qt::CaseInsensitive))
                index = i;
    if (index < 0 && AcceptsFreeText(column) && !TrimTrailingBlanks(text).empty()) {
        combo->addItem(QString::fromStdWString(text));
        index = combo->count() - 1;
    }
    // An index of -1 leaves the box without a current item.
    combo->setCurrentIndex(index);
    combo->show();
    combo->setFocus(Qt::OtherFocusReason);
    HideToolTip(true);
    // An edit through the drop-down editor is written back like a typed one.
    m_bCellsChanged = true;
    Host().OnControlStateChanged();
    return combo;
}

void CSPListCtrl::OnEndLabelEdit(const SListEditEnd& end)
{
    const int id = GetControlId();
    // A null text means the edit was cancelled; an empty one is a valid new content.
    if (end.text) {
        // The old text is read before it is overwritten, for the comparison and for the event.
        const std::wstring old = GetItemText(end.nColumn, end.nRow);
        SetItemText(end.nColumn, end.nRow, *end.text, false);
        // Only a changed text goes back to the table: an unchanged one would put the cell's
        // display format over its value.
        if (*end.text != old)
            m_editedCells.emplace(end.nRow, end.nColumn);
        if (end.nColumn >= 0 && end.nColumn < static_cast<int>(m_colProperties.size())) {
            SColProperties& record = m_colProperties[static_cast<std::size_t>(end.nColumn)];
            // The accepted text is remembered for fields with a user default. An empty one clears
            // the memory.
            record.strUserValue = record.bUserDefault && !end.text->empty() ? *end.text : std::wstring();
        }
        const std::uint32_t message = end.nEndCode == LISTEDIT_END_BACKTAB ? UWM_SHELL_CELLEDITEDBACKTAB
            : end.nEndCode == LISTEDIT_END_TAB                             ? UWM_SHELL_CELLEDITEDTAB
                                                                           : UWM_SHELL_CELLEDITED;
        // Each text follows its length, so the receiver can split texts that contain blanks.
        // Control 5, row 2, column 1, changed from "x" to "a b", gives "5 2 1 3 a b 1 x".
        PostCellEvent(message,
            std::to_wstring(id) + L' ' + std::to_wstring(end.nRow) + L' ' + std::to_wstring(end.nColumn)
                + L' ' + std::to_wstring(end.text->size()) + L' ' + *end.text + L' '
                + std::to_wstring(old.size()) + L' ' + old);
    } else {
        PostCellEvent(UWM_SHELL_CELLCANCELLED,
            std::to_wstring(id) + L' ' + std::to_wstring(end.nRow) + L' ' + std::to_wstring(end.nColumn));
    }
    verticalScrollBar()->setEnabled(true);
    horizontalScrollBar()->setEnabled(true);
    m_bTextEditing = false;
    // Cleared before the host is told, so that IsEditing already answers false when it looks.
    m_pEdit = nullptr;
    m_pCombo = nullptr;
    Host().OnControlStateChanged();
}

void CSPListCtrl::OnEditorKey(int code)
{
    Host().OnControlEvent(UWM_SHELL_KEY, code, nullptr);
}

void CSPListCtrl::FocusList()
{
    setFocus(Qt::OtherFocusReason);
}

} // namespace qor
