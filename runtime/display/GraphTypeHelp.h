// The function types of a graph input (the Type word of `g Y n source Type pane ...`), one
// row each with its line of description and the words that follow it, for the reference.
// Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> GraphFunctionTypeHelp();

} // namespace qor
