// The program's side of the HTTP module: loading it, and the REST workers' functions, which
// hand each request to the module.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "ipc/http/HttpModule.h"
#include "ipc/http/RestWorkers.h"

namespace qor {

namespace {

std::atomic<const SHttpModule*> g_module { nullptr };

// The module beside the program file (not the program folder a script may choose).
std::string ModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return kHttpModuleFile;
    return (program.parent_path() / kHttpModuleFile).string();
}

const SHttpModule* Load()
{
    const std::string path = ModulePath();
    // The module stays loaded for the rest of the run: its threads may outlive any caller.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        std::fprintf(stderr, "qor: cannot load the HTTP module %s: %s\n", path.c_str(), dlerror());
        return nullptr;
    }
    using Entry = const SHttpModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, kHttpModuleEntry));
    if (!entry) {
        std::fprintf(stderr, "qor: %s has no %s\n", path.c_str(), kHttpModuleEntry);
        return nullptr;
    }
    return entry();
}

} // namespace

const SHttpModule* HttpModule()
{
    static std::once_flag once;
    std::call_once(once, [] { g_module.store(Load(), std::memory_order_release); });
    return g_module.load(std::memory_order_acquire);
}

const SHttpModule* LoadedHttpModule()
{
    return g_module.load(std::memory_order_acquire);
}

bool IsValidRestUrl(const std::wstring& url)
{
    const SHttpModule* http = HttpModule();
    return http && http->IsValidRestUrl(url);
}

void RestGetThread(std::unique_ptr<SRestGetRequest> request)
{
    if (const SHttpModule* http = HttpModule())
        http->RestGetThread(std::move(request));
}

void RestPostThread(std::unique_ptr<SRestPostRequest> request)
{
    if (const SHttpModule* http = HttpModule())
        http->RestPostThread(std::move(request));
}

bool StartRestGet(std::unique_ptr<SRestGetRequest> request, bool wait)
{
    const SHttpModule* http = HttpModule();
    return http && http->StartRestGet(std::move(request), wait);
}

bool StartRestPost(std::unique_ptr<SRestPostRequest> request, bool wait)
{
    const SHttpModule* http = HttpModule();
    return http && http->StartRestPost(std::move(request), wait);
}

void CancelRestWorkers()
{
    // Without the module no worker can have started.
    if (const SHttpModule* http = LoadedHttpModule())
        http->CancelRestWorkers();
}

} // namespace qor
