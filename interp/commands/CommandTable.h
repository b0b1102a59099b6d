// The built-in shell commands: one constant descriptor per command word, in the order of
// the command table. The statement interpreter checks a command line against its descriptor
// (options, minimum words, sub-keyword) before calling the handler, and turns the handler's
// code into the command's result text. The handler contract and the registry the interpreter
// reads are in base/shell/CommandRegistry.h.
#pragma once

#include <span>

#include "base/shell/CommandRegistry.h"

namespace qor {

// The 66 command words with their descriptors, in table order.
std::span<const SShellCommandRow> GetShellCommandTable();

// Installs the command table's rows for the shells (once, before the first environment).
void InstallShellCommandTable();

// The registered word of a descriptor ("" for an unknown one).
const wchar_t* GetShellCommandName(const tCOMMAND_EX* command);

} // namespace qor
