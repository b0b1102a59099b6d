// Starting the program again when it closes with the global RESTART set to "1".
#pragma once

#include <span>
#include <string>
#include <vector>

namespace qor {

// The words of the command line that the application object took for itself (the platform
// options): those of given, argv as main received it, that are no longer in kept, argv after
// the application object read it, in their order. The object removes its options by moving
// the pointers of the other words down, so a word is recognised by its pointer.
std::vector<std::wstring> PlatformOptions(std::span<char* const> given, std::span<char* const> kept);

// Starts the running program file anew with options and nothing else: the new program gets
// neither the script nor its arguments, so it opens as the program does without a script.
// Does not wait. True when the new process started.
bool RestartProgram(const std::vector<std::wstring>& options);

} // namespace qor
