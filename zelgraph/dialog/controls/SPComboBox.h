// The combo box of script dialogs: items from a shell variable's words or delimited tokens or
// from a table item's entries, brought in line without clearing; the selection, or the text
// of an editable combo box, to and from the bound variable.
#pragma once

#include <QComboBox>

#include <string>
#include <vector>

#include "zelgraph/dialog/controls/ListSource.h"
#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

class CSPComboBox final : public CSPCtrlWindow<QComboBox> {
public:
    // delimiter: the separator of the items in a variable's text; a blank takes its words.
    // editable: the box has an edit field the user types into.
    CSPComboBox(QWidget* parent, CCtrlHost& host, std::wstring variable, std::wstring source,
        EListSource sourceKind, wchar_t delimiter, bool editable);

    // Unbound (no variable or no source): nothing, 0. The items are brought in line with the
    // source (an item whose text differs is replaced, missing ones appended, extra ones
    // removed), so that unchanged items stay untouched; then an editable box shows the
    // variable's text, any other selects item n for the variable's integer n when there is
    // one. A table that another shell holds gives 350 with nothing changed; a missing one
    // leaves the items.
    int Put() override;
    // Unbound: nothing, 0. The edit field's text (editable) or the selected item, -1 when
    // none. 0.
    int Get() override;
    int GetClassOrdinal() const override { return DIALOGCLASS_COMBOBOX; }
    // Enter while the list is not dropped down: COMMAND (the dialog then goes on with the key).
    void PreTranslateKey(int key, int modifiers) override;

protected:
    // An editable box that loses the focus to another window than its dropped list: UPDATE.
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Replaces the items by texts, keeping each item whose text is already in its place.
    void AlignItems(const std::vector<std::wstring>& texts);

    std::wstring m_strSource;
    EListSource m_nSourceKind;
    wchar_t m_chDelimiter;
    // Put is changing the items or the selection: no events.
    bool m_bFilling = false;
};

} // namespace qor
