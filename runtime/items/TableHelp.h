// The reader's help of the TABLE kind: its sub-commands and attribute queries in the order of
// their keyword tables, and NEW TABLE. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> TableCommandHelp();
std::span<const SWordHelp> TableAttributeHelp();
extern const SArgumentHelp kTableNewHelp;

} // namespace qor
