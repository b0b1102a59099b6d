// REST tag GET url [file] [/S]; REST tag PUT url "multipart/form-data" table [/S]: the
// communication layer's command (runtime/items/CommandHooks.h). It checks its words and hands
// a request to a worker thread, whose RESTRESULT or RESTEXCEPTION event reaches the shell later
// (with /S before the command returns).
#pragma once

#include "base/shell/CommandRegistry.h"

namespace qor {

class CCommandHookRegistry;
class CHostExtensionRegistry;
class CItemHost;

// Installs REST's hook and the shells' state that owns their requests (a shell's end cancels
// the requests it made), at start-up before the first environment exists; false when either
// was installed already.
[[nodiscard]] bool RegisterIpcCommandHooks(CHostExtensionRegistry& states, CCommandHookRegistry& commands);

// Runs on the calling shell's thread; the request itself runs on a worker thread.
int RestCommand(CItemHost& shell, SCommandCall& call);

} // namespace qor
