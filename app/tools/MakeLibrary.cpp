// qorlib: builds the script library file from source files at build time.
//
//   qorlib LIBRARY SOURCE...
//
// The sources are preprocessed and appended in the order given to a new library written
// beside LIBRARY, which then replaces LIBRARY. The loader's lines go to standard output; the
// exit status is 0 when every source was added.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/shell/MainWindow.h"
#include "base/shell/ShellMessages.h"
#include "base/text/MsgString.h"
#include "platform/Text.h"
#include "runtime/macro/Library.h"

namespace {

// Prints the log lines that the library writer posts.
class CPrintingLog final : public qor::CMainWindow {
public:
    bool PostMessage(qor::Message&& msg) override
    {
        if (const std::wstring* line = msg.PayloadAs<std::wstring>())
            std::printf("%s\n", qor::ToUtf8(*line).c_str());
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qorlib LIBRARY SOURCE...\n");
        return 2;
    }
    const std::filesystem::path library(argv[1]);
    std::filesystem::path partial = library;
    partial += ".partial";
    std::error_code error;
    std::filesystem::remove(partial, error);

    CPrintingLog printer;
    qor::CMsgString log;
    log.SetTarget(&printer);
    for (int i = 2; i < argc; ++i) {
        if (!qor::AddSourceToLibrary(
                qor::FromUtf8(argv[i]), qor::FromUtf8(partial.string()), nullptr, &log)) {
            std::fprintf(stderr, "qorlib: cannot add %s to %s\n", argv[i], partial.string().c_str());
            std::filesystem::remove(partial, error);
            return 1;
        }
    }
    std::filesystem::rename(partial, library, error);
    if (error) {
        std::fprintf(
            stderr, "qorlib: cannot write %s: %s\n", library.string().c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
