/*
 * Non-empty names are counted first so the table is made at its final size; each then fills one
 * cell before the table is posted.
 */
#include "interp/shell/DroppedFiles.h"

#include "base/shell/ShellMessages.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"

namespace qor {

bool PostDroppedFiles(CShell& shell, const std::vector<std::wstring>& names, LPARAM senderKey)
{
    int count = 0;
    for (const std::wstring& name : names)
        count += name.empty() ? 0 : 1;
    if (count == 0)
        return false;

    CShellTablePtr table(new CShellTable(&shell, 1, 0, count, 16));
    {
        // This scope ends the lock before the table is released into the message. Names "a", "",
        // "b" fill two consecutive entries.
        CShellTableLock hold(*table);
        int entry = 0;
        if (!table->AppendEntries(&entry, count))
            return false;
        for (const std::wstring& name : names) {
            if (!name.empty() && !table->SetCell(entry++, 0, name))
                return false;
        }
    }
    // The event carries the table's first share; a failed post releases it with the message.
    return shell.PostShellMessage(MakeMessage(UWM_SHELL_DROPFILE, 0, senderKey, CItemShare(table.release())))
        != 0;
}

} // namespace qor
