// The SYSTEM family of built-in commands: variant 0 SYSTEM (waits), 1 SYSTEMX (does not
// wait), 2 SYSTEMCALL and 3 SYSTEMCALLX (the same with soft failure codes).
#pragma once

#include <string>
#include <string_view>

#include "interp/commands/CommandTable.h"

namespace qor {

// Runs on the calling shell's thread; a waiting call blocks it until the program ends.
int CmdSystem(CShell& shell, SCommandCall& call);

// word in single quotes for the command interpreter, with quotes inside it kept as text.
std::wstring QuoteForInterpreter(std::wstring_view word);

} // namespace qor
