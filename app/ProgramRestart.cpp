/*
 * Works out which command-line words the application object removed, and spawns the program's own
 * file again with them.
 */
#include "app/ProgramRestart.h"

#include <algorithm>

#include "app/StartupSettings.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace qor {

// With given {prog, -platform, offscreen, a.txt} and kept {prog, a.txt}, the result is {-platform,
// offscreen}.
std::vector<std::wstring> PlatformOptions(std::span<char* const> given, std::span<char* const> kept)
{
    std::vector<std::wstring> options;
    // The program name is never an option.
    for (std::size_t i = 1; i < given.size(); ++i)
        if (given[i] && std::find(kept.begin(), kept.end(), given[i]) == kept.end())
            options.push_back(FromUtf8(given[i]));
    return options;
}

bool RestartProgram(const std::vector<std::wstring>& options)
{
    std::vector<std::wstring> argv;
    argv.push_back(ProgramFile());
    // Without a program file name there is nothing to start.
    if (argv.front().empty())
        return false;
    argv.insert(argv.end(), options.begin(), options.end());
    return SpawnProcess(argv, false).started;
}

} // namespace qor
