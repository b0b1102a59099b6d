// The reader's help of the DISPLAY item kind: its sub-commands and attribute queries in the
// order of their keyword tables, and NEW DISPLAY. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> DisplayCommandHelp();
std::span<const SWordHelp> DisplayAttributeHelp();
extern const SArgumentHelp kDisplayNewHelp;

} // namespace qor
