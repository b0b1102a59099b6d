// SEGMENT and SFTRUNCATE, on the calling shell's thread.
#pragma once

#include "interp/commands/CommandTable.h"

namespace qor {

int CmdSegment(CShell& shell, SCommandCall& call);
int CmdSfTruncate(CShell& shell, SCommandCall& call);

} // namespace qor
