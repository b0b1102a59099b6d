// The table list's keyboard, mouse, header events and cell tool tips.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "base/LogFont.h"
#include "base/ShellMessages.h"
#include "zelgraph/dialog/list/SPListCtrl.h"
#include "zelgraph/window/KeyCodes.h"
#include "zelgraph/window/ToolTipWnd.h"

namespace qor {

namespace {

constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkUp = 0x26;
constexpr int kVkDown = 0x28;
constexpr int kVkAdd = 0x6B;
constexpr int kVkOemPlus = 0xBB;

} // namespace

// ---- notifications of the base list ---------------------------------------------------------

void CSPListCtrl::OnRowClick(int row)
{
    (void)row;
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
    if (column >= 0 && column < GetColumnCount())
        NotifyDialog(UWM_SHELL_COLUMNRESIZED);
}

void CSPListCtrl::OnSelectionCommand()
{
    NotifySelChange();
}

bool CSPListCtrl::IsWheelScrollAllowed() const
{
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
    const int key = VirtualKeyFromQt(event->key());
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const int rows = GetRowCount();
    const int caret = GetCaretRow();
    event->accept();
    const bool digit = key >= '0' && key <= '9' && !shift && !ctrl;
    const bool letter = key >= 'A' && key <= 'Z' && !ctrl;
    if (rows > 1 && (digit || letter) && TypeAhead(key))
        return;
    switch (key) {
    case kVkShift:
    case kVkControl:
        return;
    case kVkHome:
    case kVkEnd: {
        const bool home = key == kVkHome;
        const int target = home ? 0 : rows - 1;
        if (rows <= 0 || caret == target)
            return;
        SetCaretRow(target);
        if (IsSingleSelection()) {
            SetSelection(target, true);
        } else if (shift) {
            const int from = home ? GetFirstSelectedRow() : GetLastSelectedRow();
            if (from >= 0)
                for (int r = std::min(from, target); r <= std::max(from, target); ++r)
                    SelectRow(r, true);
        } else if (!ctrl) {
            ClearSelection(true);
            SelectRow(target, true);
        }
        FinishKey(target);
        return;
    }
    case kVkPrior:
    case kVkNext:
        if (key == kVkPrior)
            PageUpSelect(shift, ctrl);
        else
            PageDownSelect(shift, ctrl);
        viewport()->update();
        PostSelectionCommand();
        return;
    case kVkUp:
    case kVkDown:
        if (rows > 0) {
            MoveCaret(key, shift, ctrl);
            return;
        }
        break;
    case kVkAdd:
    case kVkOemPlus:
        if (ctrl) {
            SizeColumnsToText();
            return;
        }
        break;
    default:
        break;
    }
    NotifyDialog(UWM_SHELL_UPDATE);
}

bool CSPListCtrl::TypeAhead(int key)
{
    const int rows = GetRowCount();
    const int selected = GetFirstSelectedRow();
    // From the row after the selected one, every other row; with none selected every row.
    const int start = selected >= 0 ? (selected + 1) % rows : 0;
    const int count = selected >= 0 ? rows - 1 : rows;
    const QChar wanted = QChar(key).toLower();
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % rows;
        const std::wstring text = GetItemText(0, row);
        if (text.empty() || QChar(static_cast<char16_t>(text[0])).toLower() != wanted)
            continue;
        ClearSelection(true);
        SetCaretRow(row);
        SetSelection(row, true);
        EnsureRowVisible(row, true);
        UpdateScrollBars(false);
        viewport()->update();
        return true;
    }
    return false;
}

void CSPListCtrl::MoveCaret(int key, bool shift, bool ctrl)
{
    const int rows = GetRowCount();
    const int last = rows - 1;
    const int caret = GetCaretRow();
    const bool up = key == kVkUp;
    if ((up && caret == 0) || (!up && caret == last)) {
        if (rows == 1) {
            SetSelection(0, false);
            viewport()->update();
        }
        return;
    }
    const int n = std::clamp(up ? caret - 1 : caret + 1, 0, last);
    SetCaretRow(n);
    if (IsSingleSelection()) {
        SetSelection(n, true);
    } else if (shift) {
        const int f = GetFirstSelectedRow();
        const int l = GetLastSelectedRow();
        if (n < f) {
            for (int r = f - 1; r >= n; --r)
                SelectRow(r, true);
        } else if (n > l) {
            for (int r = l + 1; r <= n; ++r)
                SelectRow(r, true);
        } else if (up) {
            for (int r = f; r <= n; ++r)
                SelectRow(r, true);
            for (int r = n + 1; r <= l; ++r)
                DeselectRow(r, true);
        } else {
            for (int r = n; r <= l; ++r)
                SelectRow(r, true);
            for (int r = f; r < n; ++r)
                DeselectRow(r, true);
        }
    } else if (!ctrl) {
        ClearSelection(true);
        SelectRow(n, true);
    }
    FinishKey(n);
}

