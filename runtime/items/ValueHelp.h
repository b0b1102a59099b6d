// The reader's help of the VALUE kind: its sub-commands and attribute queries in the order of
// their keyword tables, and NEW VALUE. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> ValueCommandHelp();
std::span<const SWordHelp> ValueAttributeHelp();
extern const SArgumentHelp kValueNewHelp;

} // namespace qor
