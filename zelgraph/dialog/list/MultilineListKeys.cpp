// The keys of the multi-line list: type-ahead, Home, End, Up, Down and the page keys.
#include "zelgraph/dialog/list/MultilineList.h"

#include <algorithm>
#include <cwctype>

namespace qor {

// Compares only the first character of the column-0 text, upper-cased on both sides. With a
// selection the search covers the other rows only, so -1 also comes back when just the selected
// row matches.
int CMultilineList::FindTypeAheadRow(wchar_t ch) const
{
    const int rows = m_nRowCount;
    if (rows <= 0)
        return -1;
    const int selected = GetFirstSelectedRow();
    // After the selected row every other row is examined; without one, every row, the last
    // one included.
    const int start = selected >= 0 ? (selected + 1) % rows : 0;
    const int count = selected >= 0 ? rows - 1 : rows;
    const auto wanted = std::towupper(static_cast<std::wint_t>(ch));
    for (int i = 0; i < count; ++i) {
        // With 5 rows and row 3 selected, start and count are both 4, so the rows are tried in the
        // order 4, 0, 1, 2.
        const int row = (start + i) % rows;
        const std::wstring_view text = m_pModel->Get(0, row);
        if (!text.empty() && std::towupper(static_cast<std::wint_t>(text.front())) == wanted)
            return row;
    }
    return -1;
}

// Common end of the Home, End, Up and Down moves. The callers change the caret and selection
// without redrawing, so the repaint has to be requested here.
EListKeyResult CMultilineList::KeyMoved(int row)
{
    EnsureRowVisible(row, false);
    viewport()->update();
    PostSelectionCommand();
    return EListKeyResult::Moved;
}

// Needs at least one row, which NavigateKey checks: with none, last is -1 and std::clamp would get
// an upper bound below its lower one.
EListKeyResult CMultilineList::UpDownKey(bool down, bool shift, bool ctrl)
{
    const int last = m_nRowCount - 1;
    const int caret = m_nCaretRow;
    if ((!down && caret == 0) || (down && caret == last)) {
        // The only row may hold the caret without being selected, as Ctrl moves the caret alone,
        // so it is selected here.
        if (m_nRowCount == 1)
            SetSelection(0, false);
        return EListKeyResult::Done;
    }
    // A caret of -1 lands on row 0 in either direction.
    const int row = std::clamp(down ? caret + 1 : caret - 1, 0, last);
    m_nCaretRow = row;
    if (IsSingleSelection()) {
        SetSelection(row, true);
    } else if (shift) {
        const int first = m_selected.First(m_nRowCount);
        const int lastSelected = m_selected.Last(m_nRowCount);
        if (row < first) {
            m_selected.SetRange(row, first - 1, true);
        } else if (row > lastSelected) {
            m_selected.SetRange(lastSelected + 1, row, true);
        } else if (!down) {
            // Inside the selected span, the end the caret leaves is trimmed: with rows 2 to 5
            // selected and the caret going up from 5 to 4, row 5 is dropped.
            m_selected.SetRange(first, row, true);
            if (row < lastSelected)
                m_selected.SetRange(row + 1, lastSelected, false);
        } else {
            // The mirror case: with rows 2 to 5 selected and the caret going down from 2 to 3, row
            // 2 is dropped.
            m_selected.SetRange(row, lastSelected, true);
            if (first < row)
                m_selected.SetRange(first, row - 1, false);
        }
    } else if (!ctrl) {
        ClearSelection(true);
        SelectRow(row, true);
    }
    return KeyMoved(row);
}

EListKeyResult CMultilineList::NavigateKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const int rows = m_nRowCount;
    const int last = rows - 1;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9 && !shift && !ctrl;
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z && !ctrl;
    if (rows > 1 && (digit || letter)) {
        // Qt's key codes for 0 to 9 and A to Z equal the character codes, so the key can be cast
        // directly.
        const int row = FindTypeAheadRow(static_cast<wchar_t>(key));
        if (row >= 0) {
            ClearSelection(false);
            m_nCaretRow = row;
            SetSelection(row, false);
            EnsureRowVisible(row, true);
            // This path does not go through KeyMoved, so it posts no selection command itself.
            return EListKeyResult::Done;
        }
        return EListKeyResult::NotHandled;
    }
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
        return EListKeyResult::Done;
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (rows <= 0)
            return EListKeyResult::NotHandled;
        const bool home = key == Qt::Key_Home;
        const int row = home ? 0 : last;
        if (m_nCaretRow == row)
            return EListKeyResult::Done;
        m_nCaretRow = row;
        if (IsSingleSelection()) {
            SetSelection(row, true);
        } else if (shift) {
            const int edge = home ? m_selected.First(rows) : m_selected.Last(rows);
            // With nothing selected there is no edge to extend from, and only the caret moves.
            if (edge >= 0)
                m_selected.SetRange(edge, row, true);
        } else if (!ctrl) {
            ClearSelection(true);
            SelectRow(row, true);
        }
        return KeyMoved(row);
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (key == Qt::Key_PageUp)
            PageUpSelect(shift, ctrl);
        else
            PageDownSelect(shift, ctrl);
        viewport()->update();
        // Posted whether or not the page call changed the selection.
        PostSelectionCommand();
        return EListKeyResult::Moved;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (rows <= 0)
            return EListKeyResult::NotHandled;
        return UpDownKey(key == Qt::Key_Down, shift, ctrl);
    default:
        return EListKeyResult::NotHandled;
    }
}

} // namespace qor
