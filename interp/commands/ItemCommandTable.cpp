// The item commands of the kinds the interpreter serves itself: a statement whose first word
// names an item runs the handler of the item's kind, which the kind's own row (ItemKind.h)
// takes before these. A kind without either answers 261 ("SET called on unsupported item
// type").
#include <array>

#include "interp/commands/CommandHandlers.h"
#include "interp/commands/CommandTable.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

int TableItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* table = ItemCast<CShellTable>(call.node);
    return TableCommand(shell, call.argv, call.optv, table);
}

int FileItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* file = ItemCast<CShellFile>(call.node);
    return FileCommand(shell, call.argv, call.optv, file);
}

int ValueItemCommand(CShell& shell, SItemCommandCall& call)
{
    return ValueCommand(shell, call.argv, call.optv, ItemCast<CShellValue>(call.node));
}

int SpuItemCommand(CShell& shell, SItemCommandCall& call)
{
    return SpuCommand(shell, call.argv, call.optv, static_cast<CSPUnit*>(call.object));
}

int InstanceItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* instance = ItemCast<CShellInstance>(call.node);
    return shell.InstanceCommand(call.argv, call.optv, instance);
}

// The item kinds whose command exists, in kind order.
constexpr SItemCommandRow kItemCommands[] = {
    { ITEM_TABLE, &TableItemCommand },
    { ITEM_FILE, &FileItemCommand },
    { ITEM_VALUE, &ValueItemCommand },
    { ITEM_SPU, &SpuItemCommand },
    { ITEM_INSTANCE, &InstanceItemCommand },
};

} // namespace

std::span<const SItemCommandRow> GetItemCommandTable()
{
    return kItemCommands;
}

} // namespace qor
