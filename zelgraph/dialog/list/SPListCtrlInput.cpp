// The table list's keyboard, mouse, header events and cell tool tips.
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "base/drawing/LogFont.h"
#include "base/shell/ShellMessages.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

namespace {

// Compared with what VirtualKeyFromQt returns, so these are virtual key codes and not Qt::Key
// values.
constexpr int kVkAdd = 0x6B;
constexpr int kVkOemPlus = 0xBB;

} // namespace

// ---- notifications of the base list ---------------------------------------------------------

void CSPListCtrl::OnRowClick(int row)
{
    (void)row;
    // The tip is destroyed before the dialog hears of the click, so it is not left up while the
    // dialog handles the message.
    HideToolTip(true);
    NotifyDialog(UWM_SHELL_UPDATE);
}

void CSPListCtrl::OnRowDoubleClick(int row)
{
    (void)row;
    HideToolTip(true);
    NotifyDialog(UWM_SHELL_COMMAND);
}

void CSPListCtrl::OnColumnClick(int column)
{
    // The sort itself waits for the next Put or List2TableCol.
    m_nSortColumn = column;
    NotifyDialog(UWM_SHELL_LISTSORTED);
}

void CSPListCtrl::OnColumnResized(int column)
{
    // Drops indexes outside the list: with 3 columns, 0 to 2 are reported, -1 and 3 are not.
    if (column >= 0 && column < GetColumnCount())
        NotifyDialog(UWM_SHELL_COLUMNRESIZED);
}

void CSPListCtrl::OnSelectionCommand()
{
    NotifySelChange();
}

bool CSPListCtrl::IsWheelScrollAllowed() const
{
    // An open text edit or combo belongs to one cell, so the wheel may not scroll the list while
    // either is there.
    return !m_bTextEditing && !m_pCombo;
}

void CSPListCtrl::focusInEvent(QFocusEvent* event)
{
    CMultilineList::focusInEvent(event);
    NotifyDialog(UWM_SHELL_UPDATE);
}

// ---- keys -----------------------------------------------------------------------------------

void CSPListCtrl::OnListKeyDown(QKeyEvent* event)
{
    // Accepted before the key is looked at, so that Qt does not pass it on to the parent widget
    // even if nothing here uses it.
    event->accept();
    // A key that navigation takes ends here and sends no UWM_SHELL_UPDATE from this method.
    if (NavigateKey(event->key(), event->modifiers()) != EListKeyResult::NotHandled)
        return;
    const int key = VirtualKeyFromQt(event->key());
    // Ctrl with either plus key. SizeColumnsToText sends its own message, so the update at the end
    // is skipped.
    if ((key == kVkAdd || key == kVkOemPlus) && (event->modifiers() & Qt::ControlModifier)) {
        SizeColumnsToText();
        return;
    }
    // Any other key, also a type-ahead key without a match.
    NotifyDialog(UWM_SHELL_UPDATE);
}

void CSPListCtrl::SizeColumnsToText()
{
    for (int c = 0; c < GetColumnCount(); ++c) {
        // The -1 is no width in pixels: the width that results is read back with GetColumnWidth
        // and stored as the column's dWidth. A column beyond m_colProperties is resized too, but
        // has no place to store its width.
        SetColumnWidth(c, -1, true);
        // The widths follow the text, not the user: List2TableCol leaves the table's.
        if (c < static_cast<int>(m_colProperties.size()))
            m_colProperties[static_cast<std::size_t>(c)].dWidth = GetColumnWidth(c);
    }
    // Done once after the loop, when the final widths are known; the dialog likewise gets one
    // message for the whole run instead of one per column.
    UpdateScrollBars(false);
    viewport()->update();
    NotifyDialog(UWM_SHELL_COLUMNRESIZED);
}

// ---- mouse ----------------------------------------------------------------------------------

void CSPListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLeftPress(event);
    else if (event->button() == Qt::RightButton)
        OnRightPress(event);
    else
        CMultilineList::mousePressEvent(event);
}

void CSPListCtrl::OnLeftPress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Without the focus the row counts as -1, so the click that brings the focus to the list goes
    // to the base class and cannot open an editor.
    const int row = hasFocus() ? RowFromPoint(point) : -1;
    const int column = row >= 0 ? ColumnFromPoint(point) : -1;
    if (row < 0) {
        CMultilineList::mousePressEvent(event);
        HideToolTip(true);
        return;
    }
    // Stored before the test for an editable column, so a press on a read-only cell moves the edit
    // position as well.
    m_nEditRow = row;
    m_nEditColumn = column;
    // Must stay ahead of the indexing of m_colProperties below, which makes no range check of its
    // own.
    if (!IsColumnEditable(column)) {
        CMultilineList::mousePressEvent(event);
        HideToolTip(true);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The second click on an editable cell of a selected row opens its editor.
    const bool selected = IsRowSelected(row);
    // The selected state was read before the base class could change it. A press that first
    // selects the row therefore goes to the base, and the next press on the cell opens the editor:
    // a combo if the column has a value list, else a text edit.
    if (!m_bTextEditing && selected && (GetListStyle() & LVS_EDITLABELS)) {
        if (!m_colProperties[static_cast<std::size_t>(column)].strValues.empty())
            CreateComboEditor(row, column);
        else
            CreateTextEditor(row, column);
    } else {
        CMultilineList::mousePressEvent(event);
        if (m_bTextEditing || !selected)
            setFocus(Qt::MouseFocusReason);
    }
    HideToolTip(true);
}

