// The interpreter's item commands attached to the rows of TABLE, FILE, VALUE, SPU and INSTANCE
// items, which are defined beside the items with everything else about their kinds. The
// commands run statements, so they stay with the interpreter.
#include "interp/commands/CoreItemKinds.h"

#include "interp/commands/CommandHandlers.h"
#include "interp/shell/Shell.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ItemKind.h"
#include "runtime/items/ItemKindRows.h"
#include "runtime/items/ShellFile.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"
#include "runtime/items/ShellValue.h"
#include "runtime/spu/SPUnit.h"

namespace qor {

namespace {

// The shell whose item a row's function serves.
CShell& ShellOf(CItemHost& host)
{
    return *host.GetOwnerShell();
}

int TableItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return TableCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellTable>(call.node));
}

int FileItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return FileCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellFile>(call.node));
}

int ValueItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return ValueCommand(ShellOf(host), call.argv, call.optv, ItemCast<CShellValue>(call.node));
}

int SpuItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return SpuCommand(ShellOf(host), call.argv, call.optv, ItemCast<CSPUnit>(call.node));
}

int InstanceItemCommand(CItemHost& host, SItemCommandCall& call)
{
    return ShellOf(host).InstanceCommand(call.argv, call.optv, ItemCast<CShellInstance>(call.node));
}

} // namespace

bool RegisterCoreItemKinds(CItemKindRegistry& registry)
{
    struct SAttached {
        SItemKind row;
        int (*command)(CItemHost& host, SItemCommandCall& call);
    };
    // Number items have no command.
    const SAttached kinds[] = {
        { TableItemKind(), &TableItemCommand },
        { FileItemKind(), &FileItemCommand },
        { ValueItemKind(), &ValueItemCommand },
        { SpuItemKind(), &SpuItemCommand },
        { InstanceItemKind(), &InstanceItemCommand },
        { NumberItemKind(), nullptr },
    };
    bool all = true;
    for (SAttached kind : kinds) {
        kind.row.command = kind.command;
        all = registry.Add(kind.row) && all;
    }
    return all;
}

} // namespace qor
