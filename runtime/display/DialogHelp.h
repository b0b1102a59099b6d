// The reader's help of the MENU (DIALOG) item kind: its sub-commands and attribute queries in
// the order of their keyword tables, and NEW of the kind. Constant data; any thread.
#pragma once

#include <span>

#include "base/text/ArgumentHelp.h"

namespace qor {

std::span<const SWordHelp> DialogCommandHelp();
std::span<const SWordHelp> DialogAttributeHelp();
extern const SArgumentHelp kDialogNewHelp;

} // namespace qor
