// The reader's help of the SPU kind: its sub-commands and attribute queries in the order of
// their keyword tables, and NEW SPU. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> SpuCommandHelp();
std::span<const SWordHelp> SpuAttributeHelp();
extern const SArgumentHelp kSpuNewHelp;

} // namespace qor
