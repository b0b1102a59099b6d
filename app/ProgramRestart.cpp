#include "app/ProgramRestart.h"

#include "app/StartupSettings.h"
#include "platform/Process.h"

namespace qor {

bool RestartProgram(const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> argv;
    argv.push_back(ProgramFile());
    if (argv.front().empty())
        return false;
    if (arguments.size() > 1)
        argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
    return SpawnProcess(argv, false).started;
}

} // namespace qor
