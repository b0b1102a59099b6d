// Starting other programs: always with an argument vector, never through a shell line
// built from arguments.
#pragma once

#include <string>
#include <vector>

namespace qor {

struct SpawnResult {
    bool started = false; // the program could be started
    int error = 0; // errno when it could not
    int pid = 0;
    int exitCode = -1; // with wait: the program's status (128 + signal when killed)
};

// Starts argv[0] (searched on PATH) with the arguments argv[1..]; with wait, waits for it
// to end and fills exitCode. workingFolder empty keeps the current folder. A program
// started without waiting is reaped by a helper thread when it ends (no zombies). An empty
// argv, or an argument holding a NUL character, is refused with EINVAL. The child starts
// with no blocked signals and SIGPIPE at its default.
SpawnResult SpawnProcess(
    const std::vector<std::wstring>& argv, bool wait, const std::wstring& workingFolder = {});

// The command interpreter that runs the program's command lines: /bin/sh.
std::wstring CommandInterpreter();

} // namespace qor
