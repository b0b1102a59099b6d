// Starting the program again when it closes with the global RESTART set to "1".
#pragma once

#include <string>
#include <vector>

namespace qor {

// Starts the running program file anew with arguments (argv as the program received it,
// the program name first; the name is replaced by the program file's path). Does not wait.
// True when the new process started.
bool RestartProgram(const std::vector<std::wstring>& arguments);

} // namespace qor
