// REST: HTTP requests from scripts. The command checks its words and hands a request to a
// worker thread of the communication layer, whose RESTRESULT or RESTEXCEPTION event reaches
// the shell later (with /S before the command returns).
#include "ipc/http/RestCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "base/codes/ErrorCodes.h"
#include "base/text/TextUtils.h"
#include "ipc/http/RestWorkers.h"
#include "platform/Text.h"
#include "runtime/items/CommandHooks.h"
#include "runtime/items/HostExtension.h"
#include "runtime/items/ItemHost.h"
#include "runtime/items/ShellItem.h"
#include "runtime/items/ShellTable.h"

namespace qor {

namespace {

constexpr const wchar_t* kMultipartFormData = L"multipart/form-data";

// A shell's REST state: the owner of the requests it makes, which its end cancels.
class CRestShell final : public CShellExtension {
public:
    ~CRestShell() override { m_owner->Cancel(); }
    const std::shared_ptr<CRestOwner>& Owner() const { return m_owner; }

private:
    std::shared_ptr<CRestOwner> m_owner = std::make_shared<CRestOwner>();
};

std::unique_ptr<CShellExtension> MakeRestShell(CItemHost&, CEnvironmentExtension*)
{
    return std::make_unique<CRestShell>();
}

constexpr SHostExtensionKind kRestShellKind {
    .makeShell = &MakeRestShell,
};

// A worker's event goes to the shell; a shell that has ended by then gets nothing.
SRestTarget ShellTarget(CItemHost& shell)
{
    return [post = shell.MakeLatePoster()](std::uint32_t message, SRestEventTexts texts) {
        post(MakeMessage(message, 0, 0, std::move(texts)));
    };
}

// The shell's owner of its requests; null for a shell made before the state was registered.
std::shared_ptr<CRestOwner> ShellOwner(CItemHost& shell)
{
    const auto* state = static_cast<const CRestShell*>(shell.GetExtension(kRestShellKind));
    return state ? state->Owner() : nullptr;
}

// The output file must be writable, and so must its folder, where the body is written first
// and then renamed over the file; an existing file is not touched here.
bool CanWriteOutput(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || ::access(path.c_str(), W_OK) != 0))
        return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

int StartGet(CItemHost& shell, SCommandCall& call, bool wait)
{
    auto request = std::make_unique<SRestGetRequest>();
    request->target = ShellTarget(shell);
    request->owner = ShellOwner(shell);
    request->tag = call.argv[0].text;
    request->url = call.argv[2].text;
    if (call.argc() == 4) {
        request->outputFile = ToUtf8(call.argv[3].text);
        if (request->outputFile.empty() || !CanWriteOutput(request->outputFile))
            return kBadArgument4;
    }
    return StartRestGet(std::move(request), wait) ? 0 : kSystemCallError;
}

// The parts of an upload from a table with the fields "name", "param" and "file": a non-empty
// param makes a form field, else a non-empty file a file part; other entries are skipped.
int ReadUploadTable(CShellTable& table, SRestPostRequest& request)
{
    if (table.GetNumFields(false) != 3)
        return kBadRepeat;
    const int name = table.FindField(L"name");
    const int param = table.FindField(L"param");
    const int file = table.FindField(L"file");
    if (name < 0 || param < 0 || file < 0)
        return kBadFieldName;
    const int entries = table.GetNumEntries();
    std::wstring partName, value, path;
    for (int entry = 0; entry < entries; ++entry) {
        table.GetText(entry, name, partName);
        table.GetText(entry, param, value);
        table.GetText(entry, file, path);
        if (!value.empty()) {
            request.fields.emplace_back(ToUtf8(partName), ToUtf8(value));
        } else if (!path.empty()) {
            const std::string narrow = ToUtf8(path);
            const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return kOpenFailed;
            struct stat info { };
            const bool regular = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
            ::close(fd);
            if (!regular)
                return kFileNotFound;
            request.files.emplace_back(ToUtf8(partName), narrow);
        }
    }
    return 0;
}

int StartPut(CItemHost& shell, SCommandCall& call, bool wait)
{
    if (call.argc() < 5)
        return kTooFewArguments;
    if (call.argv[3].text != kMultipartFormData)
        return kUnsupportedContentType;
    auto* table = FindItem<CShellTable>(shell, call.argv[4].text);
    if (!table)
        return kBadArgument5;
    auto request = std::make_unique<SRestPostRequest>();
    request->target = ShellTarget(shell);
    request->owner = ShellOwner(shell);
    request->tag = call.argv[0].text;
    request->url = call.argv[2].text;
    request->contentType = kMultipartFormData;
    table->Lock();
    const int code = ReadUploadTable(*table, *request);
    table->Unlock();
    if (code != 0)
        return code;
    return StartRestPost(std::move(request), wait) ? 0 : kSystemCallError;
}

} // namespace

int RestCommand(CItemHost& shell, SCommandCall& call)
{
    try {
        if (call.argc() < 3)
            return kTooFewArguments;
        if (call.argv[0].text.empty())
            return kBadArgument1;
        const std::wstring method = UpperText(call.argv[1].text);
        if (method != L"GET" && method != L"PUT")
            return kInvalidSubCommand;
        if (!IsValidRestUrl(call.argv[2].text))
            return kBadArgument3;
        const bool wait = HasOption(call.optv, L"sS");
        return method == L"GET" ? StartGet(shell, call, wait) : StartPut(shell, call, wait);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

bool RegisterIpcCommandHooks(CHostExtensionRegistry& states, CCommandHookRegistry& commands)
{
    const bool state = states.Add(kRestShellKind);
    return commands.Add(CommandHook::Rest, &RestCommand) && state;
}

} // namespace qor
