// The list box of script dialogs: items from a shell variable's words or from a table item's
// entries, the selection to and from the bound variable and, for an extended list box over a
// table, to and from the entries' tags.
#pragma once

#include <QListWidget>

#include <string>

#include "zelgraph/dialog/controls/ListSource.h"
#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

class CSPListBox final : public CSPCtrlWindow<QListWidget> {
public:
    // extended: several items can be selected (Shift and Ctrl clicks).
    CSPListBox(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring source,
        EListSource sourceKind, bool extended);

    // Unbound (no variable or no source): nothing, 0. Rebuilds the items from the source: a
    // variable's words, or every addressable entry of a table as its formatted line, selected
    // in an extended list box when the entry is tagged. Then, for a variable source and in a
    // single-selection list box, the variable's integer n selects item n when there is one.
    // A table that another shell holds gives 350 and leaves the items as they are; a missing
    // table leaves the list empty.
    int Put() override;
    // Unbound: nothing, 0. Table source: tags the entries whose items are selected and untags
    // the others, and writes the number of selected items (extended) or the selected item
    // (else) into the variable; 350 when another shell holds the table, 0 written when it is
    // missing. Variable source: writes the selected item, -1 when none. 0.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_LISTBOX; }

    bool IsExtended() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    // The width the horizontal scroll bar scrolls over: the widest item's text in the
    // control's font plus 5 pixels, as of the last Put.
    int GetHorizontalExtent() const { return m_nExtent; }

protected:
    // The horizontal range follows the extent rather than Qt's item sizes.
    void updateGeometries() override;
    // A double click on an item with the left button: COMMAND.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The selected item of a single-selection list box, or the current item of an extended
    // one; -1 when none.
    int CurrentSelection() const;

    std::wstring m_strSource;
    EListSource m_nSourceKind;
    int m_nExtent = 0;
    // Put is changing the items or the selection: no events.
    bool m_bFilling = false;
};

} // namespace qor