void CSPListCtrl::FinishKey(int row)
{
    EnsureRowVisible(row, false);
    viewport()->update();
    PostSelectionCommand();
}

void CSPListCtrl::SizeColumnsToText()
{
    for (int c = 0; c < GetColumnCount(); ++c) {
        SetColumnWidth(c, -1, true);
        // The widths follow the text, not the user: List2TableCol leaves the table's.
        if (c < static_cast<int>(m_colProperties.size()))
            m_colProperties[static_cast<std::size_t>(c)].dWidth = GetColumnWidth(c);
    }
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
    const int row = hasFocus() ? RowFromPoint(point) : -1;
    const int column = row >= 0 ? ColumnFromPoint(point) : -1;
    if (row < 0) {
        CMultilineList::mousePressEvent(event);
        HideToolTip(true);
        return;
    }
    m_nEditRow = row;
    m_nEditColumn = column;
    if (!IsColumnEditable(column)) {
        CMultilineList::mousePressEvent(event);
        HideToolTip(true);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The second click on an editable cell of a selected row opens its editor.
    const bool selected = IsRowSelected(row);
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
    return m_bToolTipShown ? m_pToolTip.get() : nullptr;
}

void CSPListCtrl::HideToolTip(bool destroy)
{
    m_bToolTipHidden = true;
    if (!m_pToolTip)
        return;
    m_pToolTip->hide();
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
    const QRect cell(GetColumnX(column) - GetScrollX(), GetRowY(row) - GetScrollY(), width, GetRowHeight(row));
    // The text fits when its word-wrapped height fits the cell and its first word the width.
    const QFontMetrics metrics(GetCellFont());
    const QString text = QString::fromStdWString(m_strToolTip);
    const int height = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text).height();
    const std::size_t blank = m_strToolTip.find_first_of(L" \t");
    const int firstWord = GetStringWidth(m_strToolTip.substr(0, blank)) + 6;
    if (cell.height() >= height && cell.width() >= firstWord) {
        HideToolTip(true);
        return;
    }
    if (!m_pToolTip) {
        m_pToolTip = std::make_unique<CToolTipWnd>(true);
        LogFont font;
        const QFont& cellFont = GetCellFont();
        MakeLogFont(font, static_cast<int>(cellFont.pointSizeF() * 10.0 + 0.5), cellFont.family().toStdWString(),
            cellFont.bold(), cellFont.italic(), cellFont.underline());
        m_pToolTip->Create(m_strToolTip, this, &font);
    }
    std::wstring shown;
    m_pToolTip->GetText(shown);
    if (shown != m_strToolTip)
        m_pToolTip->SetText(m_strToolTip);
    if (GetStringWidth(m_strToolTip) < width && GetStringWidth(m_strToolTip) < this->width()) {
        HideToolTip(false);
        return;
    }
    // At the mouse, kept on its screen's work area.
    const SIZE size = m_pToolTip->CalcWindowSize(nullptr);
    const QPoint global = viewport()->mapToGlobal(point);
    QRect r(global, QSize(size.cx, size.cy));
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = this->screen();
    if (screen) {
        const QRect monitor = screen->geometry();
        const QRect work = screen->availableGeometry();
        const QRect virtualScreen = screen->virtualGeometry();
        if (monitor.right() == virtualScreen.right() && monitor.right() == work.right() && r.right() > work.right())
            r = QRect(QPoint(r.left() - (r.right() - work.right()), r.top()), QPoint(monitor.right(), r.bottom()));
        if (r.bottom() > work.bottom())
            r.moveTop(r.top() - (r.bottom() - work.bottom()));
        r.setLeft(std::max(r.left(), monitor.left()));
        r.setTop(std::max(r.top(), monitor.top()));
        r.setBottom(std::min(r.bottom(), monitor.bottom()));
    }
    m_pToolTip->setGeometry(r);
    m_pToolTip->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pToolTip->show();
    m_pToolTip->repaint();
    m_bToolTipShown = true;
    m_bToolTipHidden = false;
}

} // namespace qor
