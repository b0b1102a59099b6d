// NEW: creates one shell item of the kind that the sub-keyword selects, registers it in the
// calling shell's item list and leaves its name in #NEW.
#pragma once

#include "interp/commands/CommandTable.h"

namespace qor {

// The variant is the kind keyword's index (TABLE 0 ... DIALOG 12).
int CmdNew(CShell& shell, SCommandCall& call);

} // namespace qor
