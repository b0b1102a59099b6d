// Script sources: the input is loaded as a source file (read, preprocessed, cut into
// sections, every MACRO, CLASS and SPU section compiled, with the load log formatted) and
// unloaded again, as the LOAD command does.
#include <mutex>

#include "base/shell/CommandRegistry.h"
#include "base/shell/IdList.h"
#include "base/shell/MainWindow.h"
#include "base/text/MsgString.h"
#include "fuzz/FuzzInput.h"
#include "runtime/macro/SourceLoader.h"

namespace {

// The log's lines go nowhere.
class CNullWindow final : public qor::CMainWindow {
public:
    bool PostMessage(qor::Message&&) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::once_flag commands;
    std::call_once(commands, [] { qor::RegisterShellCommands(); });
    qor::fuzz::CInputFile input(data, size);
    if (!input.IsOpen())
        return 0;
    CNullWindow window;
    qor::CMsgString log;
    log.SetTarget(&window);
    qor::CIdNameList macros;
    qor::CIdNameList spus;
    qor::LoadSourceCode(input.Path(), macros, spus, nullptr, &log, nullptr);
    qor::UnloadSourceFiles(nullptr, true, macros, spus, nullptr);
    return 0;
}
