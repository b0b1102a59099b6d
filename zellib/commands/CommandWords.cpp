/*
 * Gives command handlers their argument words and table items by name. Word returns an empty view
 * for an index out of range, otherwise a view into the call's own text.
 */
#include "zellib/commands/CommandWords.h"

#include "zellib/items/ShellTable.h"
#include "zellib/shell/Shell.h"

namespace qor {

std::wstring_view Word(const SCommandCall& call, int index)
{
    return index >= 0 && index < call.argc()
        ? std::wstring_view(call.argv[static_cast<std::size_t>(index)].text)
        : std::wstring_view();
}

CShellTable* FindTable(const CShell& shell, std::wstring_view name)
{
    auto* item = static_cast<CShellItem*>(shell.FindItemObject(name, ITEM_TABLE));
    return static_cast<CShellTable*>(item);
}

} // namespace qor
