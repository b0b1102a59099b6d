// The controls of a script dialog made from their item definitions: the dialog window calls
// these when it is created, in the order the items were defined, for each item and, before
// it, the item's label. GUI thread.
#pragma once

#include <QWidget>

#include "zelgraph/dialog/controls/SPCtrl.h"

namespace qor {

class CDialogItemKindRegistry;
struct SDialogItemInfo;

// What makes the control of one item kind, the maker of the kind's row.
struct SDialogControlMaker {
    CSPCtrl* (*make)(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host);
};

// Adds the maker of every kind's control to the rows; false when a kind had a maker already.
[[nodiscard]] bool RegisterDialogControls(CDialogItemKindRegistry& registry);
// The process-wide rows, the makers of this library registered with them on the first call.
// Any thread.
const CDialogItemKindRegistry& DialogControlKinds();

// The control of an item (its kind's widget with the options, placement, texts and names of
// info), a child of parent with objectName its control id (item id + 1000). Null for a kind
// that has no control here. The parent widget owns the control.
CSPCtrl* CreateControl(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host);

// The label static of an item (its text, control id item id + 2000, left aligned, unbound);
// null when the item has no text. The parent widget owns it.
CSPCtrl* CreateControlLabel(const SDialogItemInfo& info, QWidget* parent, CCtrlHost& host);

// The key rule of a control for a key pressed in it (virtual-key code, KEYMOD_ bits of the
// dialog's key hooks): std::nullopt when the key is left to the control and not reported;
// otherwise whether the dialog consumes the key (it reports it as KEY unless the key is one
// that is never reported: Tab, Shift, Ctrl, the Applications key, F1).
std::optional<bool> ControlKeyRule(int classOrdinal, int key, int modifiers);

} // namespace qor
