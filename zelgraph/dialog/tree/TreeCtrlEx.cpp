// The multiple selection of the tree: anchor, ranges over visible items, toggles, deferred
// selection, keys, label-edit timer and drag start.
#include "zelgraph/dialog/tree/TreeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <cstdlib>
#include <vector>

namespace qor {

namespace {

// Whether every ancestor of item is expanded.
bool IsVisibleItem(const QTreeWidgetItem* item)
{
    // Starts at the parent: the item's own expanded state does not matter, and a top-level item
    // counts as visible.
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            return false;
    return true;
}

} // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // None of Qt's triggers opens an editor; a label edit starts from timerEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnCollapsed(item); });
}

void CTreeCtrlEx::SetMultipleSelection(bool on)
{
    // The flag sends mouse and key events to the Multi handlers; Qt's selection mode is set with
    // it so that the two agree.
    m_bMultiple = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void CTreeCtrlEx::DeleteAllItems()
{
    // These pointers must go before clear() deletes the items they name. The label-edit timer is
    // stopped too, or it could open an editor in a tree filled anew.
    m_hAnchorItem = nullptr;
    m_hPressedItem = nullptr;
    m_bDeferredSelect = false;
    StopLabelEdit();
    clear();
}

// ---- caret and selection --------------------------------------------------------------------

void CTreeCtrlEx::SetCaret(QTreeWidgetItem* item)
{
    // NoUpdate moves the current item and leaves the selection alone. A null item gives an invalid
    // index, that is, no current item.
    selectionModel()->setCurrentIndex(
        item ? indexFromItem(item) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CTreeCtrlEx::SelectCaret(QTreeWidgetItem* item)
{
    // Only the old caret loses its selection here. Other selected items stay, so a caller that
    // wants a single one selected calls ClearSelectedItems first.
    QTreeWidgetItem* old = currentItem();
    if (old && old != item)
        old->setSelected(false);
    SetCaret(item);
    if (item) {
        item->setSelected(true);
        scrollToItem(item);
    }
}

void CTreeCtrlEx::ClearSelectedItems()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Deselects visible items only, the same set that CountSelected counts and GetNextSelected
    // walks. Items below a collapsed one are deselected by OnCollapsed.
    for (QTreeWidgetItem* item : selected)
        if (IsVisibleItem(item))
            item->setSelected(false);
}

QTreeWidgetItem* CTreeCtrlEx::GetFirstSelected() const
{
    QTreeWidgetItem* item = topLevelItem(0);
    // In an empty tree item is null, which GetNextSelected answers with null.
    return item && item->isSelected() ? item : GetNextSelected(item);
}

QTreeWidgetItem* CTreeCtrlEx::GetNextSelected(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    // itemBelow steps over the children of collapsed items, so hidden items are not reported.
    for (item = itemBelow(item); item; item = itemBelow(item))
        if (item->isSelected())
            return item;
    return nullptr;
}

int CTreeCtrlEx::CountSelected() const
{
    int count = 0;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    for (const QTreeWidgetItem* item : selected)
        if (IsVisibleItem(item))
            ++count;
    return count;
}

bool CTreeCtrlEx::SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to)
{
    QTreeWidgetItem* item = topLevelItem(0);
    // Looks from the top for whichever end comes first, so callers may pass the ends in either
    // order.
    while (item && item != from && item != to)
        item = itemBelow(item);
    // Neither end is visible: returns before the caret or the selection has been touched.
    if (!item)
        return false;
    SetCaret(to);
    // The end that was not met first closes the range. With A, B, C, D and from C to A, the search
    // stops at A, last is C, and A to C are selected while D is deselected. The caret goes to A.
    QTreeWidgetItem* last = from == to ? to : item == from ? to : from;
    for (QTreeWidgetItem* other = topLevelItem(0); other != item; other = itemBelow(other))
        other->setSelected(false);
    bool inside = true;
    for (; item; item = itemBelow(item)) {
        item->setSelected(inside);
        // Cleared after last has been selected, so both ends belong to the range and the items
        // below it are deselected.
        if (item == last)
            inside = false;
    }
    return true;
}

bool CTreeCtrlEx::SelectAdditional(QTreeWidgetItem* item, bool keep)
{
    QTreeWidgetItem* caret = currentItem();
    // For the current item, keep leaves things as they are and returns false; without keep the
    // item is deselected and the tree has no caret.
    if (item == caret) {
        if (keep)
            return false;
        SelectCaret(nullptr);
        return true;
    }
    SelectCaret(item);
    m_hAnchorItem = item;
    // SelectCaret has just deselected the old caret. Selecting it again is what makes the new item
    // an addition instead of a replacement.
    if (caret)
        caret->setSelected(true);
    return true;
}

QTreeWidgetItem* CTreeCtrlEx::GetNextPreorder(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    // Goes into the children whether or not the item is expanded, unlike itemBelow.
    if (item->childCount() > 0)
        return item->child(0);
    // Climbs until some level has a next sibling. If R holds A and B, and A holds A1, then A1 has
    // none, A has index 0 of 2, and B is the result. After the last item of the tree it is null.
    for (; item; item = item->parent()) {
        QTreeWidgetItem* parent = item->parent();
        const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : topLevelItem(index + 1);
    }
    return nullptr;
}

void CTreeCtrlEx::SelectByClick(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers, QPoint point)
{
    // False while the selection is being changed, and true again before m_onSelectionDone is
    // called.
    m_bSelectionDone = false;
    QTreeWidgetItem* caret = currentItem();
    // Shift is tested first, so Shift with Ctrl selects a range.
    if (modifiers & Qt::ShiftModifier) {
        // The anchor is set only if there is none and stays put afterwards, so repeated Shift
        // clicks stretch the range from the same item. Without a caret either, the range is the
        // clicked item alone.
        if (!m_hAnchorItem)
            m_hAnchorItem = caret;
        SelectRange(m_hAnchorItem ? m_hAnchorItem : item, item);
    } else if (modifiers & Qt::ControlModifier) {
        if (m_onSelectionChanging)
            m_onSelectionChanging(item, point);
        // Read before SelectCaret, which deselects the old caret. With A selected as caret, Ctrl
        // and a click on B first leaves only B; A is then selected again, and both are.
        const bool caretSelected = caret && caret->isSelected();
        if (!item->isSelected())
            SelectCaret(item);
        else
            item->setSelected(false);
        if (caretSelected && caret != item)
            caret->setSelected(true);
        if (!m_hAnchorItem)
            m_hAnchorItem = item;
    } else {
        ClearSelectedItems();
        SelectCaret(item);
        m_hAnchorItem = item;
    }
    m_bSelectionDone = true;
    // Passes the caret from before the click along with the clicked item.
    if (m_onSelectionDone)
        m_onSelectionDone(caret, item);
}

QTreeWidgetItem* CTreeCtrlEx::HitTestItem(QPoint point) const
{
    QTreeWidgetItem* item = itemAt(point);
    // itemAt answers for the whole row, while the item's rectangle leaves out the indentation with
    // the expand sign. A press there gives null, and MultiMousePress hands it to Qt, which opens
    // or closes the branch.
    return item && visualItemRect(item).contains(point) ? item : nullptr;
}

void CTreeCtrlEx::OnCollapsed(QTreeWidgetItem* item)
{
    // Selected items hidden by the collapse would otherwise be reported without being seen.
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < item->childCount(); ++i)
        pending.push_back(item->child(i));
    // An explicit stack covers the whole subtree, including the children of inner items that were
    // collapsed before. The collapsed item itself keeps its selection.
    while (!pending.empty()) {
        QTreeWidgetItem* inner = pending.back();
        pending.pop_back();
        if (inner->isSelected())
            inner->setSelected(false);
        for (int i = 0; i < inner->childCount(); ++i)
            pending.push_back(inner->child(i));
    }
}

