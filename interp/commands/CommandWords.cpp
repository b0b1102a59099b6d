/*
 * Gives command handlers bounds-checked access to a call's words and finds tables by name through
 * the typed item lookup.
 */
#include "interp/commands/CommandWords.h"

#include "interp/shell/Shell.h"
#include "runtime/items/ShellTable.h"

namespace qor {

std::wstring_view Word(const SCommandCall& call, int index)
{
    // The index is tested while still signed, because the cast would turn -1 into a huge position.
    return index >= 0 && index < call.argc()
        ? std::wstring_view(call.argv[static_cast<std::size_t>(index)].text)
        : std::wstring_view();
}

CShellTable* FindTable(const CShell& shell, std::wstring_view name)
{
    return FindItem<CShellTable>(shell, name);
}

} // namespace qor
