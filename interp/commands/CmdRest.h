// REST tag GET url [file] [/S]; REST tag PUT url "multipart/form-data" table [/S]. Runs on the
// calling shell's thread, as the communication layer's hook (ipc/http/RestCommand.h).
#pragma once

#include "interp/commands/CommandTable.h"

namespace qor {

int CmdRest(CShell& shell, SCommandCall& call);

} // namespace qor
