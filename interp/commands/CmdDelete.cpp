// DELETE: one release per named item. Missing and protected items are recorded and the
// remaining names are still worked through.
#include "interp/commands/CmdDelete.h"

#include <string>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellItem.h"

namespace qor {

// Works through the words one by one, resolving each to an item and asking the shell to release
// it. A failure never stops the loop; it clears allDeleted and may set recorded, from which the
// final code is chosen. With the variable option a word names a variable holding the item name,
// and that variable is emptied once the release succeeds.
int CmdDelete(CShell& shell, SCommandCall& call)
{
    const bool soft = HasOption(call.optv, L"sS?");
    const bool byVariable = HasOption(call.optv, L"vV");
    const bool unprotect = HasOption(call.optv, L"u");
    const int softBit = soft ? kWarningBit : 0;

    int recorded = 0;
    bool allDeleted = true;
    for (const tARGV_EX& word : call.argv) {
        const std::wstring name = byVariable ? shell.GetVariable(word.text) : word.text;
        SIdNode* node = name.empty() ? nullptr : shell.FindItemNode(name, ITEM_ANY);
        if (!node) {
            allDeleted = false;
            // A missing item never replaces an earlier code, whereas a failed release with a
            // nonzero code does.
            if (recorded == 0)
                recorded = kNoSuchItem | softBit;
            continue;
        }
        if (unprotect) {
            // Must precede the release, which would otherwise still see the protection bits.
            shell.SetItemWord(*node, node->value & ~ITEM_PROTECTION_BITS);
            shell.NoteItemWordChanged(node->value);
        }
        int code = 0;
        if (!shell.ReleaseLevelItems(&code, soft, node, nullptr, false)) {
            allDeleted = false;
            if (code != 0)
                recorded = code;
            continue;
        }
        if (byVariable)
            shell.SetVariable(word.text, L"");
    }
    if (allDeleted)
        return 0;
    if (recorded != 0)
        return recorded;
    return soft && !unprotect ? kIneffectiveDelete : kNotExecuted;
}

} // namespace qor
