// The row of the MENU kind (NEW MENU and NEW DIALOG make the same kind): NEW gives the item the
// display's dialog, the item command is the MENU command, the attributes and the description
// read the display's snapshot (the focus through a request), and DELETE of the last MENU item
// of a display hides its dialog, or ends a display that exists for its dialog.
// Every function runs on the thread of the shell whose item it serves.
#pragma once

#include <span>
#include <string>

#include "runtime/items/ItemKind.h"

namespace qor {

class CItemHost;

// Adds the row; false when the kind has one already.
[[nodiscard]] bool RegisterDialogKind(CItemKindRegistry& registry);

// The parts of the row.
SItemMade NewDialogItem(const SItemNewCall& call);
void GetDialogAttribute(
    CItemHost& host, std::wstring& text, std::span<const std::wstring> words, const SIdNode& node);
void DescribeDialog(CItemHost& host, std::wstring& text, const SIdNode& node);
int ReleaseDialogItem(CItemHost& host, SIdNode* node);

} // namespace qor
