// Files dropped on a window become a DROPFILE event for a shell: a plain one-column table
// owned by the shell with one entry per file name, posted with the event. The main window
// and display windows call it on the GUI thread; the shell registers the table as an item
// when it turns the event into its event text.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageQueue.h"

namespace qor {

class CShell;

// Names of length 0 are skipped. Nothing is posted when no name is left; a table whose post
// fails is released again. senderKey: 0 for the main window, else the sender item's key.
// True when the event was posted.
bool PostDroppedFiles(CShell& shell, const std::vector<std::wstring>& names, LPARAM senderKey);

} // namespace qor
