// The parts of the display's dialog request handlers that need no widget: they work on the
// dialog through its interface, so the display's GUI thread calls them with its dialog and
// the request as it arrived.
#pragma once

namespace qor {

class CSPDialog;
struct SDisplaySetDialogItems;

// SET_DIALOG_ITEMS (DisplayRequestTypes.h). For all items (id 0xFFF) only the exchange of every
// control (direction 0 or 1; the largest result). Otherwise per item id of the range that
// exists: state (label and control), text (the label when there is one), placement (modes 1
// to 3) or colours (mode 0; label and control), then the exchange; then the relayout of modes
// 1 and 2. The result is the first non-zero exchange result, so that a failure of one item is
// not hidden by the success of a later one. Ids beyond 999 name no item.
int ApplyDialogItems(CSPDialog& dialog, const SDisplaySetDialogItems& request);

} // namespace qor
