// What a dialog's control events become before they reach the shell: scripts see item ids,
// never control ids. A control reports its control id (item id + 1000); UPDATE, COMMAND, OKAY,
// CANCEL, LISTSORTED and COLUMNRESIZED carry it as their number, VALUE and the cell events at
// the start of their text.
//
// Threads: pure functions; the dialog calls them on its GUI thread.
#pragma once

#include <memory>
#include <string>

namespace qor {

// Rewrites one event in place. value is the event's number, text its text (may be null).
// VALUE "id number" becomes "%d %.20lg" with the item id; CELLEDITED and its TAB forms
// "id row column [rest]" become "%d %d %d[ %s]"; CELLCANCELLED likewise when three or four
// fields scan. Texts are read with bounded fields: one that does not scan passes unchanged,
// whatever its length.
void RewriteDialogEvent(unsigned message, long& value, std::unique_ptr<std::wstring>& text);

// The item id of a control id: id - 1000 from 1000 on, else unchanged.
inline long ItemIdOfControl(long id)
{
    return id >= 1000 ? id - 1000 : id;
}

} // namespace qor
