// "AMUD2" and "AMUD3": families of track, region and spectrum analyses selected by a
// sub-command number in the first argument. They write nothing back into their arguments.
#pragma once

#include "eval/core/BuiltinTable.h"

namespace qor {

// "AMUD2"(sub-command, ...): sub-commands 1 to 6.
bool Amud2(const SBuiltinCall& call);
// "AMUD3"(sub-command, ...): sub-commands 1 to 6, 3300, 3301 and 3302.
bool Amud3(const SBuiltinCall& call);

} // namespace qor