// ---- mouse ----------------------------------------------------------------------------------

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (m_bMultiple)
        MultiMousePress(event);
    else
        QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bMultiple)
        MultiMouseRelease(event);
    else
        QTreeWidget::mouseReleaseEvent(event);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bMultiple)
        MultiMouseMove(event);
    else
        QTreeWidget::mouseMoveEvent(event);
}

void CTreeCtrlEx::MultiMousePress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* item = HitTestItem(point);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    m_bDefaultPress = false;
    if (event->button() == Qt::LeftButton) {
        // A plain press on the item that is already the caret may begin a label edit. It waits for
        // the double-click interval, so that a second click can still cancel it.
        if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) && m_bEditLabels && item
            && item == currentItem()) {
            ClearSelectedItems();
            SelectCaret(item);
            m_bLabelEditPending = true;
            // Ends a wait still running from an earlier press, so that one edit timer runs at a
            // time.
            if (m_nEditTimer)
                killTimer(m_nEditTimer);
            m_nEditTimer = startTimer(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            return;
        }
        // Another left press takes the edit back. The timer may still fire, but timerEvent finds
        // the flag cleared and opens nothing.
        m_bLabelEditPending = false;
        if (item) {
            setFocus(Qt::MouseFocusReason);
            m_hPressedItem = item;
            // A press on a selected item may be the start of a drag of the whole selection.
            // Selecting at once would reduce it to this item, so the choice waits for the release.
            if (item->isSelected())
                m_bDeferredSelect = true;
            else
                SelectByClick(item, modifiers, point);
            m_ptButtonDown = point;
            return;
        }
        // Remembers that Qt received this press, so the moves and the release that belong to it
        // are sent to Qt as well.
        m_bDefaultPress = true;
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The tree's own right press changes no selection; a single selection follows it.
        if (item && CountSelected() < 2)
            SelectCaret(item);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::MultiMouseRelease(QMouseEvent* event)
{
    if (m_bDefaultPress) {
        m_bDefaultPress = false;
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Makes up for the selection put off at the press, with the modifiers held at the release.
    // After a drag has begun both conditions are cleared, and the selection stays.
    if (m_bDeferredSelect && m_hPressedItem)
        SelectByClick(m_hPressedItem, event->modifiers(), event->position().toPoint());
    m_bDeferredSelect = false;
    m_hPressedItem = nullptr;
}

void CTreeCtrlEx::MultiMouseMove(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_hPressedItem && (event->buttons() & Qt::LeftButton)) {
        const int distance = QApplication::startDragDistance();
        // More than the distance on one axis is enough: with a distance of 10, a move of 10 is
        // still a click and 11 starts the drag.
        if (std::abs(point.x() - m_ptButtonDown.x()) > distance
            || std::abs(point.y() - m_ptButtonDown.y()) > distance) {
            m_bDeferredSelect = false;
            QTreeWidgetItem* item = m_hPressedItem;
            // Cleared before the callback, so one press reports one drag.
            m_hPressedItem = nullptr;
            if (m_onBeginDrag)
                m_onBeginDrag(item, point);
        }
        // Qt does not see moves made with a pressed item, so it does not select along the way.
        return;
    }
    // With the left button down, Qt gets the moves only if it got the press. What follows the
    // start of a drag is dropped here.
    if (m_bDefaultPress || !(event->buttons() & Qt::LeftButton))
        QTreeWidget::mouseMoveEvent(event);
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double click may have started the wait for a label edit.
    StopLabelEdit();
    if (!m_bMultiple) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt's handler would take the double click for a new press (its own press never ran):
    // the tree's default, opening or closing the item, is done here.
    if (event->button() != Qt::LeftButton)
        return;
    if (QTreeWidgetItem* item = HitTestItem(event->position().toPoint()); item && item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
}

void CTreeCtrlEx::StopLabelEdit()
{
    m_bLabelEditPending = false;
    // Zero means that no timer runs, so this can be called at any time.
    if (m_nEditTimer) {
        killTimer(m_nEditTimer);
        m_nEditTimer = 0;
    }
}

void CTreeCtrlEx::timerEvent(QTimerEvent* event)
{
    // Other timers belong to Qt's view and must reach it.
    if (event->timerId() != m_nEditTimer || m_nEditTimer == 0) {
        QTreeWidget::timerEvent(event);
        return;
    }
    // A timer from startTimer repeats until it is killed; this one is meant to fire once.
    killTimer(m_nEditTimer);
    m_nEditTimer = 0;
    if (m_bLabelEditPending) {
        if (QTreeWidgetItem* caret = currentItem()) {
            // Tree items are not editable by default, and editItem needs the flag. It stays set
            // afterwards.
            caret->setFlags(caret->flags() | Qt::ItemIsEditable);
            editItem(caret);
        }
    }
    m_bLabelEditPending = false;
}

// ---- keys -----------------------------------------------------------------------------------

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    if (m_bMultiple)
        MultiKeyPress(event);
    else
        QTreeWidget::keyPressEvent(event);
}

void CTreeCtrlEx::DefaultMove(QAbstractItemView::CursorAction action)
{
    // moveCursor only works out the target; the caret and the selection change in SelectCaret.
    const QModelIndex index = moveCursor(action, Qt::NoModifier);
    if (QTreeWidgetItem* item = index.isValid() ? itemFromIndex(index) : nullptr)
        SelectCaret(item);
}

void CTreeCtrlEx::MultiKeyPress(QKeyEvent* event)
{
    const int key = event->key();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    QTreeWidgetItem* caret = currentItem();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Without a caret, Down begins at the first top-level item and Up has no target.
        QTreeWidgetItem* next = caret ? (key == Qt::Key_Up ? itemAbove(caret) : itemBelow(caret))
                                      : (key == Qt::Key_Down ? topLevelItem(0) : nullptr);
        if (!shift) {
            if (CountSelected() > 1)
                ClearSelectedItems();
            if (next)
                SelectCaret(next);
            // The anchor follows plain moves, so a later Shift move begins its range here.
            m_hAnchorItem = currentItem();
        } else {
            if (next) {
                m_bSelectionDone = false;
                const bool nextSelected = next->isSelected();
                const bool caretSelected = caret && caret->isSelected();
                SetCaret(next);
                scrollToItem(next);
                // The first Shift move fixes the anchor at the item the caret came from; further
                // ones leave it there.
                if (!m_hAnchorItem)
                    m_hAnchorItem = caret ? caret : next;
                if (!nextSelected || !caretSelected)
                    SelectRange(m_hAnchorItem, next);
                m_bSelectionDone = true;
                if (m_onSelectionDone)
                    m_onSelectionDone(nullptr, next);
            }
            // Called even at the end of the tree, where there is no next item and the selection
            // does not change.
            if (m_onSelectionKey)
                m_onSelectionKey(key);
        }
        event->accept();
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const QAbstractItemView::CursorAction action
            = key == Qt::Key_PageUp ? QAbstractItemView::MovePageUp : QAbstractItemView::MovePageDown;
        if (!shift) {
            if (CountSelected() > 1)
                ClearSelectedItems();
            DefaultMove(action);
            m_hAnchorItem = currentItem();
        } else {
            m_bSelectionDone = false;
            DefaultMove(action);
            // caret was read before DefaultMove, so the range starts at the item that the page
            // move left.
            if (!m_hAnchorItem)
                m_hAnchorItem = caret;
            // DefaultMove has selected the new caret and deselected the old one; SelectRange then
            // sets the selection from the anchor to the caret. An empty tree has neither and is
            // passed over.
            if (m_hAnchorItem && currentItem())
                SelectRange(m_hAnchorItem, currentItem());
            m_bSelectionDone = true;
            if (m_onSelectionDone)
                m_onSelectionDone(nullptr, currentItem());
        }
        event->accept();
        return;
    }
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

// ---- focus ----------------------------------------------------------------------------------

void CTreeCtrlEx::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // The whole viewport is redrawn, because several selected rows may look different with and
    // without the focus.
    viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

} // namespace qor
