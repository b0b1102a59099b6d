// The process-wide registry of built-in shell commands: command word -> descriptor
// (tCOMMAND_EX, defined with the command table). The command table installs its rows once at
// start-up; RegisterShellCommands fills the registry from them when it is still empty.
#pragma once

#include <span>

#include "zellib/shell/IdList.h"

namespace qor {

struct tCOMMAND_EX;

// One row of the command table: the command word and its descriptor.
struct SShellCommandRow {
    const wchar_t* name;
    const tCOMMAND_EX* command;
};

// The registry shared by all shells (node data: const tCOMMAND_EX*, value 0). Read-only once
// the first environment exists.
CIdNameList& GetShellCommandRegistry();

// The rows RegisterShellCommands adds, in table order. Called by the command table before the
// first environment is created; the rows must outlive the process's environments.
void SetShellCommandRows(std::span<const SShellCommandRow> rows);

// Adds every row of the command table to an empty registry, in table order; does nothing when
// the registry already holds commands (a second environment in the same process).
void RegisterShellCommands();

// The descriptor of a built-in command word, or null.
const tCOMMAND_EX* FindShellCommand(std::wstring_view name);

} // namespace qor
