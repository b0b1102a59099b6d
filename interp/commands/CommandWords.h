// Helpers that many command handlers share: a word of the call and the table an argument names.
#pragma once

#include <string_view>

#include "base/shell/CommandRegistry.h"

namespace qor {

class CShell;
class CShellTable;

// The call's word at index, or the empty text past its last word.
std::wstring_view Word(const SCommandCall& call, int index);
// The shell's TABLE item of that name, or null. The shell's thread.
CShellTable* FindTable(const CShell& shell, std::wstring_view name);

} // namespace qor