void CSPListCtrl::OnRightPress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = RowFromPoint(point);
    // A row that is already selected keeps the selection as it is, so a right press inside a
    // multiple selection does not reduce it to one row.
    if (row >= 0) {
        m_nEditRow = row;
        m_nEditColumn = ColumnFromPoint(point);
        if (!IsRowSelected(row))
            OnLButtonDown(point, event->modifiers());
    }
    // The dialog's context menu comes from the context-menu event that follows.
    event->ignore();
    HideToolTip(true);
}

void CSPListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CMultilineList::mouseMoveEvent(event);
    UpdateToolTip(event->position().toPoint());
}

void CSPListCtrl::leaveEvent(QEvent* event)
{
    CMultilineList::leaveEvent(event);
    HideToolTip(true);
}

// ---- tool tips ------------------------------------------------------------------------------

CToolTipWnd* CSPListCtrl::GetToolTip() const
{
    // Null until the window has been shown once. After HideToolTip(false) the window is still
    // returned, although it is hidden.
    return m_bToolTipShown ? m_pToolTip.get() : nullptr;
}

void CSPListCtrl::HideToolTip(bool destroy)
{
    // Set even when there is no window: UpdateToolTip skips a cell it has handled only while this
    // is false, so the next mouse move checks the cell again.
    m_bToolTipHidden = true;
    if (!m_pToolTip)
        return;
    m_pToolTip->hide();
    // Without destroy the window and m_bToolTipShown stay, and the next tip reuses them.
    if (destroy) {
        m_pToolTip.reset();
        m_bToolTipShown = false;
    }
}

void CSPListCtrl::UpdateToolTip(QPoint point)
{
    const int row = RowFromPoint(point);
    const int column = row >= 0 ? ColumnFromPoint(point) : -1;
    if (row < 0 || column < 0) {
        HideToolTip(true);
        return;
    }
    // While the tip of this cell is up, further moves inside the cell leave it where it first
    // appeared. A hidden tip does not stop here and is worked out anew.
    if (IsEditing() || (!m_bToolTipHidden && column == m_nToolTipColumn && row == m_nToolTipRow))
        return;
    m_nToolTipColumn = column;
    m_nToolTipRow = row;
    m_strToolTip = TrimTrailingBlanks(GetItemText(column, row));
    if (m_strToolTip.empty()) {
        HideToolTip(true);
        return;
    }
    const int width = GetColumnWidth(column);
    if (column >= GetColumnCount() || width < 5)
        return;
    const QRect cell(
        GetColumnX(column) - GetScrollX(), GetRowY(row) - GetScrollY(), width, GetRowHeight(row));
    // The text fits when its word-wrapped height fits the cell and its first word the width.
    const QFontMetrics metrics(GetCellFont());
    const QString text = QString::fromStdWString(m_strToolTip);
    // The rectangle has no height, so the bounding rectangle grows to the height that the text
    // needs when wrapped at the column's width.
    const int height = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text).height();
    const std::size_t blank = m_strToolTip.find_first_of(L" \t");
    // Without a blank, find_first_of gives npos and substr takes the whole text as the first word.
    const int firstWord = GetStringWidth(m_strToolTip.substr(0, blank)) + 6;
    if (cell.height() >= height && cell.width() >= firstWord) {
        HideToolTip(true);
        return;
    }
    // Created on first need and kept while the mouse goes from one clipped cell to the next.
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipWnd>(true);
        const LogFont font = CToolTipWnd::LogFontOf(GetCellFont());
        m_pToolTip->Create(m_strToolTip, this, &font);
        m_pToolTip->SetMargins(2, 0);
    }
    std::wstring shown;
    // A reused window may still hold the text of the cell before.
    m_pToolTip->GetText(shown);
    if (shown != m_strToolTip)
        m_pToolTip->SetText(m_strToolTip);
    const int textWidth = GetStringWidth(m_strToolTip);
    // Catches text that missed the test above only by the added 6. In a column 100 wide, a single
    // word of 98 counts as 104 there and goes on, but 98 is less than 100 here, so no tip is
    // shown.
    if (textWidth < width && textWidth < this->width()) {
        HideToolTip(false);
        return;
    }
    // At the mouse, kept on its screen's work area; shown without taking the focus.
    const SIZE size = m_pToolTip->CalcWindowSize(nullptr);
    // The size was calculated after SetText, since it depends on the text. The mouse point is
    // relative to the viewport and is mapped to the screen first.
    m_pToolTip->ShowAt(CToolTipWnd::PlaceOnScreen(viewport()->mapToGlobal(point), QSize(size.cx, size.cy)));
    m_bToolTipShown = true;
    m_bToolTipHidden = false;
}

} // namespace qor
