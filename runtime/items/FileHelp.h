// The reader's help of the FILE kind: its sub-commands and attribute queries in the order of
// their keyword tables, and NEW FILE. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> FileCommandHelp();
std::span<const SWordHelp> FileAttributeHelp();
extern const SArgumentHelp kFileNewHelp;

} // namespace qor
