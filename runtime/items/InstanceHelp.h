// The reader's help of the INSTANCE kind: its sub-commands and attribute queries in the order
// of their keyword tables, and NEW INSTANCE. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> InstanceCommandHelp();
std::span<const SWordHelp> InstanceAttributeHelp();
extern const SArgumentHelp kInstanceNewHelp;

} // namespace qor
