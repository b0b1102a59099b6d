/*
 * Turns the untyped object of an item command back into its class and passes the words and options
 * to the code for that kind. FindItemCommandHandler picks the handler from a constant table. The
 * kind looked up and the object in the call must belong to the same item, since no handler checks
 * the type.
 */
#include "zellib/shell/ItemCommands.h"

#include "ipc/IPCommand.h"
#include "ipc/ShellIP.h"
#include "zellib/items/ShellItem.h"
#include "zellib/items/ShellTable.h"
#include "zellib/items/ShellValue.h"
#include "zellib/items/ShellWave.h"
#include "zellib/shell/Shell.h"
#include "zellib/spu/SPUnit.h"

namespace qor {

namespace {

int TableItemCommand(CShell& shell, SItemCommandCall& call)
{
    // The cast goes through CShellItem, the type the void pointer stands for; a direct cast to the
    // derived class would skip any base offset adjustment.
    auto* table = static_cast<CShellTable*>(static_cast<CShellItem*>(call.object));
    return shell.TableCommand(call.argv, call.optv, table);
}

int ValueItemCommand(CShell& shell, SItemCommandCall& call)
{
    // Unlike a table, a value is held as a CShellValue pointer, so one cast is enough.
    return shell.ValueCommand(call.argv, call.optv, static_cast<CShellValue*>(call.object));
}

int SpuItemCommand(CShell& shell, SItemCommandCall& call)
{
    return shell.SpuCommand(call.argv, call.optv, static_cast<CSPUnit*>(call.object));
}

int WaveItemCommand(CShell& shell, SItemCommandCall& call)
{
    return shell.WaveCommand(call.argv, call.optv, static_cast<CShellWave*>(call.object));
}

int InstanceItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* instance = static_cast<CShellInstance*>(static_cast<CShellItem*>(call.object));
    return shell.InstanceCommand(call.argv, call.optv, instance);
}

int IpItemCommand(CShell& shell, SItemCommandCall& call)
{
    auto* ip = static_cast<CShellIP*>(static_cast<CShellItem*>(call.object));
    return IpCommand(shell, call.argv, call.optv, *ip);
}

struct SItemCommandRow {
    int kind;
    ItemCommandHandler handler;
};

// The item kinds whose command exists, in kind order.
constexpr SItemCommandRow kItemCommands[] = {
    { ITEM_TABLE, &TableItemCommand },
    { ITEM_VALUE, &ValueItemCommand },
    { ITEM_SPU, &SpuItemCommand },
    { ITEM_WAVE, &WaveItemCommand },
    { ITEM_INSTANCE, &InstanceItemCommand },
    { ITEM_IP, &IpItemCommand },
};

} // namespace

ItemCommandHandler FindItemCommandHandler(int kind)
{
    for (const SItemCommandRow& row : kItemCommands)
        if (row.kind == kind)
            return row.handler;
    // A kind without a row gives null, which the caller must test before calling.
    return nullptr;
}

} // namespace qor
