// DELETE: releases the named items of the calling shell, honouring the protection marks
// that NEW sets, and works through every name even when some fail.
#pragma once

#include "interp/commands/CommandTable.h"

namespace qor {

int CmdDelete(CShell& shell, SCommandCall& call);

} // namespace qor
