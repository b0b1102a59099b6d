// CTreeCtrlEx: a tree widget with the multiple selection of script dialogs' tree items. The
// caret is the view's current item, "selected" an item's state in the selection model; the
// two are kept apart, so that the caret can move without selecting (Ctrl) and several items
// stay selected. Ranges (Shift) run over the visible items only, from the anchor to the
// clicked item; Ctrl toggles one item; a press on an item that is already selected selects on
// release, so that a drag can start from a selection without changing it.
//
// With multiple selection off the widget keeps Qt's single selection and its own handlers; the
// collapse, focus and label-edit rules below hold in both modes. GUI thread.
#pragma once

#include <QPoint>
#include <QTreeWidget>

#include <functional>

namespace qor {

class CTreeCtrlEx : public QTreeWidget {
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // Multiple selection (the handlers of this class) or Qt's single selection.
    void SetMultipleSelection(bool on);
    bool IsMultipleSelection() const { return m_bMultiple; }
    // The label is edited when the caret's label is clicked again (off unless set).
    void SetEditLabels(bool on) { m_bEditLabels = on; }

    // The caret (current item), null when none.
    QTreeWidgetItem* GetCaret() const { return currentItem(); }
    // Makes item the caret without touching any item's selected state.
    void SetCaret(QTreeWidgetItem* item);
    // Makes item the caret as the tree's own selection does: the old caret is deselected and
    // the new one selected; null removes the caret.
    void SelectCaret(QTreeWidgetItem* item);

    // Deselects every visible item (items under collapsed parents keep their state).
    void ClearSelectedItems();
    // The first / next visible selected item in display order, null when none.
    QTreeWidgetItem* GetFirstSelected() const;
    QTreeWidgetItem* GetNextSelected(QTreeWidgetItem* item) const;
    int CountSelected() const;
    // Selects the visible items from the first of from and to met from the top to the other,
    // deselects every other visible item and makes to the caret; false (nothing changed) when
    // neither is visible.
    bool SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to);
    // item becomes the caret and the anchor, the previous caret staying selected; item is
    // selected. When item is the caret already: with keep nothing happens (false), without it
    // the caret is removed.
    bool SelectAdditional(QTreeWidgetItem* item, bool keep);
    // The next item in document order (first child, next sibling, or the next sibling of the
    // nearest ancestor that has one), visible or not; null after the last.
    QTreeWidgetItem* GetNextPreorder(QTreeWidgetItem* item) const;
    // The selection of a click on item with the modifiers (Shift range, Ctrl toggle, else the
    // item alone).
    void SelectByClick(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers, QPoint point);

    QTreeWidgetItem* GetAnchor() const { return m_hAnchorItem; }
    // The item under a viewport point when the point is on its label or icon (not on the
    // expand button or beside the item), else null.
    QTreeWidgetItem* HitTestItem(QPoint point) const;

    // Removes every item (and the anchor and pressed item with them).
    void DeleteAllItems();

    // What the tree tells its owner (each may be empty).
    // A Ctrl-click is about to change item (the point of the click).
    std::function<void(QTreeWidgetItem* item, QPoint point)> m_onSelectionChanging;
    // A click or Shift key selection is done: the caret before (null for a key) and the item.
    std::function<void(QTreeWidgetItem* oldCaret, QTreeWidgetItem* item)> m_onSelectionDone;
    // Shift+Up or Shift+Down was handled (Qt::Key_Up or Qt::Key_Down).
    std::function<void(int key)> m_onSelectionKey;
    // The mouse moved beyond the drag distance with the left button pressed on item.
    std::function<void(QTreeWidgetItem* item, QPoint point)> m_onBeginDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The handlers of the multiple selection, for CSPTreeCtrl's routing.
    void MultiMousePress(QMouseEvent* event);
    void MultiMouseRelease(QMouseEvent* event);
    void MultiMouseMove(QMouseEvent* event);
    void MultiKeyPress(QKeyEvent* event);

private:
    // A collapse deselects the item's descendants.
    void OnCollapsed(QTreeWidgetItem* item);
    // The tree's own move of the caret by a page: the new caret selected, the old one not.
    void DefaultMove(QAbstractItemView::CursorAction action);
    void StopLabelEdit();

    bool m_bMultiple = false;
    bool m_bEditLabels = false;
    bool m_bDeferredSelect = false;
    QPoint m_ptButtonDown;
    QTreeWidgetItem* m_hPressedItem = nullptr;
    QTreeWidgetItem* m_hAnchorItem = nullptr;
    // False while this class changes a multiple selection.
    bool m_bSelectionDone = true;
    bool m_bLabelEditPending = false;
    int m_nEditTimer = 0;
    // The press went to Qt's own handler (not on an item), so its release and moves do too.
    bool m_bDefaultPress = false;
};

} // namespace qor
