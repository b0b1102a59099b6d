#include "zellib/shell/ItemCommands.h"

#include "zellib/items/ShellItem.h"
#include "zellib/shell/Shell.h"

namespace qor {

namespace {

int InstanceItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* instance = static_cast<CShellInstance*>(static_cast<CShellItem*>(call.object));
    return shell.InstanceCommand(call.argv, call.optv, instance);
}

struct SItemCommandRow {
    int kind;
    ItemCommandHandler handler;
};

// The item kinds whose command exists, in kind order.
constexpr SItemCommandRow kItemCommands[] = {
    { ITEM_INSTANCE, &InstanceItemCommand },
};

} // namespace

ItemCommandHandler FindItemCommandHandler(int kind)
{
    for (const SItemCommandRow& row : kItemCommands)
        if (row.kind == kind)
            return row.handler;
    return nullptr;
}

} // namespace qor
