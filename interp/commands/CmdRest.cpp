// REST is the communication layer's: it runs through the hook that layer installs, and without
// one answers that it is not supported.
#include "interp/commands/CmdRest.h"

#include "base/codes/ErrorCodes.h"
#include "interp/shell/Shell.h"
#include "runtime/items/CommandHooks.h"

namespace qor {

int CmdRest(CShell& shell, SCommandCall& call)
{
    const CommandHookHandler hook = FindCommandHook(CommandHook::Rest);
    return hook ? hook(shell, call) : kNotSupported;
}

} // namespace qor
