// The reader's help of the GRAPH item kind: its sub-commands and attribute queries in the order
// of their keyword tables, and NEW GRAPH. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> GraphCommandHelp();
std::span<const SWordHelp> GraphAttributeHelp();
extern const SArgumentHelp kGraphNewHelp;

} // namespace qor
